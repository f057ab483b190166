/*
 * Works out in cents what is paid and what is still open on an invoice. Money recorded on the
 * invoice itself counts first; what that leaves open is filled from the payments kept at the
 * booking, handed out to the oldest invoice first. InvoiceAccounts does this sharing for all
 * records in its constructor, pooling the bookings of a group, and of() looks up the result. An
 * InvoiceAccount settles its state, payment date and open amount when it is built, and later
 * queries read those.
 */
#include "model/invoiceaccount.h"

#include "foundation/money.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/documents.h"
#include "model/recordlist.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A payment up to this size counts as nothing paid, and a shortfall up to this size counts as
// settled.
constexpr qint64 kTolerance = InvoiceAccount::ToleranceCents;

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
    const qint64 sum = InvoiceAccount::entriesCents(invoice);
    if (invoice.storno_date.isValid()) {
        // A cancelled invoice is stored as paid in full; only its entries
        // are money.
        own.cents = std::max<qint64>(sum, 0);
        return own;
    }
    // Entries can cancel out: 5000 and -5000 sum to 0, so the stored amount and flag decide.
    // Otherwise a sum of 8000 on 11900 replaces them, and the invoice is not settled even if it is
    // flagged as paid.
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

InvoiceAccount::InvoiceAccount(const Invoice &invoice, qint64 bookingShareCents, const QDateTime &shareAt)
    : m_id(invoice.id)
    , m_total(invoice.total_amount)
    , m_downPayment(invoice.is_down_payment)
    , m_issueAt(invoice.issue_date)
    , m_dueAt(invoice.due_date)
{
    const OwnPayment own = ownPayment(invoice);
    m_own = own.cents;
    // A cancelled invoice takes no share of the booking's money and gets no open amount.
    if (invoice.storno_date.isValid()) {
        m_state = State::Cancelled;
        return;
    }
    m_share = std::max<qint64>(bookingShareCents, 0);
    const qint64 paid = paidCents();
    // Without the test on m_total, an invoice over 0 would count as paid with no money received.
    if (own.settles || (m_total > 0 && paid >= m_total - kTolerance)) {
        m_state = State::Paid;
        // The stored date gives way to the share's date in two cases: when there is none, or when
        // the share was needed to settle the invoice and came in later.
        m_paidAt = invoice.paid_date;
        // Paid on the day the last money counted came in.
        if (m_share > 0 && shareAt.isValid() && (!m_paidAt.isValid() || (!own.settles && shareAt > m_paidAt)))
            m_paidAt = shareAt;
        return;
    }
    m_state = paid > kTolerance ? State::PartlyPaid : State::Open;
    // With 8000 paid of 11900, 3900 stays open. The lower bound keeps a negative total from giving
    // a negative open amount.
    m_open = std::max<qint64>(0, Money::subtractCents(m_total, paid));
}

qint64 InvoiceAccount::entriesCents(const Invoice &invoice)
{
    qint64 sum = 0;
    for (const InvoicePayment &p : invoice.payments)
        sum = Money::addCents(sum, p.amount_cents);
    return sum;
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
    // A paid invoice without any payment date falls back to its issue date.
    return (m_paidAt.isValid() ? m_paidAt : m_issueAt).date();
}

bool InvoiceAccount::isOverdue(const QDate &day) const
{
    // The due day itself is still in time: due on the 10th, an invoice is overdue from the 11th.
    return m_open > 0 && m_dueAt.isValid() && day.isValid() && m_dueAt.date() < day;
}

// The first reason that applies is the one reported, so the order matters: a missing invoice is
// named before a bad amount. An amount above what is open is not refused.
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
    // Fixed English wording that bypasses tr(), unlike refusalText().
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::NoInvoice: return QStringLiteral("Invoice not found");
    case Refusal::Cancelled: return QStringLiteral("Invoice is cancelled");
    case Refusal::NotPositive: return QStringLiteral("Amount must be greater than 0");
    case Refusal::NoDate: return QStringLiteral("Invalid payment date");
    }
    return QString();
}

