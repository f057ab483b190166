/*
 * Queues push messages, sends each as an FCM HTTP v1 request and repeats those that fail. A
 * message enters m_queue first and then goes to sendToDevice, which posts it if a bearer token is
 * cached and otherwise starts a token exchange and leaves it queued. The token's arrival sends the
 * whole queue again, onDeliveryFinished moves delivered messages to the history, and
 * processRetryQueue resends the rest or gives them up. m_mutex guards the queue, the history, the
 * token and the set of open requests. It is not recursive, so methods that lock it are called only
 * after the caller's own lock has ended.
 */
#include "api/pushnotificationmanager.h"

#include "api/guarded.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

// Sending: the FCM v1 requests, the service-account token and the retries.

namespace {

const char *notConfigured = "[PushNotificationManager] FCM nicht konfiguriert, Nachricht";
const QString scopeUrl = QStringLiteral("https://www.googleapis.com/auth/firebase.messaging");

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// RS256 (RSASSA-PKCS1-v1_5 with SHA-256) over input with a PEM private key.
QByteArray rs256Sign(const QByteArray &pem, const QByteArray &input, QString *error)
{
    // The BIO reads pem's bytes in place without copying them, so pem has to outlive it. The
    // unique_ptrs free BIO, key and context on each return path.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // The JWT header announces RS256, so a key of another type, such as EC, is refused even though
    // it parses.
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        *error = QStringLiteral("Der private Schlüssel des FCM-Dienstkontos ist kein lesbarer RSA-Schlüssel.");
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // With a null output buffer EVP_DigestSign signs nothing and only reports the largest size the
    // signature can take, 256 bytes for a 2048-bit key.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(input.constData()),
                          size_t(input.size())) != 1) {
        *error = QStringLiteral("Das FCM-Token konnte nicht signiert werden.");
        return {};
    }
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size())) != 1) {
        *error = QStringLiteral("Das FCM-Token konnte nicht signiert werden.");
        return {};
    }
    signature.resize(qsizetype(length));
    return signature;
}

} // namespace

