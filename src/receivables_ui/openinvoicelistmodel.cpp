/*
 * Lists the invoices with something open for a chosen period and keeps a copy of each invoice and
 * its account per row. currentIds() takes the accounts and picks, sorts and names the invoices;
 * row() fills the cached copy the first time a row is asked for, and cell() draws from that copy.
 * When the model changes, touchedBy() works out which rows are concerned, partly by comparing the
 * cached accounts with freshly computed ones. The cache is therefore both what is shown and the
 * old state that changes are measured against.
 */
#include "receivables_ui/openinvoicelistmodel.h"

#include "documents/currencyformat.h"
#include "model/bookingservice.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "documents/invoicestatus.h"
#include "model/bookingrecords.h"
#include "receivables/paymentreminderservice.h"

#include <QBrush>
#include <QSet>

#include <algorithm>

namespace {

const QColor kOpenColor(244, 67, 54);
const QString kDash = QStringLiteral("—");

} // namespace

OpenInvoiceListModel::OpenInvoiceListModel(QObject *parent)
    : RecordTableModel(parent)
{
}

void OpenInvoiceListModel::setPeriod(int year, int month)
{
    // An unchanged period does not read the list again, so a caller who wants fresh rows has to
    // ask for them separately.
    if (year == m_year && month == m_month)
        return;
    m_year = year;
    m_month = month;
    reload();
}

QStringList OpenInvoiceListModel::headers() const
{
    return {tr("Rechnungsnr."), tr("Datum"), tr("Fällig"), tr("Gast"), tr("Einheit"),
            tr("Betrag"), tr("Offen"), tr("Mahnstufe"), tr("Status")};
}

QList<int> OpenInvoiceListModel::currentIds() const
{
    // The accounts are kept in the member before the invoices are picked: the same set decides
    // what is open and later fills the rows in row(), so the selection and the amounts shown
    // agree.
    DataStore *store = dataStore();
    // An unpaid down payment is still owed, so it is listed as well.
    m_accounts = store->invoicing().accounts();
    QList<Invoice> kept = store->invoicing().openInvoices(m_accounts, true);
    // An invoice without a valid issue date is dropped even when neither year nor month is chosen.
    // The two filters work independently: year 0 with month 3 keeps the March invoices of every
    // year.
    kept.removeIf([this](const Invoice &invoice) {
        if (!invoice.issue_date.isValid())
            return true;
        const QDate issued = invoice.issue_date.date();
        return (m_year > 0 && issued.year() != m_year) || (m_month > 0 && issued.month() != m_month);
    });
    // Stable, so invoices issued at the same moment keep the order the service gave them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Invoice &a, const Invoice &b) { return a.issue_date < b.issue_date; });
    QList<int> ids;
    QSet<int> seen;
    for (const Invoice &invoice : std::as_const(kept)) {
        // Ids name the rows, so a repeated id is listed once, at its earliest position.
        if (!seen.contains(invoice.id)) {
            seen.insert(invoice.id);
            ids.append(invoice.id);
        }
    }
    return ids;
}

const OpenInvoiceListModel::Row *OpenInvoiceListModel::row(int id) const
{
    auto it = m_rows.find(id);
    if (it == m_rows.end()) {
        const Invoice *stored = dataStore()->invoicing().invoiceById(id);
        if (!stored)
            return nullptr;
        // The account comes from the set that currentIds() took, so that must have run before a
        // row is built. Invoice and account are stored as copies, which keeps the old values at
        // hand for movedRowsOfBookings() after the store has changed.
        it = m_rows.insert(id, Row{*stored, m_accounts.of(*stored)});
    }
    // The pointer reaches into the hash and holds only until rows are next added or removed; use
    // it at once and don't keep it. The same goes for what invoiceAt() returns.
    return &*it;
}

const Invoice *OpenInvoiceListModel::invoiceAt(int row) const
{
    const int id = idAt(row);
    const Row *found = id > 0 ? this->row(id) : nullptr;
    return found ? &found->invoice : nullptr;
}