namespace {

// Without a number on both sides only the same id counts as the same document. A down payment
// invoice and a final one sharing a number remain two documents.
bool sameDocument(const Invoice &a, const Invoice &b)
{
    if (a.invoice_number.isEmpty() || b.invoice_number.isEmpty())
        return a.id == b.id;
    return a.invoice_number == b.invoice_number && a.is_down_payment == b.is_down_payment;
}

// shareOut() into `out`, as (invoice id, share) pairs; the lists are
// reordered. Pools are small: a booking or group has a few of each.
void shareInto(QList<const Invoice *> &invoices, QList<const Payment *> &payments,
               QList<std::pair<int, InvoiceAccount::Share>> &out)
{
    qint64 pool = 0;
    for (const Payment *p : std::as_const(payments))
        pool = Money::addCents(pool, p->amount_cents);
    // A refund given back at the booking lowers what it paid in all.
    if (pool <= 0)
        return;
    // Cancelled invoices go before the sharing, or they would use up money meant for the valid
    // ones.
    invoices.removeIf([](const Invoice *invoice) { return invoice->storno_date.isValid(); });
    if (invoices.isEmpty())
        return;
    if (payments.size() > 1)
        std::stable_sort(payments.begin(), payments.end(), [](const Payment *a, const Payment *b) {
            return a->payment_date < b->payment_date;
        });
    // The id breaks ties between equal issue dates, so the order in which the records arrive does
    // not decide who is served first.
    if (invoices.size() > 1)
        std::stable_sort(invoices.begin(), invoices.end(), [](const Invoice *a, const Invoice *b) {
            return a->issue_date != b->issue_date ? a->issue_date < b->issue_date : a->id < b->id;
        });

    // The payments as a running sum, so each share knows when the money
    // that completed it came in.
    qsizetype next = 0;
    qint64 reached = 0; // money of the payments before `next`
    qint64 given = 0;
    // out may already hold the shares of earlier pools; the search for a copy starts here and
    // stays within this one.
    const qsizetype first = out.size();
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const Invoice *invoice = invoices.at(i);
        // The same invoice held twice shares once: a copy takes what the
        // earlier one was given.
        const InvoiceAccount::Share *earlier = nullptr;
        for (qsizetype k = 0; k < i && !earlier; ++k) {
            if (!sameDocument(*invoices.at(k), *invoice))
                continue;
            for (qsizetype j = first; j < out.size() && !earlier; ++j) {
                if (out.at(j).first == invoices.at(k)->id)
                    earlier = &out.at(j).second;
            }
        }
        if (earlier) {
            const InvoiceAccount::Share share = *earlier; // out grows below
            out.append({invoice->id, share});
            continue;
        }
        const OwnPayment own = ownPayment(*invoice);
        // An invoice settled by its own money wants nothing, even if it is only flagged as paid
        // and carries no amount.
        const qint64 wanted = own.settles ? 0 : std::max<qint64>(0, invoice->total_amount - own.cents);
        const qint64 take = std::min(wanted, pool - given);
        if (take <= 0)
            continue;
        given += take;
        // Payments of 5000 and 10000 meet invoices wanting 4000 and 9000. The first is covered
        // once reached is 5000, so it gets the first payment's date. The second raises given to
        // 13000, which takes reached to 15000 and gives it the second payment's date; 2000 stays
        // unshared.
        while (next < payments.size() && reached < given) {
            reached = Money::addCents(reached, payments.at(next)->amount_cents);
            ++next;
        }
        InvoiceAccount::Share share;
        share.cents = take;
        // next stands one past the last payment counted, so the payment before it completed this
        // share.
        share.at = payments.at(std::max<qsizetype>(next, 1) - 1)->payment_date;
        out.append({invoice->id, share});
        if (given >= pool)
            break;
    }
}

} // namespace

QHash<int, InvoiceAccount::Share> InvoiceAccount::shareOut(const QList<const Invoice *> &invoices,
                                                           const QList<const Payment *> &payments)
{
    // Working copies, because shareInto() sorts and filters the lists it is given.
    QList<const Invoice *> billed = invoices;
    QList<const Payment *> paid = payments;
    QList<std::pair<int, Share>> shares;
    shareInto(billed, paid, shares);
    QHash<int, Share> result;
    for (const auto &[id, share] : std::as_const(shares))
        result.insert(id, share);
    return result;
}

