#include "model/invoiceservice.h"

#include "model/bookingrepository.h"
#include "foundation/money.h"
#include "model/datastore_lookup.h"
#include "model/recordids.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

// Invoice numbers, payment state, the open-invoice list, the documents of a
// booking and its group, payment plans, and the seam for the older file
// format.

namespace {

// Settlement counts amounts that differ by at most one cent as equal.
constexpr qint64 kToleranceCents = 1;

bool isCancelled(const Invoice &invoice)
{
    return invoice.storno_date.isValid();
}

QDateTime startOfDay(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

// 0 for anything that is not a plain decimal integer.
int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

QString InvoiceService::documentKey(const QString &number, int id)
{
    // A document without number is keyed by its id, so that two unnumbered
    // documents are never taken for one; the prefixes keep a number such as
    // "42" apart from the id 42.
    return number.isEmpty() ? QStringLiteral("#%1").arg(id) : QStringLiteral("N") + number;
}

// ---- Invoice numbers -------------------------------------------------------

namespace {

// The numbering scheme of the invoice settings.
struct NumberScheme {
    QString prefix;
    bool perYear = true;
    int start = 1;

    explicit NumberScheme(const QVariantMap &settings)
        : prefix(settings.value(QStringLiteral("invoice_prefix")).toString())
        , perYear(settings.value(QStringLiteral("invoice_year"), true).toBool())
        , start(settings.value(QStringLiteral("invoice_start"), 1).toInt())
    {
    }

    // The settings key of the highest number ever given (of the year).
    QString counterKey(int year) const
    {
        return perYear ? QStringLiteral("invoice_counter_%1").arg(year) : QStringLiteral("invoice_counter");
    }

    // The running number of a number in this scheme and year, else 0.
    int runningNumber(const QString &number, int year) const
    {
        QString rest = number;
        if (!prefix.isEmpty() && rest.startsWith(prefix))
            rest = rest.mid(prefix.size());
        if (perYear) {
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                if (decimalOrZero(rest.mid(slash + 1)) != year)
                    return 0;
                rest = rest.left(slash);
            }
        }
        return decimalOrZero(rest);
    }

    QString text(int running, int year) const
    {
        if (perYear)
            return QStringLiteral("%1%2/%3").arg(prefix).arg(running).arg(year);
        return QStringLiteral("%1%2").arg(prefix).arg(running);
    }
};

} // namespace

int InvoiceService::nextRunningNumberNoLock(int year) const
{
    const QVariantMap &settings = d().group(ModelData::InvoiceSettings);
    const NumberScheme scheme(settings);
    // The counter keeps numbers of deleted invoices from being given again.
    int highest = settings.value(scheme.counterKey(year), 0).toInt();
    for (const Invoice &invoice : d().invoices)
        highest = std::max(highest, scheme.runningNumber(invoice.invoice_number, year));
    return highest < 1 ? scheme.start : highest + 1;
}

QString InvoiceService::nextInvoiceNumberNoLock(int year) const
{
    if (year < 1)
        year = QDate::currentDate().year();
    return NumberScheme(d().group(ModelData::InvoiceSettings)).text(nextRunningNumberNoLock(year), year);
}

QString InvoiceService::nextInvoiceNumber(int year) const
{
    QReadLocker locker(lock());
    return nextInvoiceNumberNoLock(year);
}

void InvoiceService::noteInvoiceNumberNoLock(const QString &number, int year)
{
    QVariantMap &settings = d().group(ModelData::InvoiceSettings);
    const NumberScheme scheme(settings);
    // A number that names its year counts for that year.
    const qsizetype slash = number.lastIndexOf(QLatin1Char('/'));
    if (scheme.perYear && slash >= 0 && decimalOrZero(number.mid(slash + 1)) > 0)
        year = decimalOrZero(number.mid(slash + 1));
    const int running = scheme.runningNumber(number, year);
    const QString key = scheme.counterKey(year);
    if (running > settings.value(key, 0).toInt())
        settings.insert(key, running);
}

// ---- Payment state ---------------------------------------------------------

namespace {

struct PaidState {
    bool isPaid = false;
    qint64 paidAmount = 0;
    QDateTime paidDate;

