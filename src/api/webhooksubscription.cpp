/*
 * Converts webhook subscriptions to and from JSON and decides which events one wants. fromJson
 * reads back what toStoredJson wrote, while toJson leaves the secret out.
 */
#include "api/webhooksubscription.h"

#include <QJsonArray>

namespace {

// UTC at whole seconds: 14:30 at UTC+2 becomes 12:30:00Z. An invalid time becomes an empty string,
// which fromJson reads back as invalid.
QString isoText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

} // namespace

// Exact, case-sensitive comparison: "booking.*" is no pattern, and an empty list matches nothing.
// The active flag is not looked at here.
bool WebhookSubscription::matches(const QString &event) const
{
    return events.contains(event) || events.contains(QStringLiteral("*"));
}

QJsonObject WebhookSubscription::toJson() const
{
    QJsonObject object;
    object.insert("id", id);
    object.insert("url", url);
    object.insert("events", QJsonArray::fromStringList(events));
    object.insert("active", active);
    object.insert("created_at", isoText(createdAt));
    object.insert("updated_at", isoText(updatedAt));
    object.insert("description", description);
    return object;
}

QJsonObject WebhookSubscription::toStoredJson() const
{
    QJsonObject object = toJson();
    object.insert("secret", secret);
    return object;
}

// A missing id gives 0, a missing active flag gives true.
WebhookSubscription WebhookSubscription::fromJson(const QJsonObject &object)
{
    WebhookSubscription s;
    s.id = object.value("id").toInt(0);
    s.url = object.value("url").toString();
    for (const QJsonValue &value : object.value("events").toArray())
        s.events.append(value.toString());
    s.secret = object.value("secret").toString();
    s.active = object.value("active").toBool(true);
    s.createdAt = QDateTime::fromString(object.value("created_at").toString(), Qt::ISODate);
    s.updatedAt = QDateTime::fromString(object.value("updated_at").toString(), Qt::ISODate);
    s.description = object.value("description").toString();
    return s;
}
