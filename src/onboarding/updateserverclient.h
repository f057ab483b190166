#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// What the update check and the download share: the connection to the
// update server, its TLS settings and transfer timeout, and the one form
// of their requests.
class UpdateServerClient : public QObject
{
    Q_OBJECT
public:
    // For tests and installations: the TLS settings (trusted certificates)
    // and the transfer timeout.
    void setTlsConfiguration(const QSslConfiguration &configuration) { m_tls = configuration; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

protected:
    UpdateServerClient(int defaultTimeoutMs, QObject *parent);

    QNetworkAccessManager *network() const { return m_network; }
    // A GET with the program's user agent naming the part that asks, no
    // redirect to a less safe address, and the settings above.
    QNetworkReply *get(const QUrl &url, const QString &version, const char *part, const QByteArray &accept);

private:
    QNetworkAccessManager *m_network;
    // Unset: the system's, read at the first request. Reading it sets up
    // the TLS library, which took the window 10 ms at every start.
    std::optional<QSslConfiguration> m_tls;
    int m_timeoutMs;
};
