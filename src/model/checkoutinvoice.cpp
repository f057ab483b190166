#include "model/checkoutinvoice.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/paymentterms.h"
#include "model/referencedata.h"

#include <QCoreApplication>

#include <algorithm>

namespace CheckOutInvoice {

bool wanted(const DataStore &store, int bookingId)
{
    if (!store.settings(ModelData::InvoiceSettings).value(QStringLiteral("auto_invoice_checkout"), false).toBool())
        return false;
    if (!store.bookingService().bookingById(bookingId))
        return false;
    const QList<Invoice> invoices = store.invoicing().invoicesForBooking(bookingId);
    return std::none_of(invoices.cbegin(), invoices.cend(),
                        [](const Invoice &invoice) { return !invoice.is_down_payment; });
}

int create(DataStore &store, int bookingId)
{
    const Booking *found = store.bookingService().bookingById(bookingId);
    if (!found)
        return 0;
    const Booking booking = *found;

    Invoice invoice;
    invoice.booking_id = booking.id;
    invoice.issue_date = QDateTime::currentDateTime();
    invoice.due_date = PaymentTerms::dueDate(store, invoice.issue_date);
    invoice.is_paid = false;
    invoice.is_down_payment = false;

    const QHash<QString, QVariant> data = store.invoicing().invoiceDataForBooking(booking.id);
    double sum = 0.0;
    for (const char *list : {"accommodation", "services"}) {
        for (const QVariant &entry : data.value(QLatin1String(list)).toList()) {
            const QVariantHash item = entry.toHash();
            const double amount = item.value(QStringLiteral("amount")).toDouble();
            invoice.positions.append(InvoicePosition(item.value(QStringLiteral("description")).toString(), amount,
                                                     item.value(QStringLiteral("vat_rate")).toDouble(), 1));
            sum += amount;
        }
    }
    if (invoice.positions.isEmpty() && sum <= 0.0) {
        const Room *room = store.reference().roomById(booking.room_id);
        const QString label = room ? room->name : QCoreApplication::translate("CheckOutInvoice", "Unterkunft");
        sum = booking.totalPrice();
        invoice.positions.append(InvoicePosition(label, sum, booking.vat_rate, 1));
    }
    // Down payments are taken back rate by rate, with the VAT they carried.
    for (const InvoicePosition &deduction : InvoiceVat::deductionLines(store.invoicing().invoicesForBooking(booking.id))) {
        invoice.positions.append(deduction);
        sum += deduction.totalAmount();
    }
    invoice.setTotalAmount(sum);
    return store.invoicing().addNumberedInvoice(invoice);
}

} // namespace CheckOutInvoice
