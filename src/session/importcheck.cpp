/*
 * Counts three kinds of mismatch between invoices and bookings and words them as one message. The
 * invoice pass also gathers the booking ids that the booking pass looks up, so it has to run
 * first.
 */
#include "session/importcheck.h"

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QSet>
#include <QStringList>

#include <cmath>

QString ImportCheck::report(const DataStore &store)
{
    const RecordList<Invoice> invoices = store.invoices();
    int orphaned = 0;
    int deviating = 0;
    QSet<int> invoicedBookings;
    for (const Invoice &invoice : invoices) {
        // Id 0 means the invoice names no booking at all; it is skipped rather than counted as
        // orphaned.
        if (invoice.booking_id == 0)
            continue;
        invoicedBookings.insert(invoice.booking_id);
        const Booking *booking = store.bookingService().bookingById(invoice.booking_id);
        // Totals may differ by up to 0.01, which absorbs floating-point noise: 100.00 against
        // 100.02 is reported, 100.00 against 100.005 is not.
        if (!booking)
            ++orphaned;
        else if (std::abs(invoice.totalAmount() - booking->totalPrice()) > 0.01)
            ++deviating;
    }
    int withoutInvoice = 0;
    for (const Booking &booking : store.bookingList()) {
        if (booking.status == BookingStatus::Tentative || booking.status == BookingStatus::Cancelled)
            continue;
        if (!invoicedBookings.contains(booking.id))
            ++withoutInvoice;
    }

    QStringList lines;
    if (orphaned > 0)
        lines << tr("\u26A0 %n verwaiste Rechnungen (ohne Buchung)", nullptr, orphaned);
    if (deviating > 0)
        lines << tr("\u26A0 %n Rechnungen mit Summenabweichungen", nullptr, deviating);
    if (withoutInvoice > 0)
        lines << tr("\u2139 %n bestätigte Buchungen ohne Rechnung", nullptr, withoutInvoice);
    if (lines.isEmpty())
        return tr("\u2713 Import-Validierung: Keine Probleme gefunden.");
    return tr("Import-Validierung:\n\n") + lines.join(QLatin1Char('\n'));
}
