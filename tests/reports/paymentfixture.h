#pragma once

#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QDateTime>

#include <utility>

// Payments for the payment-method report: booking payments carry the
// method's text, invoice entries its id.
namespace PaymentFixture {

// The three methods a new data file starts with.
inline void addMethods(DataStore &store)
{
    for (const auto &[name, abbreviation] : {std::pair{"Bar", "BAR"}, {"EC-Karte", "EC"}, {"Überweisung", "UEW"}}) {
        PaymentMethod method;
        method.name = QString::fromUtf8(name);
        method.abbreviation = QString::fromUtf8(abbreviation);
        store.reference().addPaymentMethod(method);
    }
}

inline int methodId(const DataStore &store, const QString &name)
{
    for (const PaymentMethod &method : store.paymentMethods())
        if (method.name == name)
            return method.id;
    return 0;
}

inline void bookingPayment(DataStore &store, const QDate &date, double amount, const QString &method)
{
    Payment payment;
    payment.payment_date = QDateTime(date, QTime(10, 0));
    payment.setAmount(amount);
    payment.method = method;
    store.records().addPayment(payment);
}

inline void invoiceEntry(DataStore &store, const QDate &date, double amount, int methodId)
{
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("R-%1").arg(store.invoiceCount() + 1);
    invoice.issue_date = QDateTime(date, QTime(9, 0));
    InvoicePayment entry;
    entry.payment_date = QDateTime(date, QTime(11, 0));
    entry.setAmount(amount);
    entry.payment_method_id = methodId;
    invoice.payments.append(entry);
    store.invoicing().addInvoice(invoice);
}

// The 2025 fixture: March Bar 100.00 and EC 50.00, April Überweisung
// 200.00 and 30.00 without a method; 380.00 in all.
inline void load(DataStore &store)
{
    addMethods(store);
    bookingPayment(store, QDate(2025, 3, 5), 100.0, QStringLiteral("Bar"));
    bookingPayment(store, QDate(2025, 3, 20), 50.0, QStringLiteral("EC"));
    invoiceEntry(store, QDate(2025, 4, 2), 200.0, methodId(store, QStringLiteral("Überweisung")));
    invoiceEntry(store, QDate(2025, 4, 10), 30.0, 0);
}

} // namespace PaymentFixture
