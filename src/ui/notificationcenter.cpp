/*
 * Keeps a list of notifications sorted by falling priority behind a mutex and tells listeners of
 * changes by signals. A timer started in the constructor drops the expired entries. Methods that
 * change the list hold the lock in an inner block and emit after it, because unreadCount(), and
 * perhaps a connected slot, locks the same non-recursive mutex. Readers get copies, which do not
 * follow later changes.
 */
#include "ui/notificationcenter.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

NotificationCenter *NotificationCenter::instance()
{
    static NotificationCenter center;
    return &center;
}

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
    // Queued connections copy their arguments by meta type, which matters when add() runs in
    // another thread than the receiver.
    qRegisterMetaType<Notification::Entry>();
    qRegisterMetaType<Notification::Type>();
    m_pruneTimer = new QTimer(this);
    m_pruneTimer->setInterval(PruneIntervalMs);
    // Called without an argument, so the default of pruneExpired() takes the current time afresh
    // at each tick.
    connect(m_pruneTimer, &QTimer::timeout, this, [this] { pruneExpired(); });
    // The timer belongs to the thread that creates the center and ticks only while that thread
    // runs an event loop.
    m_pruneTimer->start();
}

int NotificationCenter::add(const QString &title, const QString &message, Notification::Type type,
                            int priority, int expirySeconds)
{
    Notification::Entry entry;
    {
        QMutexLocker lock(&m_mutex);
        entry.id = m_nextId++;
        entry.title = title;
        entry.message = message;
        entry.type = type;
        entry.priority = priority;
        entry.created = QDateTime::currentDateTime();
        // Zero or a negative number leaves expires invalid, and pruneExpired() skips such entries.
        if (expirySeconds > 0)
            entry.expires = entry.created.addSecs(expirySeconds);
        // After every entry of equal or higher priority.
        const auto pos = std::find_if(m_entries.begin(), m_entries.end(),
                                      [priority](const Notification::Entry &e) {
                                          return e.priority < priority;
                                      });
        // With priorities 3, 2, 2, 1 in the list, a new 2 goes in just before the 1. When no entry
        // is lower, pos is the end and the new one is appended.
        m_entries.insert(pos, entry);
    }
    emit notificationAdded(entry);
    emit unreadCountChanged(unreadCount());
    // The default priority of 1 brings no toast, 2 and above do. requestToast() looks the entry up
    // again, so one that a slot has just removed is not shown.
    if (priority > 1)
        requestToast(entry.id);
    return entry.id;
}

void NotificationCenter::markAsRead(int id)
{
    bool changed = false;
    {
        QMutexLocker lock(&m_mutex);
        for (Notification::Entry &e : m_entries) {
            if (e.id == id) {
                // Marking an entry a second time changes nothing and emits nothing.
                if (!e.read) {
                    e.read = true;
                    changed = true;
                }
                break;
            }
        }
    }
    if (!changed)
        return;
    emit notificationRead(id);
    emit unreadCountChanged(unreadCount());
}

void NotificationCenter::remove(int id)
{
    bool removed = false;
    {
        QMutexLocker lock(&m_mutex);
        removed = m_entries.removeIf([id](const Notification::Entry &e) { return e.id == id; }) > 0;
    }
    if (!removed)
        return;
    emit notificationRemoved(id);
    emit unreadCountChanged(unreadCount());
}

void NotificationCenter::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }
    // Sent even when the list was empty already; notificationRemoved is not emitted for the single
    // entries.
    emit unreadCountChanged(0);
}

QList<Notification::Entry> NotificationCenter::notifications() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

QList<Notification::Entry> NotificationCenter::unreadNotifications() const
{
    QMutexLocker lock(&m_mutex);
    QList<Notification::Entry> unread;
    for (const Notification::Entry &e : m_entries) {
        if (!e.read)
            unread.append(e);
    }
    return unread;
}

int NotificationCenter::unreadCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [](const Notification::Entry &e) { return !e.read; }));
}

void NotificationCenter::requestToast(int id)
{
    Notification::Entry found;
    bool exists = false;
    {
        QMutexLocker lock(&m_mutex);
        for (const Notification::Entry &e : m_entries) {
            if (e.id == id) {
                // Copied under the lock, so the signal below can carry the entry after the lock is
                // gone.
                found = e;
                exists = true;
                break;
            }
        }
    }
    if (exists)
        emit toastRequested(found);
}

void NotificationCenter::pruneExpired(const QDateTime &now)
{
    bool removed = false;
    {
        QMutexLocker lock(&m_mutex);
        // Runs backwards, so removing an entry does not shift those still to be looked at.
        for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
            const QDateTime &expires = m_entries.at(i).expires;
            if (expires.isValid() && expires <= now) {
                m_entries.removeAt(i);
                removed = true;
            }
        }
    }
    // One signal for the whole pass, however many entries went.
    if (removed)
        emit unreadCountChanged(unreadCount());
}
