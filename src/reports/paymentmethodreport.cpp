/*
 * Sorts incoming payments by method and period. calculate() gives each method a row with the same
 * set of period cells, then runs two sources through one filter: the payments recorded on
 * bookings, which name their method as text, and the entries on invoices, which name it by id.
 * What matches no known method is gathered in a separate row that is appended last. book() keeps
 * each row's sum in step with its cells, and total() adds the rows cell by cell.
 */
#include "reports/paymentmethodreport.h"

#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "reports/reportterms.h"

#include <QCoreApplication>
#include <QSet>

using ReportTerms::Period;

namespace PaymentMethodReport {

namespace {

QList<PaymentPeriodCell> periods(const Period &range, int year, int month, int grouping)
{
    QList<PaymentPeriodCell> cells;
    const auto cell = [&cells](const QString &label, const QDate &start, const QDate &end) {
        PaymentPeriodCell c;
        c.label = label;
        c.start = start;
        c.end = end;
        cells.append(c);
    };
    if (grouping == Yearly) {
        // The yearly cell spans the range it is given, the same one calculate() filters dates by.
        cell(QString::number(year), range.first, range.last);
    } else {
        // Integer division maps months 1 to 3 to quarter 1 and month 5 to (5 - 1) / 3 + 1 = 2. For
        // month 0 the value goes unused and all four quarters are listed.
        const int quarter = (month - 1) / 3 + 1;
        const QList<ReportTerms::LabelledPeriod> list = grouping == Quarterly
                                                            ? ReportTerms::quarters(year, month > 0 ? quarter : 1,
                                                                                    month > 0 ? quarter : 4)
                                                            : ReportTerms::months(year, month);
        for (const ReportTerms::LabelledPeriod &p : list)
            cell(p.label, p.period.first, p.period.last);
    }
    return cells;
}

// First method, active or not, whose name or abbreviation is the text.
int methodIdForText(const QList<PaymentMethod> &methods, const QString &text)
{
    for (const PaymentMethod &method : methods) {
        if (method.name == text || method.abbreviation == text)
            return method.id;
    }
    // No method found; calculate() books such payments in the row without a method.
    return 0;
}

bool knownId(const QList<PaymentMethod> &methods, int id)
{
    for (const PaymentMethod &method : methods) {
        if (method.id == id)
            return true;
    }
    return false;
}

void book(PaymentMethodRow &row, const QDate &date, double amount)
{
    for (PaymentPeriodCell &cell : row.periods) {
        // Both ends are inclusive. The first matching cell takes the amount and the search stops,
        // so nothing is counted twice; a date outside the cells changes neither cell nor row.
        if (cell.start <= date && date <= cell.end) {
            cell.count += 1;
            cell.total += amount;
            row.count += 1;
            row.total += amount;
            return;
        }
    }
}

} // namespace

QList<PaymentMethodRow> calculate(const DataStore &store, int year, int month, int grouping, int methodFilter)
{
    const Period range = Period::monthOrYear(year, month);
    const QList<PaymentMethod> methods = store.paymentMethods();
    const QList<PaymentPeriodCell> cells = periods(range, year, month, grouping);

    QList<PaymentMethodRow> rows;
    for (const PaymentMethod &method : methods) {
        if (methodFilter != 0 && method.id != methodFilter)
            continue;
        PaymentMethodRow row;
        row.methodId = method.id;
        row.name = method.name;
        row.abbreviation = method.abbreviation;
        // Each row gets its own copy of the same cells in the same order, which total() relies on
        // when it adds by index.
        row.periods = cells;
        rows.append(row);
    }
    PaymentMethodRow unknown;
    unknown.name = QCoreApplication::translate("PaymentMethodReport", "Ohne Zahlungsart");
    unknown.periods = cells;

    // Method id 0 stands for "no known method".
    const auto take = [&](int methodId, const QDate &date, double amount) {
        // The range is tested before the method, so both sources obey the same dates.
        if (date < range.first || date > range.last)
            return;
        if (methodId == 0) {
            // Payments without a known method show up only when no single method is asked for.
            if (methodFilter == 0)
                book(unknown, date, amount);
            return;
        }
        if (methodFilter != 0 && methodId != methodFilter)
            return;
        for (PaymentMethodRow &row : rows) {
            if (row.methodId == methodId) {
                book(row, date, amount);
                return;
            }
        }
    };

    // A booking payment and an invoice's entry are distinct records, each
    // counted once; the same invoice held twice (a group's copy not yet
    // folded) brings its entries once.
    for (const Payment &payment : store.paymentList())
        take(methodIdForText(methods, payment.method), payment.payment_date.date(), payment.amount());
    QSet<QString> seen;
    const RecordList<Invoice> invoices = store.invoices();
    for (const Invoice &invoice : invoices) {
        // The down-payment flag is part of the key, so a down-payment invoice and a final one that
        // otherwise share a key both keep their entries.
        const QString key = QStringLiteral("%1|%2|%3")
                                .arg(invoice.booking_id)
                                .arg(InvoiceService::documentKey(invoice.invoice_number, invoice.id))
                                .arg(invoice.is_down_payment ? 1 : 0);
        // Invoices without entries are skipped before their key is stored; otherwise an empty copy
        // would hide a later one that holds the payments. Invoices without a booking are never
        // taken for copies of each other.
        if (invoice.payments.isEmpty() || (invoice.booking_id > 0 && seen.contains(key)))
            continue;
        seen.insert(key);
        // An id that is no longer among the methods becomes 0, so its amount goes to the row
        // without a method instead of being lost.
        for (const InvoicePayment &entry : invoice.payments)
            take(knownId(methods, entry.payment_method_id) ? entry.payment_method_id : 0, entry.payment_date.date(),
                 entry.amount());
    }
    // A method switched off keeps its payments, but shows no empty row.
    rows.removeIf([&methods](const PaymentMethodRow &row) {
        // This has to wait until both sources are booked, because the final count decides whether
        // a row of an inactive method stays.
        for (const PaymentMethod &method : methods) {
            if (method.id == row.methodId)
                return !method.is_active && row.count == 0;
        }
        return false;
    });
    if (unknown.count > 0)
        rows.append(unknown);
    return rows;
}

PaymentMethodRow total(const QList<PaymentMethodRow> &rows)
{
    PaymentMethodRow sum;
    // The first row lends its labels and dates, and its figures are cleared before adding. Without
    // rows the sum has no periods.
    if (!rows.isEmpty())
        sum.periods = rows.first().periods;
    for (PaymentPeriodCell &cell : sum.periods) {
        cell.count = 0;
        cell.total = 0.0;
    }
    for (const PaymentMethodRow &row : rows) {
        // The double bound skips cells that the first row does not have, while the row's own count
        // and total below are still added in full.
        for (int i = 0; i < row.periods.size() && i < sum.periods.size(); ++i) {
            sum.periods[i].count += row.periods.at(i).count;
            sum.periods[i].total += row.periods.at(i).total;
        }
        sum.count += row.count;
        sum.total += row.total;
    }
    return sum;
}

} // namespace PaymentMethodReport
