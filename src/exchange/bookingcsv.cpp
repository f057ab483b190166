#include "exchange/bookingcsv.h"

#include "foundation/csv.h"
#include "model/bookingstatus.h"
#include "model/guestrepository.h"
#include "model/modeldata.h"

#include <QCoreApplication>
#include <QHash>

namespace BookingCsv {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Looks guests, rooms and paid sums up once for the whole file: a pass per
// booking over every payment would not scale to a decade of bookings.
class Lookup
{
public:
    explicit Lookup(const ModelData &content)
    {
        m_guests.reserve(content.guests.size());
        for (const Guest &guest : content.guests)
            m_guests.insert(guest.id, &guest);
        m_rooms.reserve(content.rooms.size());
        for (const Room &room : content.rooms)
            m_rooms.insert(room.id, &room.name);
        for (const Payment &payment : content.payments)
            m_paid[payment.booking_id] += payment.amount_cents;
    }

    QStringList record(const Booking &booking) const
    {
        const Guest *guest = m_guests.value(booking.guest_id);
        const QString *room = m_rooms.value(booking.room_id);
        const QString unknown = QCoreApplication::translate("MainWindow", "Unbekannt");
        const qint64 total = booking.totalPriceCents();
        const qint64 paid = m_paid.value(booking.id);
        return {
            QString::number(booking.id),
            guest ? guestDisplayName(*guest) : unknown,
            room ? *room : unknown,
            booking.start_date.date().toString(kDateFormat),
            booking.end_date.date().toString(kDateFormat),
            QString::number(booking.nights()),
            QString::number(booking.adults),
            QString::number(booking.children),
            amountText(booking.price_per_night),
            amountText(total),
            bookingStatusDisplayName(booking.status),
            amountText(paid),
            amountText(total - paid),
        };
    }

private:
    QHash<int, const Guest *> m_guests;
    QHash<int, const QString *> m_rooms;
    QHash<int, qint64> m_paid;
};

} // namespace

QStringList header()
{
    return QCoreApplication::translate("MainWindow", "Buchungs-ID;Gast;Zimmer;Anreise;Abreise;Nächte;Erwachsene;"
                                                     "Kinder;Preis/Nacht;Gesamtpreis;Status;Zahlung;Restbetrag")
        .split(QLatin1Char(';'));
}

QString amountText(qint64 cents)
{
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
        if (booking.end_date < from || booking.start_date > to)
            continue;
        writer.addRecord(lookup.record(booking));
        ++result.bookings;
    }
    result.data = writer.data();
    return result;
}

} // namespace BookingCsv
