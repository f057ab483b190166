#include "model/cashbook.h"

#include "foundation/csv.h"
#include "foundation/money.h"
#include "foundation/numbertext.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QDateTime>
#include <QHash>

namespace CashBook {

QStringList headers()
{
    return {QStringLiteral("Datum"), QStringLiteral("Buchungs-Nr"), QStringLiteral("Gast"),
            QStringLiteral("Zimmer"), QStringLiteral("Zweck"),      QStringLiteral("Betrag"),
            QStringLiteral("Methode")};
}

Result compute(const DataStore &store, const QDate &from, const QDate &to)
{
    Result result;
    const QDateTime start(from, QTime(0, 0));
    // Up to the last instant of the end day, 23:59:59 and its fractions.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    if (!start.isValid() || !end.isValid())
        return result;
    for (const Payment &payment : store.paymentList()) {
        if (payment.payment_date < start || payment.payment_date >= end)
            continue;
        const Booking *booking = store.bookingService().bookingById(payment.booking_id);
        const Guest *guest = booking ? store.guestService().guestById(booking->guest_id) : nullptr;
        const Room *room = booking ? store.reference().roomById(booking->room_id) : nullptr;
        Row row;
        row.paymentId = payment.id;
        row.expense = payment.amount_cents < 0;
        row.amountCents = payment.amount_cents;
        row.cells = {payment.payment_date.toString(QStringLiteral("dd.MM.yyyy")),
                     booking ? QStringLiteral("#%1").arg(booking->id) : QStringLiteral("-"),
                     guest ? guestDisplayName(*guest) : QStringLiteral("-"),
                     room ? room->name : QStringLiteral("-"),
                     payment.notes,
                     Money::displayText(payment.amount()),
                     payment.method};
        if (row.expense)
            result.expenseCents -= payment.amount_cents;
        else
            result.incomeCents += payment.amount_cents;
        result.rows.append(row);
    }
    return result;
}

QByteArray csv(const QList<Row> &rows)
{
    Csv::Writer writer(QLatin1Char(';'), false);
    writer.addRecord(headers());
    constexpr int amountColumn = 5;
    for (const Row &row : rows) {
        // The amount as a number a spreadsheet adds up, not as money text.
        QStringList cells = row.cells;
        if (cells.size() > amountColumn)
            cells[amountColumn] = NumberText::formatPlain(Money::toEuros(row.amountCents));
        writer.addRecord(cells);
    }
    return writer.data();
}

} // namespace CashBook
