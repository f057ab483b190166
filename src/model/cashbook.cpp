/*
 * Builds the cash book from two sources: booking payments, which carry their method as text, and
 * invoice payments, which carry a method id. compute filters both by cash method and date and
 * passes each match to add, which forms the row and keeps the totals. Booking payments come first,
 * then invoice payments, with no sorting by date. csv turns such rows into export text under the
 * same headers.
 */
#include "model/cashbook.h"

#include "foundation/csv.h"
#include "foundation/money.h"
#include "foundation/numbertext.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

namespace CashBook {

QStringList headers()
{
    return {QStringLiteral("Datum"), QStringLiteral("Buchungs-Nr"), QStringLiteral("Gast"),
            QStringLiteral("Zimmer"), QStringLiteral("Zweck"),      QStringLiteral("Betrag"),
            QStringLiteral("Methode")};
}

bool isCashMethod(const QString &method)
{
    static const QStringList words{QStringLiteral("bar"), QStringLiteral("barzahlung"),
                                   QStringLiteral("bargeld"), QStringLiteral("barkasse"),
                                   QStringLiteral("kasse"), QStringLiteral("cash")};
    // The whole text has to match after trimming and case folding: " BAR " counts, "Bar oder
    // Karte" does not.
    return words.contains(method.trimmed().toCaseFolded());
}

namespace {

// A method of the house by id, as its name, and whether it is cash.
struct MethodOf {
    QString name;
    bool cash = false;
};

void add(Result &result, const DataStore &store, const QString &key, int paymentId, int bookingId, const QDateTime &date,
         qint64 cents, const QString &purpose, const QString &method)
{
    // A missing booking, guest or room does not drop the payment; its cell shows "-" and the
    // amount still counts.
    const Booking *booking = store.bookingService().bookingById(bookingId);
    const Guest *guest = booking ? store.guestService().guestById(booking->guest_id) : nullptr;
    const Room *room = booking ? store.reference().roomById(booking->room_id) : nullptr;
    Row row;
    row.paymentId = paymentId;
    row.key = key;
    row.expense = cents < 0;
    row.amountCents = cents;
    // Same order as headers(); csv also relies on the amount being at index 5.
    row.cells = {date.toString(QStringLiteral("dd.MM.yyyy")),
                 booking ? QStringLiteral("#%1").arg(booking->id) : QStringLiteral("-"),
                 guest ? guestDisplayName(*guest) : QStringLiteral("-"),
                 room ? room->name : QStringLiteral("-"),
                 purpose,
                 Money::displayText(Money::toEuros(cents)),
                 method};
    // Subtracting a negative amount makes the expense total positive: -500 cents adds 500 to
    // expenseCents. Zero falls on the income side and changes nothing.
    if (row.expense)
        result.expenseCents -= cents;
    else
        result.incomeCents += cents;
    result.rows.append(row);
}

} // namespace

Result compute(const DataStore &store, const QDate &from, const QDate &to)
{
    Result result;
    const QDateTime start(from, QTime(0, 0));
    // Up to the last instant of the end day, 23:59:59 and its fractions.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    // An invalid from or to date ends here with an empty result.
    if (!start.isValid() || !end.isValid())
        return result;
    // The start belongs to the range, the end does not: for 1 to 31 March, a payment at 31 March
    // 23:59:59.999 is in, one at 1 April 00:00 is out.
    const auto inRange = [&](const QDateTime &date) { return !(date < start) && date < end; };
    // The house's methods once: by id for invoice payments, and by name or
    // abbreviation (the first method that has it) for booking payments,
    // which keep their method as text.
    const QList<PaymentMethod> houseMethods = store.paymentMethods();
    QHash<int, MethodOf> methods;
    QHash<QString, bool> cashByText;
    for (const PaymentMethod &method : houseMethods) {
        // Either text is enough, and the result then holds for both: a method named "Kasse" with
        // abbreviation "K" makes payments marked "K" cash too.
        const bool cash = isCashMethod(method.name) || isCashMethod(method.abbreviation);
        methods.insert(method.id, {method.name, cash});
        for (const QString &text : {method.name, method.abbreviation}) {
            // Blank texts are left out, or one cash method without an abbreviation would turn
            // payments with no method into cash.
            if (!text.trimmed().isEmpty() && !cashByText.contains(text))
                cashByText.insert(text, cash);
        }
    }
    const auto isCashText = [&cashByText](const QString &text) {
        // The fixed words come first, so "Bar" counts even when the house has no such method; the
        // house's own texts must match exactly, including case.
        return isCashMethod(text) || cashByText.value(text, false);
    };

    for (const Payment &payment : store.paymentList()) {
        if (inRange(payment.payment_date) && isCashText(payment.method))
            add(result, store, QStringLiteral("p%1").arg(payment.id), payment.id, payment.booking_id, payment.payment_date, payment.amount_cents,
                payment.notes, payment.method);
    }
    const RecordList<Invoice> invoices = store.invoices(); // const: no detaching copy
    for (const Invoice &invoice : invoices) {
        for (qsizetype n = 0; n < invoice.payments.size(); ++n) {
            const InvoicePayment &entry = invoice.payments.at(n);
            const MethodOf method = methods.value(entry.payment_method_id);
            // An id the house does not know yields a default MethodOf, whose cash is false, so
            // that payment is skipped.
            if (!method.cash || !inRange(entry.payment_date))
                continue;
            const QString purpose = entry.notes.isEmpty()
                                        ? QCoreApplication::translate("CashBook", "Rechnung %1").arg(invoice.invoice_number)
                                        : entry.notes;
            // The key joins invoice id and position in its payment list, "i7.0" for the first
            // payment of invoice 7; the dot keeps "i1.12" and "i11.2" apart.
            add(result, store, QStringLiteral("i%1.%2").arg(invoice.id).arg(n), 0, invoice.booking_id, entry.payment_date, entry.amount_cents, purpose, method.name);
        }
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
        // Works on a copy, so the row keeps its display text; a row with too few cells is written
        // as it is.
        if (cells.size() > amountColumn)
            cells[amountColumn] = NumberText::formatPlain(Money::toEuros(row.amountCents));
        writer.addRecord(cells);
    }
    return writer.data();
}

} // namespace CashBook
