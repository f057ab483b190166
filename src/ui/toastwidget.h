#pragma once

#include "ui/notification.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QElapsedTimer;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

// A small white pop-up that slides in at the top right of the screen and
// slides out when its time is up; the time-out pauses under the mouse.
class ToastWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int slideOffset READ slideOffset WRITE setSlideOffset)
public:
    static constexpr int ToastWidth = 360;
    static constexpr int MinimumTimeoutMs = 1000;
    static constexpr int SlideMs = 250;
    static constexpr int ScreenMargin = 24;

    explicit ToastWidget(QWidget *parent = nullptr);
    ~ToastWidget() override;

    int toastId() const { return m_toastId; }
    int slideOffset() const { return m_slideOffset; }
    void setSlideOffset(int offset);

    int timeoutMs() const { return m_timeoutMs; }
    int remaining() const { return m_remaining; }
    bool isPaused() const { return m_paused; }
    bool isClosing() const { return m_closing; }
    Notification::Type type() const { return m_type; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }
    QPushButton *closeButton() const { return m_closeButton; }

    // Available geometry of the screen the reference's window is on, or of
    // the primary screen when it has no window yet.
    static QRect screenAreaOf(const QWidget *reference);

    // Accent colour of a toast kind; empty for an unknown kind.
    static QString accentColor(Notification::Type type);
    // Platform icon-theme name of a toast kind; empty for an unknown kind.
    static QString iconName(Notification::Type type);

public slots:
    void showToast(const QString &title, const QString &message, Notification::Type type,
                   int timeoutMs);

signals:
    void closed(int toastId);
    void heightChanged(int toastId, int newHeight);
    void movedUp(int toastId, int deltaY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyType(Notification::Type type);
    QRect screenArea() const;
    int restingX() const;
    void startSlide(int from, int to, bool slideIn);
    void stopAnimation();
    void dismiss();
    void closeNow();

    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPointer<QPropertyAnimation> m_animation;
    QPointer<QTimer> m_closeTimer;
    std::unique_ptr<QElapsedTimer> m_elapsed;
    int m_toastId = 0;
    int m_slideOffset = 0;
    int m_remaining = 0;
    int m_timeoutMs = 4000;
    bool m_paused = false;
    bool m_closing = false;
    Notification::Type m_type = Notification::Info;
};
