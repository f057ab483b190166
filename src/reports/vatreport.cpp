#include "reports/vatreport.h"

#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/invoicevat.h"
#include "reports/reportterms.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

using ReportTerms::Period;
using ReportTerms::periodRow;

namespace VatReport {

namespace {

// Gross cents by rate; the key is the rate in hundredths of a percent so
// equal rates meet, odd rates (negative, not a number) under -1.
using RateSums = QMap<qint64, qint64>;

qint64 rateKey(double rate)
{
    return std::isfinite(rate) && rate >= 0.0 ? qRound64(rate * 100.0) : -1;
}

RateSums sumsByRate(const Invoice &invoice)
{
    RateSums sums;
    for (const InvoicePosition &position : invoice.positions)
        sums[rateKey(position.vat_rate)] += position.total_amount;
    return sums;
}

qint64 total(const RateSums &sums)
{
    qint64 sum = 0;
    for (qint64 cents : sums)
        sum += cents;
    return sum;
}

bool deductsItself(const Invoice &invoice)
{
    for (const InvoicePosition &position : invoice.positions) {
        if (position.total_amount < 0)
            return true;
    }
    return false;
}

bool issuedBefore(const Invoice *a, const Invoice *b)
{
    return a->issue_date != b->issue_date ? a->issue_date < b->issue_date : a->id < b->id;
}

// The booking's one total (with its group's members), in cents, as every
// window shows it; -1 when the booking is not in the file.
qint64 stayCents(const DataStore &store, const ModelData &data, int bookingId)
{
    const auto found = std::find_if(data.bookings.cbegin(), data.bookings.cend(),
                                    [bookingId](const Booking &b) { return b.id == bookingId; });
    if (found == data.bookings.cend())
        return -1;
    qint64 cents = 0;
    for (const Booking &b : data.bookings) {
        if (b.id == bookingId || (found->group_id > 0 && b.group_id == found->group_id))
            cents += Money::fromEuros(BookingAccount::total(store, b));
    }
    return cents;
}

// The lines each kept invoice adds to the return. A down payment and a
// final invoice with deduction lines count as they stand. For a booking
// whose final invoices take no down payment back (older files), what the
// down payments were billed beyond the stay is taken off those final
// invoices once, rate by rate, in the order they were issued, as negative
// lines.
QHash<const Invoice *, QList<InvoicePosition>> countedLines(const DataStore &store, const ModelData &data,
                                                             const QList<const Invoice *> &kept)
{
    QHash<const Invoice *, QList<InvoicePosition>> counted;
    QHash<int, QList<const Invoice *>> byBooking;
    for (const Invoice *invoice : kept) {
        counted.insert(invoice, invoice->positions);
        if (invoice->booking_id != 0)
            byBooking[invoice->booking_id].append(invoice);
    }
    for (auto it = byBooking.begin(); it != byBooking.end(); ++it) {
        QList<const Invoice *> &invoices = it.value();
        std::sort(invoices.begin(), invoices.end(), issuedBefore);
        QList<InvoicePosition> paidAhead;
        qint64 billed = 0;
        bool anyRegular = false;
        bool anyDeduction = false;
        for (const Invoice *invoice : invoices) {
            billed += total(sumsByRate(*invoice));
            if (invoice->is_down_payment) {
                paidAhead += invoice->positions;
            } else {
                anyRegular = true;
                anyDeduction = anyDeduction || deductsItself(*invoice);
            }
        }
        if (!anyRegular || anyDeduction || paidAhead.isEmpty())
            continue;
        qint64 ahead = 0;
        for (const InvoicePosition &line : paidAhead)
            ahead += line.total_amount;
        const qint64 stay = stayCents(store, data, it.key());
        const qint64 twice = stay < 0 ? ahead : std::clamp<qint64>(billed - stay, 0, ahead);
        if (twice <= 0)
            continue;
        QList<InvoicePosition> left = InvoiceVat::scaledTo(paidAhead, twice);
        for (const Invoice *invoice : invoices) {
            if (invoice->is_down_payment)
                continue;
            const RateSums sums = sumsByRate(*invoice);
            QList<InvoicePosition> &lines = counted[invoice];
            for (InvoicePosition &rest : left) {
                const qint64 taken = std::clamp<qint64>(sums.value(rateKey(rest.vat_rate)), 0, rest.total_amount);
                if (taken == 0)
                    continue;
                InvoicePosition deduction(QString(), 0.0, rest.vat_rate, 1.0);
                deduction.total_amount = -taken;
                lines.append(deduction);
                rest.total_amount -= taken;
            }
        }
    }
    return counted;
}

// The invoice's own figures, each rate's VAT rounded to the cent, added
// to the row; lines of odd rates count as reduced net without VAT.
void add(VatReportRow &row, const QList<InvoicePosition> &lines)
{
    QList<InvoicePosition> taxed;
    for (const InvoicePosition &line : lines) {
        if (rateKey(line.vat_rate) < 0)
            row.net7 += line.totalAmount();
        else
            taxed.append(line);
    }
    for (const InvoiceVat::RateShare &share : InvoiceVat::byRate(taxed)) {
        if (share.rate > 10.0) {
            row.net19 += Money::toEuros(share.netCents());
            row.vat19 += Money::toEuros(share.vatCents);
        } else if (share.rate > 0.0) {
            row.net7 += Money::toEuros(share.netCents());
            row.vat7 += Money::toEuros(share.vatCents);
        } else {
            row.taxFree += Money::toEuros(share.grossCents);
        }
    }
}

} // namespace

QList<VatReportRow> calculate(const DataStore &store, int year, int month, int grouping)
{
    const Period range = Period::monthOrYear(year, month);
    // One consistent view of the model.
    const ModelData data = store.snapshot();
    QList<const Invoice *> kept;
    for (const Invoice &invoice : data.invoices) {
        if (!invoice.storno_date.isValid())
            kept.append(&invoice);
    }
    const QHash<const Invoice *, QList<InvoicePosition>> counted = countedLines(store, data, kept);

    QList<VatReportRow> rows;
    if (grouping == Yearly) {
        rows.append(periodRow<VatReportRow>(QString::number(year), range.first, range.last));
    } else {
        const QList<ReportTerms::LabelledPeriod> periods =
            grouping == Quarterly ? ReportTerms::quarters(year, 1, 4) : ReportTerms::months(year, month);
        for (const ReportTerms::LabelledPeriod &p : periods)
            rows.append(periodRow<VatReportRow>(p.label, p.period.first, p.period.last));
    }

    for (VatReportRow &row : rows) {
        for (const Invoice *invoice : kept) {
            const QDate issued = invoice->issue_date.date();
            if (issued < row.start || issued > row.end)
                continue;
            row.invoiceCount += 1;
            add(row, counted.value(invoice));
        }
        row.totalVat = row.vat7 + row.vat19;
        row.gross = row.totalVat + row.net19 + row.net7 + row.taxFree;
    }
    return rows;
}

VatReportRow total(const QList<VatReportRow> &rows)
{
    return ReportTerms::sumOf(rows, &VatReportRow::invoiceCount, &VatReportRow::net19, &VatReportRow::net7,
                              &VatReportRow::taxFree, &VatReportRow::vat19, &VatReportRow::vat7,
                              &VatReportRow::totalVat, &VatReportRow::gross);
}

} // namespace VatReport
