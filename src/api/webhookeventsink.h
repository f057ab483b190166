#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The events the server raises. A subscription names some of them, or
// "*" for every one; no other name is taken.
namespace WebhookEvents {
inline const QString BookingCreated = QStringLiteral("booking.created");
inline const QString BookingUpdated = QStringLiteral("booking.updated");
inline const QString GuestCreated = QStringLiteral("guest.created");
inline const QString InvoicePaid = QStringLiteral("invoice.paid");
inline const QString Every = QStringLiteral("*");

inline QStringList subscribable()
{
    return {Every, BookingCreated, BookingUpdated, GuestCreated, InvoicePaid};
}
} // namespace WebhookEvents

// Where the server hands its webhook events ("booking.created", ...). The
// delivery is the receiver's business and never changes an answer.
class WebhookEventSink
{
public:
    virtual ~WebhookEventSink() = default;
    virtual void trigger(const QString &event, const QJsonObject &payload) = 0;
};
