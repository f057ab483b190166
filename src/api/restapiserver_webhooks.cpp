/*
 * Ties the REST server to a WebhooksManager and serves the routes that list, create and delete
 * webhook subscriptions. Setting a manager gives it a callback that names the server's own ports
 * and bound address, and installs a sink that passes model events on to it. Each handler first
 * fetches the manager under the lock and answers 500 if there is none. Creating checks the body
 * and the target URL first; the change itself, like a deletion, goes through runOnOwnerThread.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"
#include "api/guarded.h"
#include "api/oauth2server.h"
#include "api/requestinput.h"
#include "api/resthandlerkit.h"
#include "api/webhookeventsink.h"
#include "api/webhooksmanager.h"
#include "api/webhooktarget.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QPointer>
#include <QSettings>
#include <QThread>

namespace {

using RestHandlerKit::fail;
using RestHandlerKit::invalidBody;
using RestHandlerKit::parseObject;

// Events reach the manager on its own thread, where its network lives.
class ManagerSink : public WebhookEventSink
{
public:
    explicit ManagerSink(WebhooksManager *manager)
        : m_manager(manager)
    {
    }

    void trigger(const QString &event, const QJsonObject &payload) override
    {
        WebhooksManager *manager = m_manager.data();
        if (!manager)
            return;
        // On the manager's own thread the event is handled before trigger() returns; from another
        // thread it is queued and the caller does not wait.
        if (QThread::currentThread() == manager->thread()) {
            manager->trigger(event, payload);
            return;
        }
        // The closure holds its own copies of the event and payload, because the caller's
        // references may be gone when the queued call runs.
        QPointer<WebhooksManager> target = manager;
        QMetaObject::invokeMethod(manager, [target, event, payload] {
            if (target)
                target->trigger(event, payload);
        }, Qt::QueuedConnection);
    }

private:
    // Does not own the manager; it turns null when the manager is destroyed, and later events are
    // then dropped.
    QPointer<WebhooksManager> m_manager;
};

// Reads the id from the end of the path. sizeof counts the terminating zero, so 10 characters are
// skipped: "/webhooks/42/" loses its last slash and yields 42. Text that is not a number yields 0.
int webhookIdOf(const ApiRequest &request)
{
    QString path = ApiPaths::stripVersionPrefix(request.path);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(int(sizeof("/webhooks/")) - 1).toInt();
}

} // namespace

void RestApiServer::setWebhooksManager(WebhooksManager *manager)
{
    QPointer<WebhooksManager> previous;
    {
        // The lock covers only the swap. Both managers are called after it is released, and the
        // callback installed below takes the same mutex itself.
        QMutexLocker locker(&m_mutex);
        previous = m_webhooksManager;
        m_webhooksManager = manager;
    }
    // The callback captures this server, so a manager that is being replaced must not keep it.
    // When the same manager is set again, its callback is simply overwritten below.
    if (previous && previous != manager)
        previous->setOwnServers(nullptr);
    // Asked at each subscription and each delivery, as the ports may move.
    if (manager)
        manager->setOwnServers([this] {
            WebhookTarget::OwnServers own;
            const int oauthPort = QSettings().value(QStringLiteral("oauth2/port"), 0).toInt();
            // A port setting that is absent, zero or not a number falls back to the default OAuth
            // port.
            own.ports = {port(), oauthPort > 0 ? oauthPort : OAuth2Server::DefaultPort};
            QMutexLocker locker(&m_mutex);
            own.bound = m_bindAddress;
            return own;
        });
    // Without a manager the sink is cleared, so events no longer go to the previous one.
    setWebhookSink(manager ? std::make_shared<ManagerSink>(manager) : nullptr);
}

WebhooksManager *RestApiServer::webhooksManager() const
{
    return guardedRead(m_mutex, m_webhooksManager);
}

ApiResponse RestApiServer::handleListWebhooks(const ApiRequest &)
{
    WebhooksManager *manager = webhooksManager();
    if (!manager)
        return fail(500, QStringLiteral("WebhooksManager not available"));
    QJsonArray list;
    for (const WebhookSubscription &s : manager->subscriptions())
        list.append(s.toJson());
    return ApiEnvelope::successResponse(list);
}

ApiResponse RestApiServer::handleCreateWebhook(const ApiRequest &request)
{
    WebhooksManager *manager = webhooksManager();
    if (!manager)
        return fail(500, QStringLiteral("WebhooksManager not available"));
    QJsonObject body;
    if (!parseObject(request, body))
        return invalidBody();

    // Every member by its type and limit; an empty or absent event list
    // stands for every event. A secret sent along is ignored: the manager
    // makes one.
    WebhookSubscription subscription;
    BodyInput in(body);
    in.text(QStringLiteral("url"), subscription.url);
    in.choices(QStringLiteral("events"), subscription.events, WebhookEvents::subscribable());
    in.flag(QStringLiteral("active"), subscription.active);
    in.text(QStringLiteral("description"), subscription.description);
    // The four reads above share one BodyInput, so a single test here covers them all before any
    // value is used.
    if (in.failed())
        return in.refusal().response();
    if (subscription.events.isEmpty())
        subscription.events = QStringList{WebhookEvents::Every};

    const QUrl url(subscription.url.trimmed(), QUrl::StrictMode);
    if (subscription.url.trimmed().isEmpty() || !url.isValid() || url.isRelative()
        || (url.scheme().toLower() != QLatin1String("http") && url.scheme().toLower() != QLatin1String("https"))
        || url.host().isEmpty())
        return fail(400, QStringLiteral("Valid URL required"));
    // The trimmed, fully encoded form is what gets stored, not the text as it was sent.
    subscription.url = url.toString(QUrl::FullyEncoded);
    if (!WebhookTarget::refusal(url, manager->allowsLocalTargets()).isEmpty())
        return fail(400, QStringLiteral("Webhook URL must not point to a local or private address"));
    // By address as well: a name may lead to this machine or a private
    // network, and never, local targets allowed or not, to our own servers.
    const QString refusal = manager->targetRefusal(url);
    // Tested before the general case below, which would otherwise report an own-server target as a
    // private address.
    if (refusal == WebhookTarget::ownServerReason())
        return fail(400, QStringLiteral("Webhook URL must not point to this program's own server"));
    if (!refusal.isEmpty())
        return fail(400, refusal == WebhookTarget::addressRefusal({}, true)
                             ? QStringLiteral("Webhook URL host cannot be resolved")
                             : QStringLiteral("Webhook URL must not point to a local or private address"));

    return runOnOwnerThread([manager, subscription] {
        QString error;
        const qint32 id = manager->addSubscription(subscription, &error);
        // Read back from the manager because the secret is made there and the local subscription
        // lacks it. An id of zero or less skips the lookup and ends in the 500.
        const auto stored = id > 0 ? manager->subscription(id) : std::nullopt;
        if (!stored)
            return fail(500, QStringLiteral("Failed to create webhook"));
        // The only time the secret is shown: the subscriber needs it to
        // check the signatures.
        QJsonObject answer = stored->toJson();
        answer.insert(QStringLiteral("secret"), stored->secret);
        return ApiEnvelope::successResponse(answer, 201);
    });
}

ApiResponse RestApiServer::handleDeleteWebhook(const ApiRequest &request)
{
    WebhooksManager *manager = webhooksManager();
    if (!manager)
        return fail(500, QStringLiteral("WebhooksManager not available"));
    // Parsed before the work is handed over, so the closure carries a plain number and no
    // reference to the request.
    const int id = webhookIdOf(request);
    return runOnOwnerThread([manager, id] {
        if (!manager->removeSubscription(id))
            return fail(404, QStringLiteral("Webhook not found"));
        return ApiEnvelope::successResponse(QJsonObject{{QStringLiteral("deleted"), true}});
    });
}
