#pragma once

#include "users/auditlogentry.h"

#include "foundation/backgroundfilewriter.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <memory>
#include <thread>

// Tells an open viewer that the trail's entries changed (added, removed or
// read anew). Emitted on the thread that made the change, after the lock is
// released, so a receiver on another thread gets it queued.
class AuditTrailNotifier : public QObject
{
    Q_OBJECT

signals:
    void entriesChanged();
};

// The process-wide audit trail, kept in "audit_log.json" in the per-user
// application data folder. Every operation may be called from any thread.
//
// Recording an entry touches no file on the caller's thread: the logger's
// writer thread appends it, with the others made meanwhile, as one JSON line
// to "audit_log.json.journal" (a second thread syncs it); the file itself is rewritten
// now and then on a worker thread from the entries in memory, after which
// the journal drops what the file holds. At load the journal's entries the
// file does not hold yet are added again.
class AuditLogger
{
public:
    static constexpr int MaxEntries = 10000;
    // How long the file may lag behind the journal while entries come in.
    static constexpr int FoldDelayMs = 1000;

    // A point in the trail: the entries made before it was taken.
    using Ticket = quint64;

    static AuditLogger &instance();

    AuditTrailNotifier *notifier() { return &m_notifier; }

    void setCurrentUser(const QString &username, int userId);
    void clearCurrentUser();
    QString logFilePath() const;
    QString journalFilePath() const;

    // The entries made so far, on any thread.
    Ticket ticket() const;
    // Waits until every entry made before `ticket` is written to the
    // journal (safe from a crash of the program); an action reports success only after that. False when the
    // journal cannot be written or the time runs out. Blocks: not for the
    // GUI thread. A failed write is tried again every moment; a later
    // call may then succeed.
    // When nobody is writing the journal, the caller writes the waiting
    // entries itself instead of waking the writer thread for them.
    bool waitForJournal(Ticket ticket, int timeoutMs = 10000);

    void log(AuditAction action, AuditEntity entity, int entityId,
             const QString &entityName, const QString &description,
             const QString &oldValue = QString(), const QString &newValue = QString());
    void logForUser(AuditAction action, AuditEntity entity, int entityId,
                    const QString &entityName, const QString &description,
                    const QString &username, int userId,
                    const QString &oldValue = QString(), const QString &newValue = QString());

    void logBookingCreated(int bookingId, const QString &guestName, const QString &roomName,
                           const QDate &arrival, const QDate &departure);
    void logBookingUpdated(int bookingId, const QString &guestName, const QString &field,
                           const QString &oldValue, const QString &newValue);
    void logBookingDeleted(int bookingId, const QString &guestName);
    void logBookingMoved(int bookingId, const QString &guestName, const QString &oldRoom,
                         const QString &newRoom, int shiftDays);
    void logBookingSplit(int bookingId, int newBookingId, const QString &guestName);
    void logBookingCopied(int sourceBookingId, int newBookingId, const QString &guestName);
    void logCheckIn(int bookingId, const QString &guestName);
    void logCheckOut(int bookingId, const QString &guestName);
    void logBookingCancelled(int bookingId, const QString &guestName);
    void logStatusChange(int bookingId, const QString &guestName, const QString &oldStatus,
                         const QString &newStatus);
    void logBulkOperation(const QString &operation, int count, const QString &details = QString());
    void logGuestCreated(int guestId, const QString &guestName);
    void logGuestUpdated(int guestId, const QString &guestName, const QString &field,
                         const QString &oldValue, const QString &newValue);
    void logGuestDeleted(int guestId, const QString &guestName);
    void logPaymentReceived(int bookingId, const QString &guestName, double amount);
    void logPaymentDeleted(int bookingId, const QString &guestName, double amount);
    void logInvoiceCreated(int invoiceId, const QString &name, double total);
    void logInvoiceUpdated(int invoiceId, const QString &name, const QString &field,
                           const QString &oldValue, const QString &newValue);
    void logInvoiceDeleted(int invoiceId, const QString &name, const QString &invoiceNumber);
    void logSettingsChanged(const QString &section, const QString &oldValue,
                            const QString &newValue);
    void logExport(const QString &what, const QString &targetPath);
    void logImport(const QString &what, const QString &source, int count);
    void logLogin(const QString &username, bool success, const QString &reason = QString());
    void logLogout(const QString &username);
    void logUserCreated(const QString &username, const QString &role);
    void logUserUpdated(const QString &username, const QString &field,
                        const QString &oldValue, const QString &newValue);
    void logUserDeleted(const QString &username);
    void logPasswordChanged(const QString &username);

