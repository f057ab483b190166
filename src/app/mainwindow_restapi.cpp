/*
 * Sets up the local REST server with its optional services, shows its state in the status bar and
 * opens its mobile page in the browser. The services are attached before the server is started,
 * and a change of its listening state leads back to the label through a signal. The mobile page is
 * opened only when the server yields an address and has a key.
 */
#include "app/mainwindow.h"

#include "api/apisettings.h"
#include "api/localfilestorage.h"
#include "api/paymentsettings.h"
#include "api/providerpaymentgateways.h"
#include "api/pushnotificationmanager.h"
#include "api/restapiserver.h"
#include "api/webhooksmanager.h"
#include "ui/messageprompt.h"

#include <QDesktopServices>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>

void MainWindow::setupRestApi()
{
    m_restApi = std::make_unique<RestApiServer>(m_dataStore);
    m_restApi->setDataReady(m_houseFile->isReady());
    m_pushManager = std::make_shared<PushNotificationManager>();
    m_restApi->setPushNotificationManager(m_pushManager);
    m_restApi->setPhotoStorage(std::make_shared<LocalFileStorage>(dataDir() + QStringLiteral("/uploads")));
    // A provider without credentials would only ever answer 502.
    if (!PaymentSettings::loadStripe().secretKey.isEmpty())
        m_restApi->setStripePaymentService(std::make_shared<StripeServiceGateway>());
    // PayPal needs both values: with a client id but no secret the server gets no PayPal service.
    const PaymentSettings::PayPal payPal = PaymentSettings::loadPayPal();
    if (!payPal.clientId.isEmpty() && !payPal.clientSecret.isEmpty())
        m_restApi->setPayPalPaymentService(std::make_shared<PayPalServiceGateway>());
    // Subscribers on this machine or its private network only when the
    // preferences allow them.
    WebhooksManager::Options webhookOptions;
    // A missing setting counts as false, so local targets stay off until somebody turns them on.
    webhookOptions.allowLocalTargets = QSettings().value(QStringLiteral("webhooks/allow_local_targets"), false).toBool();
    m_restApi->setWebhooksManager(new WebhooksManager(webhookOptions, m_restApi.get()));
    m_restApiStatus = new QLabel(this);
    m_restApiStatus->setObjectName(QStringLiteral("restApiStatus"));
    statusBar()->addPermanentWidget(m_restApiStatus);
    // Connected before the start below, so that a change signalled during the start already
    // reaches the label.
    connect(m_restApi.get(), &RestApiServer::listeningChanged, this, &MainWindow::updateRestApiStatus);
    if (m_restApi->isEnabled())
        m_restApi->start();
    // Fills the label once by hand: with the API switched off, start is not called and no signal
    // from it would do so.
    updateRestApiStatus();
}

void MainWindow::updateRestApiStatus()
{
    // The label is created later than the server in the setup, so both are checked.
    if (!m_restApi || !m_restApiStatus)
        return;
    // Listening is tested before enabled, which separates three states: running, switched on but
    // without its port, and switched off.
    if (m_restApi->isListening()) {
        m_restApiStatus->setText(tr("REST API: aktiv auf Port %1").arg(m_restApi->port()));
        m_restApiStatus->setToolTip(tr("Lokale REST API unter http://127.0.0.1:%1/api/v2/").arg(m_restApi->port()));
    } else if (m_restApi->isEnabled()) {
        m_restApiStatus->setText(tr("REST API: nicht gestartet"));
        // A port of 0 would tell the user nothing, so the default port is named in its place.
        m_restApiStatus->setToolTip(tr("Der Port %1 konnte nicht belegt werden: %2")
                                        .arg(m_restApi->port() ? m_restApi->port() : ApiSettings::defaultPort)
                                        .arg(m_restApi->lastError()));
    } else {
        m_restApiStatus->setText(tr("REST API: aus"));
        // Clears the address or error that an earlier state left in the tooltip.
        m_restApiStatus->setToolTip(QString());
    }
}

void MainWindow::onOpenMobileApp()
{
    // The browser gets a one-time pass, never the key itself.
    const QUrl url = m_restApi ? m_restApi->mobilePageUrl() : QUrl();
    // An empty address covers both cases: no server object, or a server that gives no page
    // address. Past this point m_restApi is known to be set.
    if (url.isEmpty()) {
        MessagePrompt::information(this, tr("Mobile App"),
                                   tr("Die REST API ist nicht aktiv. Schalten Sie sie in den Einstellungen ein, "
                                      "um die Mobile App zu öffnen."));
        return;
    }
    // Without a key every request of the page would be refused.
    if (m_restApi->apiKey().isEmpty()) {
        MessagePrompt::information(this, tr("Mobile App"),
                                   tr("Die REST API hat noch keinen API-Schlüssel. Erzeugen Sie ihn in den "
                                      "Einstellungen, um die Mobile App zu öffnen."));
        return;
    }
    if (!QDesktopServices::openUrl(url))
        MessagePrompt::warning(this, tr("Mobile App"),
                               tr("Der Browser konnte nicht geöffnet werden. Öffnen Sie die Mobile App bitte "
                                  "innerhalb einer Minute unter dieser Adresse:\n%1").arg(url.toString()));
}
