#pragma once

#include "model/documents.h"

#include <QList>
#include <QString>

// The VAT of invoice lines and the lines of down payments: gross amounts
// per rate in whole cents, the VAT taken out of the gross and rounded half
// away from zero, so a deduction carries exactly the negative VAT of the
// down payment it takes back.
namespace InvoiceVat {

// One rate of an invoice; net = gross - vat.
struct RateShare {
    double rate = 0.0;
    qint64 grossCents = 0;
    qint64 vatCents = 0;
    qint64 netCents() const { return grossCents - vatCents; }
};

// The VAT held in a gross amount at a rate in percent (0 for no rate).
qint64 vatOfGross(qint64 grossCents, double rate);
// percent of the amount, rounded half away from zero to the cent.
qint64 percentOf(qint64 cents, double percent);

// Every line summed by rate, negative ones included, lowest rate first;
// the VAT of a rate is that of its billed lines together plus that of
// each negative line on its own.
QList<RateShare> byRate(const QList<InvoicePosition> &lines);

// The lines of a down payment of `percent` of what `basis` bills: one per
// rate, each that share of the rate's gross, the last rate taking the
// rounding rest so the lines add up to percent of the whole.
QList<InvoicePosition> downPaymentLines(const QList<InvoicePosition> &basis, double percent,
                                        const QString &label);

// One line per rate, the rates' gross shared out in proportion to reach
// totalCents (the last rate taking the rounding rest): the VAT lines of
// an older down payment that lists the stay with the down payment's total.
QList<InvoicePosition> scaledTo(const QList<InvoicePosition> &lines, qint64 totalCents);

// The deduction lines of a final invoice: for each uncancelled
// down-payment invoice among `invoices` that no uncancelled regular one
// takes back yet, one negative line per rate of its lines. `invoices` are
// the documents of the booking and its group.
QList<InvoicePosition> deductionLines(const QList<Invoice> &invoices);
// The label of a deduction line; its number marks the down payment as
// taken back.
QString deductionLabel(const QString &downPaymentNumber, double rate);
// True when the regular invoice takes back the down payment.
bool deducts(const Invoice &regular, const Invoice &downPayment);

} // namespace InvoiceVat
