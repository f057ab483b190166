/*
 * Builds the HTML body of one report from a model snapshot and wraps it in a printable page.
 * build() picks a builder by the type string, and each builder joins a heading, a table head and
 * one row per room, booking, country or invoice. The two booking tables are driven by a list of
 * columns that yields both head and cells, so the two stay aligned. The row and head helpers take
 * finished HTML, so model text has to be escaped before it reaches them.
 */
#include "api/reportdocuments.h"

#include "api/bookingcolumns.h"
#include "api/reportlookup.h"
#include "api/reporttables.h"
#include "documents/documentfont.h"
#include "foundation/html.h"
#include "model/bookingstatus.h"
#include "model/invoiceaccount.h"
#include "model/stayrules.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <vector>

namespace {

// Today is one of these days, so the first day lies 30 days back, not 31.
constexpr int kDaysWalked = 31;

QString esc(const QString &text)
{
    return Html::escape(text);
}

QString heading(const QString &title, const QDate &today)
{
    // The title goes in unescaped, which holds as long as callers pass fixed texts. Both values
    // are placed in one pass.
    return QStringLiteral("<h1>%1</h1><p>Erstellt am %2</p><hr>").arg(title, today.toString(Qt::ISODate));
}

QString tableHead(const QStringList &columns)
{
    QString head = QStringLiteral("<table border='1' cellpadding='5'><tr>");
    for (const QString &column : columns)
        head += QStringLiteral("<th>") + column + QStringLiteral("</th>");
    return head + QStringLiteral("</tr>");
}

// Takes plain literals and reads them as UTF-8, which headers such as "Nächte" need.
QString tableHead(std::initializer_list<const char *> columns)
{
    QStringList names;
    for (const char *column : columns)
        names << QString::fromUtf8(column);
    return tableHead(names);
}

// The cells are taken as HTML and not escaped here, so a caller passing model text wraps it in
// esc() first.
QString row(const QStringList &cells)
{
    QString text = QStringLiteral("<tr>");
    for (const QString &cell : cells)
        text += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
    return text + QStringLiteral("</tr>");
}

QString euros(qint64 cents)
{
    return ReportTables::amountText(cents) + QStringLiteral(" €");
}

ReportDocuments::Document occupancy(const ModelData &data, const QDate &today,
                                    const ReportDocuments::Progress &progress)
{
    // With today at 31 January this is 1 January.
    const QDate first = today.addDays(-(kDaysWalked - 1));
    // Only the stays that have a night in the window, grouped by room once.
    QHash<int, QList<const Booking *>> byRoom;
    for (const Booking &b : data.bookings) {
        if (!ReportLookup::occupiesRoom(b) || !b.start_date.isValid() || !b.end_date.isValid())
            continue;
        // The departure day is no night, hence the strict comparison. If the window starts on 1
        // January, a stay leaving on 1 January is dropped, while one leaving on 2 January still
        // has the night of the 1st. The stored pointers lead into data.bookings and hold only
        // while the snapshot does.
        if (b.start_date.date() <= today && b.end_date.date() > first)
            byRoom[b.room_id].append(&b);
    }
    QString body = heading(QStringLiteral("Belegungsbericht"), today)
                   + tableHead({"Zimmer", "Belegt", "Nächte"});
    for (const Room &room : data.rooms) {
        // A room without stays gets an empty list from value() and so counts 0 days.
        const int occupied = ReportDocuments::occupiedDays(byRoom.value(room.id), today);
        // The 100.0 keeps the division in floating point: 7 of 31 days give 22.6 %.
        const double percent = 100.0 * occupied / kDaysWalked;
        body += row({esc(room.name), QString::number(percent, 'f', 1) + QLatin1Char('%'),
                     QString::number(occupied)});
        if (progress)
            progress(30 + int(percent / 2.0));
    }
    return {QStringLiteral("Belegungsbericht"), body + QStringLiteral("</table>")};
}

// A booking member as the documents write it.
QString cellText(int v) { return QString::number(v); }
// The member's type alone picks the format. A qint64 is taken as cents and an int as a bare
// number, so a new qint64 member that is not money would need its own path.
QString cellText(qint64 cents) { return euros(cents); }
QString cellText(double v) { return QString::number(v); }
QString cellText(const QString &v) { return v; }
QString cellText(BookingStatus v) { return bookingStatusDisplayName(v); }
QString cellText(const QDateTime &v) { return ReportLookup::dateText(v); }
QString cellText(const QTime &v) { return v.toString(Qt::ISODate); }

// The revenue document names a stay by "#" and its id.
QString revenueText(int id) { return QLatin1Char('#') + QString::number(id); }
// Takes every type but int, for which the plain overload above wins. An int member placed in the
// revenue document is therefore written with "#".
template<typename T>
QString revenueText(const T &v)
{
    return cellText(v);
}

using Cell = std::function<QString(const Booking &, const ReportLookup &)>;

// Header and cell travel together, so moving a column moves both.
struct Column
{
    QString header;
    Cell cell; // plain text
};

// The members the field table places in `format`, each written by `text`,
// and the document's other columns at their places.
template<typename Text>
std::vector<Column> bookingColumns(FormatName FieldNames::*format, Text text,
                                   std::vector<std::pair<int, Column>> others)
{
    // The format is a pointer to a FieldNames member, which lets one field table serve both the
    // revenue document and the booking list.
    return BookingColumns::placed<Column>(
        format, text, [](QString header, auto, Cell cell) { return Column{std::move(header), std::move(cell)}; },
        std::move(others));
}

// The first part of the pair is the column's place in the table. A guest id that is not in the
// snapshot shows as "-".
std::pair<int, Column> guestColumn(int at)
{
    return {at, Column{QStringLiteral("Gast"),
                       [](const Booking &b, const ReportLookup &l) { return l.guestName(b.guest_id); }}};
}

std::pair<int, Column> roomColumn(int at)
{
    return {at, Column{QStringLiteral("Zimmer"),
                       [](const Booking &b, const ReportLookup &l) { return l.roomName(b.room_id); }}};
}

QString bookingHead(const std::vector<Column> &columns)
{
    QStringList headers;
    for (const Column &column : columns)
        headers << column.header;
    return tableHead(headers);
}

// Escapes each cell in this one place. The cell functions must return plain text, or an "&" would
// be escaped twice and show up as "&amp;" in the document.
QString bookingRow(const std::vector<Column> &columns, const Booking &b, const ReportLookup &lookup)
{
    QStringList cells;
    for (const Column &column : columns)
        cells << esc(column.cell(b, lookup));
    return row(cells);
}

ReportDocuments::Document revenue(const ModelData &data, const QDate &today)
{
    // Built on the first call and then shared by all jobs, which may run on several pool threads
    // at once. C++ makes the initialisation itself thread-safe, and the cells get booking and
    // lookup as arguments, so nothing of one job's snapshot stays behind in them.
    static const std::vector<Column> columns = bookingColumns(
        &FieldNames::revenueDocument, [](const auto &v) { return revenueText(v); },
        {guestColumn(2), roomColumn(3),
         {4, Column{QStringLiteral("Umsatz"),
                    [](const Booking &b, const ReportLookup &) { return euros(ReportLookup::revenueCents(b)); }}}});
    const ReportLookup lookup(data);
    QString body = heading(QStringLiteral("Umsatzbericht"), today) + bookingHead(columns);
    qint64 sum = 0;
    for (const Booking &b : data.bookings) {
        // The same filter guards the rows and the sum, so the total matches the stays listed.
        if (!ReportLookup::earnsRevenue(b))
            continue;
        sum += ReportLookup::revenueCents(b);
        body += bookingRow(columns, b, lookup);
    }
    // The label spans all columns but the last: with 5 columns it covers 4, and the sum stands in
    // the fifth. The count follows the column list, so added fields need no change here.
    body += QStringLiteral("<tr><td colspan='%1'><b>Gesamt</b></td><td><b>%2</b></td></tr>")
                .arg(QString::number(columns.size() - 1), euros(sum));
    return {QStringLiteral("Umsatzbericht"), body + QStringLiteral("</table>")};
}

ReportDocuments::Document bookingList(const ModelData &data, const QDate &today)
{
    static const std::vector<Column> columns = bookingColumns(
        &FieldNames::listDocument, [](const auto &v) { return cellText(v); }, {guestColumn(2), roomColumn(3)});
    const ReportLookup lookup(data);
    QString body = heading(QStringLiteral("Buchungsliste"), today) + bookingHead(columns);
    // No filter here: bookings that earn no revenue are listed too.
    for (const Booking &b : data.bookings)
        body += bookingRow(columns, b, lookup);
    return {QStringLiteral("Buchungsliste"), body + QStringLiteral("</table>")};
}

ReportDocuments::Document guestOrigin(const ModelData &data, const QDate &today)
{
    // A QMap is sorted by key, so the countries come out in a stable order. A new key starts at 0.
    QMap<QString, int> counts;
    for (const Guest &guest : data.guests)
        ++counts[guest.country.isEmpty() ? QStringLiteral("Unbekannt") : guest.country];
    QString body = heading(QStringLiteral("Gästeherkunft"), today) + tableHead({"Land", "Anzahl"});
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        body += row({esc(it.key()), QString::number(it.value())});
    return {QStringLiteral("Gästeherkunft"), body + QStringLiteral("</table>")};
}

ReportDocuments::Document openInvoices(const ModelData &data, const QDate &today)
{
    QString body = heading(QStringLiteral("Offene Rechnungen"), today)
                   + tableHead({"Rechnung", "Buchung", "Betrag", "Fällig", "Tage überfällig"});
    // Built once from the whole snapshot before the loop, then asked for each invoice.
    const InvoiceAccounts accounts(data.bookings, data.payments, data.invoices);
    for (const Invoice &invoice : data.invoices) {
        const InvoiceAccount account = accounts.of(invoice);
        // Invoices that are settled or overpaid are left out.
        if (account.openCents() <= 0)
            continue;
        const QDate due = account.dueDate();
        // Positive once the due date has passed: due 1 March and today 5 March give 4. Due
        // tomorrow gives -1, which the row writes as 0. Without a valid due date the days are 0
        // and the date cell stays empty.
        const qint64 overdue = due.isValid() ? due.daysTo(today) : 0;
        body += row({esc(invoice.invoice_number), QLatin1Char('#') + QString::number(invoice.booking_id),
                     euros(account.openCents()), ReportLookup::dateText(due),
                     QString::number(overdue < 1 ? 0 : overdue)});
    }
    return {QStringLiteral("Offene Rechnungen"), body + QStringLiteral("</table>")};
}

} // namespace

