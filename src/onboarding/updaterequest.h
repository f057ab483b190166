#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

// A GET to the update server, the same for the check and the download: the
// program's user agent naming the part that asks, no redirect to a less
// safe address, the caller's TLS settings and transfer timeout.
QNetworkRequest updateRequest(const QUrl &url, const QString &version, const char *part, const QByteArray &accept,
                              const QSslConfiguration &tls, int timeoutMs);
