/*
 * Passes guest, payment and invoice events on to the shared AuditLogger, one call each, and looks
 * up the name of the signed-in account in the user store. The events go through unfiltered, and no
 * result comes back from the logger.
 */
#include "app/auditbridge.h"

#include "users/auditlogger.h"
#include "users/usermanager.h"

QString AuditBridge::currentUserName() const
{
    // When no account matches the current id, the pointer is null and the name is empty.
    const User *user = m_users.userById(m_users.currentUserId());
    return user ? user->username : QString();
}

void AuditBridge::guestCreated(int guestId, const QString &guestName)
{
    AuditLogger::instance().logGuestCreated(guestId, guestName);
}

void AuditBridge::guestUpdated(int guestId, const QString &guestName)
{
    // The event tells only that a guest changed, not which field, so the entry gets the general
    // label "Daten" and two empty strings.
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