    explicit PaidState(const Invoice &invoice)
        : isPaid(invoice.is_paid), paidAmount(invoice.paid_amount), paidDate(invoice.paid_date)
    {
    }
    bool operator==(const PaidState &o) const
    {
        return isPaid == o.isPaid && paidAmount == o.paidAmount && paidDate == o.paidDate;
    }
};

// What updateInvoicePaymentState makes of the invoice's paid state; the
// paid date only withDate (comparing dates costs a local-time conversion
// per entry).
PaidState derivedPaidState(const Invoice &invoice, bool withDate = true)
{
    PaidState state(invoice);
    if (isCancelled(invoice)) {
        state.isPaid = true;
        state.paidAmount = invoice.total_amount;
        return state;
    }

    const qint64 sum = InvoiceAccount::entriesCents(invoice);
    QDateTime latest;
    for (const InvoicePayment &p : invoice.payments) {
        if (withDate && p.payment_date.isValid() && (!latest.isValid() || p.payment_date > latest))
            latest = p.payment_date;
    }

    const qint64 total = invoice.total_amount;
    if (total > kToleranceCents && sum >= total - kToleranceCents) {
        state.isPaid = true;
        state.paidAmount = total;
        if (latest.isValid())
            state.paidDate = latest;
    } else if (sum > kToleranceCents) {
        state.paidAmount = sum;
        state.isPaid = sum >= total - kToleranceCents;
        if (state.isPaid && latest.isValid())
            state.paidDate = latest;
    }
    // Entries worth nothing leave the state as it was: an invoice marked
    // paid without entries (imported, say) stays paid.
    return state;
}

// Writes the derived state into the invoice at i only when it differs, so
// that a pass over all invoices copies no chunk a running save shares for
// invoices whose state holds. True when it changed.
bool refreshPaidState(RecordList<Invoice> &invoices, qsizetype i)
{
    const PaidState state = derivedPaidState(invoices.at(i));
    if (state == PaidState(invoices.at(i)))
        return false;
    Invoice &invoice = invoices[i];
    invoice.is_paid = state.isPaid;
    invoice.paid_amount = state.paidAmount;
    invoice.paid_date = state.paidDate;
    return true;
}

} // namespace

void InvoiceService::updateInvoicePaymentState(Invoice &invoice)
{
    const PaidState state = derivedPaidState(invoice);
    invoice.is_paid = state.isPaid;
    invoice.paid_amount = state.paidAmount;
    invoice.paid_date = state.paidDate;
}

bool InvoiceService::paidStateMoves(const Invoice &invoice)
{
    return !(derivedPaidState(invoice) == PaidState(invoice));
}

void InvoiceService::recomputeAllInvoicePaymentStates()
{
    RecordList<Invoice> &invoices = d().invoices;
    for (qsizetype i = 0; i < invoices.size(); ++i)
        refreshPaidState(invoices, i);
    m_store.resetCaches();
}

void InvoiceService::updateInvoicePaymentStates()
{
    // Reports the invoices whose state moved, and nothing when none did:
    // lists call this before they read, and must not hear of every invoice.
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Changed);
    QWriteLocker locker(lock());
    RecordList<Invoice> &invoices = d().invoices;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (refreshPaidState(invoices, i))
            notice.add(invoices.at(i).id);
    }
    m_store.resetCaches();
}

bool InvoiceService::applyDocumentUpkeep(const DocumentUpkeep &upkeep)
{
    // A fold is saved with the next save, so that it is done once per house.
    if (upkeep.fold)
        return putFoldInPlace(*upkeep.fold);
    if (upkeep.invoiceIds.isEmpty())
        return true;
    // Paid states brought in line with their entries: saved along with the
    // next change.
    const DataStore::Upkeep scope(m_store);
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Changed);
    if (notice.refused())
        return true;
    QWriteLocker locker(lock());
    RecordList<Invoice> &invoices = d().invoices;
    for (qsizetype n = 0; n < upkeep.invoiceIds.size(); ++n) {
        // Where the invoice stood in the snapshot, unless the list moved
        // since.
        const int id = upkeep.invoiceIds.at(n);
        qsizetype at = upkeep.invoicePositions.at(n);
        if (at >= invoices.size() || invoices.at(at).id != id)
            at = DataStoreLookup::indexOf(invoices, &Invoice::id, id);
        if (at >= 0 && refreshPaidState(invoices, at))
            notice.add(id);
    }
    m_store.resetCaches();
    return true;
}

bool InvoiceService::isInvoiceSettled(const Invoice &invoice)
{
    return InvoiceAccount(invoice).isSettled();
}

qint64 InvoiceService::openCentsAfterEntries(const Invoice &invoice)
{
    return InvoiceAccount(invoice).openCents();
}

// ---- Paying and unpaying ---------------------------------------------------

