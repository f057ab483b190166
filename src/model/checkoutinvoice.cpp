#include "model/checkoutinvoice.h"

#include "model/bookinglines.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/paymentterms.h"
#include "model/referencedata.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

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

    // The lines the invoice window bills for the same booking, so each
    // service keeps its quantity and the stay its nights.
    invoice.positions = BookingLines::fromBooking(store, booking);
    if (invoice.positions.isEmpty()) {
        const Room *room = store.reference().roomById(booking.room_id);
        const QString label = room ? room->name : QCoreApplication::translate("CheckOutInvoice", "Unterkunft");
        invoice.positions.append(InvoicePosition(label, booking.totalPrice(), booking.vat_rate, 1));
    }
    // The city tax not billed yet comes on top, as one line; the invoice
    // data lists it last among the services.
    const QHash<QString, QVariant> data = store.invoicing().invoiceDataForBooking(booking.id);
    const QVariantList services = data.value(QStringLiteral("services")).toList();
    if (data.contains(QStringLiteral("city_tax")) && !services.isEmpty()) {
        const QVariantHash tax = services.constLast().toHash();
        invoice.positions.append(InvoicePosition(tax.value(QStringLiteral("description")).toString(),
                                                 tax.value(QStringLiteral("amount")).toDouble(),
                                                 tax.value(QStringLiteral("vat_rate")).toDouble(), 1));
    }
    // Down payments are taken back rate by rate, with the VAT they carried.
    invoice.positions += InvoiceVat::deductionLines(store.invoicing().invoicesForBooking(booking.id));
    invoice.total_amount = std::accumulate(invoice.positions.cbegin(), invoice.positions.cend(), qint64(0),
                                           [](qint64 cents, const InvoicePosition &line) { return cents + line.total_amount; });
    // Billed in the money the booking was priced in.
    invoice.currency_code = booking.currency_code.trimmed().toUpper();
    if (invoice.currency_code.isEmpty())
        invoice.currency_code = QStringLiteral("EUR");
    return store.invoicing().addNumberedInvoice(invoice);
}

} // namespace CheckOutInvoice
