#pragma once

#include <QString>

#include <optional>

class DataStore;
class InvoiceAccount;
struct Invoice;

// What a payment provider is asked to charge for an invoice: what its
// account says may be charged, in the invoice's currency, under the
// house's name. Copies only, so no pointer into the model survives the
// wait for the provider.
struct InvoiceCharge
{
    // Why nothing may be charged.
    enum class Refusal { None, CurrencyMismatch, Cancelled, NothingOpen };

    int invoiceId = 0;
    QString invoiceNumber;
    QString currency;  // upper case
    qint64 openCents = 0;
    QString brandName; // the name the paying guest sees at the provider
    Refusal refusal = Refusal::None;
    QString error;     // the refusal in words; empty: go ahead

    // requestedCurrency empty: the invoice's own.
    static InvoiceCharge of(const Invoice &invoice, const InvoiceAccount &account,
                            const QString &requestedCurrency, const QString &brandName = QString());
    // The stored invoice, its account and the house's name, read under one
    // lock; nothing when there is no such invoice.
    static std::optional<InvoiceCharge> of(const DataStore &store, int invoiceId,
                                           const QString &requestedCurrency);

    // The caller's description, or one naming the invoice.
    QString description(const QString &given) const;
};
