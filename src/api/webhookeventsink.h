#pragma once

#include <QJsonObject>
#include <QString>

// Where the server hands its webhook events ("booking.created", ...). The
// delivery is the receiver's business and never changes an answer.
class WebhookEventSink
{
public:
    virtual ~WebhookEventSink() = default;
    virtual void trigger(const QString &event, const QJsonObject &payload) = 0;
};