QByteArray PushNotificationManager::base64UrlEncode(const QByteArray &bytes)
{
    // JWT parts use the URL alphabet without padding: '-' and '_' replace '+' and '/', so the
    // assertion passes through the form body unescaped. The single byte 0xFF becomes "_w".
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject PushNotificationManager::stringData(const QJsonObject &data)
{
    QJsonObject result;
    for (auto it = data.begin(); it != data.end(); ++it) {
        // A null fits none of the branches below and goes out as an empty string, so its key is
        // kept. A number takes the shortest text that reads back as the same double, 12.5 as
        // "12.5".
        const QJsonValue value = it.value();
        QString text;
        if (value.isString())
            text = value.toString();
        else if (value.isBool())
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (value.isDouble())
            text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (value.isObject())
            text = QString::fromUtf8(compact(value.toObject()));
        else if (value.isArray())
            text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        result.insert(it.key(), text);
    }
    return result;
}

void PushNotificationManager::sendToToken(const QString &token, const QString &title, const QString &body,
                                          const QJsonObject &data, const QString &priority)
{
    PushMessage message;
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.token = token;
    message.title = title;
    message.body = body;
    message.data = data;
    message.priority = priority;
    message.createdAt = now();
    enqueueMessage(message);
}

void PushNotificationManager::sendToPlatform(const QString &platform, const QString &title, const QString &body,
                                             const QJsonObject &data, const QString &priority)
{
    // Each device gets a message of its own with its own id, so one failing token is retried
    // without sending to the others again.
    for (const PushDevice &device : devicesForPlatform(platform))
        sendToToken(device.token, title, body, data, priority);
}

void PushNotificationManager::sendToUser(const QString &userId, const QString &title, const QString &body,
                                         const QJsonObject &data, const QString &priority)
{
    for (const PushDevice &device : devicesForUser(userId))
        sendToToken(device.token, title, body, data, priority);
}

void PushNotificationManager::notifyBookingCreated(qint32 bookingId, const QString &guestName)
{
    const QJsonObject data{{"event", "booking.created"}, {"booking_id", bookingId}, {"guest_name", guestName}};
    const QString title = QStringLiteral("Neue Buchung");
    const QString body = QStringLiteral("Buchung für %1 eingegangen").arg(guestName);
    sendToPlatform("android", title, body, data, "high");
    sendToPlatform("ios", title, body, data, "high");
}

void PushNotificationManager::notifyInvoicePaid(qint32 invoiceId, double amount)
{
    const QJsonObject data{{"event", "invoice.paid"}, {"invoice_id", invoiceId}, {"amount", amount}};
    const QString title = QStringLiteral("Zahlungseingang");
    const QString body = QStringLiteral("Rechnung %1 über %2 € bezahlt").arg(invoiceId).arg(amount, 0, 'f', 2);
    sendToPlatform("android", title, body, data, "normal");
    sendToPlatform("ios", title, body, data, "normal");
}

void PushNotificationManager::enqueueMessage(const PushMessage &message)
{
    {
        // Queued before sending, since setQueuedError and onDeliveryFinished find the message by
        // its id in m_queue.
        QMutexLocker lock(&m_mutex);
        m_queue.append(message);
    }
    sendToDevice(message);
}

QString PushNotificationManager::cachedToken() const
{
    QMutexLocker lock(&m_mutex);
    if (m_accessToken.isEmpty() || !m_accessTokenExpiry.isValid() || m_accessTokenExpiry <= now())
        return {};
    return m_accessToken;
}

void PushNotificationManager::setQueuedError(const QString &id, const QString &error)
{
    QMutexLocker lock(&m_mutex);
    for (PushMessage &queued : m_queue) {
        if (id.isEmpty() || queued.id == id)
            queued.lastError = error;
    }
}

void PushNotificationManager::sendToDevice(const PushMessage &message)
{
    QString projectId;
    {
        QMutexLocker lock(&m_mutex);
        // A slow answer must not turn into a second notification.
        if (m_inFlight.contains(message.id))
            return;
        if (m_fcmProjectId.isEmpty() || m_fcmServiceAccount.isEmpty()) {
            lock.unlock();
            qWarning().noquote() << notConfigured << '"' + message.id + '"' << "left in queue for future delivery";
            return;
        }
        projectId = m_fcmProjectId;
    }

    // cachedToken, requestAccessToken and setQueuedError lock m_mutex themselves, so the block
    // above has to end before this point; with the lock still held they would deadlock.
    const QString token = cachedToken();
    if (token.isEmpty()) {
        // Never sent unauthenticated: it waits for the token.
        QString error;
        // True also when an exchange is already running, so several messages can wait for one
        // token; onTokenFinished then sends them.
        if (requestAccessToken(&error))
            setQueuedError(message.id, QStringLiteral("Warte auf FCM-Zugangstoken"));
        else
            setQueuedError(message.id, error);
        return;
    }

    QJsonObject inner{{"notification", QJsonObject{{"body", message.body}, {"title", message.title}}},
                      {"token", message.token}};
    if (!message.data.isEmpty())
        inner.insert("data", stringData(message.data));
    const QByteArray body = compact(QJsonObject{{"message", inner}});

    QUrl url(m_options.sendBaseUrl);
    // The base URL's own path stays in front. The id is percent-encoded first and TolerantMode
    // keeps those escapes; the default mode would encode their '%' again. Project "demo" gives
    // /v1/projects/demo/messages:send.
    url.setPath(url.path() + QStringLiteral("/v1/projects/%1/messages:send")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(projectId))),
                QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The reply hands this attribute back through its request, which is how onDeliveryFinished
    // knows the message.
    request.setAttribute(QNetworkRequest::User, message.id);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // With a timeout a silent server ends in a finished signal as well, so the id leaves
    // m_inFlight and the message can be retried.
    request.setTransferTimeout(m_options.transferTimeoutMs);
    {
        QMutexLocker lock(&m_mutex);
        m_inFlight.insert(message.id);
    }
    QNetworkReply *reply = m_http->post(request, body);
    connect(reply, &QNetworkReply::finished, this, &PushNotificationManager::onDeliveryFinished);
}

bool PushNotificationManager::requestAccessToken(QString *error)
{
    QString account;
    {
        QMutexLocker lock(&m_mutex);
        if (m_tokenReply)
            return true;
        account = m_fcmServiceAccount;
    }
    const QJsonDocument document = QJsonDocument::fromJson(account.toUtf8());
    const QJsonObject object = document.object();
    const QString email = object.value("client_email").toString();
    const QString privateKey = object.value("private_key").toString();
    if (!document.isObject() || email.isEmpty() || privateKey.isEmpty()) {
        *error = QStringLiteral("Das FCM-Dienstkonto ist unvollständig (client_email oder private_key fehlt).");
        return false;
    }
    // The default applies when the entry is missing or not a string; an empty string is kept and
    // fails the check below.
    const QUrl tokenUri(object.value("token_uri").toString(m_options.defaultTokenUri));
    const QString scheme = tokenUri.scheme().toLower();
    if (!tokenUri.isValid() || tokenUri.host().isEmpty() || (scheme != "https" && scheme != "http")) {
        *error = QStringLiteral("Die Token-Adresse des FCM-Dienstkontos ist keine http- oder https-Adresse.");
        return false;
    }

    const qint64 issuedAt = now().toSecsSinceEpoch();
    const QByteArray header = compact(QJsonObject{{"alg", "RS256"}, {"typ", "JWT"}});
    // aud names the address the assertion is posted to. With iat 1700000000, exp is 1700003600,
    // one hour later, the longest life Google accepts.
    const QByteArray claims = compact(QJsonObject{{"aud", tokenUri.toString()},
                                                  {"exp", issuedAt + 3600},
                                                  {"iat", issuedAt},
                                                  {"iss", email},
                                                  {"scope", scopeUrl}});
    const QByteArray signingInput = base64UrlEncode(header) + '.' + base64UrlEncode(claims);
    const QByteArray signature = rs256Sign(privateKey.toUtf8(), signingInput, error);
    if (signature.isEmpty())
        return false;

    QUrlQuery form;
    form.addQueryItem("grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer");
    form.addQueryItem("assertion", QString::fromLatin1(signingInput + '.' + base64UrlEncode(signature)));
    QNetworkRequest request(tokenUri);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(m_options.transferTimeoutMs);
    QNetworkReply *reply = m_http->post(request, form.toString(QUrl::FullyEncoded).toLatin1());
    {
        QMutexLocker lock(&m_mutex);
        m_tokenReply = reply;
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onTokenFinished(reply); });
    return true;
}

