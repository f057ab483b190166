#pragma once

#include "onboarding/updatemanifest.h"

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QVersionNumber>

class QNetworkAccessManager;
class QNetworkReply;

// Asks the update feed whether a newer version than the running one
// exists. The feed must be https and signed (see UpdateManifest); the
// answer comes as exactly one of the three signals.
class UpdateChecker : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 15000;

    explicit UpdateChecker(QObject *parent = nullptr);

    static QString builtInFeedUrl();

    // For tests and other feeds: the TLS settings (trusted certificates),
    // the key the feed is checked against, the transfer timeout.
    void setTlsConfiguration(const QSslConfiguration &configuration) { m_tls = configuration; }
    void setPublicKey(const QByteArray &key) { m_publicKey = key; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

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
    QNetworkAccessManager *m_network;
    QSslConfiguration m_tls = QSslConfiguration::defaultConfiguration();
    QByteArray m_publicKey = UpdateManifest::builtInPublicKey();
    int m_timeoutMs = DefaultTimeoutMs;
    QVersionNumber m_currentVersion;
    UpdateManifest m_manifest;
};
