// Writes what the program hands out for one house file into a folder, a
// file per answer, so that two builds can be compared byte for byte with
// `diff -r`: the data file saved again, the REST answers (every list page
// by page, a sample of single records, invoice PDFs, the guest CSV, the
// mobile pages, the OpenAPI document), the HTML of invoices (with and
// without QR-bill), offers, confirmations and reminders, the report jobs'
// CSV and PDF pages, and the figures of every report for each year of the
// file. Times nothing, so it is a program of its own and not one of the
// benches.
//
//   house_snapshot <house.json> <folder> [--every N]
//   house_snapshot --write-demo <house.json>
//   house_snapshot --write-tenyear <house.json>
//
// "--every N" takes every Nth record for the single-record answers and the
// documents (1 by default). PDFs are written with their creation date and
// document id blanked, the one thing that differs from run to run.

#include "foundation/localtimezone.h"

#include "api/apimessage.h"
#include "api/reportdocuments.h"
#include "api/reporttables.h"
#include "api/restapiserver.h"
#include "documents/confirmationdocumenttemplate.h"
#include "documents/documenttemplateengine.h"
#include "documents/invoicedocumenttemplate.h"
#include "documents/offerdocumenttemplate.h"
#include "documents/reminderdocumenttemplate.h"
#include "model/datastore.h"
#include "model/demodata.h"
#include "persistence/jsonpersistence.h"
#include "reports/citytaxreport.h"
#include "reports/guestoriginreport.h"
#include "reports/occupancyreport.h"
#include "reports/paymentmethodreport.h"
#include "reports/revenuereport.h"
#include "reports/vatreport.h"

#include "tenyearfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Loads a house file into a DataStore and spreads what can be derived from it over a tree of files
// below s_out; with one of the --write options it builds a model and saves it as a house file
// instead. main empties the folder, loads the model and then runs reportFigures, reportJobs,
// documents and rest in turn, and their results go through put, which writes and counts them.
// Values that belong to the run are either masked in the finished text (steadyPdf, Rest::text,
// Rest::steadyBody) or fixed before the work begins (hash seed, settings). s_out has to be set
// before the first put.
QString s_out;
int s_files = 0;

// The name may hold folders, as in "rest/room/3", because the parent folders are made for each
// file. A name used twice overwrites the earlier file yet counts again in s_files, so names must
// stay unique for the printed total to match the folder.
void put(const QString &name, const QByteArray &bytes)
{
    const QString path = s_out + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Ends the whole program with code 2 instead of going on: a folder with a gap in it would look
    // like a difference between the builds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    file.write(bytes);
    ++s_files;
}

// The creation date and the document id are the run's, not the content's.
QByteArray steadyPdf(QByteArray pdf)
{
    // Matches the key together with its value, so "/CreationDate (D:...)" as a whole becomes
    // "<stamp>". It is static, so the pattern is compiled once for all PDFs.
    static const QRegularExpression stamps(QStringLiteral("(/CreationDate|/ModDate) ?\\((D:[^)]*)\\)|/ID ?\\[[^\\]]*\\]"));
    // Latin-1 maps each byte to one character and back again, so the binary streams of the PDF
    // come through unchanged. UTF-8 would replace the bytes that form no valid sequence.
    QString text = QString::fromLatin1(pdf);
    text.replace(stamps, QStringLiteral("<stamp>"));
    return text.toLatin1();
}

// Asks the REST server in process: call fills an ApiRequest by hand and passes it straight to
// handleRequest, without a connection of its own. keep stores one answer and pages a whole list,
// both in the form text gives them.
class Rest
{
public:
    explicit Rest(std::shared_ptr<DataStore> model) : m_server(std::move(model))
    {
        // Has to be the same key that call sends in its x-api-key header.
        m_server.setApiKey(QStringLiteral("snapshot-key"));
        m_server.setDataReady(true);
    }

    ApiResponse call(const QString &method, const QString &target, const QByteArray &body = {})
    {
        ApiRequest request;
        request.method = method;
        request.target = target;
        // Splits the target at the first question mark: "/api/v2/bookings?page=2" gives the path
        // "/api/v2/bookings" and the query "page=2". Without a question mark the query is empty.
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.contains(QLatin1Char('?')) ? target.section(QLatin1Char('?'), 1) : QString();
        request.body = QString::fromUtf8(body);
        request.bodyBytes = body;
        request.valid = true;
        request.peerAddress = QStringLiteral("127.0.0.1");
        // The version follows from the path alone. What does not begin with /api/v1 counts as V2,
        // the unknown route asked for at the end of rest() included.
        request.apiVersion = request.path.startsWith(QLatin1String("/api/v1")) ? ApiVersion::V1 : ApiVersion::V2;
        request.headers.insert(QStringLiteral("x-api-key"), QStringLiteral("snapshot-key"));
        if (!body.isEmpty())
            request.headers.insert(QStringLiteral("content-type"), QStringLiteral("application/json"));
        return m_server.handleRequest(request);
    }

