#pragma once

#include <QString>

// Where the model reports the changes that belong in the audit trail, and
// whom it asks for the logged-in user. The model knows no user store or
// audit file; the program installs an implementation over its own.
class ModelAudit
{
public:
    virtual ~ModelAudit() = default;

    // Login name of the logged-in user; empty when nobody is logged in.
    virtual QString currentUserName() const = 0;

    // Around an import of many records: the entries may be written in one go.
    virtual void beginBulk() {}
    virtual void endBulk() {}

    virtual void guestCreated(int guestId, const QString &guestName) = 0;
    virtual void guestUpdated(int guestId, const QString &guestName) = 0;
    virtual void guestDeleted(int guestId, const QString &guestName) = 0;
    virtual void paymentReceived(int bookingId, const QString &guestName, double amount) = 0;
    virtual void paymentDeleted(int paymentId, const QString &guestName, double amount) = 0;
    virtual void invoiceCreated(int invoiceId, const QString &guestName, double total) = 0;
    virtual void invoiceDeleted(int invoiceId, const QString &guestName,
                                const QString &invoiceNumber) = 0;
};
