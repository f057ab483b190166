#include "reports/vatreport.h"

#include "model/datastore.h"
#include "reports/reportterms.h"

#include <QHash>
#include <QMap>

#include <cmath>

using ReportTerms::Period;

namespace VatReport {

namespace {

// Gross amounts by rate; the key is the rate in hundredths of a percent so
// equal rates meet, odd rates (negative, not a number) under -1.
using RateSums = QMap<qint64, double>;

qint64 rateKey(double rate)
{
    return std::isfinite(rate) && rate >= 0.0 ? qRound64(rate * 100.0) : -1;
}

RateSums sumsByRate(const Invoice &invoice)
{
    RateSums sums;
    for (const InvoicePosition &position : invoice.positions)
        sums[rateKey(position.vat_rate)] += position.totalAmount();
    return sums;
}

bool deductsItself(const Invoice &invoice)
{
    for (const InvoicePosition &position : invoice.positions) {
        if (position.total_amount < 0)
            return true;
    }
    return false;
}

// The kept down payments by booking, so a final invoice finds its own
// without going through every invoice of the file.
using DownPayments = QHash<int, QList<const Invoice *>>;

// What the invoice adds to the return, by rate.
RateSums countedSums(const Invoice &invoice, const DownPayments &downPayments)
{
    RateSums sums = sumsByRate(invoice);
    if (invoice.is_down_payment || invoice.booking_id == 0 || deductsItself(invoice))
        return sums;
    const auto found = downPayments.constFind(invoice.booking_id);
    if (found == downPayments.cend())
        return sums;
    for (const Invoice *earlier : *found) {
        if (earlier->issue_date > invoice.issue_date)
            continue;
        const RateSums paid = sumsByRate(*earlier);
        for (auto it = paid.cbegin(); it != paid.cend(); ++it) {
            if (sums.contains(it.key()))
                sums[it.key()] = std::max(0.0, sums.value(it.key()) - it.value());
        }
    }
    return sums;
}

void add(VatReportRow &row, qint64 key, double gross)
{
    if (key > 0) {
        const double rate = double(key) / 100.0;
        const double net = gross / (rate / 100.0 + 1.0);
        if (rate > 10.0) {
            row.net19 += net;
            row.vat19 += gross - net;
        } else {
            row.net7 += net;
            row.vat7 += gross - net;
        }
    } else if (key == 0) {
        row.taxFree += gross;
    } else {
        row.net7 += gross;
    }
}

VatReportRow emptyRow(const QString &label, const QDate &start, const QDate &end)
{
    VatReportRow row;
    row.label = label;
    row.start = start;
    row.end = end;
    return row;
}

} // namespace

QList<VatReportRow> calculate(const DataStore &store, int year, int month, int grouping)
{
    const Period range = month >= 1 && month <= 12 ? Period::month(year, month) : Period::year(year);
    const QList<Invoice> invoices = store.invoices();
    QList<const Invoice *> kept;
    DownPayments downPayments;
    for (const Invoice &invoice : invoices) {
        if (invoice.storno_date.isValid())
            continue;
        kept.append(&invoice);
        if (invoice.is_down_payment && invoice.booking_id != 0)
            downPayments[invoice.booking_id].append(&invoice);
    }

    QList<VatReportRow> rows;
    if (grouping == Yearly) {
        rows.append(emptyRow(QString::number(year), range.first, range.last));
    } else {
        const QList<ReportTerms::LabelledPeriod> periods =
            grouping == Quarterly ? ReportTerms::quarters(year, 1, 4) : ReportTerms::months(year, month);
        for (const ReportTerms::LabelledPeriod &p : periods)
            rows.append(emptyRow(p.label, p.period.first, p.period.last));
    }

    for (VatReportRow &row : rows) {
        for (const Invoice *invoice : kept) {
            const QDate issued = invoice->issue_date.date();
            if (issued < row.start || issued > row.end)
                continue;
            row.invoiceCount += 1;
            const RateSums sums = countedSums(*invoice, downPayments);
            for (auto it = sums.cbegin(); it != sums.cend(); ++it)
                add(row, it.key(), it.value());
        }
        row.totalVat = row.vat7 + row.vat19;
        row.gross = row.totalVat + row.net19 + row.net7 + row.taxFree;
    }
    return rows;
}

} // namespace VatReport
