/*
 * Starts report and export jobs, tells their status and hands out the finished files. Reports take
 * their type and format from the JSON body, while exports take list filters from the query string
 * and are CSV; both meet in createReportJob, which gives the shared runner a snapshot to work on.
 * A client then asks for the status by job id and downloads once the job is completed. Each lookup
 * passes the client id along with the job id, and the report and export routes share one download
 * path that differs only in texts and file name.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"
#include "api/recordfilters.h"
#include "api/reportjobrunner.h"
#include "api/requestinput.h"
#include "api/resthandlerkit.h"

#include "model/datastore.h"

#include <QFile>

namespace {

using RestHandlerKit::fail;

// The path after the version prefix, without one trailing "/".
QString routePath(const ApiRequest &request)
{
    QString path = request.path;
    // Without this, "/reports/jobs/7/" would yield the id "7/" and the lookup would miss.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return ApiPaths::stripVersionPrefix(path);
}

// "/exports/<id>[/...]" gives <id>.
QString exportJobId(const ApiRequest &request)
{
    // sizeof counts the terminating zero, hence the - 1: 10 - 1 = 9 characters are skipped.
    // "/exports/abc/download" leaves "abc/download", and the first section is "abc". The prefix
    // itself is not checked here.
    return routePath(request).mid(int(sizeof("/exports/")) - 1).section(QLatin1Char('/'), 0, 0);
}

// A CSV export of one list: its filters and the client that asked.
template<typename Filter>
QJsonObject exportParams(const QString &reportType, const QMap<QString, QString> &query, const QString &clientId)
{
    QJsonObject params{{QStringLiteral("report_type"), reportType},
                       {QStringLiteral("format"), QStringLiteral("csv")},
                       {QStringLiteral("client_id"), clientId}};
    // Works from the raw query, so the handlers run the same filter's fromQuery first and stop if
    // it refuses.
    Filter::copyToParams(query, params);
    return params;
}

// Keeps the media type and the file extension together, so the header and the offered name agree.
struct FileType
{
    QString contentType;
    QString extension;
};

// Whatever is neither "excel" nor "csv" counts as PDF, the same fallback that handleCreateReport
// uses.
FileType fileType(const QString &format)
{
    if (format == QLatin1String("excel"))
        return {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                QStringLiteral("xlsx")};
    if (format == QLatin1String("csv"))
        return {QStringLiteral("text/csv; charset=utf-8"), QStringLiteral("csv")};
    return {QStringLiteral("application/pdf"), QStringLiteral("pdf")};
}

// Filled by position in the download handlers, so the order of the members matters. notReady needs
// a %1, which takes the job's status.
struct DownloadTexts
{
    QString notFound;
    QString notReady;
    QString fileMissing;
    QString unreadable;
};

// The file is read after the job mutex is released; only its path was
// taken under it.
ApiResponse download(const ReportJobRunner &jobs, const QString &id, const QString &clientId,
                     const DownloadTexts &texts, const std::function<QString(const QString &ext, const QString &type)> &name)
{
    const auto info = jobs.fileOf(id, clientId);
    if (!info)
        return fail(404, texts.notFound);
    // Asked before the path: an unfinished job is a 400 that names its status, while a completed
    // job without its file is a 500.
    if (info->status != QLatin1String("completed"))
        return fail(400, texts.notReady.arg(info->status));
    if (info->filePath.isEmpty() || !QFile::exists(info->filePath))
        return fail(500, texts.fileMissing);
    QFile file(info->filePath);
    // Opening can still fail although the file existed a moment ago, for instance when it was
    // removed in between or may not be read.
    if (!file.open(QIODevice::ReadOnly))
        return fail(500, texts.unreadable);
    ApiResponse response;
    response.statusCode = 200;
    // The whole file is held in memory until the answer is sent.
    response.body = file.readAll();
    const FileType type = fileType(info->format);
    response.headers.insert(QStringLiteral("Content-Type"), type.contentType);
    // The callback takes the extension first and the report type second.
    response.headers.insert(QStringLiteral("Content-Disposition"),
                            QStringLiteral("attachment; filename=\"%1\"").arg(name(type.extension, info->reportType)));
    return response;
}

} // namespace

// The common last step of reports and exports. The 202 says that the job was accepted, not that it
// is done; the client follows it through the status routes. Type and format are read from params,
// so the caller must have put both there.
ApiResponse RestApiServer::createReportJob(const QJsonObject &params, const ModelCall &call)
{
    // One snapshot under the read lock; the job never sees the live model.
    auto data = std::make_shared<const ModelData>(call.model->snapshot());
    const QJsonObject job = m_reports->create(params.value(QStringLiteral("report_type")).toString(),
                                              params.value(QStringLiteral("format")).toString(), params,
                                              call.request.clientId, std::move(data), port());
    return ApiEnvelope::successResponse(job, 202);
}

ApiResponse RestApiServer::handleCreateReport(const ModelCall &call)
{
    QString type;
    QString format;
    BodyInput in(call.body);
    const QString invalidType =
        QStringLiteral("Invalid report_type. Valid: %1").arg(ReportJobRunner::reportTypes().join(QStringLiteral(", ")));
    // A missing type is refused with the same text as a wrong one, so the client sees the valid
    // names in both cases.
    if (!in.given(QStringLiteral("report_type")))
        in.refuse(InputRefusal::withText(400, QStringLiteral("report_type"), invalidType));
    in.choice(QStringLiteral("report_type"), type, ReportJobRunner::reportTypes(), invalidType);
    // A format of no known name is made as PDF.
    in.text(QStringLiteral("format"), format);
    if (in.failed())
        return in.refusal().response();
    // Lower case first, so "CSV" is taken as "csv". A format that is missing or unknown, say
    // "docx", ends as "pdf" instead of being refused.
    format = format.toLower();
    if (format != QLatin1String("pdf") && format != QLatin1String("excel") && format != QLatin1String("csv"))
        format = QStringLiteral("pdf");
    // Only what the job reads is kept with it.
    const QJsonObject params{{QStringLiteral("report_type"), type}, {QStringLiteral("format"), format}};
    return createReportJob(params, call);
}

ApiResponse RestApiServer::handleReportJobStatus(const ModelCall &call)
{
    // All that follows the 14 characters of "/reports/jobs/" is the id; unlike exportJobId,
    // nothing is cut off behind it.
    const QString id = routePath(call.request).mid(int(sizeof("/reports/jobs/")) - 1);
    const auto job = m_reports->statusOf(id, call.request.clientId, port());
    if (!job)
        return fail(404, QStringLiteral("Report job not found"));
    return ApiEnvelope::successResponse(*job);
}

ApiResponse RestApiServer::handleReportDownload(const ApiRequest &request)
{
    const QString id = routePath(request).mid(int(sizeof("/reports/download/")) - 1);
    return download(*m_reports, id, request.clientId,
                    {QStringLiteral("Report job not found"), QStringLiteral("Report not ready. Status: %1"),
                     QStringLiteral("Report file not found on server"), QStringLiteral("Cannot read report file")},
                    [](const QString &ext, const QString &type) {
                        return QStringLiteral("Quelmont_%1_report.%2").arg(type, ext);
                    });
}

ApiResponse RestApiServer::handleCreateBookingExport(const ModelCall &call)
{
    const QMap<QString, QString> query = ApiPaths::parseQueryParams(call.request.target);
    // The list's filters, refused as the list refuses them.
    InputRefusal refused;
    // Run only for its refusal; the filter it returns is dropped, as exportParams copies the
    // filters from the query itself.
    BookingFilter::fromQuery(query, &refused);
    if (refused)
        return refused.response();
    return createReportJob(exportParams<BookingFilter>(QStringLiteral("bookings_export"), query, call.request.clientId),
                           call);
}

ApiResponse RestApiServer::handleCreateGuestExport(const ModelCall &call)
{
    const QMap<QString, QString> query = ApiPaths::parseQueryParams(call.request.target);
    InputRefusal refused;
    GuestFilter::fromQuery(query, &refused);
    if (refused)
        return refused.response();
    return createReportJob(exportParams<GuestFilter>(QStringLiteral("guests_export"), query, call.request.clientId),
                           call);
}

ApiResponse RestApiServer::handleExportStatus(const ModelCall &call)
{
    // Exports and reports live in the same runner, so this differs from handleReportJobStatus only
    // in how the id is found and in the 404 text.
    const auto job = m_reports->statusOf(exportJobId(call.request), call.request.clientId, port());
    if (!job)
        return fail(404, QStringLiteral("Export job not found"));
    return ApiEnvelope::successResponse(*job);
}

ApiResponse RestApiServer::handleExportDownload(const ModelCall &call)
{
    const QString id = exportJobId(call.request);
    return download(*m_reports, id, call.request.clientId,
                    {QStringLiteral("Export job not found"), QStringLiteral("Export not ready. Status: %1"),
                     QStringLiteral("Export file not found on server"), QStringLiteral("Cannot read export file")},
                    [&id](const QString &ext, const QString &) {
                        // Named after the job id, so two exports of the same list get different
                        // names; the report type is ignored. Capturing id by reference is fine
                        // because download calls this before it returns.
                        return QStringLiteral("Quelmont_export_%1.%2").arg(id, ext);
                    });
}
