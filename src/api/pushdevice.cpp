/*
 * Translates a push device to and from JSON with the same keys both ways; a field that is missing
 * or of the wrong type falls back to a default instead of failing the read.
 */
#include "api/pushdevice.h"

namespace {

QString isoText(const QDateTime &time)
{
    // ISODate writes whole seconds, so 12:00:05.700 reads back as 12:00:05.
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

QJsonObject PushDevice::toJson() const
{
    return QJsonObject{
        {"token", token},
        {"platform", platform},
        {"user_id", userId},
        {"app_version", appVersion},
        {"locale", locale},
        {"client_id", clientId},
        {"active", active},
        {"registered_at", isoText(registeredAt)},
        {"last_seen_at", isoText(lastSeenAt)},
    };
}

PushDevice PushDevice::fromJson(const QJsonObject &object)
{
    PushDevice d;
    d.token = text(object, "token");
    d.platform = text(object, "platform");
    d.userId = text(object, "user_id");
    d.appVersion = text(object, "app_version");
    d.locale = text(object, "locale");
    d.clientId = text(object, "client_id");
    const QJsonValue active = object.value("active");
    // An entry without a boolean here counts as active.
    d.active = active.isBool() ? active.toBool() : true;
    // Empty or unreadable text gives an invalid time, which isoText() writes as an empty string
    // again.
    d.registeredAt = QDateTime::fromString(text(object, "registered_at"), Qt::ISODate);
    d.lastSeenAt = QDateTime::fromString(text(object, "last_seen_at"), Qt::ISODate);
    return d;
}
