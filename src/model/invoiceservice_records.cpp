// The invoice records themselves; their payment state is in
// invoiceservice.cpp.

#include "model/invoiceservice.h"

#include "model/bookingrepository.h"
#include "model/bookingrecords.h"
#include "model/guestrepository.h"
#include "model/invoicerecipient.h"
#include "model/modelaudit.h"
#include "model/recordwrites.h"
#include "foundation/money.h"

#include <QReadLocker>
#include <QWriteLocker>

using namespace RecordListOps;

// ---- Invoices ---------------------------------------------------------------

void InvoiceService::fillRecipientNoLock(Invoice &invoice) const
{
    // An invoice whose booking is not held is left as it came. No lock is taken here: refusal()
    // calls this under the read lock, storeInvoice() under the write lock.
    const Booking *booking = bookingRepo().bookingById(invoice.booking_id);
    if (booking)
        InvoiceRecipient::fillIfEmpty(invoice, GuestRepository::guestById(d().guests, booking->guest_id));
}

QString InvoiceService::refusal(const Invoice &invoice) const
{
    // The filling happens on a copy, so asking never changes the caller's invoice. It mirrors the
    // step storeInvoice() takes before its own check, so both judge the same recipient.
    QReadLocker locker(lock());
    Invoice filled = invoice;
    fillRecipientNoLock(filled);
    return refusalNoLock(filled);
}

QString InvoiceService::refusalForBooking(int bookingId) const
{
    // Apart from the booking id the probe is blank, so the answer depends on what the booking's
    // guest can supply. An unknown booking id gives an empty answer.
    Invoice probe;
    probe.booking_id = bookingId;
    return refusal(probe);
}

QString InvoiceService::refusalNoLock(const Invoice &filled) const
{
    // Only a booking's own invoice is judged: one of a stay the store does
    // not hold (brought in from elsewhere) keeps what it came with.
    const QString missing = InvoiceRecipient::missing(filled);
    if (missing.isEmpty() || !bookingRepo().bookingById(filled.booking_id))
        return QString();
    return missing;
}

int InvoiceService::addInvoice(const Invoice &invoice)
{
    // The caller's invoice stays untouched, and the new id comes back only as the return value.
    // addNumberedInvoice() passes its argument straight through instead, so number, dates and id
    // are written into it.
    Invoice copy = invoice;
    return storeInvoice(copy, false);
}

int InvoiceService::addNumberedInvoice(Invoice &invoice)
{
    return storeInvoice(invoice, true);
}

int InvoiceService::storeInvoice(Invoice &copy, bool giveNumber)
{
    // Returns 0 when the notice is refused, when a numbered invoice lacks recipient data, or when
    // no id is left. In the last case the passed invoice may already carry a number and dates
    // though nothing was stored.
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Added);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    fillRecipientNoLock(copy);
    if (giveNumber && !refusalNoLock(copy).isEmpty())
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    if (giveNumber) {
        if (!copy.issue_date.isValid())
            copy.issue_date = now;
        // The year comes from the issue date, not from today: an invoice dated 31 December but
        // stored in January draws its number from the old year. Drawing and appending share one
        // write lock.
        copy.invoice_number = nextInvoiceNumberNoLock(copy.issue_date.date().year());
    }
    stampIfUnset(copy.created_at, now);
    copy.updated_at = now;
    const int id = appendWithNextId(d().invoices, copy, d().next_id);
    if (id == 0)
        return 0; // no id left
    copy.id = id;
    // Noted only once the record is in the list. An invoice added without a number request may
    // have no issue date, so the current year stands in.
    noteInvoiceNumberNoLock(copy.invoice_number,
                            copy.issue_date.isValid() ? copy.issue_date.date().year() : now.date().year());
    if (ModelAudit *audit = m_store.audit()) {
        audit->invoiceCreated(
            id, m_store.records().auditGuestNameNoLock(bookingRepo().bookingById(copy.booking_id)),
            Money::toEuros(copy.total_amount));
    }
    return notice.added(id);
}

bool InvoiceService::updateInvoice(const Invoice &invoice)
{
    return updateIn(ModelChange::Invoice, &ModelData::invoices, invoice, [this](Invoice &stored) {
        fillRecipientNoLock(stored);
        stampUpdated(stored);
    });
}

bool InvoiceService::deleteInvoice(int id)
{
    return removeFrom(ModelChange::Invoice, &ModelData::invoices, id, Allow(),
                      [this](const Invoice &invoice) {
                          // The entry carries the guest's name and the invoice number, since the
                          // id alone leads nowhere once the record is gone.
                          if (ModelAudit *audit = m_store.audit()) {
                              audit->invoiceDeleted(invoice.id,
                                                    m_store.records().auditGuestNameNoLock(
                                                        bookingRepo().bookingById(invoice.booking_id)),
                                                    invoice.invoice_number);
                          }
                      });
}

Invoice *InvoiceService::invoiceById(int id)
{
    // Takes no lock itself; a caller that needs the record to stay put while using it has to hold
    // one.
    return find(d().invoices, &Invoice::id, id);
}

const Invoice *InvoiceService::invoiceById(int id) const
{
    return find(d().invoices, &Invoice::id, id);
}
