/*
 * Builds a frameless pop-up and runs it from slide-in to deletion. showToast() fills it, slides it
 * in and starts a single-shot timer. The timer or a left click leads to dismiss(), whose slide-out
 * ends in closeNow(); the close button calls closeNow() directly, without a slide. closeNow()
 * emits closed, on which ToastManager drops the toast, and then deletes the widget. The animation
 * sets x while ToastManager sets y, so each has to leave the other's coordinate alone.
 */
#include "ui/toastwidget.h"

#include "ui/thememanager.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <atomic>

namespace {

// Ids start at 1, so the member default of 0 is not the id of a toast.
std::atomic<int> g_nextToastId{1};

// Gives bare declarations without a selector, such as "color:#404040; font-size:12px;
// font-weight:400;", for a label's own sheet.
QString labelStyle(const char *color, int px, int weight)
{
    return QStringLiteral("color:%1; font-size:%2px; font-weight:%3;")
        .arg(QLatin1String(color))
        .arg(px)
        .arg(weight);
}

} // namespace

// The window flags make the toast a top-level window even with a parent, so its move() calls take
// screen coordinates.
ToastWidget::ToastWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_toastId(g_nextToastId++)
{
    // Leaves the window see-through outside the rounded shape that paintEvent() fills.
    setAttribute(Qt::WA_TranslucentBackground);
    // With the width fixed, long text wraps and the toast grows in height instead.
    setFixedWidth(ToastWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setFixedSize(20, 20);
    m_iconLabel->setScaledContents(true);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setStyleSheet(labelStyle("#1a1a1a", 14, 600));
    m_closeButton = new QPushButton(QStringLiteral("✕"), this);
    m_closeButton->setFixedSize(20, 20);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton { color:#808080; border:none; background:transparent; font-size:12px; }"
        "QPushButton:hover { color:#1a1a1a; }"));
    row->addWidget(m_iconLabel);
    row->addWidget(m_titleLabel, 1);
    row->addWidget(m_closeButton, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(row);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(labelStyle("#404040", 12, 400));
    layout->addWidget(m_messageLabel);

    connect(m_closeButton, &QPushButton::clicked, this, &ToastWidget::closeNow);

    adjustSize();
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 48));
    setGraphicsEffect(shadow);
}

ToastWidget::~ToastWidget() = default;

QString ToastWidget::accentColor(Notification::Type type)
{
    // Without a default case, a compiler that checks enum switches can point out a new kind; the
    // return below serves values outside the enum.
    switch (type) {
    case Notification::Info: return ThemeTypography::infoColor;
    case Notification::Warning: return ThemeTypography::warningColor;
    case Notification::Error: return ThemeTypography::errorColor;
    case Notification::Success: return ThemeTypography::successColor;
    }
    return QString();
}

QString ToastWidget::iconName(Notification::Type type)
{
    switch (type) {
    case Notification::Info: return QStringLiteral("dialog-information");
    case Notification::Warning: return QStringLiteral("dialog-warning");
    case Notification::Error: return QStringLiteral("dialog-error");
    case Notification::Success: return QStringLiteral("dialog-ok-apply");
    }
    return QString();
}

void ToastWidget::applyType(Notification::Type type)
{
    m_type = type;
    const QString name = iconName(type);
    const QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    // A theme without that icon, or an unknown kind, clears the label rather than keeping an
    // earlier picture.
    m_iconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(20, 20));

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#ffffff")));
    setPalette(pal);
    // White in both themes.
    setStyleSheet(QStringLiteral("ToastWidget {  background-color:#ffffff;  border:1px solid #e0e0e0;"
                                 "  border-left:4px solid %1;  border-radius:%2px;}")
                      .arg(accentColor(type))
                      .arg(4));
}

void ToastWidget::showToast(const QString &title, const QString &message, Notification::Type type,
                            int timeoutMs)
{
    m_titleLabel->setText(title);
    m_messageLabel->setText(message);
    applyType(type);

    // A shorter time is raised: 200 ms becomes 1000 ms.
    m_timeoutMs = std::max(MinimumTimeoutMs, timeoutMs);
    m_remaining = m_timeoutMs;
    m_paused = false;
    m_closing = false;

    // Takes the height from the new texts, so it has to come after they are set.
    adjustSize();
    setFixedWidth(ToastWidth);
    show();

    // Slide in from the right edge of the resting place.
    move(restingX() + width(), screenArea().top() + ScreenMargin);
    // The offset runs from 360 to 0, matching the move above, so the first animation step causes
    // no jump.
    startSlide(width(), 0, true);

    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &ToastWidget::dismiss);
    m_closeTimer->start(m_timeoutMs);
    // Runs alongside the timer, so that enterEvent() can tell how much of the time is used up.
    m_elapsed = std::make_unique<QElapsedTimer>();
    m_elapsed->start();
}