    // Status, headers without the run's own (dates, request ids), body.
    void keep(const QString &name, const QString &target)
    {
        put(QStringLiteral("rest/") + name, text(call(QStringLiteral("GET"), target)));
    }

    // Puts the status code on the first line, then one line for each header kept, an empty line
    // and the body, so a diff shows which part of an answer changed.
    static QByteArray text(const ApiResponse &response)
    {
        QByteArray out = QByteArray::number(response.statusCode) + '\n';
        for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it) {
            // Compared in lower case, so the spelling of a header's name does not decide whether
            // it is left out. "date" must match in full, "request-id" may stand anywhere in the
            // name, and "x-ratelimit" must begin it.
            const QString lower = it.key().toLower();
            if (lower == QLatin1String("date") || lower.contains(QLatin1String("request-id"))
                || lower.startsWith(QLatin1String("x-ratelimit")))
                continue;
            out += it.key().toUtf8() + ": " + it.value().toUtf8() + '\n';
        }
        return out + '\n' + steadyBody(response.body);
    }

    // The moment and the request's number are the run's, not the answer's.
    static QByteArray steadyBody(const QByteArray &body)
    {
        // Works on the text and not on parsed JSON, so that the order of keys and the spacing
        // elsewhere in the body stay visible to the comparison. Only string values are masked:
        // "timestamp": "..." becomes "timestamp":"<run>", with or without the space, while a
        // number under the same key is kept.
        static const QRegularExpression stamps(
            QStringLiteral("\"(timestamp|request_id|generated_at|server_time)\": ?\"[^\"]*\""));
        QString text = QString::fromUtf8(body);
        text.replace(stamps, QStringLiteral("\"\\1\":\"<run>\""));
        return text.toUtf8();
    }

    // Every page of a list, until one comes back shorter than a full page.
    void pages(const QString &name, const QString &path, int pageSize)
    {
        // With 250 records and 100 to a page, pages 1 and 2 are full and page 3 ends the loop with
        // 50. With exactly 200, page 3 is asked for as well and comes back empty. The page limit
        // ends the loop even if full pages keep coming.
        for (int page = 1;; ++page) {
            const ApiResponse response =
                call(QStringLiteral("GET"), QStringLiteral("%1?page=%2&page_size=%3").arg(path).arg(page).arg(pageSize));
            // Stored before the loop looks at the status, so an answer that ends the loop with an
            // error is in the folder too. The number is padded to five digits, as in page00001,
            // which keeps the files in page order when sorted by name.
            put(QStringLiteral("rest/%1/page%2").arg(name).arg(page, 5, 10, QLatin1Char('0')), text(response));
            const QJsonObject root = QJsonDocument::fromJson(response.body).object();
            const QJsonValue data = root.value(QStringLiteral("data"));
            // The rows are either "data" itself or a "data" array inside it. An answer of another
            // shape, or one that is no JSON, counts as 0 rows and so ends the loop.
            const int rows = data.isArray() ? int(data.toArray().size())
                                            : int(data.toObject().value(QStringLiteral("data")).toArray().size());
            if (response.statusCode != 200 || rows < pageSize || page > 5000)
                break;
        }
    }

private:
    RestApiServer m_server;
};

// Takes the first record and then every Nth after it: of 8 records with every = 3, those at
// positions 0, 3 and 6. every must be at least 1, since it is the divisor; main sees to that.
template<typename List, typename Each>
void everyNth(const List &list, int every, Each each)
{
    int i = 0;
    for (const auto &record : list)
        if (i++ % every == 0)
            each(record);
}

// Six fixed decimals, never an exponent, so 0.1 + 0.2 is written as 0.300000 and rounding noise in
// the last digits of a double does not show up as a difference.
QByteArray number(double value) { return QByteArray::number(value, 'f', 6); }

