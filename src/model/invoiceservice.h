#pragma once

#include "model/invoiceaccount.h"
#include "model/modelservice.h"

#include <QList>
#include <QString>
#include <QDate>
#include <QHash>
#include <QVariant>

#include <functional>
#include <memory>

struct ModelData;
struct GroupDocumentFold;

// What the upkeep of the documents after a start would change: kinds of
// document to move to their main booking or fold, and the invoices whose
// paid state their entries move (with the positions they had). A fold comes
// worked out already: the folded lists, ready to be put in place.
struct DocumentUpkeep {
    bool foldInvoices = false;
    bool foldConfirmations = false;
    bool foldOffers = false;
    QList<int> invoiceIds;
    QList<qsizetype> invoicePositions;
    std::shared_ptr<GroupDocumentFold> fold;

    bool folds() const { return foldInvoices || foldConfirmations || foldOffers; }
    bool isEmpty() const { return !folds() && invoiceIds.isEmpty(); }
};

// Invoices and their payment state, payment plans, the invoice data of a
// booking with its city tax, and the consolidation of group documents.
// Amounts that differ by at most one cent count as equal.
class InvoiceService : public ModelService
{
public:
    explicit InvoiceService(DataStore &store);

    // ---- Invoice records (audited) ----
    int addInvoice(const Invoice &invoice);
    // Gives the invoice the next number of its issue year (now when it has
    // no issue date) and stores it, both in one step under the lock; the
    // invoice receives number and id. 0 when no id is left or refusal()
    // names a reason.
    int addNumberedInvoice(Invoice &invoice);
    // Stamps updated_at; the payment state is not recomputed here.
    bool updateInvoice(const Invoice &invoice);
    // Why the invoice cannot be numbered and stored as a new one: the
    // invoice of a stored booking needs a recipient, taken from the
    // booking's guest when it names none. Empty when it can be.
    // addNumberedInvoice, the one way the program makes an invoice, asks here.
    QString refusal(const Invoice &invoice) const;
    // refusal() of a new invoice of the booking, before it is put together.
    QString refusalForBooking(int bookingId) const;
    bool deleteInvoice(int id);
    Invoice *invoiceById(int id);
    const Invoice *invoiceById(int id) const;

    // ---- Invoice numbers ----
    // Next number from "invoice_prefix", "invoice_year" (per-year counting,
    // "R8/2025") and "invoice_start" of the invoice settings. A year below 1
    // means this year. The highest number ever stored is kept in the
    // settings ("invoice_counter_<year>", or "invoice_counter"), so that
    // the number of a deleted invoice is not given again.
    QString nextInvoiceNumber(int year = 0) const;

    // ---- Payment state ----
    // Derives is_paid, paid_amount and paid_date from the payment entries;
    // a cancelled invoice counts as paid in full. Touches no list.
    static void updateInvoicePaymentState(Invoice &invoice);
    // Every stored invoice, then the city-tax cache. No lock: for sections
    // that hold the write lock.
    void recomputeAllInvoicePaymentStates();
    // The same under the write lock.
    void updateInvoicePaymentStates();
    // Cancelled, marked paid, or paid up to the total.
    static bool isInvoiceSettled(const Invoice &invoice);
    // What is open on the invoice once updateInvoicePaymentState has run on
    // it, in cents: 0 when settled. Copies nothing and reads no dates.
    static qint64 openCentsAfterEntries(const Invoice &invoice);

    // ---- The account of an invoice ----
    // Open amount, paid, state, may it take a payment or be charged, is it
    // overdue: with the payments of its booking counted toward it.
    InvoiceAccount account(const Invoice &invoice) const;
    InvoiceAccount account(int invoiceId) const; // an unknown id: an empty account
    // Every invoice's account, the payments gone through once.
    InvoiceAccounts accounts() const;
    InvoiceAccount accountNoLock(const Invoice &invoice) const;

    // ---- Paying ----
    // Records what is still open (after what was paid on the invoice or its
    // booking) as one entry dated paidDate (today when invalid) and marks
    // it paid; on an invoice already paid only the settling entry moves to
    // the new date. A cancelled invoice is refused.
    InvoiceAccount::Refusal settleInvoice(int invoiceId, const QDate &paidDate, int paymentMethodId = 0);
    bool markInvoicePaid(int invoiceId, const QDate &paidDate, int paymentMethodId = 0);
    // Clears the paid state and every payment entry.
    bool markInvoiceUnpaid(int invoiceId);
    // One payment entry on the invoice. Refuses a cancelled invoice, amounts
    // of 0 or less and invalid dates; every path that pays an invoice comes
    // here.
    InvoiceAccount::Refusal recordInvoicePayment(int invoiceId, qint64 cents, const QDate &date,
                                                 int paymentMethodId = 0, const QString &note = QString());
    bool addInvoicePayment(int invoiceId, double amount, const QDate &date,
                           int paymentMethodId = 0, const QString &note = QString());
    // Removing entries until they no longer settle the invoice makes it
    // unpaid again.
    bool removeInvoicePayment(int invoiceId, int index);