QRect ToastWidget::screenArea() const
{
    return screenAreaOf(parentWidget() ? parentWidget() : this);
}

QRect ToastWidget::screenAreaOf(const QWidget *reference)
{
    QScreen *screen = nullptr;
    // The handle is null until the window has been created natively; the primary screen stands in
    // until then.
    if (const QWindow *handle = reference->window()->windowHandle())
        screen = handle->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int ToastWidget::restingX() const
{
    // QRect::right() is the last column inside: on a 1920 wide screen starting at 0, x is 1919 -
    // 24 - 360 = 1535.
    return screenArea().right() - ScreenMargin - width();
}

// Called by the animation at each step. The resting place is worked out anew each time, and y is
// kept so that ToastManager can restack a toast while it slides.
void ToastWidget::setSlideOffset(int offset)
{
    m_slideOffset = offset;
    move(restingX() + offset, y());
}

void ToastWidget::startSlide(int from, int to, bool slideIn)
{
    stopAnimation();
    // The string has to match the Q_PROPERTY name in the header; the compiler does not check it.
    m_animation = new QPropertyAnimation(this, "slideOffset", this);
    m_animation->setDuration(SlideMs);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setEasingCurve(slideIn ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    if (slideIn)
        connect(m_animation, &QPropertyAnimation::finished, this,
                [this] { emit heightChanged(m_toastId, height()); });
    else
        connect(m_animation, &QPropertyAnimation::finished, this, &ToastWidget::closeNow);
    m_animation->start();
}

void ToastWidget::stopAnimation()
{
    if (!m_animation)
        return;
    // Disconnecting before the stop keeps the finished handler, which may be closeNow(), from
    // running for a slide that is being replaced.
    m_animation->disconnect(this);
    m_animation->stop();
    // closeNow() can be running from this animation's own finished signal, so the object must
    // outlive the call.
    m_animation->deleteLater();
    m_animation = nullptr;
}

void ToastWidget::dismiss()
{
    // A click leaves the timer running, so it can still fire during the slide-out; this check
    // keeps the slide from starting over.
    if (m_closing)
        return;
    m_closing = true;
    // From x = 1535 an offset of 360 + 24 ends at 1919, the last column of the screen.
    startSlide(0, width() + ScreenMargin, false);
}

void ToastWidget::closeNow()
{
    stopAnimation();
    // With the timer and the clock gone, enter and leave events that arrive before the deletion do
    // nothing to the time-out.
    if (m_closeTimer) {
        m_closeTimer->stop();
        m_closeTimer->deleteLater();
        m_closeTimer = nullptr;
    }
    m_elapsed.reset();
    m_closing = true;
    // Sent while the object is still alive, so ToastManager can unlist it and close the gap in the
    // stack.
    emit closed(m_toastId);
    // Leaves deletion to the deleteLater() below, so that close() does not delete as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    close();
    deleteLater();
}

void ToastWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dismiss();
    QWidget::mousePressEvent(event);
}

void ToastWidget::enterEvent(QEnterEvent *event)
{
    if (m_closeTimer && m_elapsed) {
        // Only the time since the last start is taken off: 5000 ms with 1200 ms run leaves 3800,
        // and 800 ms more after a leave leaves 3000. At 0 the timer fires as soon as the mouse has
        // left.
        m_remaining = int(std::max<qint64>(0, m_remaining - m_elapsed->elapsed()));
        m_closeTimer->stop();
        m_paused = true;
    }
    QWidget::enterEvent(event);
}

void ToastWidget::leaveEvent(QEvent *event)
{
    if (m_closeTimer && m_elapsed) {
        // The clock restarts with the timer, so time spent under the mouse is not counted.
        m_elapsed->restart();
        m_closeTimer->start(m_remaining);
        m_paused = false;
    }
    QWidget::leaveEvent(event);
}

void ToastWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(path, QColor(QStringLiteral("#ffffff")));
}
