#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

struct Booking;
struct Invoice;
struct Payment;
template<typename T>
class RecordList;

// What a stored invoice owes and what was paid on it: the one answer to
// every money question about an invoice. Windows, lists, documents, the
// payment slip, reminders, the statement import, the REST routes, the
// payment providers and the reports ask it and keep no rule of their own.
//
// Paid counts the invoice's own entries (or, without entries, the amount
// it was stored with) and its share of the payments made on its booking:
// money taken at the booking before or beside the invoice is the same money
// and is not asked for again. Amounts that differ by at most one cent count
// as equal.
class InvoiceAccount
{
public:
    enum class State { Open, PartlyPaid, Paid, Cancelled };

    // Why a payment is refused; None: it may be recorded.
    enum class Refusal { None, NoInvoice, Cancelled, NotPositive, NoDate };

    static constexpr qint64 ToleranceCents = 1;

    InvoiceAccount() = default;
    // The invoice with `bookingShareCents` of its booking's payments counted
    // toward it (paid at shareAt, the last of those payments).
    explicit InvoiceAccount(const Invoice &invoice, qint64 bookingShareCents = 0,
                            const QDateTime &shareAt = QDateTime());

    int invoiceId() const { return m_id; }
    qint64 totalCents() const { return m_total; }
    // Own entries plus the booking's share; an overpayment shows in full.
    qint64 paidCents() const { return m_own + m_share; }
    // Paid on the invoice itself, without the booking's share.
    qint64 ownPaidCents() const { return m_own; }
    qint64 bookingShareCents() const { return m_share; }
    // What is still to pay: 0 once paid (within a cent) or cancelled.
    qint64 openCents() const { return m_open; }
    double openAmount() const;
    double paidAmount() const;

    State state() const { return m_state; }
    bool isCancelled() const { return m_state == State::Cancelled; }
    bool isPaid() const { return m_state == State::Paid; }
    // Paid or cancelled: nothing is asked for any more.
    bool isSettled() const { return isPaid() || isCancelled(); }
    bool isDownPayment() const { return m_downPayment; }
    // The day it was paid on (the paid date, the last payment counted, or
    // the issue date); invalid when none is known or it is not paid.
    QDate paidDate() const;
    QDate dueDate() const { return m_dueAt.date(); }
    // Open with a due date before `day`.
    bool isOverdue(const QDate &day) const;

    // Whether a payment of `cents` dated `date` may be recorded on it. An
    // invoice already paid takes more (an overpayment is a credit).
    Refusal paymentRefusal(qint64 cents, const QDate &date) const;
    // What a payment provider may charge: the open amount, 0 when settled.
    qint64 chargeableCents() const;

    // The sum of the invoice's own payment entries, in cents.
    static qint64 entriesCents(const Invoice &invoice);

    // The refusal in German for the windows, and in English for the REST
    // envelope; empty for None.
    static QString refusalText(Refusal refusal);
    static QString refusalMessage(Refusal refusal);

    // How the booking payments of one booking (or group) are counted toward
    // its invoices: oldest payment first into the oldest invoice still
    // open, cancelled invoices left out. The result is keyed by invoice id.
    struct Share {
        qint64 cents = 0;
        QDateTime at; // of the last payment counted
    };
    static QHash<int, Share> shareOut(const QList<const Invoice *> &invoices,
                                      const QList<const Payment *> &payments);

private:
    int m_id = 0;
    qint64 m_total = 0;
    qint64 m_own = 0;
    qint64 m_share = 0;
    qint64 m_open = 0;
    State m_state = State::Open;
    bool m_downPayment = false;
    // Kept as date-times: turning one into a local date costs a time-zone
    // conversion, which lists of every invoice would pay for each.
    QDateTime m_paidAt;
    QDateTime m_issueAt;
    QDateTime m_dueAt;
};

// The accounts of every invoice at once, the payments gone through once:
// for lists, the statement import and reports over the whole house.
class InvoiceAccounts
{
public:
    InvoiceAccounts() = default;
    InvoiceAccounts(const RecordList<Booking> &bookings, const RecordList<Payment> &payments,
                    const RecordList<Invoice> &invoices);

    InvoiceAccount of(const Invoice &invoice) const;

private:
    QHash<int, InvoiceAccount::Share> m_shares;
};
