/*
 * Keeps webhook subscriptions and delivers events to them as signed HTTP posts, with retries and a
 * bounded history. An event becomes one queued delivery for each active, matching subscription;
 * processRetryQueue takes out the due ones, sendDelivery resolves and checks the target, post
 * sends, and finishAttempt records a success or passes a failure to scheduleRetry. Subscriptions,
 * queue, history and in-flight count share m_mutex, and methods ending in Locked expect the caller
 * to hold it. Target checks and network calls run with the mutex released.
 */
#include "api/webhooksmanager.h"

#include "api/guarded.h"
#include "api/retrytimer.h"
#include "api/storedregistry.h"
#include "api/webhooktarget.h"
#include "users/secretprotector.h"

#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>
#include <QUuid>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cmath>

namespace {

const QString groupKey = QStringLiteral("webhooks");
const QString arrayKey = QStringLiteral("subscriptions");
const QString lastIdKey = QStringLiteral("last_id");

// Takes 32 bytes from the operating system's generator, one per generate() call, and writes them
// as 64 hexadecimal characters. Being plain ASCII, the secret passes through JSON and toUtf8
// unchanged.
QString newSecret()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(random->generate() & 0xff);
    return QString::fromLatin1(bytes.toHex());
}

// One JSON value as compact text.
QByteArray jsonText(const QString &text)
{
    // The text is wrapped in an array so that QJsonDocument does the quoting and escaping; then
    // the brackets are cut off. So ab becomes ["ab"] and ends as "ab", quotes included.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

} // namespace

WebhooksManager::WebhooksManager(QObject *parent)
    : WebhooksManager(Options(), parent)
{
}

