#include "api/reportdocuments.h"

#include "api/reportlookup.h"
#include "api/reporttables.h"
#include "foundation/html.h"
#include "model/bookingstatus.h"
#include "model/invoiceservice.h"
#include "model/stayrules.h"

#include <QHash>
#include <QMap>

namespace {

constexpr int kDaysWalked = 31;

QString esc(const QString &text)
{
    return Html::escape(text);
}

QString heading(const QString &title, const QDate &today)
{
    return QStringLiteral("<h1>%1</h1><p>Erstellt am %2</p><hr>").arg(title, today.toString(Qt::ISODate));
}

QString tableHead(std::initializer_list<const char *> columns)
{
    QString head = QStringLiteral("<table border='1' cellpadding='5'><tr>");
    for (const char *column : columns)
        head += QStringLiteral("<th>") + QString::fromUtf8(column) + QStringLiteral("</th>");
    return head + QStringLiteral("</tr>");
}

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
    const QDate first = today.addDays(-(kDaysWalked - 1));
    // Only the stays that have a night in the window, grouped by room once.
    QHash<int, QList<const Booking *>> byRoom;
    for (const Booking &b : data.bookings) {
        if (!ReportLookup::occupiesRoom(b) || !b.start_date.isValid() || !b.end_date.isValid())
            continue;
        if (b.start_date.date() <= today && b.end_date.date() > first)
            byRoom[b.room_id].append(&b);
    }
    QString body = heading(QStringLiteral("Belegungsbericht"), today)
                   + tableHead({"Zimmer", "Belegt", "Nächte"});
    for (const Room &room : data.rooms) {
        const int occupied = ReportDocuments::occupiedDays(byRoom.value(room.id), today);
        const double percent = 100.0 * occupied / kDaysWalked;
        body += row({esc(room.name), QString::number(percent, 'f', 1) + QLatin1Char('%'),
                     QString::number(occupied)});
        if (progress)
            progress(30 + int(percent / 2.0));
    }
    return {QStringLiteral("Belegungsbericht"), body + QStringLiteral("</table>")};
}

ReportDocuments::Document revenue(const ModelData &data, const QDate &today)
{
    const ReportLookup lookup(data);
    QString body = heading(QStringLiteral("Umsatzbericht"), today)
                   + tableHead({"Buchung", "Gast", "Zimmer", "Umsatz"});
    qint64 sum = 0;
    for (const Booking &b : data.bookings) {
        if (!ReportLookup::earnsRevenue(b))
            continue;
        const qint64 cents = ReportLookup::revenueCents(b);
        sum += cents;
        body += row({QLatin1Char('#') + QString::number(b.id), esc(lookup.guestName(b.guest_id)),
                     esc(lookup.roomName(b.room_id)), euros(cents)});
    }
    body += QStringLiteral("<tr><td colspan='3'><b>Gesamt</b></td><td><b>%1</b></td></tr>").arg(euros(sum));
    return {QStringLiteral("Umsatzbericht"), body + QStringLiteral("</table>")};
}

ReportDocuments::Document bookingList(const ModelData &data, const QDate &today)
{
    const ReportLookup lookup(data);
    QString body = heading(QStringLiteral("Buchungsliste"), today)
                   + tableHead({"ID", "Gast", "Zimmer", "Ankunft", "Abreise", "Status"});
    for (const Booking &b : data.bookings)
        body += row({QString::number(b.id), esc(lookup.guestName(b.guest_id)), esc(lookup.roomName(b.room_id)),
                     ReportLookup::dateText(b.start_date), ReportLookup::dateText(b.end_date),
                     esc(bookingStatusDisplayName(b.status))});
    return {QStringLiteral("Buchungsliste"), body + QStringLiteral("</table>")};
}

ReportDocuments::Document guestOrigin(const ModelData &data, const QDate &today)
{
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
    for (const Invoice &invoice : data.invoices) {
        if (invoice.storno_date.isValid() || InvoiceService::isInvoiceSettled(invoice))
            continue;
        const QDate due = invoice.due_date.isValid() ? invoice.due_date.date() : QDate();
        const qint64 overdue = due.isValid() ? due.daysTo(today) : 0;
        body += row({esc(invoice.invoice_number), QLatin1Char('#') + QString::number(invoice.booking_id),
                     euros(invoice.total_amount - invoice.paid_amount), ReportLookup::dateText(due),
                     QString::number(overdue < 1 ? 0 : overdue)});
    }
    return {QStringLiteral("Offene Rechnungen"), body + QStringLiteral("</table>")};
}

} // namespace

namespace ReportDocuments {

int occupiedDays(const QList<const Booking *> &roomStays, const QDate &today)
{
    int occupied = 0;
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
    return {QStringLiteral("Bericht"),
            QStringLiteral("<h1>%1</h1><p>Erstellt am %2</p>").arg(esc(reportType), today.toString(Qt::ISODate))};
}

QString page(const Document &document)
{
    // One pass, so a "%" in the body stays as it is.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%1</title><style>"
                          "body{font-family:sans-serif;padding:20px;}table{border-collapse:collapse;width:100%;}"
                          "td,th{border:1px solid #ccc;padding:8px;text-align:left;}th{background:#f5f5f5;}"
                          "</style></head><body>%2</body></html>")
        .arg(esc(document.title), document.body);
}

} // namespace ReportDocuments
