/*
 * Drives a notification center through adding, reading, removing, clearing and expiring, and
 * compares its list with the signals it sends. Ids returned by adding are the handles for the
 * later calls, and the list is kept by priority instead of by arrival. Signal spies are set up
 * just before the steps they are to count, so earlier additions do not show in the totals. The
 * last test calls one center from several threads at once and checks that ids, order and counts
 * still agree.
 */
#include "support/testmain.h"
#include "ui/notificationcenter.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

// Keeps the order of the entries, so one comparison checks both which entries are there and how
// they are sorted.
QList<int> ids(const QList<Notification::Entry> &entries)
{
    QList<int> result;
    for (const Notification::Entry &e : entries)
        result << e.id;
    return result;
}

} // namespace

class TestNotificationCenter : public QObject
{
    Q_OBJECT

private slots:
    void priorityOrderAndIds()
    {
        NotificationCenter center;
        QSignalSpy added(&center, &NotificationCenter::notificationAdded);
        QSignalSpy unread(&center, &NotificationCenter::unreadCountChanged);
        QCOMPARE(center.add("a", "", Notification::Info, 1), 1);
        QCOMPARE(center.add("b", "", Notification::Info, 3), 2);
        QCOMPARE(center.add("c", "", Notification::Info, 2), 3);
        QCOMPARE(center.add("d", "", Notification::Info, 3), 4);
        // Priorities 1, 3, 2, 3 went to ids 1 to 4. The highest comes first and equal ones stay in
        // order of arrival, so 2 stands before 4, then 3, then 1.
        QCOMPARE(ids(center.notifications()), QList<int>({2, 4, 3, 1}));
        QCOMPARE(added.count(), 4);
        QCOMPARE(added.at(3).at(0).value<Notification::Entry>().title, QStringLiteral("d"));
        QCOMPARE(unread.last().at(0).toInt(), 4);

        const Notification::Entry first = center.notifications().first();
        QVERIFY(first.created.isValid());
        QVERIFY(!first.expires.isValid());
        QVERIFY(!first.read);

        center.remove(4);
        center.clear();
        QVERIFY(center.notifications().isEmpty());
        QCOMPARE(unread.last().at(0).toInt(), 0);
        // Ids are not handed out again: after a removal and a clear the count goes on at 5, so an
        // old id cannot come to mean a new entry.
        QCOMPARE(center.add("e", ""), 5);
    }

