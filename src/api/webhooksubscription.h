#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// One outside system that wants to hear about events.
struct WebhookSubscription
{
    qint32 id = 0;
    QString url;
    QStringList events; // exact names; "*" matches every event
    QString secret;     // signing key, never part of a listing
    bool active = true;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString description;

    bool matches(const QString &event) const;

    // The listing form: everything but the secret.
    QJsonObject toJson() const;
    // The stored form, secret included (protected by the caller).
    QJsonObject toStoredJson() const;
    static WebhookSubscription fromJson(const QJsonObject &object);
};

// One event on its way to one subscriber.
struct WebhookDelivery
{
    QString id; // the same on every attempt
    qint32 subscriptionId = 0;
    QString event;
    QJsonObject payload;
    qint32 attempts = 0;
    qint32 maxAttempts = 5;
    QDateTime nextAttemptAt;
    QString lastError;
    bool success = false;
};
