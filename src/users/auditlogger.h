#pragma once

#include "users/auditlogentry.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

class QTimer;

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
class AuditLogger
{
public:
    static constexpr int MaxEntries = 10000;

    static AuditLogger &instance();

    AuditTrailNotifier *notifier() { return &m_notifier; }

    void setCurrentUser(const QString &username, int userId);
    void clearCurrentUser();
    QString logFilePath() const;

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
    bool save();

    void beginBatch(int intervalMs = 2000, int batchSize = 50);
    void endBatch();
    void setFlushInterval(int intervalMs);
    bool flush();
    void flushPending();
    bool isBatchMode() const;
    int pendingCount() const { return m_pending.loadRelaxed(); }

private:
    AuditLogger();
    ~AuditLogger() = default;
    AuditLogger(const AuditLogger &) = delete;
    AuditLogger &operator=(const AuditLogger &) = delete;

    static QString generateSessionId();
    void appendLocked(AuditLogEntry entry);
    bool loadLocked();
    bool saveLocked();

    mutable QMutex m_mutex;
    QList<AuditLogEntry> m_entries;
    int m_nextId = 1;
    QString m_currentUsername;
    int m_currentUserId = 0;
    QString m_sessionId;
    bool m_loaded = false;
    // Set while an unreadable audit file could not be moved aside: writing
    // would destroy it, so nothing is written.
    bool m_writeBlocked = false;
    QTimer *m_flushTimer = nullptr;
    bool m_batchMode = false;
    int m_flushIntervalMs = 2000;
    int m_batchSize = 50;
    QAtomicInt m_pending { 0 };
    AuditTrailNotifier m_notifier;
};