    void readAndRemoveSignals()
    {
        NotificationCenter center;
        const int a = center.add("a", "");
        const int b = center.add("b", "");
        QSignalSpy read(&center, &NotificationCenter::notificationRead);
        QSignalSpy removed(&center, &NotificationCenter::notificationRemoved);
        QSignalSpy unread(&center, &NotificationCenter::unreadCountChanged);

        center.markAsRead(a);
        // Reading an entry again, or an id that does not exist, must send no signal.
        center.markAsRead(a);
        center.markAsRead(99);
        QCOMPARE(read.count(), 1);
        QCOMPARE(unread.count(), 1);
        QCOMPARE(center.unreadCount(), 1);
        QCOMPARE(ids(center.unreadNotifications()), QList<int>({b}));

        center.remove(99);
        QCOMPARE(removed.count(), 0);
        center.remove(a);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), a);
        // The removed entry was already read, so the number of unread ones stays at 1.
        QCOMPARE(unread.last().at(0).toInt(), 1);

        center.clear();
        QCOMPARE(removed.count(), 1); // clearing announces only the count
        QCOMPARE(unread.last().at(0).toInt(), 0);
        center.clear();
        // Four fits one signal for the first reading, one for the removal and one for each clear,
        // also the one on an empty list.
        QCOMPARE(unread.count(), 4);
    }

    void toastOnlyAbovePriorityOne()
    {
        NotificationCenter center;
        QSignalSpy toast(&center, &NotificationCenter::toastRequested);
        // Priority 1 only goes into the list; from 2 on a toast is asked for as well.
        center.add("leise", "", Notification::Info, 1);
        QCOMPARE(toast.count(), 0);
        const int id = center.add("laut", "Text", Notification::Error, 2);
        QCOMPARE(toast.count(), 1);
        const auto entry = toast.at(0).at(0).value<Notification::Entry>();
        QCOMPARE(entry.id, id);
        QCOMPARE(entry.type, Notification::Error);
        QCOMPARE(entry.message, QStringLiteral("Text"));
        // An unknown id asks for no toast.
        center.requestToast(12345);
        QCOMPARE(toast.count(), 1);
    }

    void pruneExpired()
    {
        NotificationCenter center;
        const int never = center.add("nie", "", Notification::Info, 1, 0);
        // A lifetime of zero or below means the entry does not expire.
        const int negative = center.add("nie", "", Notification::Info, 1, -5);
        const int soon = center.add("bald", "", Notification::Info, 1, 60);
        const int later = center.add("später", "", Notification::Info, 1, 3600);
        // All four have the same priority and so keep their order of arrival, which puts the 60
        // entry at position 2. Its own expiry is the time to prune by, so the test need not wait.
        const QDateTime expiry = center.notifications().at(2).expires;
        QCOMPARE(center.notifications().at(2).id, soon);

        QSignalSpy unread(&center, &NotificationCenter::unreadCountChanged);
        QSignalSpy removed(&center, &NotificationCenter::notificationRemoved);
        // One millisecond early nothing goes, and no signal is sent for a pruning without effect.
        center.pruneExpired(expiry.addMSecs(-1));
        QCOMPARE(center.notifications().size(), 4);
        QCOMPARE(unread.count(), 0);

        center.pruneExpired(expiry); // an expiry equal to the prune time goes
        QCOMPARE(ids(center.notifications()), QList<int>({never, negative, later}));
        QCOMPARE(unread.count(), 1);
        QCOMPARE(unread.at(0).at(0).toInt(), 3);
        // Pruning, like clearing, announces the new count once and not the single entries.
        QCOMPARE(removed.count(), 0);
    }

    void usableFromManyThreads()
    {
        NotificationCenter center;
        // Counted atomically: the signals arrive on the worker threads.
        std::atomic<int> added{0};
        // The direct connection runs the counter on the thread that adds. A queued one would need
        // this thread's event loop, which does not turn while it waits for the workers, and the
        // count would lag behind.
        connect(&center, &NotificationCenter::notificationAdded, this, [&added] { ++added; },
                Qt::DirectConnection);
        constexpr int threads = 8;
        constexpr int perThread = 200;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back(QThread::create([&center, t] {
                for (int i = 0; i < perThread; ++i) {
                    // Priorities go round 1, 2, 3, so that threads insert at different places of
                    // the list and not just at its end.
                    const int id = center.add(QString::number(t), QString(), Notification::Info, 1 + i % 3);
                    if (i % 2)
                        center.markAsRead(id);
                    if (i % 5 == 0)
                        center.remove(id);
                    center.unreadCount();
                }
            }));
            workers.back()->start();
        }
        // The workers have to be finished before the list is read, or the totals below would not
        // be settled.
        for (auto &w : workers)
            QVERIFY(w->wait(20000));

        const QList<Notification::Entry> entries = center.notifications();
        // A worker removes the entries with i divisible by 5, which is 40 of its 200. So 160 stay
        // per thread, and 8 × 200 × 4 / 5 = 1280 in all.
        QCOMPARE(entries.size(), threads * perThread * 4 / 5);
        QSet<int> seen;
        for (int i = 0; i < entries.size(); ++i) {
            QVERIFY(!seen.contains(entries[i].id));
            seen.insert(entries[i].id);
            if (i > 0)
                QVERIFY(entries[i - 1].priority >= entries[i].priority);
        }
        QCOMPARE(center.unreadCount(), int(center.unreadNotifications().size()));
        // 1600 additions used up the ids 1 to 1600 whatever was removed since, so the next is
        // 1601. A lost or doubled id would show here.
        QCOMPARE(center.add("x", ""), threads * perThread + 1);
        // Includes the addition just made on this thread.
        QCOMPARE(added.load(), threads * perThread + 1);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestNotificationCenter)
#include "TestNotificationCenter.moc"
