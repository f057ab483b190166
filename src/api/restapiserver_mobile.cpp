/*
 * Serves the mobile dashboard: its figures and calendar as JSON, and the HTML page that shows
 * them. The two data handlers compute from a snapshot of the model. The page is opened through
 * mobilePageUrl, which puts a freshly issued ticket into the address; a request admitted by that
 * ticket gets the API key written into the page.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"
#include "api/mobiledashboardpage.h"
#include "api/mobilefigures.h"
#include "api/mobiletickets.h"
#include "api/requestinput.h"

#include "model/datastore.h"
#include "users/cryptoutil.h"

#include <QCryptographicHash>
#include <QDate>

namespace {

// Loopback reaches the server only from the same machine, whatever address it is bound to.
QString loopbackBase(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

ApiResponse RestApiServer::handleMobileDashboard(const ModelCall &call)
{
    const ModelData data = call.model->snapshot();
    return ApiEnvelope::successResponse(MobileFigures::dashboard(data, QDate::currentDate()));
}

ApiResponse RestApiServer::handleMobileCalendar(const ModelCall &call)
{
    const QMap<QString, QString> query = ApiPaths::parseQueryParams(call.request.target);
    // Text that is no whole number counts as 0 and is refused below.
    int year = 0;
    int month = 0;
    QueryInput in(query);
    in.count(QStringLiteral("year"), year);
    in.count(QStringLiteral("month"), month);
    // Kept apart from the month test so the refusal can name the member at fault; with both wrong
    // it names the year.
    const bool yearFits = year >= 1 && year <= 9999;
    if (!yearFits || month < 1 || month > 12)
        return InputRefusal::withText(400, yearFits ? QStringLiteral("month") : QStringLiteral("year"),
                                      QStringLiteral("Invalid year or month"))
            .response();
    const ModelData data = call.model->snapshot();
    QJsonObject calendar;
    MobileFigures::calendar(data, year, month, QDate::currentDate(), &calendar);
    return ApiEnvelope::successResponse(calendar);
}

ApiResponse RestApiServer::handleMobilePage(const ApiRequest &request)
{
    // The key goes only to a client that presented it (or a pass the
    // program itself handed out), never to one holding an access token.
    const QString key = apiKey();
    QString presented = request.header(QStringLiteral("x-api-key"));
    if (presented.isEmpty())
        presented = ApiAuthenticator::extractBearerToken(request);
    // Hashing gives both sides 32 bytes, so the comparison does not depend on the length of what
    // was presented.
    const auto digest = [](const QString &text) {
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    };
    // Without a configured key even a ticket yields none; the page is then still sent, with an
    // empty key.
    const bool holdsKey = !key.isEmpty()
        && (request.admittedByTicket
            || (!presented.isEmpty() && CryptoUtil::constantTimeEquals(digest(presented), digest(key))));

    ApiResponse response;
    response.statusCode = 200;
    response.body = MobileDashboardPage::render(loopbackBase(port()), holdsKey ? key : QString()).toUtf8();
    response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8"));
    // The page holds the key: no cache may keep a copy.
    response.headers.insert(QStringLiteral("Cache-Control"), QStringLiteral("no-store"));
    return response;
}

QString RestApiServer::issueMobileTicket()
{
    // No ticket is issued while the server is not listening, and mobilePageUrl turns the empty
    // text into an empty URL.
    if (!isListening())
        return QString();
    return m_mobileTickets->issue();
}

QUrl RestApiServer::mobilePageUrl()
{
    const QString ticket = issueMobileTicket();
    if (ticket.isEmpty())
        return QUrl();
    QUrl url(loopbackBase(port()) + QStringLiteral("/mobile"));
    url.setQuery(QStringLiteral("ticket=") + ticket);
    return url;
}
