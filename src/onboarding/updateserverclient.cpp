/*
 * Owns the one network manager through which derived classes reach the update server. The stored
 * timeout and TLS settings are read at each get(), so a change holds from the next request on and
 * leaves running ones alone.
 */
#include "onboarding/updateserverclient.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

UpdateServerClient::UpdateServerClient(int defaultTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_timeoutMs(defaultTimeoutMs)
{
}

// The request is already under way when this returns; the caller has to release the reply with
// deleteLater().
QNetworkReply *UpdateServerClient::get(const QUrl &url, const QString &version, const char *part,
                                       const QByteArray &accept)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("QuelmontOstrel/%1 (Windows; %2)").arg(version, QLatin1String(part)));
    request.setRawHeader("Accept", accept);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setSslConfiguration(m_tls ? *m_tls : QSslConfiguration::defaultConfiguration());
    return m_network->get(request);
}
