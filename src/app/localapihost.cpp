/*
 * Builds the REST server with its helpers, starts it when it is enabled and mirrors its state in a
 * status label. Model, storage, gateways and webhooks are all in place before the start, so the
 * first request finds them. Afterwards the server's listeningChanged signal drives the label,
 * while a new model, the ready state and changed settings are passed straight on to the server.
 * Opening the mobile page depends on a page address and an API key, both taken from the server at
 * that moment.
 */
#include "app/localapihost.h"

#include "api/apisettings.h"
#include "api/localfilestorage.h"
#include "api/paymentsettings.h"
#include "api/providerpaymentgateways.h"
#include "api/pushnotificationmanager.h"
#include "api/restapiserver.h"
#include "api/webhooksmanager.h"
#include "ui/messageprompt.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QSettings>

LocalApiHost::LocalApiHost(std::shared_ptr<DataStore> model, const QString &dataDir, bool dataReady,
                           QWidget *window)
    : QObject(window)
    , m_window(window)
{
    m_server = std::make_unique<RestApiServer>(std::move(model));
    m_server->setDataReady(dataReady);
    m_pushManager = std::make_shared<PushNotificationManager>();
    m_server->setPushNotificationManager(m_pushManager);
    m_server->setPhotoStorage(std::make_shared<LocalFileStorage>(dataDir + QStringLiteral("/uploads")));
    // A provider without credentials would only ever answer 502.
    if (!PaymentSettings::loadStripe().secretKey.isEmpty())
        m_server->setStripePaymentService(std::make_shared<StripeServiceGateway>());
    // PayPal needs both parts of its credentials; with only one of them the service is left out.
    const PaymentSettings::PayPal payPal = PaymentSettings::loadPayPal();
    if (!payPal.clientId.isEmpty() && !payPal.clientSecret.isEmpty())
        m_server->setPayPalPaymentService(std::make_shared<PayPalServiceGateway>());
    // Subscribers on this machine or its private network only when the
    // preferences allow them.
    WebhooksManager::Options webhookOptions;
    webhookOptions.allowLocalTargets = QSettings().value(QStringLiteral("webhooks/allow_local_targets"), false).toBool();
    // The server is the parent and so the owner: the manager is deleted with it.
    m_server->setWebhooksManager(new WebhooksManager(webhookOptions, m_server.get()));

    m_status = new QLabel(window);
    m_status->setObjectName(QStringLiteral("restApiStatus"));
    m_openMobileApp = new QAction(tr("Mobile App öffnen..."), this);
    connect(m_openMobileApp, &QAction::triggered, this, &LocalApiHost::openMobileApp);

    // Connected before the start, so that a change of state during it reaches the label.
    connect(m_server.get(), &RestApiServer::listeningChanged, this, &LocalApiHost::updateStatus);
    if (m_server->isEnabled())
        m_server->start();
    // A server that is switched off is never started here and so may send no signal; this call
    // gives the label its first text.
    updateStatus();
}

LocalApiHost::~LocalApiHost()
{
    m_server.reset();
}

void LocalApiHost::setModel(const std::shared_ptr<DataStore> &model)
{
    m_server->setDataStore(model);
}

void LocalApiHost::setDataReady(bool ready)
{
    m_server->setDataReady(ready);
}

void LocalApiHost::reloadSettings()
{
    // The label is not touched here: it changes when the server reports listeningChanged.
    m_server->reloadSettings();
}

void LocalApiHost::updateStatus()
{
    // The order of the checks matters: enabled but not listening means that the start did not
    // succeed, and only a server that is neither counts as off.
    if (m_server->isListening()) {
        m_status->setText(tr("REST API: aktiv auf Port %1").arg(m_server->port()));
        m_status->setToolTip(tr("Lokale REST API unter http://127.0.0.1:%1/api/v2/").arg(m_server->port()));
    } else if (m_server->isEnabled()) {
        m_status->setText(tr("REST API: nicht gestartet"));
        // A port of 0 would tell the user nothing, so the default port is named instead.
        m_status->setToolTip(tr("Der Port %1 konnte nicht belegt werden: %2")
                                 .arg(m_server->port() ? m_server->port() : ApiSettings::defaultPort)
                                 .arg(m_server->lastError()));
    } else {
        m_status->setText(tr("REST API: aus"));
        // Clears the address or error that an earlier state left in the tooltip.
        m_status->setToolTip(QString());
    }
}

void LocalApiHost::openMobileApp()
{
    // The browser gets a one-time pass, never the key itself.
    const QUrl url = m_server->mobilePageUrl();
    // An empty address is taken as the sign that the server is not active. This is checked before
    // the key, so a user with neither is told to switch the API on first.
    if (url.isEmpty()) {
        MessagePrompt::information(m_window, tr("Mobile App"),
                                   tr("Die REST API ist nicht aktiv. Schalten Sie sie in den Einstellungen ein, "
                                      "um die Mobile App zu öffnen."));
        return;
    }
    // Without a key every request of the page would be refused.
    if (m_server->apiKey().isEmpty()) {
        MessagePrompt::information(m_window, tr("Mobile App"),
                                   tr("Die REST API hat noch keinen API-Schlüssel. Erzeugen Sie ihn in den "
                                      "Einstellungen, um die Mobile App zu öffnen."));
        return;
    }
    // If no browser can be opened, the message shows the very address that was tried, so that the
    // user can enter it by hand.
    if (!QDesktopServices::openUrl(url))
        MessagePrompt::warning(m_window, tr("Mobile App"),
                               tr("Der Browser konnte nicht geöffnet werden. Öffnen Sie die Mobile App bitte "
                                  "innerhalb einer Minute unter dieser Adresse:\n%1").arg(url.toString()));
}