    // ---- Lists ----
    // Every invoice with something open on its account (regular ones, and
    // down payments too when asked), earliest due first (equal due dates:
    // later issue first). The copies carry the state their entries give.
    QList<Invoice> openInvoices(bool withDownPayments = false) const;
    // The same with the accounts a caller already holds for its own use.
    QList<Invoice> openInvoices(const InvoiceAccounts &accounts, bool withDownPayments = false) const;
    // The documents of the booking and of every booking of its group, each
    // once. Documents without a number are kept apart by their id.
    QList<Invoice> invoicesForBooking(int bookingId) const;
    QList<Offer> offersForBooking(int bookingId) const;
    QList<Confirmation> confirmationsForBooking(int bookingId) const;

    // ---- Payment plans (instalments numbered 1, 2, 3 within the plan) ----
    int addPaymentPlan(int invoiceId, const PaymentPlan &plan);
    bool updatePaymentPlan(const PaymentPlan &plan);
    bool deletePaymentPlan(int id);
    PaymentPlan *paymentPlanById(int id);
    const PaymentPlan *paymentPlanById(int id) const;
    // First active plan of the invoice, or null.
    PaymentPlan *activePaymentPlanForInvoice(int invoiceId);
    const PaymentPlan *activePaymentPlanForInvoice(int invoiceId) const;

    // ---- Older file format ----
    // Takes the older-format file linked by the last load and clears the
    // link, so it is used once; empty when none was linked.
    QString takeLinkedZqdbPath();
    // Runs `merge` on the stored invoices under the write lock, then the
    // payment-state pass; true when the merge reported a change or the pass
    // changed a paid flag, paid amount or paid date. The readers of the
    // older format (which the model does not know) bring the merge.
    bool reconcileInvoices(const std::function<bool(RecordList<Invoice> &)> &merge);

    // ---- Invoice data and city tax ----
    // "accommodation", "services", "down_payments" (lists of item hashes)
    // and "city_tax" when some is still to invoice; a grouped booking
    // brings its whole group. What earlier invoices billed is left out.
    QHash<QString, QVariant> invoiceDataForBooking(int bookingId) const;
    // City tax of the whole stay in euros; cached per booking.
    double cityTaxForBooking(int bookingId) const;
    // City tax of the one night starting on date.
    double cityTaxForBookingOnDate(int bookingId, const QDate &date) const;
    // "city_tax_enabled" of the tax settings, default false.
    bool isCityTaxEnabled() const;
    // What the invoice's city-tax lines bill, in cents.
    static qint64 cityTaxBilledCents(const Invoice &invoice);
    // Services other than "accommodation" and "tax".
    double extrasTotalForBooking(int bookingId) const;
    // Regular (not down-payment) invoices of the booking and its group,
    // cancelled ones left out.
    double invoicedTotalForBooking(int bookingId) const;

    // ---- Group documents ----
    // Moves every document to its group's main booking and merges copies;
    // idempotent.
    void consolidateGroupDocuments();
    // The same work, done on a copy of the content (a snapshot: on any
    // thread, touching no model) and applied to the model after: nothing
    // when all is in place, a fold worked out in full where one is due, else
    // the paid state of the invoices found, each from its entries as they
    // are now.
    static DocumentUpkeep findDocumentUpkeep(ModelData content);
    // Puts the upkeep in place in one short step. A fold is a change of the
    // house, saved with the next save; it goes in only while the model still
    // holds the documents and bookings it was worked out on, and false says
    // they changed meanwhile: look again. A refused write changes nothing.
    bool applyDocumentUpkeep(const DocumentUpkeep &upkeep);

    // Key that tells documents apart: the number, or the id when there is
    // none.
    static QString documentKey(const QString &number, int id);

    // ---- Lock-free forms (the caller holds the model lock) ----
    QList<Invoice> invoicesForBookingNoLock(int bookingId) const;
    double cityTaxForBookingNoLock(int bookingId) const;
    bool isCityTaxEnabledNoLock() const;

private:
    // Whether updateInvoicePaymentState would change the invoice.
    static bool paidStateMoves(const Invoice &invoice);
    // The fold the flags of `due` ask for, worked out on content whose
    // bookings `bookings` reads, and every paid state after it.
    static std::shared_ptr<GroupDocumentFold> workOutFold(const ModelData &content,
                                                          const BookingRepository &bookings,
                                                          const DocumentUpkeep &due);
    bool putFoldInPlace(GroupDocumentFold &fold);
    int storeInvoice(Invoice &invoice, bool giveNumber);
    int nextRunningNumberNoLock(int year) const;
    QString nextInvoiceNumberNoLock(int year) const;
    // Raises the kept counter to the number's running number.
    void noteInvoiceNumberNoLock(const QString &number, int year);
    // The configuration of the booking's property's city, when it charges.
    const CityTaxConfig *cityTaxConfigForBookingNoLock(const Booking &booking) const;
    double withCityTaxVatNoLock(const CityTaxConfig &config, double tax) const;
    // An empty recipient name and address filled from the booking's guest,
    // so the invoice keeps whom it was issued to.
    void fillRecipientNoLock(Invoice &invoice) const;
    // refusal() of an invoice already filled so.
    QString refusalNoLock(const Invoice &filled) const;
    // Finds the invoice, lets change() work on a copy and stores it with a
    // fresh updated_at, all under the write lock; false when there is no
    // such invoice or change() refuses.
    bool changeInvoice(int invoiceId, const std::function<bool(Invoice &)> &change);
};
