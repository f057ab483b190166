#include "receivables_ui/openinvoicelistmodel.h"

#include "documents/currencyformat.h"
#include "model/bookingservice.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "receivables/invoicepaymentstate.h"
#include "receivables/paymentreminderservice.h"
#include "receivables/statementmatcher.h"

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
    DataStore *store = dataStore();
    QList<Invoice> listed = store->invoicing().openInvoices();
    // An unpaid down payment is still owed, so it is listed as well.
    for (const Invoice &invoice : store->invoices()) {
        if (invoice.is_down_payment && !invoice.storno_date.isValid() && invoice.total_amount >= 1
            && StatementMatcher::isOpen(invoice))
            listed.append(invoice);
    }
    QList<Invoice> kept;
    for (const Invoice &invoice : std::as_const(listed)) {
        if (!invoice.issue_date.isValid())
            continue;
        const QDate issued = invoice.issue_date.date();
        if ((m_year > 0 && issued.year() != m_year) || (m_month > 0 && issued.month() != m_month))
            continue;
        kept.append(invoice);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Invoice &a, const Invoice &b) { return a.issue_date < b.issue_date; });
    QList<int> ids;
    QSet<int> seen;
    for (const Invoice &invoice : std::as_const(kept)) {
        if (!seen.contains(invoice.id)) {
            seen.insert(invoice.id);
            ids.append(invoice.id);
        }
    }
    return ids;
}

const Invoice *OpenInvoiceListModel::invoice(int id) const
{
    auto it = m_invoices.find(id);
    if (it == m_invoices.end()) {
        const Invoice *stored = dataStore()->invoicing().invoiceById(id);
        if (!stored)
            return nullptr;
        Invoice copy = *stored;
        InvoiceService::updateInvoicePaymentState(copy);
        it = m_invoices.insert(id, copy);
    }
    return &*it;
}

const Invoice *OpenInvoiceListModel::invoiceAt(int row) const
{
    const int id = idAt(row);
    return id > 0 ? invoice(id) : nullptr;
}

QVariant OpenInvoiceListModel::cell(int id, int column, int role) const
{
    const Invoice *found = invoice(id);
    if (!found)
        return QVariant();
    const Invoice &inv = *found;
    const bool overdue = inv.due_date.isValid() && inv.due_date.date() < QDate::currentDate();
    switch (role) {
    case Qt::DisplayRole: {
        DataStore *store = dataStore();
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
            return CurrencyFormat::fromDataStore(dataStore()).format(StatementMatcher::openCents(inv) / 100.0);
        case Level:
            return inv.dunning_level < 1 ? kDash : PaymentReminderService::levelName(inv.dunning_level);
        case State:
            return InvoicePaymentState::text(inv, CurrencyFormat::fromDataStore(dataStore()));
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
            return QBrush(InvoicePaymentState::color(inv));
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

RecordTableModel::Touch OpenInvoiceListModel::touchedBy(const ModelChange &change) const
{
    if (change.ids.isEmpty() && (change.kind == ModelChange::Invoice || change.kind == ModelChange::Booking
                                 || change.kind == ModelChange::Guest || change.kind == ModelChange::Room))
        return Touch::everything();
    const QSet<int> named(change.ids.cbegin(), change.ids.cend());
    QSet<int> rows;
    DataStore *store = dataStore();
    switch (change.kind) {
    case ModelChange::Invoice:
        return Touch::rows(change.ids);
    case ModelChange::Booking:
    case ModelChange::Guest:
    case ModelChange::Room:
        // The guest and unit columns come from the invoice's booking.
        for (int id : ids()) {
            const Invoice *stored = store->invoicing().invoiceById(id);
            const Booking *booking =
                stored && stored->booking_id > 0 ? store->bookingService().bookingById(stored->booking_id) : nullptr;
            const int key = change.kind == ModelChange::Booking ? (stored ? stored->booking_id : 0)
                            : !booking                          ? 0
                            : change.kind == ModelChange::Guest ? booking->guest_id
                                                                : booking->room_id;
            if (key > 0 && named.contains(key))
                rows.insert(id);
        }
        return rows.isEmpty() ? Touch::nothing() : Touch::rows(rows);
    case ModelChange::Settings:
        // The amounts are in the house's currency.
        return change.ids.contains(int(ModelData::CurrencySettings)) ? Touch::everything() : Touch::nothing();
    default:
        return Touch::nothing();
    }
}
