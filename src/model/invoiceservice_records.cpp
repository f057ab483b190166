// The invoice records themselves; their payment state is in
// invoiceservice.cpp.

#include "model/invoiceservice.h"

#include "model/bookingrepository.h"
#include "model/bookingrecords.h"
#include "model/guestrepository.h"
#include "model/invoicerecipient.h"
#include "model/modelaudit.h"
#include "model/recordlistops.h"
#include "foundation/money.h"

#include <QReadLocker>
#include <QWriteLocker>

using namespace RecordListOps;

// ---- Invoices ---------------------------------------------------------------

void InvoiceService::fillRecipientNoLock(Invoice &invoice) const
{
    const Booking *booking = bookingRepo().bookingById(invoice.booking_id);
    if (booking)
        InvoiceRecipient::fillIfEmpty(invoice, GuestRepository::guestById(d().guests, booking->guest_id));
}

int InvoiceService::addInvoice(const Invoice &invoice)
{
    Invoice copy = invoice;
    return storeInvoice(copy, false);
}

int InvoiceService::addNumberedInvoice(Invoice &invoice)
{
    return storeInvoice(invoice, true);
}

int InvoiceService::storeInvoice(Invoice &copy, bool giveNumber)
{
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Added);
    QWriteLocker locker(lock());
    fillRecipientNoLock(copy);
    const QDateTime now = QDateTime::currentDateTime();
    if (giveNumber) {
        if (!copy.issue_date.isValid())
            copy.issue_date = now;
        copy.invoice_number = nextInvoiceNumberNoLock(copy.issue_date.date().year());
    }
    stampIfUnset(copy.created_at, now);
    copy.updated_at = now;
    const int id = appendWithNextId(d().invoices, copy, d().next_id);
    if (id == 0)
        return 0; // no id left
    copy.id = id;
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
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Changed);
    QWriteLocker locker(lock());
    Invoice copy = invoice;
    fillRecipientNoLock(copy);
    Invoice *stored = replaceRecord(d().invoices, copy);
    if (!stored)
        return false;
    stored->updated_at = QDateTime::currentDateTime();

    notice.add(invoice.id);
    return true;
}

bool InvoiceService::deleteInvoice(int id)
{
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int position = indexOf(d().invoices, &Invoice::id, id);
    if (position < 0)
        return false;
    const Invoice &invoice = d().invoices.at(position);
    if (ModelAudit *audit = m_store.audit()) {
        audit->invoiceDeleted(
            id, m_store.records().auditGuestNameNoLock(bookingRepo().bookingById(invoice.booking_id)),
            invoice.invoice_number);
    }
    d().invoices.removeAt(position);

    notice.add(id);
    return true;
}

Invoice *InvoiceService::invoiceById(int id)
{
    return find(d().invoices, &Invoice::id, id);
}

const Invoice *InvoiceService::invoiceById(int id) const
{
    return find(d().invoices, &Invoice::id, id);
}