bool InvoiceService::changeInvoice(int invoiceId, const std::function<bool(Invoice &)> &change)
{
    // Read, change and store under one write lock, so that nothing can slip
    // in between.
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    Invoice *stored = DataStoreLookup::find(d().invoices, &Invoice::id, invoiceId);
    if (!stored)
        return false;
    Invoice copy = *stored;
    if (!change(copy))
        return false;
    copy.updated_at = QDateTime::currentDateTime();
    *stored = copy;
    notice.add(invoiceId);
    return true;
}

InvoiceAccount InvoiceService::accountNoLock(const Invoice &invoice) const
{
    if (invoice.storno_date.isValid() || invoice.booking_id <= 0)
        return InvoiceAccount(invoice);
    const QSet<int> related = bookingRepo().relatedBookingIds(invoice.booking_id);
    QList<const Payment *> payments;
    d().payments.forEachOfBookings(related, [&payments](const Payment &payment) { payments.append(&payment); });
    if (payments.isEmpty())
        return InvoiceAccount(invoice);
    QList<const Invoice *> invoices;
    bool listed = false;
    d().invoices.forEachOfBookings(related, [&](const Invoice &other) {
        // A copy under change stands in for its stored self.
        if (other.id == invoice.id) {
            listed = true;
            invoices.append(&invoice);
        } else {
            invoices.append(&other);
        }
    });
    if (!listed)
        invoices.append(&invoice);
    const InvoiceAccount::Share share = InvoiceAccount::shareOut(invoices, payments).value(invoice.id);
    return InvoiceAccount(invoice, share.cents, share.at);
}

InvoiceAccount InvoiceService::account(const Invoice &invoice) const
{
    QReadLocker locker(lock());
    return accountNoLock(invoice);
}

InvoiceAccount InvoiceService::account(int invoiceId) const
{
    QReadLocker locker(lock());
    const Invoice *stored = DataStoreLookup::find(d().invoices, &Invoice::id, invoiceId);
    return stored ? accountNoLock(*stored) : InvoiceAccount();
}

InvoiceAccounts InvoiceService::accounts() const
{
    QReadLocker locker(lock());
    return InvoiceAccounts(d().bookings, d().payments, d().invoices);
}

InvoiceAccount::Refusal InvoiceService::settleInvoice(int invoiceId, const QDate &paidDate, int paymentMethodId)
{
    using Refusal = InvoiceAccount::Refusal;
    Refusal refusal = Refusal::NoInvoice;
    const QDateTime when = startOfDay(paidDate.isValid() ? paidDate : QDate::currentDate());
    changeInvoice(invoiceId, [&](Invoice &invoice) {
        if (isCancelled(invoice)) {
            refusal = Refusal::Cancelled;
            return false;
        }
        refusal = Refusal::None;
        // Only what is still open is recorded, after what was paid on the
        // invoice and on its booking, so marking an invoice paid never books
        // money a second time. On an invoice already paid, the call
        // corrects the date of the entry that settled it.
        const qint64 open = accountNoLock(invoice).openCents();
        invoice.is_paid = true;
        invoice.paid_amount = invoice.total_amount;
        invoice.paid_date = when;
        invoice.payment_method_id = paymentMethodId;
        if (open > kToleranceCents) {
            InvoicePayment entry;
            entry.invoice_number = invoice.invoice_number;
            entry.payment_date = when;
            entry.amount_cents = open;
            entry.payment_method_id = paymentMethodId;
            invoice.payments.append(entry);
        } else if (!invoice.payments.isEmpty()) {
            invoice.payments.last().payment_date = when;
        }
        return true;
    });
    return refusal;
}

bool InvoiceService::markInvoicePaid(int invoiceId, const QDate &paidDate, int paymentMethodId)
{
    return settleInvoice(invoiceId, paidDate, paymentMethodId) == InvoiceAccount::Refusal::None;
}

bool InvoiceService::markInvoiceUnpaid(int invoiceId)
{
    return changeInvoice(invoiceId, [](Invoice &invoice) {
        invoice.is_paid = false;
        invoice.paid_amount = 0;
        invoice.paid_date = QDateTime();
        invoice.payments.clear();
        return true;
    });
}

