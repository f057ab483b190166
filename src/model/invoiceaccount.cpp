#include "model/invoiceaccount.h"

#include "foundation/money.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/documents.h"
#include "model/recordlist.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr qint64 kTolerance = InvoiceAccount::ToleranceCents;

qint64 entriesCents(const Invoice &invoice)
{
    qint64 sum = 0;
    for (const InvoicePayment &p : invoice.payments)
        sum = Money::addCents(sum, p.amount_cents);
    return sum;
}

// Paid on the invoice itself, and whether that alone settles it. Entries
// that are worth something decide; without them the stored state stands
// (an invoice imported or marked paid without an amount stays paid).
struct OwnPayment {
    qint64 cents = 0;
    bool settles = false;
};

OwnPayment ownPayment(const Invoice &invoice)
{
    OwnPayment own;
    const qint64 sum = entriesCents(invoice);
    if (invoice.storno_date.isValid()) {
        // A cancelled invoice is stored as paid in full; only its entries
        // are money.
        own.cents = std::max<qint64>(sum, 0);
        return own;
    }
    if (sum > kTolerance) {
        own.cents = sum;
        own.settles = sum >= invoice.total_amount - kTolerance;
    } else {
        own.cents = std::max<qint64>(invoice.paid_amount, 0);
        own.settles = invoice.is_paid;
    }
    return own;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("InvoiceAccount", text);
}

} // namespace

InvoiceAccount::InvoiceAccount(const Invoice &invoice, qint64 bookingShareCents, const QDate &shareDate)
    : m_id(invoice.id)
    , m_total(invoice.total_amount)
    , m_downPayment(invoice.is_down_payment)
    , m_issue(invoice.issue_date.date())
    , m_due(invoice.due_date.date())
{
    const OwnPayment own = ownPayment(invoice);
    m_own = own.cents;
    if (invoice.storno_date.isValid()) {
        m_state = State::Cancelled;
        return;
    }
    m_share = std::max<qint64>(bookingShareCents, 0);
    const qint64 paid = paidCents();
    if (own.settles || (m_total > 0 && paid >= m_total - kTolerance)) {
        m_state = State::Paid;
        m_paidDate = invoice.paid_date.date();
        // Paid on the day the last money counted came in.
        if (m_share > 0 && shareDate.isValid() && (!m_paidDate.isValid() || (!own.settles && shareDate > m_paidDate)))
            m_paidDate = shareDate;
        return;
    }
    m_state = paid > kTolerance ? State::PartlyPaid : State::Open;
    m_open = std::max<qint64>(0, Money::subtractCents(m_total, paid));
}

double InvoiceAccount::openAmount() const
{
    return Money::toEuros(m_open);
}

double InvoiceAccount::paidAmount() const
{
    return Money::toEuros(paidCents());
}

QDate InvoiceAccount::paidDate() const
{
    if (m_state != State::Paid)
        return QDate();
    return m_paidDate.isValid() ? m_paidDate : m_issue;
}

bool InvoiceAccount::isOverdue(const QDate &day) const
{
    return m_open > 0 && m_due.isValid() && day.isValid() && m_due < day;
}

InvoiceAccount::Refusal InvoiceAccount::paymentRefusal(qint64 cents, const QDate &date) const
{
    if (m_id <= 0)
        return Refusal::NoInvoice;
    if (isCancelled())
        return Refusal::Cancelled;
    if (cents <= 0)
        return Refusal::NotPositive;
    if (!date.isValid())
        return Refusal::NoDate;
    return Refusal::None;
}

qint64 InvoiceAccount::chargeableCents() const
{
    return isSettled() ? 0 : m_open;
}

QString InvoiceAccount::refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::NoInvoice: return tr("Die Rechnung wurde nicht gefunden.");
    case Refusal::Cancelled: return tr("Die Rechnung ist storniert; darauf kann keine Zahlung gebucht werden.");
    case Refusal::NotPositive: return tr("Bitte einen Betrag größer 0 eingeben.");
    case Refusal::NoDate: return tr("Bitte ein gültiges Zahlungsdatum eingeben.");
    }
    return QString();
}

QString InvoiceAccount::refusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::NoInvoice: return QStringLiteral("Invoice not found");
    case Refusal::Cancelled: return QStringLiteral("Invoice is cancelled");
    case Refusal::NotPositive: return QStringLiteral("Amount must be greater than 0");
    case Refusal::NoDate: return QStringLiteral("Invalid payment date");
    }
    return QString();
}

