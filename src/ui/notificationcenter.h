#pragma once

#include "ui/notification.h"

#include <QList>
#include <QMutex>
#include <QObject>

class QTimer;

// Process-wide list of notifications, most important first. Usable from any
// thread; signals are emitted after the lock is released.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr int PruneIntervalMs = 60000;

    static NotificationCenter *instance();

    // Public so tests can start from a clean state; the program uses instance().
    explicit NotificationCenter(QObject *parent = nullptr);

    int add(const QString &title, const QString &message, Notification::Type type = Notification::Info,
            int priority = 1, int expirySeconds = 0);
    void markAsRead(int id);
    void remove(int id);
    void clear();

    QList<Notification::Entry> notifications() const;
    QList<Notification::Entry> unreadNotifications() const;
    int unreadCount() const;

    void requestToast(int id);

    // Drops every entry whose expiry is not later than now; the prune timer
    // calls it every minute.
    void pruneExpired(const QDateTime &now = QDateTime::currentDateTime());

signals:
    void notificationAdded(const Notification::Entry &entry);
    void notificationRemoved(int id);
    void notificationRead(int id);
    void unreadCountChanged(int count);
    void toastRequested(const Notification::Entry &entry);

private:
    mutable QMutex m_mutex;
    QList<Notification::Entry> m_entries;
    int m_nextId = 1;
    QTimer *m_pruneTimer = nullptr;
};