// ---- InvoiceAccounts -------------------------------------------------------

InvoiceAccounts::InvoiceAccounts(const RecordList<Booking> &bookings, const RecordList<Payment> &payments,
                                 const RecordList<Invoice> &invoices)
{
    // Payments and invoices of a booking meet those of its whole group: the
    // group's documents are kept with one of its bookings. A group's id
    // stands for the group as a booking id too, as older files keep it.
    QHash<int, qint64> grouped; // booking id -> the group's key (-id)
    for (const Booking &booking : bookings) {
        if (booking.group_id > 0) {
            // The sign keeps group keys apart from booking ids, which stand for themselves when
            // positive. Bookings 12 and 15 of group 4 both get the key -4.
            grouped.insert(booking.id, -qint64(booking.group_id));
            grouped.insert(booking.group_id, -qint64(booking.group_id));
        }
    }
    const auto keyOf = [&grouped](int bookingId) -> qint64 {
        if (grouped.isEmpty())
            return bookingId;
        const auto it = grouped.constFind(bookingId);
        return it != grouped.cend() ? *it : qint64(bookingId);
    };

    // Both sides sorted by their pool, then walked side by side.
    QList<std::pair<qint64, const Payment *>> paid;
    // The lists hold pointers into the caller's records, but only until the constructor ends;
    // m_shares keeps ids and shares by value.
    paid.reserve(payments.size());
    for (const Payment &payment : payments) {
        if (payment.booking_id > 0)
            paid.append({keyOf(payment.booking_id), &payment});
    }
    if (paid.isEmpty())
        return;
    const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::stable_sort(paid.begin(), paid.end(), byKey);
    // A binary search, so paid must be sorted by key before this is called. It keeps invoices
    // without any payment in their pool out of the second sort.
    const auto hasPayments = [&paid](qint64 key) {
        const auto it = std::lower_bound(paid.cbegin(), paid.cend(), key,
                                         [](const auto &entry, qint64 k) { return entry.first < k; });
        return it != paid.cend() && it->first == key;
    };
    QList<std::pair<qint64, const Invoice *>> billed;
    for (const Invoice &invoice : invoices) {
        if (invoice.booking_id <= 0 || invoice.storno_date.isValid())
            continue;
        const qint64 key = keyOf(invoice.booking_id);
        if (hasPayments(key))
            billed.append({key, &invoice});
    }
    std::stable_sort(billed.begin(), billed.end(), byKey);

    QList<std::pair<int, InvoiceAccount::Share>> shares;
    QList<const Invoice *> poolInvoices;
    QList<const Payment *> poolPayments;
    qsizetype p = 0;
    // Each round handles one pool; the inner loop moves i past all its invoices. Because both
    // lists ascend by key, p never has to go back, and payments whose pool has no invoice are
    // passed over.
    for (qsizetype i = 0; i < billed.size();) {
        const qint64 key = billed.at(i).first;
        poolInvoices.clear();
        for (; i < billed.size() && billed.at(i).first == key; ++i)
            poolInvoices.append(billed.at(i).second);
        while (p < paid.size() && paid.at(p).first < key)
            ++p;
        poolPayments.clear();
        for (; p < paid.size() && paid.at(p).first == key; ++p)
            poolPayments.append(paid.at(p).second);
        shareInto(poolInvoices, poolPayments, shares);
    }
    m_shares.reserve(shares.size());
    for (const auto &[id, share] : std::as_const(shares))
        m_shares.insert(id, share);
}

// The shares are those found at construction, so later changes to the records need a new object.
// An invoice without a share, such as one with no booking or one already settled by its own money,
// is judged by its own data alone.
InvoiceAccount InvoiceAccounts::of(const Invoice &invoice) const
{
    if (m_shares.isEmpty())
        return InvoiceAccount(invoice);
    const auto it = m_shares.constFind(invoice.id);
    return it == m_shares.cend() ? InvoiceAccount(invoice) : InvoiceAccount(invoice, it->cents, it->at);
}