WebhooksManager::WebhooksManager(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_http(new QNetworkAccessManager(this))
{
    // Loaded before the timer is started, so a timed run finds the subscriptions in place. Only
    // subscriptions are stored: queue and history start empty with a new manager.
    loadSubscriptions();
    m_retryTimer = startRetryTimer(this, m_options.retryIntervalMs, &WebhooksManager::processRetryQueue);
}

WebhooksManager::~WebhooksManager() = default;

QDateTime WebhooksManager::now() const
{
    // A clock from the options replaces the system time for timestamps and retry times alike. Both
    // are converted to UTC.
    return (m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

QList<WebhookSubscription> WebhooksManager::subscriptions() const
{
    return guardedRead(m_mutex, m_subscriptions);
}

std::optional<WebhookSubscription> WebhooksManager::subscription(qint32 id) const
{
    QMutexLocker lock(&m_mutex);
    for (const WebhookSubscription &s : m_subscriptions) {
        if (s.id == id)
            return s;
    }
    return std::nullopt;
}

// Ids are not reused after a removal: with m_lastId 7 and only subscriptions 3 and 5 left, the
// next id is 8. The list is searched as well because a store without last_id loads m_lastId as 0.
qint32 WebhooksManager::nextIdLocked() const
{
    qint32 largest = m_lastId;
    for (const WebhookSubscription &s : m_subscriptions)
        largest = qMax(largest, s.id);
    return largest + 1;
}

void WebhooksManager::setOwnServers(std::function<WebhookTarget::OwnServers()> servers)
{
    guardedWrite(m_mutex, m_ownServers, std::move(servers));
}

// An empty result means the target is accepted. The URL is judged by itself first, so a refusal
// there costs no name lookup; the lookup after it may block the caller.
QString WebhooksManager::targetRefusal(const QUrl &url) const
{
    const QString refusal = WebhookTarget::refusal(url, m_options.allowLocalTargets);
    if (!refusal.isEmpty())
        return refusal;
    return resolvedRefusal(url, addressesOf(url.host()));
}

QString WebhooksManager::resolvedRefusal(const QUrl &url, const QList<QHostAddress> &addresses) const
{
    // Asked outside the lock: it reads the servers' own state.
    const auto ownServers = guardedRead(m_mutex, m_ownServers);
    // This check is not given allowLocalTargets, so permitting local targets does not switch it
    // off.
    if (ownServers) {
        const QString own = WebhookTarget::ownServerRefusal(url, addresses, ownServers());
        if (!own.isEmpty())
            return own;
    }
    return WebhookTarget::addressRefusal(addresses, m_options.allowLocalTargets);
}

QList<QHostAddress> WebhooksManager::addressesOf(const QString &host) const
{
    QHostAddress literal;
    if (WebhookTarget::literalAddress(host, &literal))
        return {literal};
    if (m_options.resolve)
        return m_options.resolve(host);
    // Blocks until the lookup ends; a failed one gives an empty list, which resolvedRefusal still
    // has to judge.
    return QHostInfo::fromName(host).addresses();
}

// Does for sending what addressesOf does for checking, but without blocking on the system lookup.
// With a literal address or a resolver from the options, done runs before this method returns;
// otherwise it runs later from the event loop, and not at all if the manager is gone by then. Call
// it without holding m_mutex, since the callback from sendDelivery locks it.
void WebhooksManager::resolveThen(const QString &host, std::function<void(const QList<QHostAddress> &)> done)
{
    QHostAddress literal;
    if (WebhookTarget::literalAddress(host, &literal))
        done({literal});
    else if (m_options.resolve)
        done(m_options.resolve(host));
    else
        QHostInfo::lookupHost(host, this, [done](const QHostInfo &info) { done(info.addresses()); });
}

// Returns the new id, or 0 when the target is refused or the secret cannot be protected. Ids count
// up from 1 in a new store, which leaves 0 free to mean failure.
qint32 WebhooksManager::addSubscription(const WebhookSubscription &subscription, QString *error)
{
    const QString refusal = targetRefusal(QUrl(subscription.url));
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return 0;
    }
    WebhookSubscription copy = subscription;
    if (copy.secret.isEmpty())
        copy.secret = newSecret();
    // Refuse rather than store a secret that cannot be protected.
    bool ok = false;
    // Only ok and error matter here; the protected text is discarded. The list in memory keeps the
    // plain secret, which sign needs, and saveSubscriptions protects it again for the store.
    SecretProtector(m_options.secretKeyFile.isEmpty() ? SecretProtector::defaultKeyFilePath()
                                                      : m_options.secretKeyFile)
        .protect(copy.secret, &ok, error);
    if (!ok)
        return 0;
    qint32 id = 0;
    {
        QMutexLocker lock(&m_mutex);
        id = nextIdLocked();
        m_lastId = id;
        copy.id = id;
        copy.createdAt = now();
        copy.updatedAt = copy.createdAt;
        m_subscriptions.append(copy);
    }
    // Called after the block has released m_mutex, because saveSubscriptions locks it itself.
    saveSubscriptions();
    return id;
}

// The target is checked even if the URL is unchanged, so an update can be refused because the name
// resolves differently now.
bool WebhooksManager::updateSubscription(const WebhookSubscription &subscription, QString *error)
{
    const QString refusal = targetRefusal(QUrl(subscription.url));
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                               [&](const WebhookSubscription &s) { return s.id == subscription.id; });
        if (it == m_subscriptions.end()) {
            if (error)
                *error = QStringLiteral("Es gibt kein Webhook-Abonnement mit der Nummer %1.").arg(subscription.id);
            return false;
        }
        *it = subscription;
        it->updatedAt = now();
    }
    saveSubscriptions();
    return true;
}

// Deliveries already queued stay in m_queue; sendDelivery drops them when it no longer finds their
// subscription.
bool WebhooksManager::removeSubscription(qint32 id)
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                               [&](const WebhookSubscription &s) { return s.id == id; });
        if (it == m_subscriptions.end())
            return false;
        m_subscriptions.erase(it);
    }
    saveSubscriptions();
    return true;
}