InvoiceAccount::Refusal InvoiceService::recordInvoicePayment(int invoiceId, qint64 cents, const QDate &date,
                                                            int paymentMethodId, const QString &note)
{
    using Refusal = InvoiceAccount::Refusal;
    Refusal refusal = Refusal::NoInvoice;
    changeInvoice(invoiceId, [&](Invoice &invoice) {
        const InvoiceAccount before(invoice);
        refusal = before.paymentRefusal(cents, date);
        if (refusal != Refusal::None)
            return false;
        // Marked paid without an entry (imported, or ticked by hand): the
        // entries decide once there are some, so the sum it was paid with
        // becomes its entry first and the new money is more on top.
        if (before.isPaid() && InvoiceAccount::entriesCents(invoice) <= kToleranceCents && invoice.total_amount > kToleranceCents) {
            InvoicePayment marked;
            marked.invoice_number = invoice.invoice_number;
            marked.payment_date = invoice.paid_date.isValid() ? invoice.paid_date
                                                              : startOfDay(invoice.issue_date.date().isValid()
                                                                               ? invoice.issue_date.date()
                                                                               : date);
            marked.amount_cents = Money::subtractCents(invoice.total_amount, InvoiceAccount::entriesCents(invoice));
            marked.payment_method_id = invoice.payment_method_id;
            invoice.payments.append(marked);
        }
        InvoicePayment entry;
        entry.invoice_number = invoice.invoice_number;
        entry.payment_date = startOfDay(date);
        entry.amount_cents = cents;
        entry.payment_method_id = paymentMethodId;
        entry.notes = note;
        invoice.payments.append(entry);
        updateInvoicePaymentState(invoice);
        return true;
    });
    return refusal;
}

bool InvoiceService::addInvoicePayment(int invoiceId, double amount, const QDate &date,
                                  int paymentMethodId, const QString &note)
{
    return recordInvoicePayment(invoiceId, Money::fromEuros(amount), date, paymentMethodId, note)
           == InvoiceAccount::Refusal::None;
}

bool InvoiceService::removeInvoicePayment(int invoiceId, int index)
{
    return changeInvoice(invoiceId, [&](Invoice &invoice) {
        if (index < 0 || index >= invoice.payments.size())
            return false;
        invoice.payments.removeAt(index);
        updateInvoicePaymentState(invoice);
        // The general rule keeps the state of an invoice whose entries are
        // worth nothing; here the entries are all there is to go by, so an
        // invoice they no longer settle is unpaid again.
        if (!isCancelled(invoice)) {
            const qint64 sum = InvoiceAccount::entriesCents(invoice);
            const qint64 total = invoice.total_amount;
            const bool settled = total > kToleranceCents ? sum >= total - kToleranceCents
                                                         : sum > kToleranceCents;
            if (!settled) {
                invoice.is_paid = false;
                invoice.paid_amount = std::max<qint64>(sum, 0);
                invoice.paid_date = QDateTime();
            }
        }
        return true;
    });
}

// ---- Lists -----------------------------------------------------------------

QList<Invoice> InvoiceService::openInvoices(bool withDownPayments) const
{
    return openInvoices(accounts(), withDownPayments);
}

QList<Invoice> InvoiceService::openInvoices(const InvoiceAccounts &accounts, bool withDownPayments) const
{
    QReadLocker locker(lock());
    QList<Invoice> result;
    QSet<QString> seen;
    for (const Invoice &stored : d().invoices) {
        if ((stored.is_down_payment && !withDownPayments) || isCancelled(stored) || stored.total_amount < 1)
            continue;
        if (accounts.of(stored).openCents() <= 0)
            continue;
        Invoice copy = stored;
        updateInvoicePaymentState(copy);
        // The same invoice held twice is listed once; distinct invoices of
        // one booking are all listed, each still asks to be paid.
        const QString key = QStringLiteral("%1|%2|%3")
                                .arg(copy.booking_id)
                                .arg(documentKey(copy.invoice_number, copy.id))
                                .arg(copy.is_down_payment ? 1 : 0);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(copy);
    }

    const auto dueOf = [](const Invoice &i) {
        return i.due_date.isValid() ? i.due_date : i.issue_date;
    };
    std::stable_sort(result.begin(), result.end(), [&](const Invoice &a, const Invoice &b) {
        const QDateTime da = dueOf(a), db = dueOf(b);
        if (da != db)
            return da < db;
        return a.issue_date > b.issue_date;
    });
    return result;
}

QList<Invoice> InvoiceService::invoicesForBookingNoLock(int bookingId) const
{
    const QSet<int> related = bookingRepo().relatedBookingIds(bookingId);
    QList<Invoice> result;
    QSet<QString> seen;
    d().invoices.forEachOfBookings(related, [&](const Invoice &invoice) {
        const QString key = QStringLiteral("%1|%2").arg(
            documentKey(invoice.invoice_number, invoice.id)).arg(invoice.is_down_payment ? 1 : 0);
        if (seen.contains(key))
            return;
        seen.insert(key);
        result.append(invoice);
    });
    return result;
}

QList<Invoice> InvoiceService::invoicesForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return invoicesForBookingNoLock(bookingId);
}