InvoiceAccount OpenInvoiceListModel::accountAt(int row) const
{
    const int id = idAt(row);
    const Row *found = id > 0 ? this->row(id) : nullptr;
    return found ? found->account : InvoiceAccount();
}

QVariant OpenInvoiceListModel::cell(int id, int column, int role) const
{
    const Row *found = row(id);
    if (!found)
        return QVariant();
    const Invoice &inv = found->invoice;
    const InvoiceAccount &account = found->account;
    // Worked out at every call and not kept in the row, because it changes with the date while the
    // account stays the same.
    const bool overdue = account.isOverdue(QDate::currentDate());
    switch (role) {
    case Qt::DisplayRole: {
        DataStore *store = dataStore();
        // Guest and unit are reached through the booking, so both show a dash when the invoice has
        // none or it can't be found.
        const Booking *booking = inv.booking_id > 0 ? store->bookingService().bookingById(inv.booking_id) : nullptr;
        switch (column) {
        case Number:
            return inv.invoice_number;
        case Issued:
            return inv.issue_date.date().toString(QStringLiteral("dd.MM.yyyy"));
        case Due:
            return inv.due_date.isValid() ? inv.due_date.date().toString(QStringLiteral("dd.MM.yyyy")) : kDash;
        case GuestName: {
            const Guest *guest = booking ? store->guestService().guestById(booking->guest_id) : nullptr;
            return guest ? guestDisplayName(*guest) : kDash;
        }
        case Unit: {
            const Room *room = booking ? store->reference().roomById(booking->room_id) : nullptr;
            return room ? room->name : kDash;
        }
        case Amount:
            return CurrencyFormat::fromDataStore(dataStore()).format(inv.totalAmount());
        case Open:
            return CurrencyFormat::fromDataStore(dataStore()).format(account.openAmount());
        case Level:
            // Levels below 1 mean that no reminder level applies, and the colour further down uses
            // the same limit.
            return inv.dunning_level < 1 ? kDash : PaymentReminderService::levelName(inv.dunning_level);
        case State:
            return InvoiceStatus::text(account, CurrencyFormat::fromDataStore(dataStore()));
        default:
            return QVariant();
        }
    }
    case Qt::ForegroundRole:
        if (column == Due && overdue)
            return QBrush(kOpenColor);
        if (column == Level && inv.dunning_level >= 1)
            return QBrush(PaymentReminderService::levelColor(inv.dunning_level));
        if (column == State)
            return QBrush(InvoiceStatus::color(account));
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == Open ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::ToolTipRole:
        return column == Number && inv.is_down_payment ? QVariant(tr("Anzahlungsrechnung")) : QVariant();
    case Qt::UserRole:
        return column == Number ? QVariant(inv.id) : QVariant();
    case Qt::UserRole + 1:
        return column == Number ? QVariant(inv.booking_id) : QVariant();
    default:
        return QVariant();
    }
}

QSet<int> OpenInvoiceListModel::movedRowsOfBookings(const QSet<int> &bookingIds) const
{
    DataStore *store = dataStore();
    QSet<int> related;
    // Widened to the related bookings first, since a payment on one booking can change the account
    // of an invoice on another one of its group.
    for (int bookingId : bookingIds)
        related.unite(store->bookingService().relatedBookingIds(bookingId));
    QList<const Invoice *> candidates;
    // Only invoices already listed are looked at. One that newly belongs in the list is not found
    // here, which is why touchedBy() has to ask for the membership to be read again where that can
    // happen.
    for (int id : ids()) {
        const Invoice *stored = store->invoicing().invoiceById(id);
        if (stored && related.contains(stored->booking_id))
            candidates.append(stored);
    }
    QSet<int> rows;
    if (candidates.isEmpty())
        return rows;
    // A few rows of a few bookings: each account from its own booking's
    // records, not a pass over the whole house.
    for (const Invoice *stored : std::as_const(candidates)) {
        const int id = stored->id;
        const auto shown = m_rows.constFind(id);
        const InvoiceAccount account = store->invoicing().account(*stored);
        // A row that was never built has nothing to compare with and counts as moved. Otherwise
        // open and paid cents, state and paid date are compared; if all four are equal, the row is
        // left out.
        if (shown == m_rows.cend() || shown->account.openCents() != account.openCents()
            || shown->account.paidCents() != account.paidCents() || shown->account.state() != account.state()
            || shown->account.paidDate() != account.paidDate())
            rows.insert(id);
    }
    return rows;
}