void WebhooksManager::loadSubscriptions()
{
    // Saves are handed to writeLater, so pending ones must be finished before the settings are
    // read.
    StoredRegistryWriter::waitForWrites();
    SecretProtector protector(m_options.secretKeyFile.isEmpty() ? SecretProtector::defaultKeyFilePath()
                                                                : m_options.secretKeyFile);
    QMutexLocker lock(&m_mutex);
    QSettings settings;
    settings.beginGroup(groupKey);
    m_lastId = settings.value(lastIdKey, 0).toInt();
    const int count = settings.beginReadArray(arrayKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QJsonObject object = QJsonDocument::fromJson(settings.value("data").toByteArray()).object();
        WebhookSubscription s = WebhookSubscription::fromJson(object);
        if (!s.secret.isEmpty()) {
            // Plain text from an older store passes through unchanged.
            bool ok = false;
            const QString plain = protector.unprotect(s.secret, &ok);
            s.secret = ok ? plain : QString();
            if (!ok)
                s.active = false; // cannot sign without its key
        }
        m_subscriptions.append(s);
    }
    settings.endArray();
    settings.endGroup();
}

// Builds the complete list before anything is handed over, so one secret that cannot be protected
// leaves the whole previous store in place.
void WebhooksManager::saveSubscriptions()
{
    SecretProtector protector(m_options.secretKeyFile.isEmpty() ? SecretProtector::defaultKeyFilePath()
                                                                : m_options.secretKeyFile);
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> entries;
    for (const WebhookSubscription &s : m_subscriptions) {
        QJsonObject object = s.toStoredJson();
        bool ok = true;
        QString error;
        object.insert("secret", protector.protect(s.secret, &ok, &error));
        if (!ok) {
            // Never fall back to the clear; keep the previous store instead.
            qWarning("Webhook subscriptions not saved: %s", qPrintable(error));
            return;
        }
        entries.append(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    StoredRegistry registry;
    registry.group = groupKey;
    registry.values.insert(lastIdKey, m_lastId);
    registry.arrayKey = arrayKey;
    registry.entries = entries;
    // Still under m_mutex, so concurrent saves are handed over in the order in which their lists
    // were built.
    StoredRegistryWriter::writeLater(registry);
}

// The oldest delivery makes room for the new one. With maxQueued 2 and A, B waiting, adding C
// moves A to the history as failed and leaves B, C. A limit of 0 or less means no limit.
void WebhooksManager::enqueueLocked(const WebhookDelivery &delivery)
{
    while (m_options.maxQueued > 0 && m_queue.size() >= m_options.maxQueued) {
        WebhookDelivery dropped = m_queue.takeFirst();
        dropped.success = false;
        dropped.lastError = QStringLiteral("Warteschlange voll: Zustellung verworfen");
        recordLocked(dropped);
    }
    m_queue.append(delivery);
}

void WebhooksManager::trigger(const QString &event, const QJsonObject &payload)
{
    {
        QMutexLocker lock(&m_mutex);
        const QDateTime time = now();
        for (const WebhookSubscription &s : std::as_const(m_subscriptions)) {
            if (!s.active || !s.matches(event))
                continue;
            WebhookDelivery delivery;
            delivery.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            delivery.subscriptionId = s.id;
            delivery.event = event;
            delivery.payload = payload;
            // Due at once, so the processRetryQueue call below sends it without waiting for the
            // timer.
            delivery.nextAttemptAt = time;
            enqueueLocked(delivery);
        }
    }
    processRetryQueue();
}

// Due deliveries leave the queue under the lock, so a second run cannot pick up the same ones.
// They are sent after the lock is released, because sendDelivery locks again and may put a failed
// delivery back into the queue.
void WebhooksManager::processRetryQueue()
{
    QList<WebhookDelivery> due;
    {
        QMutexLocker lock(&m_mutex);
        const QDateTime time = now();
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->nextAttemptAt <= time) {
                due.append(*it);
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const WebhookDelivery &delivery : std::as_const(due))
        sendDelivery(delivery);
}

void WebhooksManager::onDeliveryFinished()
{
}

// For refusals that another attempt would not change: the delivery goes straight to the history,
// past scheduleRetry, and its attempts count stays as it was.
void WebhooksManager::recordRefused(const WebhookDelivery &delivery, const QString &refusal)
{
    WebhookDelivery failed = delivery;
    failed.lastError = refusal;
    failed.success = false;
    qWarning("Webhook delivery %s of subscription %d refused: %s", qPrintable(delivery.id),
             int(delivery.subscriptionId), qPrintable(refusal));
    recordDelivery(failed);
}

void WebhooksManager::sendDelivery(const WebhookDelivery &delivery)
{
    QString url;
    QString secret;
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_subscriptions.cbegin(), m_subscriptions.cend(),
                               [&](const WebhookSubscription &s) { return s.id == delivery.subscriptionId; });
        // Without an active subscription the delivery ends here and leaves no history entry.
        if (it == m_subscriptions.cend() || !it->active)
            return;
        // Read for each attempt, so a retry uses the URL and secret the subscription has now, not
        // those from the time of the event.
        url = it->url;
        secret = it->secret;
    }
    const QUrl target(url);
    const QString refusal = WebhookTarget::refusal(target, m_options.allowLocalTargets);
    if (!refusal.isEmpty()) {
        // A stored address we may not reach: no retries would help.
        recordRefused(delivery, refusal);
        return;
    }
    // Looked up again for every attempt: the name may point elsewhere now.
    {
        QMutexLocker lock(&m_mutex);
        // The lookup counts as in flight until its callback starts; post counts the request
        // separately.
        ++m_inFlight;
    }
    resolveThen(target.host(), [this, delivery, target, secret](const QList<QHostAddress> &addresses) {
        {
            QMutexLocker lock(&m_mutex);
            --m_inFlight;
        }
        if (addresses.isEmpty()) {
            // Perhaps the name server is away for a while: tried again later.
            WebhookDelivery failed = delivery;
            // A failed lookup uses up an attempt, so a name that never resolves ends in the
            // history too.
            ++failed.attempts;
            failed.lastError = WebhookTarget::addressRefusal(addresses, m_options.allowLocalTargets);
            scheduleRetry(failed);
            return;
        }
        // Checked on what was resolved now, and the connection goes to the
        // address checked: a name that pointed elsewhere when it was
        // subscribed cannot lead to this program's servers.
        const QString refusal = resolvedRefusal(target, addresses);
        if (!refusal.isEmpty()) {
            recordRefused(delivery, refusal);
            return;
        }
        // The list has at least one address here, as the empty case returned above.
        post(delivery, target, addresses.first(), secret);
    });
}

