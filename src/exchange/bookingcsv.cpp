/*
 * Turns the bookings that touch a period into the bytes of a semicolon-separated file. build()
 * writes header() first and then one record() per booking, both walking the single list in
 * columns(), so titles and cells keep the same order. Guest names, room names and paid sums come
 * from a Lookup that is filled once per run and points into the model content.
 */
#include "exchange/bookingcsv.h"

#include "foundation/csv.h"
#include "model/bookingstatus.h"
#include "model/guestrepository.h"
#include "model/modeldata.h"

#include <QCoreApplication>
#include <QHash>
#include <QVariant>

#include <functional>
#include <type_traits>
#include <vector>

namespace BookingCsv {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Looks guests, rooms and paid sums up once for the whole file: a pass per
// booking over every payment would not scale to a decade of bookings.
class Lookup
{
public:
    // Keeps the addresses of guests and room names, not copies, so `content` must outlive the
    // lookup and stay unchanged meanwhile.
    explicit Lookup(const ModelData &content)
    {
        m_guests.reserve(content.guests.size());
        for (const Guest &guest : content.guests)
            m_guests.insert(guest.id, &guest);
        m_rooms.reserve(content.rooms.size());
        for (const Room &room : content.rooms)
            m_rooms.insert(room.id, &room.name);
        // Several payments for one booking add up: 5000 and 2500 cents give 7500.
        for (const Payment &payment : content.payments)
            m_paid[payment.booking_id] += payment.amount_cents;
    }

    QString guestName(int id) const
    {
        const Guest *guest = m_guests.value(id);
        return guest ? guestDisplayName(*guest) : unknown();
    }
    QString roomName(int id) const
    {
        const QString *room = m_rooms.value(id);
        return room ? *room : unknown();
    }
    // value() yields 0 for a booking without payments.
    qint64 paid(int bookingId) const { return m_paid.value(bookingId); }

private:
    static QString unknown() { return QCoreApplication::translate("MainWindow", "Unbekannt"); }

    QHash<int, const Guest *> m_guests;
    QHash<int, const QString *> m_rooms;
    QHash<int, qint64> m_paid;
};

// A member as a cell of the file.
template<typename T>
QString cellText(const T &value)
{
    // The exact member type picks the format: every qint64 is taken as cents, so a qint64 that is
    // no amount would come out divided by 100.
    if constexpr (std::is_same_v<T, qint64>)
        return amountText(value);
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.date().toString(kDateFormat);
    else if constexpr (std::is_same_v<T, BookingStatus>)
        return bookingStatusDisplayName(value);
    else
        return QVariant::fromValue(value).toString();
}

struct Column
{
    QString name;
    std::function<QString(const Booking &, const Lookup &)> cell;
};

// The members the field table places in the file and, between them, the
// columns no member stands behind.
const std::vector<Column> &columns()
{
    static const std::vector<Column> list = [] {
        auto placed = Fields::placed<Booking>(&FieldNames::csv, [](const auto &field) {
            const std::string_view name = field.names.csv.name;
            // A string_view need not end in a null byte, so the length goes along.
            return Column{QString::fromUtf8(name.data(), qsizetype(name.size())),
                          [member = field.member](const Booking &b, const Lookup &) { return cellText(b.*member); }};
        });
        // Appends at the end whatever `at` says; the sequence in the file is left to inOrder().
        const auto add = [&placed](int at, const char *name, std::function<QString(const Booking &, const Lookup &)> cell) {
            placed.emplace_back(at, Column{QString::fromUtf8(name), std::move(cell)});
        };
        add(2, "Gast", [](const Booking &b, const Lookup &l) { return l.guestName(b.guest_id); });
        add(3, "Zimmer", [](const Booking &b, const Lookup &l) { return l.roomName(b.room_id); });
        add(6, "Nächte", [](const Booking &b, const Lookup &) { return QString::number(b.nights()); });
        add(10, "Gesamtpreis", [](const Booking &b, const Lookup &) { return amountText(b.totalPriceCents()); });
        add(12, "Zahlung", [](const Booking &b, const Lookup &l) { return amountText(l.paid(b.id)); });
        // Negative when more was paid than the stay costs: 30000 due and 35000 paid give "-50.00".
        add(13, "Restbetrag",
            [](const Booking &b, const Lookup &l) { return amountText(b.totalPriceCents() - l.paid(b.id)); });
        return Fields::inOrder(std::move(placed));
    }();
    return list;
}

QStringList record(const Booking &booking, const Lookup &lookup)
{
    QStringList cells;
    cells.reserve(qsizetype(columns().size()));
    for (const Column &column : columns())
        cells << column.cell(booking, lookup);
    return cells;
}

} // namespace

// A translation has to keep the number of semicolons, because the text is split again and the
// records do not follow it.
QStringList header()
{
    QStringList names;
    for (const Column &column : columns())
        names << column.name;
    // The whole line is one text for the translators.
    return QCoreApplication::translate("MainWindow", names.join(QLatin1Char(';')).toUtf8().constData())
        .split(QLatin1Char(';'));
}

QString amountText(qint64 cents)
{
    // The sign is written apart because -50 / 100 is 0 and would lose it. -1205 gives magnitude
    // 1205, then 12 and 05, so "-12.05".
    const bool negative = cents < 0;
    // Through unsigned so that the lowest value has a magnitude too.
    const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(int(magnitude % 100), 2, 10, QLatin1Char('0'));
}

Result build(const ModelData &content, const QDateTime &from, const QDateTime &to)
{
    Csv::Writer writer(QLatin1Char(';'), false);
    writer.addRecord(header());
    const Lookup lookup(content);
    Result result;
    for (const Booking &booking : content.bookings) {
        // Both ends count, with the time of day: a start at 15:00 is left out when `to` is 00:00
        // of that day.
        if (booking.end_date < from || booking.start_date > to)
            continue;
        writer.addRecord(record(booking, lookup));
        ++result.bookings;
    }
    result.data = writer.data();
    return result;
}

} // namespace BookingCsv
