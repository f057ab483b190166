/*
 * Fills in one request object and sends nothing; the caller passes the result to its own network
 * manager.
 */
#include "onboarding/updaterequest.h"

QNetworkRequest updateRequest(const QUrl &url, const QString &version, const char *part, const QByteArray &accept,
                              const QSslConfiguration &tls, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("QuelmontOstrel/%1 (Windows; %2)").arg(version, QLatin1String(part)));
    request.setRawHeader("Accept", accept);
    request.setTransferTimeout(timeoutMs);
    // An https address may redirect to another https address but not to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setSslConfiguration(tls);
    return request;
}