namespace {

template<typename Doc, typename NumberOf>
QList<Doc> documentsOfBookings(const RecordList<Doc> &documents, const QSet<int> &related,
                               NumberOf numberOf)
{
    QList<Doc> result;
    QSet<QString> seen;
    documents.forEachOfBookings(related, [&](const Doc &doc) {
        const QString key = InvoiceService::documentKey(numberOf(doc), doc.id);
        if (seen.contains(key))
            return;
        seen.insert(key);
        result.append(doc);
    });
    return result;
}

} // namespace

QList<Offer> InvoiceService::offersForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return documentsOfBookings(d().offers, bookingRepo().relatedBookingIds(bookingId),
                               [](const Offer &o) { return o.offer_number; });
}

QList<Confirmation> InvoiceService::confirmationsForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return documentsOfBookings(d().confirmations,
                               bookingRepo().relatedBookingIds(bookingId),
                               [](const Confirmation &c) { return c.confirmation_number; });
}

// ---- Payment plans ---------------------------------------------------------

int InvoiceService::addPaymentPlan(int invoiceId, const PaymentPlan &plan)
{
    ChangeNotice notice(m_store, ModelChange::PaymentPlan, ModelChange::Added);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    PaymentPlan copy = plan;
    copy.id = RecordIds::take(d().next_id);
    if (copy.id == 0)
        return 0; // no id left
    copy.invoice_id = invoiceId;
    copy.created_at = QDateTime::currentDateTime();
    copy.updated_at = copy.created_at;
    // Instalments are numbered within their plan, not from the id counter.
    int number = 1;
    for (PaymentPlanEntry &entry : copy.entries) {
        entry.id = number++;
        entry.invoice_id = invoiceId;
        entry.created_at = copy.created_at;
    }
    d().payment_plans.append(copy);
    return notice.added(copy.id);
}

bool InvoiceService::updatePaymentPlan(const PaymentPlan &plan)
{
    ChangeNotice notice(m_store, ModelChange::PaymentPlan, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    PaymentPlan *stored = DataStoreLookup::find(d().payment_plans, &PaymentPlan::id, plan.id);
    if (!stored)
        return false;
    *stored = plan;
    stored->updated_at = QDateTime::currentDateTime();

    notice.add(plan.id);
    return true;
}

bool InvoiceService::deletePaymentPlan(int id)
{
    ChangeNotice notice(m_store, ModelChange::PaymentPlan, ModelChange::Removed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    const int i = DataStoreLookup::indexOf(d().payment_plans, &PaymentPlan::id, id);
    if (i < 0)
        return false;
    d().payment_plans.removeAt(i);

    notice.add(id);
    return true;
}

PaymentPlan *InvoiceService::paymentPlanById(int id)
{
    return DataStoreLookup::find(d().payment_plans, &PaymentPlan::id, id);
}

const PaymentPlan *InvoiceService::paymentPlanById(int id) const
{
    return DataStoreLookup::find(d().payment_plans, &PaymentPlan::id, id);
}

PaymentPlan *InvoiceService::activePaymentPlanForInvoice(int invoiceId)
{
    return const_cast<PaymentPlan *>(std::as_const(*this).activePaymentPlanForInvoice(invoiceId));
}

const PaymentPlan *InvoiceService::activePaymentPlanForInvoice(int invoiceId) const
{
    for (const PaymentPlan &plan : d().payment_plans) {
        if (plan.invoice_id == invoiceId && plan.is_active)
            return &plan;
    }
    return nullptr;
}

// ---- Older file format -----------------------------------------------------

QString InvoiceService::takeLinkedZqdbPath()
{
    QWriteLocker locker(lock());
    QString path = d().linked_zqdb_path;
    d().linked_zqdb_path.clear();
    return path;
}

bool InvoiceService::reconcileInvoices(const std::function<bool(RecordList<Invoice> &)> &merge)
{
    ChangeNotice notice(m_store, ModelChange::Invoice, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    bool changed = merge && merge(d().invoices);
    RecordList<Invoice> &invoices = d().invoices;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        const Invoice &before = invoices.at(i);
        const bool wasPaid = before.is_paid;
        const qint64 paidAmount = before.paid_amount;
        const QDateTime paidDate = before.paid_date;
        if (!refreshPaidState(invoices, i))
            continue;
        const Invoice &after = invoices.at(i);
        if (after.is_paid != wasPaid || qAbs(after.paid_amount - paidAmount) > kToleranceCents
            || after.paid_date != paidDate)
            changed = true;
    }
    m_store.resetCaches();
    if (changed)
        notice.commit();
    return changed;
}
