// The money figures of the booking form's summary box.

#include "booking_ui/bookingdialog.h"
#include "model/bookingaccount.h"
#include "booking_ui/stayform.h"

#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

namespace {

QString summaryAmount(const DataStore *store, double euros)
{
    return CurrencyFormat::fromDataStore(store).format(euros);
}

} // namespace

// A booking not yet stored is summed from the form's current input, one being edited from the
// stored records. The total label stands for the whole box: without it nothing is written.
void BookingDialog::updateSummary()
{
    if (!totalLabel)
        return;

    // The other labels may be missing one by one, so each is checked before it is written.
    auto setText = [](QLabel *label, const QString &text) {
        if (label)
            label->setText(text);
    };

    if (!editMode) {
        // The form's input goes into a copy, so that showing a price leaves the dialog's own
        // booking as it is.
        Booking copy = stayForm ? stayForm->applied(booking) : booking;
        // A blank unit becomes the nightly one before the total is taken, as the total is computed
        // from this copy.
        if (copy.price_unit.trimmed().isEmpty())
            copy.price_unit = QStringLiteral("pro Nacht");
        const double total = dataStore ? BookingAccount::total(*dataStore, copy) : copy.totalPrice();
        setText(totalLabel, summaryAmount(dataStore, total));
        setText(invoicedLabel, summaryAmount(dataStore, 0.0));
        // Nothing is invoiced yet, so the open amount equals the total: a stay of 240 reads 240, 0
        // and 240.
        setText(openAmountLabel, summaryAmount(dataStore, total));
        setText(openServicesLabel, tr("0 offene Leistungen vorhanden"));
        setText(paidInvoicesLabel, tr("0 von 0 Rechnungen bezahlt"));
        return;
    }

    if (!dataStore)
        return;

    const BookingAmounts amounts = BookingAccount::groupAmounts(*dataStore, booking);
    const double total = amounts.total;
    const double paid = amounts.paid;
    int services = 0;
    // Group ids count from 1; a lower one marks a booking on its own. For a group the services of
    // its members are added up: 2 and 3 give 5.
    if (booking.group_id < 1) {
        services = int(dataStore->records().servicesForBooking(booking.id).size());
    } else {
        for (const Booking &member : dataStore->bookingService().bookingsInGroup(booking.group_id))
            services += int(dataStore->records().servicesForBooking(member.id).size());
    }
    const BookingAccount::InvoiceTally tally = BookingAccount::invoiceTally(*dataStore, booking);
    const int invoiceCount = tally.count;
    const int paidInvoices = tally.paid;
    const double open = amounts.open();

    setText(totalLabel, summaryAmount(dataStore, total));
    setText(invoicedLabel, paid > 0.0 ? summaryAmount(dataStore, paid) : summaryAmount(dataStore, 0.0));
    // An open amount below zero reads as zero, so -20 shows as 0.
    setText(openAmountLabel, open > 0.0 ? summaryAmount(dataStore, open) : summaryAmount(dataStore, 0.0));
    setText(openServicesLabel,
            services < 1 ? tr("0 offene Leistungen vorhanden")
                         : tr("%n offene Leistungen vorhanden", nullptr, services));
    // tr puts the invoice count in for %n first, then arg fills %1: 2 paid of 3 gives "2 von 3
    // Rechnungen bezahlt".
    setText(paidInvoicesLabel,
            invoiceCount == 0 ? tr("0 von 0 Rechnungen bezahlt")
                              : tr("%1 von %n Rechnungen bezahlt", nullptr, invoiceCount).arg(paidInvoices));
    if (booking.created_at.isValid())
        setText(createdLabel, booking.created_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}