// Writes one file per year and month value, both end years included. With everyMonth the values
// run from 0 to 12, otherwise they are 0 and 7, so the years 2023 to 2025 give 39 files or 6.
void reportFigures(const DataStore &store, int firstYear, int lastYear, bool everyMonth)
{
    for (int year = firstYear; year <= lastYear; ++year) {
        QList<int> months{0};
        if (everyMonth)
            for (int m = 1; m <= 12; ++m)
                months.append(m);
        else
            months.append(7);
        for (const int month : months) {
            QByteArray out;
            QTextStream s(&out);
            s << "occupancy\n";
            for (const OccupancyRow &r : OccupancyReport::calculate(store, year, month))
                s << r.year << ';' << r.month << ';' << r.roomId << ';' << r.label << ';' << r.roomNights << ';'
                  << r.occupiedNights << ';' << r.bookings << ';' << r.guests << ';' << number(r.revenue) << ';'
                  << number(r.rate()) << '\n';
            // Occupancy stands before this loop because its calculation takes no grouping. The
            // other five reports are run once for each of the four groupings, and the heading
            // lines carry the number so that a changed line can be traced to its call.
            for (int grouping = 0; grouping < 4; ++grouping) {
                s << "revenue " << grouping << '\n';
                for (const RevenueRow &r : RevenueReport::calculate(store, year, month, grouping))
                    s << r.label << ';' << r.start.toString(Qt::ISODate) << ';' << r.end.toString(Qt::ISODate) << ';'
                      << r.bookings << ';' << r.guestNights << ';' << r.nights << ';' << number(r.revenue) << ';'
                      << number(r.averageNightlyPrice) << ';' << number(r.averageBookingValue()) << '\n';
                s << "guest origin " << grouping << '\n';
                for (const GuestOriginRow &r : GuestOriginReport::calculate(store, year, month, grouping))
                    s << r.origin << ';' << r.guests << ';' << r.bookings << ';' << r.stays << ';' << number(r.revenue)
                      << ';' << number(r.averageStays) << '\n';
                s << "vat " << grouping << '\n';
                for (const VatReportRow &r : VatReport::calculate(store, year, month, grouping))
                    s << r.label << ';' << r.start.toString(Qt::ISODate) << ';' << r.end.toString(Qt::ISODate) << ';'
                      << number(r.net19) << ';' << number(r.net7) << ';' << number(r.taxFree) << ';'
                      << number(r.vat19) << ';' << number(r.vat7) << ';' << number(r.totalVat) << ';'
                      << number(r.gross) << ';' << r.invoiceCount << '\n';
                s << "payment methods " << grouping << '\n';
                for (const PaymentMethodRow &r : PaymentMethodReport::calculate(store, year, month, grouping, 0)) {
                    s << r.methodId << ';' << r.name << ';' << r.abbreviation << ';' << r.count << ';'
                      << number(r.total);
                    // The number of periods can differ from row to row, so each cell is one more
                    // field, with its own values parted by "|" instead of ";". The line end is
                    // therefore written after this loop.
                    for (const PaymentPeriodCell &c : r.periods)
                        s << ';' << c.label << '|' << c.start.toString(Qt::ISODate) << '|'
                          << c.end.toString(Qt::ISODate) << '|' << c.count << '|' << number(c.total);
                    s << '\n';
                }
                s << "city tax " << grouping << '\n';
                const CityTaxRows tax = CityTaxReport::calculate(store, year, month, grouping);
                // Shared by the period rows and the city rows, which both pass as CityTaxFigures.
                // It ends the line itself, so the caller has to write the leading columns first.
                const auto figures = [&s](const CityTaxFigures &f) {
                    s << f.bookings << ';' << f.nights << ';' << f.guests << ';' << number(f.cityTax) << ';'
                      << number(f.netLodging) << ';' << number(f.grossLodging) << ';' << number(f.perNight()) << '\n';
                };
                for (const CityTaxPeriodRow &r : tax.periods) {
                    s << r.label << ';' << r.first.toString(Qt::ISODate) << ';' << r.last.toString(Qt::ISODate) << ';';
                    figures(r);
                }
                for (const CityTaxCityRow &r : tax.cities) {
                    s << r.city << ';';
                    figures(r);
                }
            }
            // The stream buffers what it is given: without the flush, out could lack the end of
            // the text when put writes it.
            s.flush();
            put(QStringLiteral("reports/figures-%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0')), out);
        }
    }
}

void reportJobs(const DataStore &store)
{
    const ModelData data = store.snapshot();
    // The hour is fixed but the day is today's, so the time of day does not matter while the date
    // does: the two builds to be compared should be run on the same day.
    const QDateTime now(QDate::currentDate(), QTime(12, 0), Qt::UTC);
    const QStringList types{QStringLiteral("occupancy"),       QStringLiteral("revenue"),
                            QStringLiteral("guest_origin"),    QStringLiteral("vat"),
                            QStringLiteral("payment_methods"), QStringLiteral("city_tax"),
                            QStringLiteral("open_invoices"),   QStringLiteral("booking_list"),
                            QStringLiteral("guests_export"),   QStringLiteral("bookings_export")};
    for (const QString &type : types) {
        QJsonObject params{{QStringLiteral("report_type"), type}, {QStringLiteral("format"), QStringLiteral("csv")}};
        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        // Each type leaves three files: job-*.csv from csvTable with the parameters of a CSV job,
        // sheet-*.csv from sheetTable, and page-*.html from the report document. The two tables
        // are built by different functions, so each gets its own file.
        ReportTables::writeCsv(ReportTables::csvTable(type, data, now, params), csv);
        put(QStringLiteral("reports/job-%1.csv").arg(type), csv.data());
        const ReportTable sheet = ReportTables::sheetTable(type, data, now);
        QBuffer sheetCsv;
        sheetCsv.open(QIODevice::WriteOnly);
        ReportTables::writeCsv(sheet, sheetCsv);
        put(QStringLiteral("reports/sheet-%1.csv").arg(type), sheetCsv.data());
        const ReportDocuments::Document document = ReportDocuments::build(type, data, now.date(), [](int) {});
        put(QStringLiteral("reports/page-%1.html").arg(type), ReportDocuments::page(document).toUtf8());
    }
}

void documents(const DataStore &store, int every)
{
    const ModelData data = store.snapshot();
    // The three hashes point into the lists of data, so data has to outlive them and must not be
    // changed in this function. They spare a search through the lists for every document. If an id
    // occurs twice, the later record wins.
    QHash<int, const Booking *> bookings;
    for (const Booking &b : data.bookings)
        bookings.insert(b.id, &b);
    QHash<int, const Guest *> guests;
    for (const Guest &g : data.guests)
        guests.insert(g.id, &g);
    QHash<int, const Room *> rooms;
    for (const Room &r : data.rooms)
        rooms.insert(r.id, &r);
    // A missing id gives a null pointer and not an error. An invoice whose booking is not found is
    // still handed to the engine, with null for booking, guest and room.
    const auto guestOf = [&](const Booking *b) { return b ? guests.value(b->guest_id) : nullptr; };
    const auto roomOf = [&](const Booking *b) { return b ? rooms.value(b->room_id) : nullptr; };

    const DocumentTemplateEngine engine(&store);
    everyNth(data.invoices, every, [&](const Invoice &invoice) {
        const Booking *booking = bookings.value(invoice.booking_id);
        // Both forms of the same invoice, named for example invoice-12.html and
        // invoice-12-qr.html.
        for (const bool qr : {false, true}) {
            const auto doc = engine.buildInvoiceDocument(&invoice, booking, guestOf(booking), roomOf(booking), qr);
            put(QStringLiteral("documents/invoice-%1%2.html").arg(invoice.id).arg(qr ? "-qr" : ""),
                doc->generateHtml().toUtf8());
        }
        // Each sampled invoice gets all three reminder levels, whether or not it is overdue. The
        // last two arguments are fixed, 123.45 and 17, 34 or 51 depending on the level, and do not
        // come from the invoice.
        for (int level = 1; level <= 3; ++level) {
            const auto reminder = engine.buildReminderDocument(&invoice, guestOf(booking), level, 123.45, 17 * level);
            put(QStringLiteral("documents/reminder-%1-%2.html").arg(invoice.id).arg(level),
                reminder->generateHtml().toUtf8());
        }
    });
    everyNth(data.offers, every, [&](const Offer &offer) {
        const Booking *booking = bookings.value(offer.booking_id);
        const auto doc = engine.buildOfferDocument(&offer, booking, guestOf(booking), roomOf(booking));
        put(QStringLiteral("documents/offer-%1.html").arg(offer.id), doc->generateHtml().toUtf8());
    });
    everyNth(data.confirmations, every, [&](const Confirmation &confirmation) {
        const Booking *booking = bookings.value(confirmation.booking_id);
        const auto doc = engine.buildConfirmationDocument(&confirmation, booking, guestOf(booking), roomOf(booking));
        put(QStringLiteral("documents/confirmation-%1.html").arg(confirmation.id), doc->generateHtml().toUtf8());
    });
}

void rest(const std::shared_ptr<DataStore> &model, int every)
{
    Rest api(model);
    for (const char *path : {"/api/v2/info", "/api/v2/openapi.json", "/api/v2/openapi", "/api/v2/rooms",
                             "/api/v2/webhooks", "/api/v2/mobile/dashboard", "/api/v2/mobile/calendar",
                             "/api/v2/mobile/calendar?year=2026&month=12", "/api/v2/mobile/calendar?year=2024&month=7",
                             "/api/v2/push/devices", "/api/v1/rooms", "/api/v1/bookings", "/api/v1/guests"}) {
        // Drops the leading "/api/" and makes the rest a flat file name:
        // "/api/v2/mobile/calendar?year=2024&month=7" becomes
        // "v2_mobile_calendar_year=2024&month=7". A slash left in would make put create a folder.
        QString name = QString::fromLatin1(path).mid(5);
        name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('?'), QLatin1Char('_'));
        api.keep(name, QString::fromLatin1(path));
    }
    api.keep(QStringLiteral("guests_export_csv"), QStringLiteral("/api/v2/guests/export/csv"));
    api.pages(QStringLiteral("bookings"), QStringLiteral("/api/v2/bookings"), 100);
    api.pages(QStringLiteral("guests"), QStringLiteral("/api/v2/guests"), 100);
    api.pages(QStringLiteral("invoices"), QStringLiteral("/api/v2/invoices"), 100);
    // The range reaches 30 days to either side of today, so this answer too depends on the day of
    // the run. No page is named, and the single answer is kept without asking for more.
    api.keep(QStringLiteral("bookings_filtered"),
             QStringLiteral("/api/v2/bookings?from=%1&to=%2&page_size=500")
                 .arg(QDate::currentDate().addDays(-30).toString(Qt::ISODate),
                      QDate::currentDate().addDays(30).toString(Qt::ISODate)));
    const ModelData data = model->snapshot();
    // Rooms are not thinned out by every. The underscore in "3_bookings" matters:
    // "room/3/bookings" would need a folder where the file "room/3" already stands.
    for (const Room &room : data.rooms) {
        api.keep(QStringLiteral("room/%1").arg(room.id), QStringLiteral("/api/v2/rooms/%1").arg(room.id));
        api.keep(QStringLiteral("room/%1_bookings").arg(room.id), QStringLiteral("/api/v2/rooms/%1/bookings").arg(room.id));
        api.keep(QStringLiteral("v1room/%1_bookings").arg(room.id), QStringLiteral("/api/v1/rooms/%1/bookings").arg(room.id));
    }
    everyNth(data.bookings, every, [&](const Booking &b) {
        api.keep(QStringLiteral("booking/%1").arg(b.id), QStringLiteral("/api/v2/bookings/%1").arg(b.id));
        api.keep(QStringLiteral("v1booking/%1").arg(b.id), QStringLiteral("/api/v1/bookings/%1").arg(b.id));
    });
    everyNth(data.guests, every, [&](const Guest &g) {
        api.keep(QStringLiteral("guest/%1").arg(g.id), QStringLiteral("/api/v2/guests/%1").arg(g.id));
        api.keep(QStringLiteral("v1guest/%1").arg(g.id), QStringLiteral("/api/v1/guests/%1").arg(g.id));
    });
    // Counts the sampled invoices, not all of them, and every tenth of these gets a PDF. With
    // every = 3 that is the invoices at positions 0, 30, 60 and so on; the return below leaves
    // only the lambda, after the invoice's JSON has been kept.
    int pdfs = 0;
    everyNth(data.invoices, every, [&](const Invoice &invoice) {
        api.keep(QStringLiteral("invoice/%1").arg(invoice.id), QStringLiteral("/api/v2/invoices/%1").arg(invoice.id));
        if (pdfs++ % 10 != 0)
            return;
        const ApiResponse response =
            api.call(QStringLiteral("GET"), QStringLiteral("/api/v2/invoices/%1/pdf").arg(invoice.id));
        const QJsonObject body = QJsonDocument::fromJson(response.body).object();
        const QJsonObject inner = body.value(QStringLiteral("data")).toObject();
        // A copy to remove fields from, so that the loop can go on over inner with its iterators
        // intact.
        QJsonObject rest = inner;
        for (auto it = inner.begin(); it != inner.end(); ++it)
            if (it.value().isString() && it.value().toString().startsWith(QLatin1String("JVBER"))) {
                put(QStringLiteral("rest/invoice/%1.pdf").arg(invoice.id),
                    steadyPdf(QByteArray::fromBase64(it.value().toString().toLatin1())));
                // The encoded PDF still carries its date and id, so it must not stay in the JSON
                // that is compared; the masked .pdf file stands for it.
                rest.remove(it.key());
            }
        // Keeps the status and what is left inside "data", not the outer object or the headers. If
        // the answer has no "data" object, an empty object is written below the status code.
        put(QStringLiteral("rest/invoice/%1_pdf").arg(invoice.id),
            QByteArray::number(response.statusCode) + '\n' + Rest::steadyBody(QJsonDocument(rest).toJson()));
    });
    // Refusals read as users meet them.
    api.keep(QStringLiteral("refused_bad_id"), QStringLiteral("/api/v2/bookings/abc"));
    // Relies on no booking of the house having this id.
    api.keep(QStringLiteral("refused_unknown"), QStringLiteral("/api/v2/bookings/999999999"));
    api.keep(QStringLiteral("refused_route"), QStringLiteral("/api/v2/nothing"));
}

} // namespace

