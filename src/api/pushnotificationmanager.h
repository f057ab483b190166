#pragma once

#include "api/pushdevice.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Registry of push devices and the sender of their notifications through
// Firebase Cloud Messaging (HTTP v1). Devices and configuration live in the
// settings store; queue and history in memory only.
class PushNotificationManager : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QDateTime()> clock; // current UTC time; the system clock when empty
        int retryIntervalMs = 30000;
        int transferTimeoutMs = 10000;
        QString sendBaseUrl = QStringLiteral("https://fcm.googleapis.com");
        // Used when the service account names no "token_uri".
        QString defaultTokenUri = QStringLiteral("https://oauth2.googleapis.com/token");
        QString secretKeyFile; // the protector's default when empty
    };

    static constexpr int historyLimit = 100;
    // Devices one API client may keep registered; the stored list and
    // every device listing stay bounded with it.
    static constexpr int maxDevicesPerClient = 20;

    explicit PushNotificationManager(QObject *parent = nullptr);
    explicit PushNotificationManager(const Options &options, QObject *parent = nullptr);
    ~PushNotificationManager() override;

    // Device registry. A known token is updated and taken over by the
    // client registering it; false when that client has its
    // maxDevicesPerClient devices already.
    bool registerDevice(const PushDevice &device);
    bool unregisterDevice(const QString &token);
    bool updateDevice(const PushDevice &device);
    bool touchDevice(const QString &token);
    QList<PushDevice> devices() const;
    QList<PushDevice> devicesForPlatform(const QString &platform) const;
    QList<PushDevice> devicesForUser(const QString &userId) const;
    // Valid only until the device list next changes.
    const PushDevice *findDevice(const QString &token) const;
    QList<PushDevice> staleDevices(qint32 days) const;
    int removeStaleDevices(qint32 days);
    PushDeviceStatistics statistics(qint32 days) const;

    QString fcmProjectId() const;
    void setFcmProjectId(const QString &projectId);
    QString fcmServiceAccount() const;
    void setFcmServiceAccount(const QString &serviceAccountJson);

    // Sending
    void sendToToken(const QString &token, const QString &title, const QString &body, const QJsonObject &data,
                     const QString &priority);
    void sendToPlatform(const QString &platform, const QString &title, const QString &body, const QJsonObject &data,
                        const QString &priority);
    void sendToUser(const QString &userId, const QString &title, const QString &body, const QJsonObject &data,
                    const QString &priority);
    void notifyBookingCreated(qint32 bookingId, const QString &guestName);
    void notifyInvoicePaid(qint32 invoiceId, double amount);

    QList<PushMessage> pendingMessages() const;
    QList<PushMessage> deliveryHistory() const;

    static QByteArray base64UrlEncode(const QByteArray &bytes);
    // FCM v1 takes a map of strings only.
    static QJsonObject stringData(const QJsonObject &data);

signals:
    void deliveryReport(const QString &messageId, bool success, const QString &response);

public slots:
    void onDeliveryFinished();
    void processRetryQueue();

private:
    QDateTime now() const;
    QString keyFile() const;
    void loadSettings();
    void saveSettings();
    bool isStaleLocked(const PushDevice &device, const QDateTime &cutOff) const;
    // The active devices that keep accepts, in registration order.
    template<typename Keep>
    QList<PushDevice> activeDevices(Keep keep) const;

    void enqueueMessage(const PushMessage &message);
    void sendToDevice(const PushMessage &message);
    void archiveMessage(const PushMessage &message);
    void archiveLocked(const PushMessage &message);
    void setQueuedError(const QString &id, const QString &error);
    // Starts the token exchange unless one is running; false when the
    // service account cannot give an assertion (error says why).
    bool requestAccessToken(QString *error);
    void onTokenFinished(QNetworkReply *reply);
    QString cachedToken() const;

    Options m_options;
    mutable QMutex m_mutex;
    QList<PushDevice> m_devices;
    QList<PushMessage> m_queue;
    QList<PushMessage> m_history;
    QNetworkAccessManager *m_http = nullptr;
    QTimer *m_retryTimer = nullptr;
    QString m_fcmProjectId;
    QString m_fcmServiceAccount;
    QString m_accessToken;
    QDateTime m_accessTokenExpiry;
    QSet<QString> m_inFlight; // message ids whose request is still open
    QNetworkReply *m_tokenReply = nullptr;
};
