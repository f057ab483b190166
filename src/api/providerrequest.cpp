/*
 * Sends one HTTP request, blocks until it is finished or its time is up, and turns the outcome
 * into a JSON object. send() records the outcome in a Reply; answerObject() passes on the
 * provider's own JSON where there is some and wraps other failures in an error object.
 */
#include "api/providerrequest.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace ProviderRequest {

Reply send(QNetworkAccessManager *manager, const QNetworkRequest &request, const QByteArray &verb,
           const QByteArray &body, int timeoutMs)
{
    Reply result;
    if (!manager) {
        result.errorText = QStringLiteral("No network access");
        return result;
    }
    QNetworkRequest req(request);
    req.setTransferTimeout(0); // our own timer decides
    QNetworkReply *reply = manager->sendCustomRequest(req, verb, body);
    // Other events of this thread are still handled while the loop runs, so other slots may run
    // before send() returns.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that is already finished may not signal again, and the loop would then run until the
    // timer fires.
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        // Noted before abort(), which finishes the reply with an error of its own.
        result.timedOut = true;
        reply->abort();
    }
    // Without an HTTP answer the attribute is invalid and the status becomes 0.
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.ok = !result.timedOut && reply->error() == QNetworkReply::NoError;
    if (!result.ok)
        result.errorText = reply->errorString();
    reply->deleteLater();
    return result;
}

QJsonObject answerObject(const Reply &reply, const QString &providerName)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
    // A 404 with a JSON object keeps the provider's own details; a reply that timed out after a
    // 200 status gets the message below instead.
    if (isObject && (reply.ok || reply.httpStatus >= 400)) {
        QJsonObject answer = document.object();
        // A refusal must read as one even when its body names no error.
        if (!reply.ok && !answer.contains(QStringLiteral("error")) && !answer.contains(QStringLiteral("name")))
            answer.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), reply.errorText}});
        return answer;
    }
    QString message;
    if (!reply.ok)
        message = reply.timedOut ? QStringLiteral("%1 did not answer in time: %2").arg(providerName, reply.errorText)
                                 : reply.errorText;
    else
        message = QStringLiteral("Invalid answer from %1: no JSON object").arg(providerName);
    return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}};
}

} // namespace ProviderRequest
