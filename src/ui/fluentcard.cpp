/*
 * Lays out a card as a header over a content area and has its shadow painted by a separate widget.
 * That widget is a child of the card's parent, not of the card, and follows the card's position,
 * size, visibility and parent through an event filter. It blurs its image once for each new size
 * and otherwise just draws the kept one.
 */
#include "ui/fluentcard.h"

#include "ui/widgethelpers.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace {

// One pass of a box blur over the rows (or, with `columns`, the columns) of
// an alpha image; three passes come close to a Gaussian.
void boxBlurPass(QImage &image, int radius, bool columns)
{
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int lines = columns ? image.width() : image.height();
    const int length = columns ? image.height() : image.width();
    // In a row the pixels are one byte apart and the lines `stride` bytes; for columns the two
    // swap, so the same loops serve both directions.
    const qsizetype lineStep = columns ? 1 : stride;
    const qsizetype step = columns ? stride : 1;
    const int window = 2 * radius + 1;
    // A copy of the line as it was: the pass writes over pixels whose old values the moving sum
    // still has to subtract.
    std::vector<uchar> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        uchar *first = bits + l * lineStep;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[i * step];
        // The sum starts one pixel short, as the loop adds pixel i + radius before it writes pixel
        // i. With radius 4, pixel 0 is made from pixels 0 to 4; at pixel 5 the window takes in
        // pixel 9 and drops pixel 0.
        int sum = 0;
        for (int i = 0; i < radius && i < length; ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            const int in = i + radius;
            const int out = i - radius - 1;
            // Pixels beyond either end count as 0 while the divisor stays the full window, 9 for
            // radius 4, so the alpha fades out toward the edges.
            sum += (in < length ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
            first[i * step] = uchar(sum / window);
        }
    }
}

// The card's soft shadow, drawn by a widget under the card and its
// neighbours. A graphics effect on the card would render the card with
// every field on it into a pixmap and blur it again whenever anything on
// it repaints: a typed letter, a blinking cursor, a save.
class CardShadow : public QWidget
{
public:
    explicit CardShadow(QWidget *card)
        : QWidget(card->parentWidget())
        , m_card(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        card->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_card) {
            switch (event->type()) {
            case QEvent::ParentChange:
                // The geometry set in follow() is in the coordinates of the card's parent, so the
                // shadow must have the same parent. setParent() also hides a widget; follow()
                // shows it again.
                setParent(m_card->parentWidget());
                follow();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                follow();
                break;
            default:
                break;
            }
        }
        // Only watches: the card still gets the event.
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        // A move or a repaint keeps the size and so the image. A shadow widget of 224 x 124 stands
        // for a card of 200 x 100; shadowImage() adds the 12 pixels on each side again, so the
        // sizes match at the next paint.
        if (m_shadow.size() != size())
            m_shadow = shadowImage(size() - QSize(2 * kReach, 2 * kReach));
        QPainter painter(this);
        painter.drawImage(0, 0, m_shadow);
    }

private:
    static constexpr int kBlur = 4;                 // each of three box passes
    static constexpr int kReach = 3 * kBlur;         // how far it spreads
    static constexpr int kOffsetY = 2;
    static constexpr int kAlpha = 40;
    static constexpr qreal kCornerRadius = 8;

    void follow()
    {
        // The card may be gone already, and a card without a parent has nothing to lay a shadow
        // on; ParentChange brings it back here once it has one.
        if (!m_card || !parentWidget())
            return;
        // A card of 200 x 100 at (20, 20) gets a shadow widget of 224 x 124 at (8, 10): 12 pixels
        // more on each side, then 2 down.
        setGeometry(m_card->geometry().adjusted(-kReach, -kReach + kOffsetY, kReach, kReach + kOffsetY));
        // Below its siblings, or it would paint over the card and the widgets next to it.
        lower();
        // isVisibleTo() leaves out whether the parent itself is shown yet, so the shadow is ready
        // when the window opens.
        setVisible(m_card->isVisibleTo(parentWidget()));
    }

    static QImage shadowImage(const QSize &card)
    {
        QImage image(card + QSize(2 * kReach, 2 * kReach), QImage::Format_Alpha8);
        image.fill(0);
        {
            // The inner block ends the painter before the blur writes to the image's bytes.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, kAlpha));
            painter.drawRoundedRect(QRectF(QPointF(kReach, kReach), QSizeF(card)), kCornerRadius, kCornerRadius);
        }
        // Each pass spreads the shape by kBlur pixels to every side, so three of them fill just
        // the margin of kReach.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(image, kBlur, false);
            boxBlurPass(image, kBlur, true);
        }
        return image;
    }

    QPointer<QWidget> m_card;
    QImage m_shadow;
};

} // namespace

FluentCard::FluentCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    setFrameStyle(QFrame::NoFrame);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(16, 16, 16, 16);
    m_mainLayout->setSpacing(12);

    m_headerLayout = new QVBoxLayout;
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(2);
    m_titleLabel = textShownLabel(QStringLiteral("subtitle"), this);
    m_subtitleLabel = textShownLabel(QStringLiteral("caption"), this);
    m_headerLayout->addWidget(m_titleLabel);
    m_headerLayout->addWidget(m_subtitleLabel);
    m_mainLayout->addLayout(m_headerLayout);

    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(8);
    m_mainLayout->addLayout(m_contentLayout);

    auto *shadow = new CardShadow(this);
    // As a child of the card's parent the shadow would outlive a card that is deleted alone.
    connect(this, &QObject::destroyed, shadow, &QObject::deleteLater);
}

FluentCard::FluentCard(const QString &title, QWidget *parent)
    : FluentCard(parent)
{
    setTitle(title);
}

void FluentCard::setTitle(const QString &title)
{
    setTextShown(m_titleLabel, title);
}

void FluentCard::setSubtitle(const QString &subtitle)
{
    setTextShown(m_subtitleLabel, subtitle);
}

QString FluentCard::title() const
{
    return m_titleLabel->text();
}

QString FluentCard::subtitle() const
{
    return m_subtitleLabel->text();
}

void FluentCard::addWidget(QWidget *widget)
{
    if (widget)
        m_contentLayout->addWidget(widget);
}

void FluentCard::addLayout(QLayout *layout)
{
    if (layout)
        m_contentLayout->addLayout(layout);
}
