#pragma once

#include "api/webhooksubscription.h"
#include "api/webhooktarget.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Delivers API events to subscribed outside systems as signed POSTs, with
// retries. Subscriptions live in the settings store; queue and history in
// memory only.
class WebhooksManager : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QDateTime()> clock; // current time; the system clock when empty
        int retryIntervalMs = 30000;
        int transferTimeoutMs = 10000;
        int maxQueued = 1000;
        bool allowLocalTargets = false;
        QString secretKeyFile; // the protector's default when empty
        // Host name to addresses; the system resolver when empty.
        std::function<QList<QHostAddress>(const QString &host)> resolve;
    };

    static constexpr int historyLimit = 100;

    explicit WebhooksManager(QObject *parent = nullptr);
    explicit WebhooksManager(const Options &options, QObject *parent = nullptr);
    ~WebhooksManager() override;

    bool allowsLocalTargets() const { return m_options.allowLocalTargets; }
    // Where the program's own servers listen, asked at every check, at the
    // subscription and at each delivery; none when unset. Any thread.
    void setOwnServers(std::function<WebhookTarget::OwnServers()> servers);
    // Empty when the URL may be subscribed, else a German reason: its text
    // and every address its host resolves to now are checked. Any thread.
    QString targetRefusal(const QUrl &url) const;
    // What the host stands for now: itself when literal, else as resolved.
    // Blocks on the system resolver. Any thread.
    QList<QHostAddress> addressesOf(const QString &host) const;

    QList<WebhookSubscription> subscriptions() const;
    std::optional<WebhookSubscription> subscription(qint32 id) const;
    // The new id, or 0 when the URL is refused or the secret cannot be kept
    // safe; error then says why.
    qint32 addSubscription(const WebhookSubscription &subscription, QString *error = nullptr);
    bool updateSubscription(const WebhookSubscription &subscription, QString *error = nullptr);
    bool removeSubscription(qint32 id);

    void trigger(const QString &event, const QJsonObject &payload);

    QList<WebhookDelivery> pendingDeliveries() const;
    QList<WebhookDelivery> deliveryHistory() const;
    int inFlightCount() const;

    static QString sign(const QByteArray &payload, const QByteArray &secret);
    static bool verifySignature(const QByteArray &payload, const QByteArray &secret, const QString &signature);

public slots:
    void onDeliveryFinished();
    void processRetryQueue();

private:
    QDateTime now() const;
    void loadSubscriptions();
    void saveSubscriptions();
    qint32 nextIdLocked() const;
    // The rules on the addresses the host resolved to: the own servers,
    // then local and private networks unless allowed. Empty: may be used.
    QString resolvedRefusal(const QUrl &url, const QList<QHostAddress> &addresses) const;
    void sendDelivery(const WebhookDelivery &delivery);
    // Posts to the address that passed the check, so nothing looks the
    // name up again between the check and the connection.
    void post(const WebhookDelivery &delivery, const QUrl &target, const QHostAddress &address,
              const QString &secret);
    // Calls back with the host's addresses (at once for a literal address
    // or the resolver of the options, else when the system lookup ends).
    void resolveThen(const QString &host, std::function<void(const QList<QHostAddress> &)> done);
    void finishAttempt(QNetworkReply *reply, WebhookDelivery delivery);
    void scheduleRetry(WebhookDelivery delivery);
    void recordDelivery(const WebhookDelivery &delivery);
    // A target that may not be reached: recorded as failed, not retried.
    void recordRefused(const WebhookDelivery &delivery, const QString &refusal);
    void recordLocked(const WebhookDelivery &delivery);
    void enqueueLocked(const WebhookDelivery &delivery);

    Options m_options;
    mutable QMutex m_mutex;
    std::function<WebhookTarget::OwnServers()> m_ownServers; // guarded by m_mutex
    QList<WebhookSubscription> m_subscriptions;
    QList<WebhookDelivery> m_queue;
    QList<WebhookDelivery> m_history;
    qint32 m_lastId = 0; // never given out again, even after a removal
    int m_inFlight = 0;
    QNetworkAccessManager *m_http = nullptr;
    QTimer *m_retryTimer = nullptr;
};