// Body, timestamp and signature are made anew for each attempt while delivery_id stays the same,
// so a receiver can recognise a repeat.
void WebhooksManager::post(const WebhookDelivery &delivery, const QUrl &target, const QHostAddress &address,
                           const QString &secret)
{
    // QJsonObject sorts its keys; the body keeps the documented order.
    const QByteArray bytes = "{\"delivery_id\":" + jsonText(delivery.id) + ",\"event\":" + jsonText(delivery.event)
        + ",\"payload\":" + QJsonDocument(delivery.payload).toJson(QJsonDocument::Compact)
        + ",\"timestamp\":" + jsonText(now().toString(Qt::ISODate)) + "}";

    // With the checked address as host, Qt does no second lookup that could give a different
    // answer from the one just checked.
    QUrl pinned = target;
    pinned.setHost(address.toString());
    QNetworkRequest request(pinned);
    // The server and its certificate are still asked for by name.
    const int defaultPort = target.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    const int port = target.port(defaultPort);
    QByteArray host = target.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    request.setRawHeader("Host", host + (port == defaultPort ? QByteArray() : ':' + QByteArray::number(port)));
    request.setPeerVerifyName(target.host());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Signs exactly the bytes that are posted. Serialising the body a second time for either use
    // could break the match at the receiver.
    request.setRawHeader("X-Quelmont-Signature", sign(bytes, secret.toUtf8()).toLatin1());
    request.setRawHeader("X-Quelmont-Event", delivery.event.toUtf8());
    request.setRawHeader("X-Quelmont-Delivery-ID", delivery.id.toUtf8());
    request.setRawHeader("User-Agent", QByteArrayLiteral("QuelmontWebhook/1.0"));
    request.setTransferTimeout(m_options.transferTimeoutMs);
    // A redirect would lead to a host that has not been checked, so it is not followed;
    // finishAttempt sees the 3xx status and treats it as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = m_http->post(request, bytes);
    {
        QMutexLocker lock(&m_mutex);
        ++m_inFlight;
    }
    // The delivery has left the queue by now, so the lambda carries its own copy to finishAttempt.
    connect(reply, &QNetworkReply::finished, this, [this, reply, delivery] { finishAttempt(reply, delivery); });
}

