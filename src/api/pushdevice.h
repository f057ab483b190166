#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

// A mobile or web client that receives push notifications.
struct PushDevice
{
    QString token;
    QString platform; // "android", "ios" or "web"
    QString userId;
    QString appVersion;
    QString locale;
    QString clientId; // the API client that registered it
    bool active = true;
    QDateTime registeredAt;
    QDateTime lastSeenAt;

    QJsonObject toJson() const;
    static PushDevice fromJson(const QJsonObject &object);
};

struct PushDeviceStatistics
{
    qint32 total = 0;
    qint32 active = 0;
    qint32 inactive = 0;
    QMap<QString, qint32> byPlatform;
    QMap<QString, qint32> byLocale;
    qint32 stale = 0;
    qint32 maxDaysSinceSeen = 0;
    QDateTime generatedAt;
};

// One notification for one device token.
struct PushMessage
{
    QString id;
    QString token;
    QString title;
    QString body;
    QJsonObject data;
    QString priority;
    QDateTime createdAt;
    qint32 attempts = 0;
    qint32 maxAttempts = 3;
    QDateTime lastAttemptAt;
    QString lastError;
    bool delivered = false;
};
