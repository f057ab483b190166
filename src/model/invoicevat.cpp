/*
 * Splits invoice lines by VAT rate in whole cents and builds from those splits the lines of down
 * payments and the lines that take them back. byRate() is the common base: downPaymentLines(),
 * scaledTo() and deductionLines() group through it and then write one line per remaining rate,
 * setting the cent fields directly. deducts() recognises a down payment already taken back by its
 * number in the label of a negative line, and deductionLines() relies on that to avoid deducting
 * twice. Nothing is kept between calls.
 */
#include "model/invoicevat.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>

#include <cmath>

namespace InvoiceVat {

namespace {

// Rates are compared and computed in hundredths of a percent, so 7 and
// 7.0000001 meet and the division is exact.
qint64 rateHundredths(double rate)
{
    // A rate that is NaN, infinite, zero or negative counts as no rate.
    return std::isfinite(rate) && rate > 0.0 ? qRound64(rate * 100.0) : 0;
}

// numerator / denominator, halves away from zero; denominator > 0.
qint64 dividedRounded(qint64 numerator, qint64 denominator)
{
    // Doubling both sides adds the half without leaving integers: 7 / 2 becomes (14 + 2) / 4 = 4.
    // The sign is put back afterwards, so -7 / 2 gives -4, the exact mirror.
    const qint64 magnitude = (std::abs(numerator) * 2 + denominator) / (denominator * 2);
    return numerator < 0 ? -magnitude : magnitude;
}

bool isCancelled(const Invoice &invoice)
{
    return invoice.storno_date.isValid();
}

} // namespace

qint64 vatOfGross(qint64 grossCents, double rate)
{
    const qint64 r = rateHundredths(rate);
    // The gross already contains the VAT, hence the divisor 10000 + r: 10000 cents at 19 % give
    // 10000 * 1900 / 11900, rounded to 1597.
    return r == 0 ? 0 : dividedRounded(grossCents * r, 10000 + r);
}

qint64 percentOf(qint64 cents, double percent)
{
    // The percentage is itself rounded to hundredths first, so 33.333 counts as 33.33.
    return dividedRounded(cents * qRound64(percent * 100.0), 10000);
}

QList<RateShare> byRate(const QList<InvoicePosition> &lines)
{
    // A negative line (a deduction) keeps the VAT of its own amount, so it
    // takes back exactly the VAT the down payment carried.
    QMap<qint64, RateShare> shares; // rate in hundredths -> share
    // Summing before taking the VAT rounds once per rate: two lines of 4 cents at 19 % carry 1
    // cent of VAT together, where rounding each would give 2.
    QMap<qint64, qint64> billed;    // rate in hundredths -> cents of the other lines
    for (const InvoicePosition &line : lines) {
        const qint64 key = rateHundredths(line.vat_rate);
        RateShare &share = shares[key];
        share.rate = double(key) / 100.0;
        share.grossCents += line.total_amount;
        if (line.total_amount < 0)
            share.vatCents += vatOfGross(line.total_amount, share.rate);
        else
            billed[key] += line.total_amount;
    }
    for (auto it = billed.cbegin(); it != billed.cend(); ++it)
        shares[it.key()].vatCents += vatOfGross(it.value(), double(it.key()) / 100.0);
    return shares.values();
}

QList<InvoicePosition> downPaymentLines(const QList<InvoicePosition> &basis, double percent, const QString &label)
{
    QList<RateShare> shares = byRate(basis);
    // A rate that cancels out must go before the loop, or as the last one it would receive the
    // rounding rest.
    shares.removeIf([](const RateShare &share) { return share.grossCents == 0; });
    qint64 whole = 0;
    for (const RateShare &share : shares)
        whole += share.grossCents;
    const qint64 due = percentOf(whole, percent);
    QList<InvoicePosition> lines;
    qint64 given = 0;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        // With 333 cents at each of two rates and 50 percent, due is 333: the first line gets 167
        // and the last the remaining 166, where rounding both would give 334.
        const qint64 cents = i + 1 == shares.size() ? due - given : percentOf(shares.at(i).grossCents, percent);
        given += cents;
        InvoicePosition line(label, 0.0, shares.at(i).rate, 1.0);
        line.total_amount = cents;
        line.unit_price = cents;
        lines.append(line);
    }
    return lines;
}

QList<InvoicePosition> scaledTo(const QList<InvoicePosition> &lines, qint64 totalCents)
{
    QList<RateShare> shares = byRate(lines);
    shares.removeIf([](const RateShare &share) { return share.grossCents == 0; });
    qint64 whole = 0;
    for (const RateShare &share : shares)
        whole += share.grossCents;
    QList<InvoicePosition> scaled;
    // Guards the division below; it also covers lines that cancel each other across rates, such as
    // 500 and -500.
    if (whole == 0)
        return scaled;
    qint64 given = 0;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        // Sharing 1000 over 10000 and 5000 cents gives 667 for the first rate and 333 for the
        // last.
        const qint64 cents = i + 1 == shares.size() ? totalCents - given
                                                     : dividedRounded(shares.at(i).grossCents * totalCents, whole);
        given += cents;
        InvoicePosition line(QString(), 0.0, shares.at(i).rate, 1.0);
        line.total_amount = cents;
        line.unit_price = cents;
        scaled.append(line);
    }
    return scaled;
}

QString deductionLabel(const QString &downPaymentNumber, double rate)
{
    // Both values go into one arg() call, so a percent sign and digit inside the number is not
    // taken for a placeholder.
    return QCoreApplication::translate("InvoiceLineBuilder", "Abzüglich Anzahlung %1 (%2 % MwSt.)")
        .arg(downPaymentNumber, QString::number(rate, 'g', 4));
}

bool deducts(const Invoice &regular, const Invoice &downPayment)
{
    // Without a number there is nothing to search for, so such a down payment is never reported as
    // taken back.
    if (regular.is_down_payment || isCancelled(regular) || downPayment.invoice_number.isEmpty())
        return false;
    // The trailing space ends the number, so down payment 1 is not found in the label of down
    // payment 12.
    const QString marker = QStringLiteral("Anzahlung %1 ").arg(downPayment.invoice_number);
    for (const InvoicePosition &line : regular.positions) {
        if (line.total_amount < 0 && line.label.contains(marker))
            return true;
    }
    return false;
}

QList<InvoicePosition> deductionLines(const QList<Invoice> &invoices)
{
    QList<InvoicePosition> lines;
    for (const Invoice &downPayment : invoices) {
        if (!downPayment.is_down_payment || isCancelled(downPayment))
            continue;
        const bool takenBack = std::any_of(invoices.cbegin(), invoices.cend(), [&downPayment](const Invoice &other) {
            return deducts(other, downPayment);
        });
        if (takenBack)
            continue;
        QList<InvoicePosition> paid = downPayment.positions;
        if (paid.isEmpty()) // a down payment without lines is taken back as a whole
            paid.append(InvoicePosition(QString(), downPayment.totalAmount(), 0.0, 1.0));
        for (const RateShare &share : byRate(paid)) {
            if (share.grossCents == 0)
                continue;
            InvoicePosition line(deductionLabel(downPayment.invoice_number, share.rate), 0.0, share.rate, 1.0);
            line.total_amount = -share.grossCents;
            line.unit_price = -share.grossCents;
            lines.append(line);
        }
    }
    return lines;
}

} // namespace InvoiceVat
