#pragma once

#include <QString>

struct Invoice;

// What a payment provider is asked to charge for an invoice: what is still
// open, in the invoice's currency. Copies only, so no pointer into the model
// survives the wait for the provider.
struct InvoiceCharge
{
    int invoiceId = 0;
    QString invoiceNumber;
    QString currency;  // upper case
    qint64 openCents = 0;
    QString error;     // why nothing may be charged; empty: go ahead

    // requestedCurrency empty: the invoice's own.
    static InvoiceCharge of(const Invoice &invoice, const QString &requestedCurrency);

    // The caller's description, or one naming the invoice.
    QString description(const QString &given) const;
};
