/*
 * Lays a shade over a window and leads through a list of steps, each framing one target widget
 * with a card beside it. Steps are added first, then start fits the overlay to the window and
 * shows the current one. The buttons move m_currentStep, showStep turns it into text and button
 * states, and positionCard and paintEvent both take their geometry from targetRect. Event filters
 * on the window and the targets keep card and frame in place when these move or change size.
 */
#include "app/helpoverlay.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString ShownKey = QStringLiteral("helpOverlayShown");
// Used both to place the card and to fix its width, so the two cannot drift apart.
constexpr int CardWidth = 360;
} // namespace

HelpOverlay::HelpOverlay(QWidget *parent)
    : QWidget(parent)
{
    // A child of the window that paints its own half-transparent shade over
    // its siblings: a translucent top-level would need a compositor and
    // shows solid black without one.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("helpOverlayCard"));
    // Over the shade the card needs a ground of its own to stay legible.
    m_card->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    m_titleLabel = new QLabel(m_card);
    m_titleLabel->setObjectName(QStringLiteral("helpOverlayTitle"));
    m_titleLabel->setWordWrap(true);
    // The title is set with markup, which is why showStep escapes the step's own text first.
    m_titleLabel->setTextFormat(Qt::RichText);
    m_descLabel = new QLabel(m_card);
    m_descLabel->setObjectName(QStringLiteral("helpOverlayDesc"));
    m_descLabel->setWordWrap(true);
    m_descLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_descLabel);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_backButton = new QPushButton(tr("← Zurück"), m_card);
    m_nextButton = new QPushButton(tr("Weiter →"), m_card);
    m_nextButton->setObjectName(QStringLiteral("helpOverlayNext"));
    m_skipButton = new QPushButton(tr("Überspringen"), m_card);
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_nextButton);
    buttons->addStretch();
    buttons->addWidget(m_skipButton);
    layout->addLayout(buttons);

    // A child of the overlay and not of the card, so it keeps its corner while the card moves from
    // target to target.
    m_closeButton = new QPushButton(tr("×"), this);
    m_closeButton->setObjectName(QStringLiteral("helpOverlayClose"));
    m_closeButton->setFixedSize(32, 32);
    // The general button padding would leave no room for the glyph.
    m_closeButton->setStyleSheet(QStringLiteral("padding: 0px;"));

    connect(m_backButton, &QPushButton::clicked, this, &HelpOverlay::previousStep);
    connect(m_nextButton, &QPushButton::clicked, this, &HelpOverlay::nextStep);
    connect(m_skipButton, &QPushButton::clicked, this, &HelpOverlay::finish);
    connect(m_closeButton, &QPushButton::clicked, this, &HelpOverlay::finish);
    // Without this a child widget would appear together with its parent window, before start is
    // called.
    hide();
}

void HelpOverlay::addStep(QWidget *target, const QString &title, const QString &description)
{
    // Without a target there is nothing to frame, so the step is left out and does not count in
    // "2/5".
    if (!target)
        return;
    m_steps.append({target, title, description});
    // Several steps may share a target: Qt keeps the same filter object only once per widget.
    target->installEventFilter(this);
}

void HelpOverlay::clearSteps()
{
    m_steps.clear();
    // The index goes back with the list, as start shows whichever step it names.
    m_currentStep = 0;
}

void HelpOverlay::start()
{
    if (m_steps.isEmpty())
        return;
    QWidget *window = parentWidget();
    if (!window) {
        window = QApplication::activeWindow();
        if (!window)
            return;
        setParent(window);
    }
    // It covers the whole window and keeps covering it when that is resized.
    window->installEventFilter(this);
    // The overlay is a child, so it takes the window's rect, which starts at 0,0, and not its
    // place on the screen. This comes before showStep, which places the card by the overlay's
    // size.
    setGeometry(window->rect());
    showStep();
    show();
    raise();
}

void HelpOverlay::finish()
{
    hide();
    markShown();
}

bool HelpOverlay::shouldShow()
{
    // A setting that was never written counts as not shown, so the first start offers the tour.
    return !QSettings().value(ShownKey, false).toBool();
}

void HelpOverlay::markShown()
{
    QSettings().setValue(ShownKey, true);
}

void HelpOverlay::previousStep()
{
    if (m_currentStep <= 0)
        return;
    --m_currentStep;
    showStep();
    update();
}