void PushNotificationManager::onTokenFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // 0 when no HTTP answer came, for instance after a timeout, and that counts as a failure
    // below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const QString token = answer.value("access_token").toString();
    // One hour when the answer gives no whole number. 3600 makes the token usable for 3540
    // seconds; 30 would give a negative time and is raised to 1.
    const qint64 lifetime = answer.value("expires_in").toInteger(3600);
    QList<PushMessage> waiting;
    {
        QMutexLocker lock(&m_mutex);
        m_tokenReply = nullptr;
        // The messages stay queued after a failure; processRetryQueue takes them up again, and
        // with them the token request.
        if (status < 200 || status > 299 || token.isEmpty()) {
            const QString error = QStringLiteral("FCM-Zugangstoken nicht erhalten (HTTP %1)").arg(status);
            for (PushMessage &queued : m_queue)
                queued.lastError = error;
            return;
        }
        m_accessToken = token;
        // A minute early, so no request goes out with a token about to lapse.
        m_accessTokenExpiry = now().addSecs(qMax<qint64>(lifetime - 60, 1));
        // A copy, because sendToDevice locks m_mutex and has to run outside this block. The whole
        // queue goes out, not just the messages that waited, and m_inFlight keeps those with an
        // open request from going twice.
        waiting = m_queue;
    }
    for (const PushMessage &message : std::as_const(waiting))
        sendToDevice(message);
}

void PushNotificationManager::onDeliveryFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body = reply->readAll();
    if (status == 0 && body.isEmpty())
        body = reply->errorString().toUtf8();
    const QString id = reply->request().attribute(QNetworkRequest::User).toString();
    reply->deleteLater();
    const bool success = status >= 200 && status <= 299;

    std::optional<PushMessage> found;
    {
        QMutexLocker lock(&m_mutex);
        // Removed on failure too, or the retry would wait for this request for ever.
        m_inFlight.remove(id);
        // The token was refused, so it is dropped before its expiry and the next send fetches a
        // new one.
        if (status == 401) {
            m_accessToken.clear();
            m_accessTokenExpiry = QDateTime();
        }
        for (qsizetype i = 0; i < m_queue.size(); ++i) {
            if (m_queue.at(i).id != id)
                continue;
            PushMessage copy = m_queue.at(i);
            if (success) {
                copy.delivered = true;
                copy.lastAttemptAt = now();
                m_queue.removeAt(i);
            } else {
                copy.lastError = QString::fromUtf8(body);
                m_queue[i] = copy;
            }
            found = copy;
            break;
        }
    }
    // The message may have left the queue while its request was open, as when processRetryQueue
    // gave it up; then nothing is archived or reported.
    if (!found)
        return;
    if (success)
        archiveMessage(*found);
    // Emitted without the lock, so a directly connected slot may call methods that take m_mutex.
    emit deliveryReport(id, success, QString::fromUtf8(body.left(200)));
}

void PushNotificationManager::processRetryQueue()
{
    QList<PushMessage> resend;
    {
        QMutexLocker lock(&m_mutex);
        const QDateTime time = now();
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            // The wait doubles with each attempt and counts from createdAt, not from the last try:
            // 30 seconds with attempts at 0, 60 at 1, 120 at 2.
            if (it->attempts < it->maxAttempts) {
                // A request still open is waited for, not doubled.
                if (!m_inFlight.contains(it->id) && it->createdAt.secsTo(time) >= (qint64(30) << it->attempts)) {
                    ++it->attempts;
                    resend.append(*it);
                }
                ++it;
            } else {
                it->lastError = QStringLiteral("Max retry attempts exceeded");
                // The lock is held here, so archiveMessage would lock again and hang. erase
                // returns the next element, which is why only the other branch advances the
                // iterator.
                archiveLocked(*it);
                it = m_queue.erase(it);
            }
        }
    }
    for (const PushMessage &message : std::as_const(resend))
        sendToDevice(message);
}

void PushNotificationManager::archiveMessage(const PushMessage &message)
{
    QMutexLocker lock(&m_mutex);
    archiveLocked(message);
}

void PushNotificationManager::archiveLocked(const PushMessage &message)
{
    // The caller holds m_mutex. With a limit of 100, the 101st entry pushes out the oldest.
    m_history.append(message);
    while (m_history.size() > historyLimit)
        m_history.removeFirst();
}

QList<PushMessage> PushNotificationManager::pendingMessages() const
{
    return guardedRead(m_mutex, m_queue);
}

QList<PushMessage> PushNotificationManager::deliveryHistory() const
{
    return guardedRead(m_mutex, m_history);
}
