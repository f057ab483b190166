#pragma once

#include "api/invoicecharge.h"
#include "model/documents.h"
#include "model/invoiceaccount.h"

namespace PaymentInvoice {

// An invoice as the payment services are handed it; amounts in cents.
inline Invoice invoice(int id, const QString &number, qint64 totalCents, qint64 paidCents = 0,
                       const QString &currency = QStringLiteral("EUR"))
{
    Invoice inv;
    inv.id = id;
    inv.invoice_number = number;
    inv.total_amount = totalCents;
    inv.paid_amount = paidCents;
    inv.currency_code = currency;
    return inv;
}

// What may be charged for the invoice on its own (no booking around it).
inline InvoiceCharge charge(const Invoice &inv, const QString &requestedCurrency = QString(),
                            const QString &brandName = QString())
{
    return InvoiceCharge::of(inv, InvoiceAccount(inv), requestedCurrency, brandName);
}

} // namespace PaymentInvoice