QHash<int, InvoiceAccount::Share> InvoiceAccount::shareOut(const QList<const Invoice *> &invoices,
                                                           const QList<const Payment *> &payments)
{
    QHash<int, Share> result;
    if (invoices.isEmpty() || payments.isEmpty())
        return result;
    QList<const Payment *> byDate = payments;
    std::stable_sort(byDate.begin(), byDate.end(), [](const Payment *a, const Payment *b) {
        return a->payment_date < b->payment_date;
    });
    // A refund given back at the booking lowers what it paid in all.
    qint64 pool = 0;
    for (const Payment *p : std::as_const(byDate))
        pool = Money::addCents(pool, p->amount_cents);
    if (pool <= 0)
        return result;

    QList<const Invoice *> byIssue = invoices;
    byIssue.removeIf([](const Invoice *invoice) { return invoice->storno_date.isValid(); });
    std::stable_sort(byIssue.begin(), byIssue.end(), [](const Invoice *a, const Invoice *b) {
        return a->issue_date != b->issue_date ? a->issue_date < b->issue_date : a->id < b->id;
    });

    // The payments as a running sum, so each share knows the day the money
    // that completed it came in.
    qsizetype next = 0;
    qint64 reached = 0; // money of the payments up to `next`
    qint64 given = 0;
    QHash<QString, Share> byDocument; // the same invoice held twice shares once
    for (const Invoice *invoice : std::as_const(byIssue)) {
        const QString key = invoice->invoice_number.isEmpty()
                                ? QStringLiteral("#%1").arg(invoice->id)
                                : QStringLiteral("N%1|%2").arg(invoice->invoice_number).arg(invoice->is_down_payment);
        const auto known = byDocument.constFind(key);
        if (known != byDocument.cend()) {
            result.insert(invoice->id, *known);
            continue;
        }
        const OwnPayment own = ownPayment(*invoice);
        const qint64 wanted = own.settles ? 0 : std::max<qint64>(0, invoice->total_amount - own.cents);
        const qint64 take = std::min(wanted, pool - given);
        if (take <= 0)
            continue;
        given += take;
        while (next < byDate.size() && reached < given) {
            reached = Money::addCents(reached, byDate.at(next)->amount_cents);
            ++next;
        }
        Share share;
        share.cents = take;
        share.date = byDate.at(std::max<qsizetype>(next, 1) - 1)->payment_date.date();
        byDocument.insert(key, share);
        result.insert(invoice->id, share);
        if (given >= pool)
            break;
    }
    return result;
}

// ---- InvoiceAccounts -------------------------------------------------------

InvoiceAccounts::InvoiceAccounts(const RecordList<Booking> &bookings, const RecordList<Payment> &payments,
                                 const RecordList<Invoice> &invoices)
{
    // Payments and invoices of a booking meet those of its whole group: the
    // group's documents are kept with one of its bookings. A group's id
    // stands for the group as a booking id too, as older files keep it.
    QHash<int, qint64> pool; // booking id -> pool key (a group as -id)
    for (const Booking &booking : bookings) {
        if (booking.group_id > 0) {
            pool.insert(booking.id, -qint64(booking.group_id));
            pool.insert(booking.group_id, -qint64(booking.group_id));
        }
    }
    const auto keyOf = [&pool](int bookingId) { return pool.value(bookingId, bookingId); };

    QHash<qint64, QList<const Payment *>> paid;
    for (const Payment &payment : payments) {
        if (payment.booking_id > 0)
            paid[keyOf(payment.booking_id)].append(&payment);
    }
    if (paid.isEmpty())
        return;
    QHash<qint64, QList<const Invoice *>> billed;
    for (const Invoice &invoice : invoices) {
        if (invoice.booking_id > 0 && !invoice.storno_date.isValid()) {
            const qint64 key = keyOf(invoice.booking_id);
            if (paid.contains(key))
                billed[key].append(&invoice);
        }
    }
    for (auto it = billed.cbegin(); it != billed.cend(); ++it) {
        const QHash<int, InvoiceAccount::Share> shares = InvoiceAccount::shareOut(it.value(), paid.value(it.key()));
        for (auto s = shares.cbegin(); s != shares.cend(); ++s)
            m_shares.insert(s.key(), s.value());
    }
}

InvoiceAccount InvoiceAccounts::of(const Invoice &invoice) const
{
    const InvoiceAccount::Share share = m_shares.value(invoice.id);
    return InvoiceAccount(invoice, share.cents, share.date);
}