void HelpOverlay::nextStep()
{
    // With 3 steps the last index is 2, and 2 + 1 >= 3 ends the tour instead of moving on.
    if (m_currentStep + 1 >= m_steps.size()) {
        finish();
        return;
    }
    ++m_currentStep;
    showStep();
    update();
}

bool HelpOverlay::hasValidStep() const
{
    // The target is a weak pointer: once its widget is deleted the step is still in the list but
    // no longer valid here.
    return m_currentStep >= 0 && m_currentStep < m_steps.size() && m_steps.at(m_currentStep).target;
}

void HelpOverlay::showStep()
{
    // Only the index is checked. A step whose target is gone still shows its text, while the card
    // stays where it was.
    if (m_currentStep < 0 || m_currentStep >= m_steps.size())
        return;
    const Step &step = m_steps.at(m_currentStep);
    // The index counts from 0 and the display from 1: index 0 of 5 steps reads "(1/5)".
    m_titleLabel->setText(QStringLiteral("<b>%1</b> (%2/%3)")
                              .arg(step.title.toHtmlEscaped())
                              .arg(m_currentStep + 1)
                              .arg(m_steps.size()));
    m_descLabel->setText(step.description);
    m_backButton->setVisible(m_currentStep > 0);
    m_nextButton->setText(m_currentStep + 1 < m_steps.size() ? tr("Weiter →") : tr("Fertig ✓"));
    update();
    // Comes after the texts, because the card's size hint depends on them.
    positionCard();
}

// Needs a valid step, as the target is used unchecked. The way over screen coordinates works
// however deep the target is nested: a target at 300,200 on the screen under an overlay at 100,50
// gives 200,150.
QRect HelpOverlay::targetRect() const
{
    const QWidget *target = m_steps.at(m_currentStep).target;
    const QPoint topLeft = mapFromGlobal(target->mapToGlobal(QPoint(0, 0)));
    return QRect(topLeft, target->size());
}

// A hint of 120 or more is taken as it is; anything lower becomes 140, so 119 gives 140 but 120
// stays 120.
int HelpOverlay::cardHeight(int hintHeight)
{
    return hintHeight >= 120 ? hintHeight : 140;
}

// Centres the card below the target and moves it above when there is no room. In a 1000x700
// overlay with a hint of 150, a 200x40 target at 100,100 gives 19,155. The same target at 100,600
// would put the card at 655, past the limit, so it goes to 600 - 150 - 16 = 434.
QPoint HelpOverlay::cardPosition(const QRect &target, const QSize &overlay, int hintHeight)
{
    int x = target.center().x() - CardWidth / 2;
    // The left margin wins: in an overlay narrower than 392 the card starts at 16 and runs past
    // the right margin.
    x = qMax(16, qMin(x, overlay.width() - CardWidth - 16));
    int y = target.bottom() + 16;
    if (y + hintHeight >= overlay.height() - 15)
        y = target.top() - hintHeight - 16;
    // A target too tall for either side would push the card off the top; it then starts at 16 and
    // may cover the target.
    if (y <= 15)
        y = 16;
    return {x, y};
}

void HelpOverlay::positionCard()
{
    if (!hasValidStep())
        return;
    const int hint = m_card->sizeHint().height();
    m_card->setFixedHeight(cardHeight(hint));
    m_card->setFixedWidth(CardWidth);
    m_card->move(cardPosition(targetRect(), size(), hint));
    m_card->raise();
    m_card->show();
    // 48 is the button's width of 32 plus a margin of 16.
    m_closeButton->move(width() - 48, 16);
    m_closeButton->raise();
    m_closeButton->show();
}

void HelpOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One layer of 160 out of 255 darkens the target by about 63 percent; the second layer brings
    // the rest to about 86 percent.
    const QColor shade(0, 0, 0, 160);
    painter.fillRect(rect(), shade);
    if (!hasValidStep())
        return;
    const QRect framed = targetRect().adjusted(-4, -4, 4, 4);
    // Everything but the framed widget is darkened twice.
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(framed)));
    painter.fillRect(rect(), shade);
    // The clip leaves out the framed area, so it would cut away the inner half of the frame's
    // line.
    painter.setClipping(false);
    QPen pen(QColor(0, 120, 212));
    pen.setWidth(2);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(framed, 6, 6, Qt::AbsoluteSize);
}

bool HelpOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        positionCard();
    }
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        for (const Step &step : m_steps) {
            // Widgets of cleared steps still send their events here but match no step. One match
            // is enough, even when several steps share the widget.
            if (step.target == watched) {
                update();
                positionCard();
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
