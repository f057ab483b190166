#pragma once

#include "ui/notification.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class ToastWidget;

// Shows the toasts the notification centre asks for, stacked at the top
// right of the screen. GUI thread only.
class ToastManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int ErrorTimeoutMs = 8000;
    static constexpr int DefaultTimeoutMs = 5000;
    static constexpr int StackGap = 12;

    static ToastManager *instance();

    // Public so tests can start from a clean state; the program uses instance().
    explicit ToastManager(QObject *parent = nullptr);

    void setParentWidget(QWidget *parent);
    QList<ToastWidget *> toasts() const { return m_toasts; }
    void repositionToasts();

    static int timeoutFor(Notification::Type type);

public slots:
    void onToastRequested(const Notification::Entry &entry);
    void showToast(const QString &title, const QString &message, Notification::Type type,
                   int timeoutMs);

private:
    QPointer<QWidget> m_parentWidget;
    QList<ToastWidget *> m_toasts;
};
