#pragma once

#include "onboarding/updatemanifest.h"
#include "onboarding/updateserverclient.h"

#include <QString>
#include <QVersionNumber>

// Asks the update feed whether a newer version than the running one
// exists. The feed must be https and signed (see UpdateManifest); the
// answer comes as exactly one of the three signals.
class UpdateChecker : public UpdateServerClient
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit UpdateChecker(QObject *parent = nullptr);

    static QString builtInFeedUrl();

    // For tests and other feeds: the key the feed is checked against.
    void setPublicKey(const QByteArray &key) { m_publicKey = key; }

    // An empty feedUrl means the built-in address.
    void checkForUpdates(const QString &feedUrl, const QVersionNumber &currentVersion);

    QString latestVersion() const { return m_manifest.latest; }
    QString downloadUrl() const { return m_manifest.downloadUrl; }
    QString changelog() const { return m_manifest.changelog; }
    // The whole checked manifest of the last reply, with the package's size
    // and checksum for the download.
    const UpdateManifest &manifest() const { return m_manifest; }

signals:
    void updateAvailable(const QString &version, const QString &changelog, const QString &downloadUrl);
    void noUpdateAvailable();
    void checkFailed(const QString &error);

private slots:
    void onReplyFinished(QNetworkReply *reply);

private:
    QByteArray m_publicKey = UpdateManifest::builtInPublicKey();
    QVersionNumber m_currentVersion;
    UpdateManifest m_manifest;
};