RecordTableModel::Touch OpenInvoiceListModel::touchedBy(const ModelChange &change) const
{
    // A change without ids names no particular record, so for these kinds no row can be ruled out.
    if (change.ids.isEmpty() && (change.kind == ModelChange::Invoice || change.kind == ModelChange::Booking
                                 || change.kind == ModelChange::Guest || change.kind == ModelChange::Room
                                 || change.kind == ModelChange::Payment))
        return Touch::everything();
    const QSet<int> named(change.ids.cbegin(), change.ids.cend());
    QSet<int> rows;
    DataStore *store = dataStore();
    switch (change.kind) {
    case ModelChange::Invoice: {
        // The booking's payments go to its oldest open invoices first, so a
        // change of one invoice may move what its siblings have open.
        QSet<int> bookings;
        for (int id : change.ids) {
            const Invoice *stored = store->invoicing().invoiceById(id);
            if (!stored)
                return Touch::everything(); // gone: its booking is unknown
            if (stored->booking_id > 0)
                bookings.insert(stored->booking_id);
        }
        rows = movedRowsOfBookings(bookings);
        // The named invoices are added even if their accounts are unchanged, because other columns
        // such as number, due date or reminder level may have changed. They may also include
        // invoices that are not listed at the moment.
        rows.unite(named);
        return Touch::rows(rows);
    }
    case ModelChange::Payment: {
        // A booking payment counts toward the booking's invoices.
        QSet<int> bookings;
        for (const Payment &payment : store->paymentList()) {
            if (named.contains(payment.id))
                bookings.insert(payment.booking_id);
        }
        // Each named payment should lead to a booking. With payments 5 and 6 named and only 5
        // found, one booking stands against two names and everything is read again. Two payments
        // of the same booking also give 1 against 2 and take this longer way, which costs time but
        // misses nothing.
        if (change.action == ModelChange::Removed || bookings.size() < named.size())
            return Touch::everything(); // a payment gone: its booking is unknown
        // Zero stands for a payment without a booking. It is taken out only after the count above,
        // where it still has to count as a payment that was found.
        bookings.remove(0);
        rows = movedRowsOfBookings(bookings);
        // An invoice it settles leaves the list, one it no longer does
        // comes back: the listing is read again either way.
        return rows.isEmpty() ? Touch::membership() : Touch::rows(rows);
    }
    case ModelChange::Booking:
    case ModelChange::Guest:
    case ModelChange::Room:
        // The guest and unit columns come from the invoice's booking, and a
        // booking's group decides which payments count toward it.
        for (int id : ids()) {
            const Invoice *stored = store->invoicing().invoiceById(id);
            const Booking *booking =
                stored && stored->booking_id > 0 ? store->bookingService().bookingById(stored->booking_id) : nullptr;
            // The id to look for among the changed ones: the invoice's booking, or that booking's
            // guest or room. It is 0 when there is no booking to follow, and 0 never matches. For
            // a changed room 4, a row whose booking has room_id 4 is touched.
            const int key = change.kind == ModelChange::Booking ? (stored ? stored->booking_id : 0)
                            : !booking                          ? 0
                            : change.kind == ModelChange::Guest ? booking->guest_id
                                                                : booking->room_id;
            if (key > 0 && named.contains(key))
                rows.insert(id);
        }
        // A booking change can also move accounts of other bookings in its group, which the loop
        // above does not see.
        if (change.kind == ModelChange::Booking)
            rows.unite(movedRowsOfBookings(named));
        return rows.isEmpty() ? Touch::nothing() : Touch::rows(rows);
    // Settings changes carry the kind of settings as their id, not the id of a record.
    case ModelChange::Settings:
        // The amounts are in the house's currency.
        return change.ids.contains(int(ModelData::CurrencySettings)) ? Touch::everything() : Touch::nothing();
    default:
        return Touch::nothing();
    }
}