// The environment has to be set before the application object exists: Qt fixes its hash seed at
// first use and picks the platform plugin in the constructor. Returns 0 when done, 1 when a house
// file cannot be loaded or saved, and 2 for missing arguments; put exits with 2 as well.
int main(int argc, char **argv)
{
    // Fonts of a PDF come out in hash order: one seed for every run.
    qputenv("QT_HASH_SEED", "0");
    LocalTimeZone::pin(); // as the program does at its start
    // It draws PDFs, never a window: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Set before the model or the server is created, so that standard paths they may ask for lead
    // to Qt's test locations and not to the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings made without arguments finds its storage through this name, so it must be set
    // before the clear below; otherwise the clear would not be aimed at the tool's own settings.
    QCoreApplication::setOrganizationName(QStringLiteral("QuelmontSnapshot"));
    QSettings().clear();
    // Written after the clear, which would delete it, and before rest creates the server.
    QSettings().setValue(QStringLiteral("rest_api/rate_limit_tier"), 2);
    const QStringList args = app.arguments();
    // Needs the file name as well. Given alone, either option falls through to the usage text and
    // exit code 2.
    if (args.size() >= 3 && (args.at(1) == QLatin1String("--write-demo") || args.at(1) == QLatin1String("--write-tenyear"))) {
        DataStore store;
        if (args.at(1) == QLatin1String("--write-demo")) {
            DemoData demo(store);
            demo.load();
            demo.addInvoicesAndPayments();
        } else {
            BenchFixture::buildTenYearModel(store);
        }
        QString error;
        if (!JsonPersistence::saveToFile(store, args.at(2), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "house_snapshot <house.json> <folder> [--every N]\n");
        return 2;
    }
    const int everyAt = int(args.indexOf(QStringLiteral("--every")));
    // A missing number, a text, 0 or a negative value all give 1, meaning every record: toInt
    // returns 0 for "x", and max lifts that to 1. This also keeps everyNth from dividing by zero.
    const int every = everyAt > 0 && everyAt + 1 < args.size() ? std::max(1, args.at(everyAt + 1).toInt()) : 1;
    s_out = args.at(2);
    // Deletes the folder with everything in it, because files left from an earlier run would
    // appear in the comparison. It happens before the house is read, so the house file must not
    // lie inside this folder.
    QDir(s_out).removeRecursively();
    QDir().mkpath(s_out);

    auto model = std::make_shared<DataStore>();
    QString error;
    if (!JsonPersistence::loadFromFileWithError(*model, args.at(1), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Saved right after loading, before the reports and REST calls have used the model, so a
    // difference here comes from loading or saving alone.
    put(QStringLiteral("house-saved-again.json"), JsonPersistence::serialize(*model));

    // Starts from the current year, so that year is covered even if the house has no bookings. In
    // 2026, bookings from 2019 to 2024 give the range 2019 to 2026.
    int firstYear = QDate::currentDate().year();
    int lastYear = firstYear;
    for (const Booking &b : model->bookingList()) {
        firstYear = std::min(firstYear, b.start_date.date().year());
        lastYear = std::max(lastYear, b.end_date.date().year());
    }
    // A thinned run also thins the months: with every above 1, only the month values 0 and 7 are
    // calculated.
    reportFigures(*model, firstYear, lastYear, every == 1);
    reportJobs(*model);
    documents(*model, every);
    rest(model, every);
    std::printf("%d files in %s\n", s_files, qPrintable(s_out));
    return 0;
}
