/*
 * Passes the model's reports about guests, payments and invoices on to the shared AuditLogger, one
 * logger call per report. A bulk change is bracketed by beginBulk() and endBulk(), and m_ownBatch
 * carries between them whether this bridge opened the logger's batch.
 */
#include "session/auditbridge.h"

#include "users/auditlogger.h"
#include "users/usermanager.h"

QString AuditBridge::currentUserName() const
{
    // When the store finds no user for the current id, the name is empty.
    const std::optional<User> user = m_users.findUser(m_users.currentUserId());
    return user ? user->username : QString();
}

void AuditBridge::beginBulk()
{
    // One write of the audit file for the whole import, not one per entry;
    // a batch somebody else runs is left to them.
    AuditLogger &logger = AuditLogger::instance();
    // Has to be asked before beginBatch() and kept for endBulk(), which could not tell later whose
    // batch is running.
    m_ownBatch = !logger.isBatchMode();
    if (m_ownBatch)
        logger.beginBatch(0, 1000000);
}

void AuditBridge::endBulk()
{
    if (m_ownBatch)
        AuditLogger::instance().endBatch();
    // Cleared so that a further endBulk() without a new beginBulk() leaves the logger alone.
    m_ownBatch = false;
}

void AuditBridge::guestCreated(int guestId, const QString &guestName)
{
    AuditLogger::instance().logGuestCreated(guestId, guestName);
}

void AuditBridge::guestUpdated(int guestId, const QString &guestName)
{
    // The report says who changed but not what, so fixed values fill the remaining arguments.
    AuditLogger::instance().logGuestUpdated(guestId, guestName, QStringLiteral("Daten"), QString(),
                                            QString());
}

void AuditBridge::guestDeleted(int guestId, const QString &guestName)
{
    AuditLogger::instance().logGuestDeleted(guestId, guestName);
}

void AuditBridge::paymentReceived(int bookingId, const QString &guestName, double amount)
{
    AuditLogger::instance().logPaymentReceived(bookingId, guestName, amount);
}

void AuditBridge::paymentDeleted(int paymentId, const QString &guestName, double amount)
{
    AuditLogger::instance().logPaymentDeleted(paymentId, guestName, amount);
}

void AuditBridge::invoiceCreated(int invoiceId, const QString &guestName, double total)
{
    AuditLogger::instance().logInvoiceCreated(invoiceId, guestName, total);
}

void AuditBridge::invoiceDeleted(int invoiceId, const QString &guestName,
                                 const QString &invoiceNumber)
{
    AuditLogger::instance().logInvoiceDeleted(invoiceId, guestName, invoiceNumber);
}
