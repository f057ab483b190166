/*
 * Fetches the update feed and compares its version with the running one. checkForUpdates()
 * remembers the running version and sends the request; onReplyFinished() verifies the reply,
 * stores the manifest and emits the outcome. The getters read that stored manifest, so they are
 * meaningful after a successful check.
 */
#include "onboarding/updatechecker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

UpdateChecker::UpdateChecker(QObject *parent)
    : UpdateServerClient(DefaultTimeoutMs, parent)
{
    connect(network(), &QNetworkAccessManager::finished, this, &UpdateChecker::onReplyFinished);
}

QString UpdateChecker::builtInFeedUrl()
{
    return QStringLiteral("https://updates.quelmont.de/ostrel/version.json");
}

void UpdateChecker::checkForUpdates(const QString &feedUrl, const QVersionNumber &currentVersion)
{
    m_currentVersion = currentVersion;
    const QUrl url(feedUrl.isEmpty() ? builtInFeedUrl() : feedUrl);
    // Only a verified server may offer an update: nothing is sent
    // anywhere else.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Emitted from the event loop, so the caller gets this failure after checkForUpdates() has
        // returned, as with a network error.
        QTimer::singleShot(0, this, [this] { emit checkFailed(QStringLiteral("Update feed must use https")); });
        return;
    }
    get(url, currentVersion.toString(), "UpdateChecker", "application/json");
}

void UpdateChecker::onReplyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit checkFailed(reply->errorString());
        return;
    }
    // A redirect that was followed must still have ended on https.
    if (reply->url().scheme() != QLatin1String("https")) {
        emit checkFailed(QStringLiteral("Update feed must use https"));
        return;
    }
    UpdateManifest manifest;
    QString error;
    // Read into a local manifest first: a refused feed leaves the one from an earlier check in
    // place.
    if (!UpdateManifest::fromSignedFeed(reply->readAll(), m_publicKey, &manifest, &error)) {
        emit checkFailed(error);
        return;
    }
    m_manifest = manifest;
    const QVersionNumber latest = QVersionNumber::fromString(m_manifest.latest);
    // Compared by number, not as text, so 1.10.0 is newer than 1.9.0. An equal or older feed
    // version counts as no update.
    if (QVersionNumber::compare(latest, m_currentVersion) > 0)
        emit updateAvailable(m_manifest.latest, m_manifest.changelog, m_manifest.downloadUrl);
    else
        emit noUpdateAvailable();
}
