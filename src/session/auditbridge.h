#pragma once

#include "model/modelaudit.h"

class UserManager;

// The model's audit reports, written to the installation's audit trail
// under the logged-in user of the installation's user store.
class AuditBridge : public ModelAudit
{
public:
    explicit AuditBridge(const UserManager &users) : m_users(users) {}

    QString currentUserName() const override;
    void beginBulk() override;
    void endBulk() override;
    void guestCreated(int guestId, const QString &guestName) override;
    void guestUpdated(int guestId, const QString &guestName) override;
    void guestDeleted(int guestId, const QString &guestName) override;
    void paymentReceived(int bookingId, const QString &guestName, double amount) override;
    void paymentDeleted(int paymentId, const QString &guestName, double amount) override;
    void invoiceCreated(int invoiceId, const QString &guestName, double total) override;
    void invoiceDeleted(int invoiceId, const QString &guestName,
                        const QString &invoiceNumber) override;

private:
    const UserManager &m_users;
    bool m_ownBatch = false; // the bulk started the logger's batch
};