    QList<AuditLogEntry> allEntries() const;
    QList<AuditLogEntry> entriesForEntity(AuditEntity entity, int entityId) const;
    QList<AuditLogEntry> entriesForUser(int userId) const;
    QList<AuditLogEntry> entriesForUsername(const QString &username) const;
    QList<AuditLogEntry> entriesForAction(AuditAction action) const;
    QList<AuditLogEntry> entriesInRange(const QDateTime &from, const QDateTime &to) const;
    QList<AuditLogEntry> filteredEntries(const QString &searchText, const QDateTime &from,
                                         const QDateTime &to,
                                         std::optional<AuditEntity> entity,
                                         std::optional<AuditAction> action) const;
    int entryCount() const;
    int countByAction(AuditAction action) const;
    int countByEntity(AuditEntity entity) const;
    QPair<QDateTime, QDateTime> timeRange() const;

    bool deleteOlderThan(int days);
    // Reads the audit file again. An unreadable file is renamed aside (never
    // overwritten) and the trail starts empty.
    bool load();
    // Writes the file with every entry now and waits for it.
    bool save();

    // While a batch runs the file is rewritten only every `intervalMs`
    // (0: never by time), once `batchSize` entries are waiting, and at its
    // end; entries still reach the journal one by one.
    void beginBatch(int intervalMs = 2000, int batchSize = 50);
    void endBatch();
    void setFlushInterval(int intervalMs);
    // Puts every entry into the journal and the file and waits for both;
    // also run when the program ends.
    bool flush();
    // Asks for the file to be rewritten soon, without waiting.
    void flushPending();
    bool isBatchMode() const;
    // Entries not yet taken into the file.
    int pendingCount() const { return m_pending.loadRelaxed(); }

private:
    // "<name>: <field> geändert" with the values before and after.
    void logFieldChange(AuditAction action, AuditEntity entity, int entityId, const QString &name,
                        const QString &field, const QString &oldValue, const QString &newValue);
    AuditLogger();
    ~AuditLogger() = default;
    AuditLogger(const AuditLogger &) = delete;
    AuditLogger &operator=(const AuditLogger &) = delete;

    static QString generateSessionId();
    // Names the current user unless username is given, appends under the
    // lock and tells the watchers after it.
    void record(AuditLogEntry entry, const QString *username, int userId);
    void appendLocked(AuditLogEntry entry);
    bool loadLocked();
    // Adds the journal's entries the file did not hold; cuts off a torn
    // last line.
    void replayJournalLocked();
    void requestFoldLocked(int delayMs);
    QByteArray foldContent(int *nextId);
    void runJournal();
    // Appends the queued entries in one write, with the lock given up
    // meanwhile; false when the journal could not be written (the entries
    // stay queued). Only while no one else writes the journal.
    bool writeQueuedLocked(std::unique_lock<std::mutex> &lock);
    void runSync();
    // Drops the journal's lines the file holds; new lines may be appended
    // meanwhile. Writer thread only.
    void trimJournalLocked(std::unique_lock<std::mutex> &lock);
    // Waits until the writer thread has nothing queued and nothing to trim.
    void waitJournalIdle() const;
    static void flushAtExit();

    mutable QMutex m_mutex;
    // Each entry shared and never changed: the file's rewrite takes the list
    // as it is, and the next entry then copies pointers, not 10,000 entries.
    QList<std::shared_ptr<const AuditLogEntry>> m_entries;
    int m_nextId = 1;
    QString m_path; // as of the last load
    Ticket m_madeSeq = 0;
    bool m_foldRequested = false;
    bool m_dirty = false; // the file lags behind the memory
    QString m_currentUsername;
    int m_currentUserId = 0;
    QString m_sessionId;
    bool m_loaded = false;
    // Set while an unreadable audit file could not be moved aside: writing
    // would destroy it, so nothing is written.
    bool m_writeBlocked = false;
    bool m_batchMode = false;
    int m_flushIntervalMs = 2000;
    int m_batchSize = 50;
    QAtomicInt m_pending { 0 };
    AuditTrailNotifier m_notifier;

    // The journal, guarded by m_journalMutex (taken after m_mutex, never
    // before it). Only the writer thread writes the journal file.
    struct JournalLine
    {
        int id = 0;
        QByteArray text;
    };
    mutable std::mutex m_journalMutex;
    mutable std::condition_variable m_journalWake;
    mutable std::condition_variable m_journalDone;
    std::deque<std::pair<Ticket, AuditLogEntry>> m_queue;
    QString m_journalPath;
    // Lines in the journal the file may not hold yet.
    QList<JournalLine> m_unfolded;
    int m_trimBelow = 0;      // the file holds every id below it
    bool m_trimWanted = false;
    bool m_trimming = false; // the copy of a trim is being written
    bool m_journalBusy = false;
    Ticket m_journaledSeq = 0;
    Ticket m_failedSeq = 0;   // the last entry of a batch that failed

    std::condition_variable m_syncWake;
    bool m_unsynced = false;

    BackgroundFileWriter m_fileWriter;
    std::thread m_journalThread;
    std::thread m_syncThread;
};
