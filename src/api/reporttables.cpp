/*
 * Builds the table of a report type from one model snapshot and writes it as CSV or as a workbook.
 * The booking tables and the guest export come from column lists: a column carries its header, its
 * kind and a function for one cell, and the list is run over the kept records. Both writers find a
 * cell's kind by its index, so kinds and cells must stay aligned and a cell must hold the type its
 * kind expects. The column lists are static and reused by later calls, so they must hold nothing
 * of a snapshot.
 */
#include "api/reporttables.h"

#include "api/bookingcolumns.h"
#include "api/recordfilters.h"
#include "api/reportlookup.h"
#include "foundation/csv.h"
#include "model/bookingstatus.h"
#include "reports/xlsxwriter.h"

#include <QFileDevice>
#include <QMap>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

using Kind = ReportTable::Kind;

namespace {

QString unknownCountry(const QString &country)
{
    return country.isEmpty() ? QStringLiteral("Unknown") : country;
}

// For a type "x" the sheet form puts x in the header row above one Generated row; the CSV form has
// fixed headers and gives x in a Text cell, where it is guarded and quoted as needed.
ReportTable genericTable(const QString &reportType, const QDateTime &nowUtc, bool sheet)
{
    ReportTable table;
    table.sheetName = reportType;
    const QString generated = nowUtc.toString(Qt::ISODate);
    if (sheet) {
        table.headers = {QStringLiteral("Report"), reportType};
        table.kinds = {Kind::Text, Kind::Text};
        table.rows.append({QStringLiteral("Generated"), generated});
    } else {
        table.headers = {QStringLiteral("Report"), QStringLiteral("Value")};
        table.kinds = {Kind::Plain, Kind::Text};
        table.rows.append({QStringLiteral("Type"), reportType});
        table.rows.append({QStringLiteral("Generated"), generated});
    }
    return table;
}

ReportTable guestOrigin(const ModelData &data)
{
    // Sorted by the country text, so the table reads the same every time.
    QMap<QString, qint64> counts;
    // operator[] starts a new country at 0, so guests from A, "" and A give A 2 and Unknown 1.
    for (const Guest &guest : data.guests)
        ++counts[unknownCountry(guest.country)];
    ReportTable table;
    table.sheetName = QStringLiteral("guest_origin");
    table.headers = {QStringLiteral("Country"), QStringLiteral("Count")};
    table.kinds = {Kind::Quoted, Kind::Integer};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        table.rows.append({it.key(), it.value()});
    return table;
}

// Each kind of guest member as a cell and how that cell is written.
QVariant exportValue(const QString &v) { return v; }
QVariant exportValue(int v) { return qint64(v); }
QVariant exportValue(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
QVariant exportValue(double v) { return v; }
QVariant exportValue(const QDate &v) { return ReportLookup::dateText(v); }
QVariant exportValue(const QDateTime &v) { return ReportLookup::dateTimeText(v); }

// The kind follows the member's type alone. A type without a line below falls to Plain, which
// csvLine writes without the formula guard, so a type that carries entered text needs its own
// specialization.
template<typename T> constexpr Kind exportKind = Kind::Plain; // flags, dates: our own texts
template<> constexpr Kind exportKind<QString> = Kind::Text;
template<> constexpr Kind exportKind<int> = Kind::Integer;
template<> constexpr Kind exportKind<double> = Kind::Decimal;

// A column of a report table: its header, how its cells are written and
// a cell from what a row is made of.
template<typename... From>
struct ReportColumn
{
    QString header;
    Kind kind;
    std::function<QVariant(const From &...)> cell;
};

using GuestColumn = ReportColumn<Guest>;

ReportTable guestsExport(const ModelData &data, const QJsonObject &params)
{
    const GuestFilter filter = GuestFilter::fromParams(params);
    // Built on the first call and reused. Each lambda keeps a pointer to member and no guest, so
    // the list fits whatever snapshot the next call brings.
    static const std::vector<GuestColumn> columns =
        Fields::ordered<Guest>(&FieldNames::report, [](const auto &field) {
            using T = typename std::decay_t<decltype(field)>::value_type;
            const std::string_view name = field.names.report.name;
            return GuestColumn{QString::fromLatin1(name.data(), qsizetype(name.size())), exportKind<T>,
                               [member = field.member](const Guest &g) { return exportValue(g.*member); }};
        });
    ReportTable table;
    table.sheetName = QStringLiteral("guests_export");
    for (const GuestColumn &column : columns) {
        table.headers << column.header;
        table.kinds << column.kind;
    }
    table.rows.reserve(data.guests.size());
    for (const Guest &g : data.guests) {
        if (!filter.matches(g))
            continue;
        QList<QVariant> row;
        row.reserve(qsizetype(columns.size()));
        for (const GuestColumn &column : columns)
            row << column.cell(g);
        table.rows.append(row);
    }
    return table;
}

// A booking member as a cell of the export and how that cell is written:
// texts and the status quoted, money as an amount.
QVariant bookingValue(qint64 cents) { return cents; }
QVariant bookingValue(BookingStatus v) { return bookingStatusDisplayName(v); }
QVariant bookingValue(const QTime &v) { return v.toString(Qt::ISODate); }
// Takes what the overloads above do not match exactly. An int member lands here and not in the
// cents overload, since the template needs no conversion, and goes on to exportValue as a count.
template<typename T>
QVariant bookingValue(const T &v)
{
    return exportValue(v);
}

// Starts from the guest kinds and overrides three. A qint64, which exportKind would leave Plain,
// becomes Amount, so a qint64 booking member is taken as cents and a plain count has to be an int.
template<typename T> constexpr Kind bookingKind = exportKind<T>;
template<> constexpr Kind bookingKind<QString> = Kind::Quoted;
template<> constexpr Kind bookingKind<BookingStatus> = Kind::Quoted;
template<> constexpr Kind bookingKind<qint64> = Kind::Amount;

using BookingColumn = ReportColumn<Booking, ReportLookup>;
using BookingCell = decltype(BookingColumn::cell);

// The columns of a booking report: the members the field table places in
// `format`, each made a cell by `value`, and the report's other columns at
// their places.
template<typename Value>
std::vector<BookingColumn> bookingColumns(FormatName FieldNames::*format, Value value,
                                          std::vector<std::pair<int, BookingColumn>> others)
{
    return BookingColumns::placed<BookingColumn>(
        format, value,
        [](QString header, auto type, BookingCell cell) {
            // `type` is only a tag for the member's type. The kind is chosen from it and not from
            // what `value` returns, so `value` has to return a cell that fits the kind of the
            // member it was given.
            return BookingColumn{std::move(header), bookingKind<typename decltype(type)::type>, std::move(cell)};
        },
        std::move(others));
}

std::pair<int, BookingColumn> column(int at, const char *header, Kind kind, BookingCell cell)
{
    return {at, BookingColumn{QString::fromLatin1(header), kind, std::move(cell)}};
}

BookingColumn guestColumn()
{
    return {QStringLiteral("Guest"), Kind::Quoted,
            [](const Booking &b, const ReportLookup &l) { return l.guestName(b.guest_id); }};
}

BookingColumn roomColumn()
{
    return {QStringLiteral("Room"), Kind::Quoted,
            [](const Booking &b, const ReportLookup &l) { return l.roomName(b.room_id); }};
}

// Shared by the three booking reports. An empty `keep` keeps every booking; otherwise a refused
// booking gets no row at all.
ReportTable bookingTable(const QString &sheetName, const std::vector<BookingColumn> &columns,
                         const ModelData &data, const std::function<bool(const Booking &)> &keep)
{
    // Indexes the snapshot once, so a row costs hash lookups and not a search through guests and
    // rooms.
    const ReportLookup lookup(data);
    ReportTable table;
    table.sheetName = sheetName;
    for (const BookingColumn &column : columns) {
        table.headers << column.header;
        table.kinds << column.kind;
    }
    table.rows.reserve(data.bookings.size());
    for (const Booking &b : data.bookings) {
        if (keep && !keep(b))
            continue;
        QList<QVariant> row;
        row.reserve(qsizetype(columns.size()));
        for (const BookingColumn &column : columns)
            row << column.cell(b, lookup);
        table.rows.append(row);
    }
    return table;
}

// The members the field table places in the export and, between them,
// the columns no member stands behind: names, the stay's dates, totals.
const std::vector<BookingColumn> &bookingExportColumns()
{
    // The numbers are places handed to BookingColumns::placed and have to fit around those the
    // field table gives under `report`; moving a member there means checking them here.
    static const std::vector<BookingColumn> columns = bookingColumns(
        &FieldNames::report, [](const auto &v) { return bookingValue(v); },
        {{2, guestColumn()},
         column(3, "Email", Kind::Quoted,
                [](const Booking &b, const ReportLookup &l) {
                    // A missing guest gives an empty e-mail cell, not the "-" used for names.
                    const Guest *guest = l.guest(b.guest_id);
                    return guest ? guest->email : QString();
                }),
         {4, roomColumn()},
         column(5, "RoomType", Kind::Quoted,
                [](const Booking &b, const ReportLookup &l) { return l.roomTypeName(b.room_id); }),
         column(6, "Arrival", Kind::Plain,
                [](const Booking &b, const ReportLookup &) { return ReportLookup::dateText(b.start_date); }),
         column(7, "Departure", Kind::Plain,
                [](const Booking &b, const ReportLookup &) { return ReportLookup::dateText(b.end_date); }),
         column(8, "Nights", Kind::Integer, [](const Booking &b, const ReportLookup &) { return qint64(b.nights()); }),
         column(11, "Total", Kind::Amount,
                [](const Booking &b, const ReportLookup &) { return b.totalPriceCents(); })});
    return columns;
}

ReportTable bookingsExport(const ModelData &data, const QJsonObject &params)
{
    const BookingFilter filter = BookingFilter::fromParams(params);
    BookingFilter::Matcher matcher(filter, data);
    // The matcher can be captured by reference because bookingTable calls the lambda only while it
    // runs, when the matcher on this stack is still alive.
    return bookingTable(QStringLiteral("bookings_export"), bookingExportColumns(), data,
                        [&matcher](const Booking &b) { return matcher.matches(b); });
}

// The list gives the days of a stay, not its times.
QVariant listValue(const QDateTime &v) { return ReportLookup::dateText(v); }
template<typename T>
QVariant listValue(const T &v)
{
    return bookingValue(v);
}

ReportTable bookingList(const ModelData &data)
{
    static const std::vector<BookingColumn> columns =
        bookingColumns(&FieldNames::listReport, [](const auto &v) { return listValue(v); },
                       {{2, guestColumn()}, {3, roomColumn()}});
    // No `keep`, so bookings of every status are listed.
    return bookingTable(QStringLiteral("booking_list"), columns, data, {});
}

ReportTable revenue(const ModelData &data)
{
    static const std::vector<BookingColumn> columns = bookingColumns(
        &FieldNames::revenueReport, [](const auto &v) { return bookingValue(v); },
        {{2, guestColumn()},
         {3, roomColumn()},
         column(4, "Nights", Kind::Integer, [](const Booking &b, const ReportLookup &) { return qint64(b.nights()); }),
         column(5, "Revenue", Kind::Amount,
                [](const Booking &b, const ReportLookup &) { return ReportLookup::revenueCents(b); })});
    // A booking that earnsRevenue refuses is left out, not shown with 0.00.
    return bookingTable(QStringLiteral("revenue"), columns, data, &ReportLookup::earnsRevenue);
}

// One character alone (the "-" of a missing name) is never a formula.
QString guarded(const QString &value)
{
    return value.size() > 1 ? Csv::guardFormula(value) : value;
}

QString decimalText(double value)
{
    // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 is written 0.3 and not
    // 0.30000000000000004. Trailing zeros are dropped, so 2.0 gives "2".
    return QString::number(value, 'g', 15);
}

// The tables both formats take from the model alike; none for the others.
std::optional<ReportTable> modelTable(const QString &reportType, const ModelData &data)
{
    if (reportType == QLatin1String("booking_list"))
        return bookingList(data);
    if (reportType == QLatin1String("revenue"))
        return revenue(data);
    if (reportType == QLatin1String("guest_origin"))
        return guestOrigin(data);
    return std::nullopt;
}

} // namespace

namespace ReportTables {

// The shared types are tried first, then the two exports, the only ones that read `params`. The
// generic table comes last, so an unknown type still gets a table.
ReportTable csvTable(const QString &reportType, const ModelData &data, const QDateTime &nowUtc,
                     const QJsonObject &params)
{
    if (std::optional<ReportTable> table = modelTable(reportType, data))
        return *table;
    if (reportType == QLatin1String("bookings_export"))
        return bookingsExport(data, params);
    if (reportType == QLatin1String("guests_export"))
        return guestsExport(data, params);
    return genericTable(reportType, nowUtc, false);
}

// The exports are not tried here, so bookings_export and guests_export give the generic sheet
// naming the type.
ReportTable sheetTable(const QString &reportType, const ModelData &data, const QDateTime &nowUtc)
{
    if (std::optional<ReportTable> table = modelTable(reportType, data))
        return *table;
    return genericTable(reportType, nowUtc, true);
}

// Works in integers, so no cent is lost to rounding. 123450 splits into 1234 and 50; -5 has the
// magnitude 5, gives "0.05" and then its sign. The sign is handled apart because -5 / 100 is 0 and
// would lose it.
QString amountText(qint64 cents)
{
    const bool negative = cents < 0;
    // Unsigned, so the lowest 64-bit value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    QString text = QString::number(magnitude / 100) + QLatin1Char('.')
                   + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

QString csvLine(const ReportTable &table, const QList<QVariant> &row)
{
    QString line;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            line.append(QLatin1Char(','));
        const QVariant &value = row.at(i);
        // A cell beyond the listed kinds is treated as Text, which is guarded, and quoted where
        // needed.
        switch (table.kinds.value(i, Kind::Text)) {
        case Kind::Integer:
            line.append(QString::number(value.toLongLong()));
            break;
        case Kind::Amount:
            line.append(amountText(value.toLongLong()));
            break;
        case Kind::Decimal:
            line.append(decimalText(value.toDouble()));
            break;
        case Kind::Text:
            // Guarded before it is quoted, so an added apostrophe stands inside the quotes. In the
            // other order the guard could meet an opening quote in place of the text's first
            // character.
            line.append(Csv::field(guarded(value.toString()), QLatin1Char(',')));
            break;
        case Kind::Quoted:
            line.append(Csv::quoted(guarded(value.toString())));
            break;
        case Kind::Plain:
            // Skips the guard, so a Plain column must hold only texts the code makes itself.
            line.append(Csv::field(value.toString(), QLatin1Char(',')));
            break;
        }
    }
    return line;
}

bool writeCsv(const ReportTable &table, QIODevice &device, QString *error)
{
    QByteArray bytes("\xEF\xBB\xBF");
    // Headers are joined as they are, so a CSV header must contain no comma, quote or line break.
    bytes.append(table.headers.join(QLatin1Char(',')).toUtf8());
    bytes.append("\r\n");
    // write() may take fewer bytes than offered or return -1; both fail the comparison.
    bool ok = device.write(bytes) == bytes.size();
    // Written in blocks, so a large export never sits whole in memory twice.
    bytes.clear();
    for (qsizetype r = 0; ok && r < table.rows.size(); ++r) {
        bytes.append(csvLine(table, table.rows.at(r)).toUtf8());
        bytes.append("\r\n");
        // Writes once 65536 bytes have gathered and again after the last row, so no remainder is
        // left behind. A table without rows ends with its header line.
        if (bytes.size() >= (1 << 16) || r + 1 == table.rows.size()) {
            ok = device.write(bytes) == bytes.size();
            bytes.clear();
        }
    }
    // A file keeps the last block in its buffer; a full disk shows here.
    if (auto *file = qobject_cast<QFileDevice *>(&device); ok && file)
        ok = file->flush();
    // `error` may be null and is left alone on success.
    if (!ok && error)
        *error = QStringLiteral("Cannot write CSV file");
    return ok;
}

// Cells are converted by kind first, because a row holds cents and counts alike as qint64 and only
// the kind tells them apart.
bool writeXlsx(const ReportTable &table, const QString &path, QString *error)
{
    XlsxWriter writer;
    writer.setSheetName(table.sheetName);
    writer.setHeaders(table.headers);
    for (const QList<QVariant> &row : table.rows) {
        QList<QVariant> cells;
        cells.reserve(row.size());
        for (qsizetype i = 0; i < row.size(); ++i) {
            switch (table.kinds.value(i, Kind::Text)) {
            case Kind::Integer:
                cells.append(row.at(i).toLongLong());
                break;
            case Kind::Amount:
                // 123450 cents become the number 1234.5. A double holds about 15 digits, while
                // amountText keeps every cent of any amount.
                cells.append(double(row.at(i).toLongLong()) / 100.0);
                break;
            case Kind::Decimal:
                cells.append(row.at(i).toDouble());
                break;
            // Text, Quoted and Plain differ only in CSV; here all three become a string cell.
            default:
                cells.append(row.at(i).toString());
                break;
            }
        }
        writer.addRow(cells);
    }
    QString reason;
    if (writer.write(path, &reason))
        return true;
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("Excel export failed") : reason;
    return false;
}

} // namespace ReportTables