void WebhooksManager::finishAttempt(QNetworkReply *reply, WebhookDelivery delivery)
{
    {
        QMutexLocker lock(&m_mutex);
        --m_inFlight;
    }
    ++delivery.attempts;
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Stays 0 when no HTTP response arrived, for instance after a refused connection or a timeout.
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    // Qt reports 4xx and 5xx answers as errors as well, so they end up here. The status check
    // below catches what Qt lets through, such as an unfollowed 302.
    if (reply->error() != QNetworkReply::NoError) {
        delivery.lastError = reply->errorString();
        scheduleRetry(delivery);
    } else if (status < 200 || status > 299) {
        delivery.lastError = QStringLiteral("HTTP %1").arg(status);
        scheduleRetry(delivery);
    } else {
        delivery.success = true;
        delivery.lastError.clear();
        recordDelivery(delivery);
    }
    // The reply is still emitting finished, so it must not be deleted directly here.
    reply->deleteLater();
}

// Expects attempts to include the try that just failed. Once maxAttempts is reached, the delivery
// goes to the history as failed.
void WebhooksManager::scheduleRetry(WebhookDelivery delivery)
{
    if (delivery.attempts < delivery.maxAttempts) {
        // The wait grows fourfold: 30 s after the first failed attempt, 120 s after the second,
        // 480 s after the third. It is a minimum, since the delivery leaves with the next
        // processRetryQueue run after that.
        const qint64 delay = qint64(30.0 * std::pow(4.0, delivery.attempts - 1));
        delivery.nextAttemptAt = now().addSecs(delay);
        QMutexLocker lock(&m_mutex);
        enqueueLocked(delivery);
    } else {
        delivery.success = false;
        recordDelivery(delivery);
    }
}

void WebhooksManager::recordDelivery(const WebhookDelivery &delivery)
{
    QMutexLocker lock(&m_mutex);
    recordLocked(delivery);
}

// Separate from recordDelivery so that enqueueLocked can record a dropped delivery while it
// already holds m_mutex.
void WebhooksManager::recordLocked(const WebhookDelivery &delivery)
{
    // Newest first, so trimming at the end removes the oldest entries.
    m_history.prepend(delivery);
    while (m_history.size() > historyLimit)
        m_history.removeLast();
}

QList<WebhookDelivery> WebhooksManager::pendingDeliveries() const
{
    return guardedRead(m_mutex, m_queue);
}

QList<WebhookDelivery> WebhooksManager::deliveryHistory() const
{
    return guardedRead(m_mutex, m_history);
}

int WebhooksManager::inFlightCount() const
{
    return guardedRead(m_mutex, m_inFlight);
}

// Gives the HMAC-SHA256 as 64 lowercase hexadecimal characters, the form sent in
// X-Quelmont-Signature.
QString WebhooksManager::sign(const QByteArray &payload, const QByteArray &secret)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.constData(), int(secret.size()),
         reinterpret_cast<const unsigned char *>(payload.constData()), size_t(payload.size()), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

bool WebhooksManager::verifySignature(const QByteArray &payload, const QByteArray &secret, const QString &signature)
{
    const QByteArray expected = sign(payload, secret).toLatin1();
    const QByteArray given = signature.toLatin1();
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides. The comparison is on the hex text, so uppercase digits do not match.
    return expected.size() == given.size() && CRYPTO_memcmp(expected.constData(), given.constData(), size_t(expected.size())) == 0;
}
