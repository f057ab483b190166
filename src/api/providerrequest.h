#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

// One request to a payment provider, waited for in a local event loop so
// the caller gets its answer synchronously while the window stays alive.
namespace ProviderRequest {

constexpr int DefaultTimeoutMs = 30000;

struct Reply
{
    bool ok = false;       // finished in time, no network or HTTP error
    bool timedOut = false;
    int httpStatus = 0;
    QByteArray body;
    QString errorText;     // the network layer's words
};

Reply send(QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &verb,
           const QByteArray &body, int timeoutMs);

// The provider's answer as an object. A failed reply without a JSON object
// and a successful one whose body is no object both come back as
// {"error": {"message": ...}}, so no caller mistakes them for success.
QJsonObject answerObject(const Reply &reply, const QString &providerName);

} // namespace ProviderRequest
