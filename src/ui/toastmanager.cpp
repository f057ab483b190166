/*
 * Turns the notification centre's requests into toasts and stacks them down the screen. Each
 * request makes a new ToastWidget, which stays listed until it emits closed. The constructor makes
 * the connection, so requests sent before the first instance() call are not shown.
 */
#include "ui/toastmanager.h"

#include "ui/notificationcenter.h"
#include "ui/toastwidget.h"

#include <QWidget>

#include <utility>

ToastManager *ToastManager::instance()
{
    static ToastManager manager;
    return &manager;
}

ToastManager::ToastManager(QObject *parent)
    : QObject(parent)
{
    connect(NotificationCenter::instance(), &NotificationCenter::toastRequested, this,
            &ToastManager::onToastRequested);
}

void ToastManager::setParentWidget(QWidget *parent)
{
    m_parentWidget = parent;
}

int ToastManager::timeoutFor(Notification::Type type)
{
    return type == Notification::Error ? ErrorTimeoutMs : DefaultTimeoutMs;
}

void ToastManager::onToastRequested(const Notification::Entry &entry)
{
    showToast(entry.title, entry.message, entry.type, timeoutFor(entry.type));
}

void ToastManager::showToast(const QString &title, const QString &message, Notification::Type type,
                             int timeoutMs)
{
    auto *toast = new ToastWidget(m_parentWidget);
    connect(toast, &ToastWidget::closed, this, [this, toast] {
        m_toasts.removeAll(toast);
        repositionToasts();
    });
    connect(toast, &ToastWidget::heightChanged, this, [this] { repositionToasts(); });
    m_toasts.append(toast);
    // The new toast is still hidden, so this pass skips it; heightChanged at the end of its
    // slide-in brings the pass that gives it its row.
    repositionToasts();
    toast->showToast(title, message, type, timeoutMs);
}

void ToastManager::repositionToasts()
{
    if (m_toasts.isEmpty())
        return;
    const QWidget *reference = m_parentWidget ? m_parentWidget.data() : m_toasts.first();
    int y = ToastWidget::screenAreaOf(reference).top() + ToastWidget::ScreenMargin;
    for (ToastWidget *toast : std::as_const(m_toasts)) {
        if (!toast->isVisible())
            continue;
        // x belongs to the slide animation and is kept. With a screen top of 0, a first toast 80
        // high sits at 24 and the next at 24 + 80 + 12 = 116.
        toast->move(toast->x(), y);
        y += toast->height() + StackGap;
    }
}