namespace ReportDocuments {

int occupiedDays(const QList<const Booking *> &roomStays, const QDate &today)
{
    int occupied = 0;
    // Counts days, not stays: the inner loop stops at the first stay that covers the day, so two
    // overlapping stays count it once. With today at 31 January, a stay from 30 January to 2
    // February adds the 30th and the 31st, so 2.
    for (int i = kDaysWalked - 1; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        for (const Booking *stay : roomStays) {
            if (StayRules::coversNight(*stay, day)) {
                ++occupied;
                break;
            }
        }
    }
    return occupied;
}

// The comparison is case-sensitive; ReportJobRunner::create() lowercases the type before it gets
// here. Only the occupancy builder reports progress.
Document build(const QString &reportType, const ModelData &data, const QDate &today, const Progress &progress)
{
    if (reportType == QLatin1String("occupancy"))
        return occupancy(data, today, progress);
    if (reportType == QLatin1String("revenue"))
        return revenue(data, today);
    if (reportType == QLatin1String("booking_list"))
        return bookingList(data, today);
    if (reportType == QLatin1String("guest_origin"))
        return guestOrigin(data, today);
    if (reportType == QLatin1String("open_invoices"))
        return openInvoices(data, today);
    // The type is the caller's own text here, so it is escaped like a model value.
    return {QStringLiteral("Bericht"),
            QStringLiteral("<h1>%1</h1><p>Erstellt am %2</p>").arg(esc(reportType), today.toString(Qt::ISODate))};
}

// The title is escaped here but the body is not, since it is already markup. Its values must have
// been escaped while it was built.
QString page(const Document &document)
{
    // One pass, so a "%" in the body stays as it is.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%1</title><style>"
                          "body{font-family:%2;padding:20px;}table{border-collapse:collapse;width:100%;}"
                          "td,th{border:1px solid #ccc;padding:8px;text-align:left;}th{background:#f5f5f5;}"
                          "</style></head><body>%3</body></html>")
        .arg(esc(document.title), DocumentFont::css(), document.body);
}

} // namespace ReportDocuments
