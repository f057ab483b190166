#include "receivables/statementmatcher.h"

#include "receivables/bankstatement.h"

#include "foundation/money.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kFingerprintTag = QStringLiteral("Import-ID: ");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// Every line's rank among the lines before it with the same account, date,
// cents, reference and purpose.
QList<int> ranks(const QList<BankTransaction> &lines)
{
    QHash<QString, int> seen;
    QList<int> result;
    result.reserve(lines.size());
    for (const BankTransaction &t : lines) {
        const QString key = QStringLiteral("%1|%2|%3|%4")
                                .arg(t.date.toString(Qt::ISODate))
                                .arg(StatementMatcher::toCents(t.amount))
                                .arg(t.reference, t.purpose);
        result.append(seen[key]++);
    }
    return result;
}

QSet<QString> bookedFingerprints(const DataStore &store)
{
    QSet<QString> result;
    const auto collect = [&result](const QString &note) {
        const int at = note.lastIndexOf(kFingerprintTag);
        if (at >= 0)
            result.insert(note.mid(at + kFingerprintTag.size()).trimmed());
    };
    for (const Invoice &invoice : store.invoices()) {
        for (const InvoicePayment &payment : invoice.payments)
            collect(payment.notes);
    }
    for (const Payment &payment : store.paymentList())
        collect(payment.notes);
    return result;
}

// The substrings of the text that start and end at word edges, up to
// maxLength characters: the places a whole-word number can stand.
QSet<QString> wordSpans(const QString &text, int maxLength)
{
    QSet<QString> spans;
    const int n = static_cast<int>(text.size());
    for (int start = 0; start < n; ++start) {
        if (!isWordChar(text.at(start)) && text.at(start).isSpace())
            continue;
        if (start > 0 && isWordChar(text.at(start - 1)) && isWordChar(text.at(start)))
            continue;
        for (int end = start + 1; end <= n && end - start <= maxLength; ++end) {
            if (end < n && isWordChar(text.at(end - 1)) && isWordChar(text.at(end)))
                continue;
            spans.insert(text.mid(start, end - start));
        }
    }
    return spans;
}

bool fitsPartially(qint64 cents, qint64 open)
{
    // 80 % inclusive to 101 % exclusive, in whole cents.
    return cents * 100 >= open * 80 && cents * 100 < open * 101;
}

} // namespace

namespace StatementMatcher {

qint64 openCents(const Invoice &invoice)
{
    // Without entries the stored state stands (a cancelled invoice counts
    // as settled either way); only entries need the model's recount.
    if (invoice.payments.isEmpty())
        return InvoiceService::isInvoiceSettled(invoice) ? 0
                                                         : std::max<qint64>(0, invoice.total_amount - invoice.paid_amount);
    Invoice copy = invoice;
    InvoiceService::updateInvoicePaymentState(copy);
    if (InvoiceService::isInvoiceSettled(copy))
        return 0;
    return std::max<qint64>(0, copy.total_amount - copy.paid_amount);
}

bool isOpen(const Invoice &invoice)
{
    return openCents(invoice) > 0;
}

qint64 toCents(double euros)
{
    return Money::fromEuros(euros);
}

bool containsWord(const QString &text, const QString &word, Qt::CaseSensitivity cs)
{
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from, cs);
        if (at < 0)
            return false;
        const qsizetype end = at + word.size();
        const bool startOk = at == 0 || !isWordChar(text.at(at - 1)) || !isWordChar(word.front());
        const bool endOk = end == text.size() || !isWordChar(text.at(end)) || !isWordChar(word.back());
        if (startOk && endOk)
            return true;
        from = at + 1;
    }
}

QString fingerprint(const QString &accountId, const BankTransaction &t, int rank)
{
    const QString key = QStringList{accountId.trimmed(), t.date.toString(Qt::ISODate),
                                    QString::number(toCents(t.amount)), t.reference, t.purpose,
                                    QString::number(rank)}
                            .join(QChar(0x1F));
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(20));
}

QString paymentNote(const BankTransaction &t, const QString &print)
{
    return QStringLiteral("Kontoauszug: %1 | Ref: %2").arg(t.counterparty, t.reference) + QStringLiteral(" | ")
        + kFingerprintTag + print;
}

ApplyResult apply(DataStore &store, const BankStatementParser &parser)
{
    ApplyResult result;
    const QList<int> rank = ranks(parser.transactions());
    QHash<int, qint64> open;
    for (const Invoice &invoice : store.invoices())
        open.insert(invoice.id, openCents(invoice));

    for (int i = 0; i < parser.count(); ++i) {
        const BankTransaction &t = parser.transaction(i);
        if (!t.isMatched || t.alreadyImported || t.matchedAmount <= 0)
            continue;
        const QString note = paymentNote(t, fingerprint(parser.summary().accountId, t, rank.at(i)));
        if (t.matchedInvoiceId > 0) {
            // Never more than what is open now: two lines on one invoice, or
            // a payment booked since the import, must not overpay it.
            qint64 &left = open[t.matchedInvoiceId];
            const qint64 cents = std::min(toCents(t.matchedAmount), left);
            if (cents <= 0)
                continue;
            if (!store.invoicing().addInvoicePayment(t.matchedInvoiceId, Money::toEuros(cents), t.date, 0, note))
                continue;
            left -= cents;
            ++result.count;
            result.sum += Money::toEuros(cents);
        } else if (t.matchedBookingId > 0) {
            Payment payment;
            payment.booking_id = t.matchedBookingId;
            payment.payment_date = QDateTime(t.date, QTime(12, 0));
            payment.setAmount(t.matchedAmount);
            payment.method = QStringLiteral("Banküberweisung");
            payment.notes = note;
            if (store.records().addPayment(payment) <= 0)
                continue;
            ++result.count;
            result.sum += t.matchedAmount;
        }
    }
    if (result.count > 0)
        store.invoicing().updateInvoicePaymentStates();
    return result;
}

} // namespace StatementMatcher

using namespace StatementMatcher;

void BankStatementParser::markAlreadyImported(const DataStore *store)
{
    if (!store)
        return;
    const QSet<QString> booked = bookedFingerprints(*store);
    const QList<int> rank = ranks(m_transactions);
    for (int i = 0; i < count(); ++i) {
        BankTransaction &t = m_transactions[i];
        t.alreadyImported = booked.contains(fingerprint(m_summary.accountId, t, rank.at(i)));
    }
}

namespace {

// Positions in a list, looked up by the whole-word pieces of a text.
class WordIndex
{
public:
    void reserve(qsizetype size) { m_positions.reserve(size); }
    void add(const QString &word, int position)
    {
        if (word.isEmpty())
            return;
        m_positions.insert(word, position);
        m_longest = std::max(m_longest, static_cast<int>(word.size()));
    }
    void collect(const QString &text, QList<int> &into) const
    {
        if (m_positions.isEmpty())
            return;
        for (const QString &span : wordSpans(text, m_longest))
            into += m_positions.values(span);
    }

private:
    QMultiHash<QString, int> m_positions;
    int m_longest = 0;
};

void sortUnique(QList<int> &positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

// Last names in lower case by guest id, taken once per pass: the model
// looks guests up one by one through the whole list.
QHash<int, QString> lastNamesById(const DataStore &store)
{
    const QList<Guest> guests = store.guests();
    QHash<int, QString> names;
    names.reserve(guests.size());
    for (const Guest &guest : guests)
        names.insert(guest.id, guest.last_name.trimmed().toLower());
    return names;
}

} // namespace

void BankStatementParser::matchInvoices(const DataStore *store)
{
    if (!store)
        return;
    const QList<Invoice> invoices = store->invoices();
    // Model order decides among the candidates; the indexes only find them:
    // every match needs the invoice number or the guest's last name.
    QHash<int, qint64> open;
    QHash<int, int> positionOf;
    QList<QString> lastNames(invoices.size());
    WordIndex byNumber, byName;
    byNumber.reserve(invoices.size());
    byName.reserve(invoices.size());
    open.reserve(invoices.size());
    positionOf.reserve(invoices.size());
    const QHash<int, QString> names = lastNamesById(*store);
    for (int i = 0; i < invoices.size(); ++i) {
        const Invoice &invoice = invoices.at(i);
        positionOf.insert(invoice.id, i);
        const qint64 left = openCents(invoice);
        if (left <= 0)
            continue;
        open.insert(i, left);
        byNumber.add(invoice.invoice_number, i);
        const Booking *booking =
            invoice.booking_id > 0 ? store->bookingService().bookingById(invoice.booking_id) : nullptr;
        if (booking) {
            lastNames[i] = names.value(booking->guest_id);
            byName.add(lastNames.at(i), i);
        }
    }
    // Matches already made take their share first.
    for (const BankTransaction &t : std::as_const(m_transactions)) {
        if (t.isMatched && t.matchedInvoiceId > 0 && positionOf.contains(t.matchedInvoiceId)) {
            const int i = positionOf.value(t.matchedInvoiceId);
            if (open.contains(i))
                open[i] -= toCents(t.matchedAmount);
        }
    }

    for (BankTransaction &t : m_transactions) {
        if (t.isMatched || t.alreadyImported || t.amount <= 0)
            continue;
        const qint64 cents = toCents(t.amount);
        const QString search = t.reference + QLatin1Char(' ') + t.purpose + QLatin1Char(' ') + t.counterparty;
        QList<int> candidates;
        byNumber.collect(search, candidates);
        byName.collect(t.counterparty.toLower(), candidates);
        byName.collect(t.purpose.toLower(), candidates);
        sortUnique(candidates);

        for (const int i : std::as_const(candidates)) {
            const qint64 left = open.value(i, 0);
            if (left <= 0)
                continue;
            const Invoice &invoice = invoices.at(i);
            const bool numberFound = containsWord(search, invoice.invoice_number, Qt::CaseSensitive);
            QString type;
            qint64 amount = 0;
            if (cents == left || cents == invoice.total_amount) {
                const QString &lastName = lastNames.at(i);
                if (numberFound || containsWord(t.counterparty, lastName, Qt::CaseInsensitive)
                    || containsWord(t.purpose, lastName, Qt::CaseInsensitive)) {
                    type = QStringLiteral("auto");
                    amount = std::min(cents, left);
                }
            }
            if (type.isEmpty() && numberFound && fitsPartially(cents, left)) {
                type = QStringLiteral("partial");
                amount = cents;
            }
            if (type.isEmpty())
                continue;
            t.isMatched = true;
            t.matchedInvoiceId = invoice.id;
            t.matchedAmount = Money::toEuros(amount);
            t.matchType = type;
            // What this line pays is no longer open for the next one.
            open[i] = left - amount;
            break;
        }
    }
}

void BankStatementParser::matchBookings(const DataStore *store)
{
    if (!store)
        return;
    const QList<Booking> bookings = store->bookings();
    QHash<int, qint64> paid;
    for (const Payment &payment : store->paymentList())
        paid[payment.booking_id] += payment.amount_cents;
    QList<qint64> rest(bookings.size());
    QList<QString> lastNames(bookings.size());
    WordIndex byName;
    byName.reserve(bookings.size());
    const QHash<int, QString> names = lastNamesById(*store);
    for (int i = 0; i < bookings.size(); ++i) {
        rest[i] = bookings.at(i).totalPriceCents() - paid.value(bookings.at(i).id);
        lastNames[i] = names.value(bookings.at(i).guest_id);
        byName.add(lastNames.at(i), i);
    }

    for (BankTransaction &t : m_transactions) {
        if (t.isMatched || t.alreadyImported || t.amount <= 0)
            continue;
        const qint64 cents = toCents(t.amount);
        QList<int> candidates;
        byName.collect(t.counterparty.toLower(), candidates);
        byName.collect(t.purpose.toLower(), candidates);
        sortUnique(candidates);
        for (const int i : std::as_const(candidates)) {
            const Booking &booking = bookings.at(i);
            // A name alone is too weak: the amount must be the stay's total
            // or what is still unpaid on it.
            if (cents != booking.totalPriceCents() && cents != rest.at(i))
                continue;
            const QString &lastName = lastNames.at(i);
            if (!containsWord(t.counterparty, lastName, Qt::CaseInsensitive)
                && !containsWord(t.purpose, lastName, Qt::CaseInsensitive))
                continue;
            t.isMatched = true;
            t.matchedBookingId = booking.id;
            t.matchedAmount = t.amount;
            t.matchType = QStringLiteral("auto_booking");
            rest[i] -= cents;
            break;
        }
    }
}

void BankStatementParser::setManualMatch(int index, int invoiceId, double amount)
{
    if (index < 0 || index >= count())
        return;
    BankTransaction &t = m_transactions[index];
    t.isMatched = true;
    t.matchedInvoiceId = invoiceId;
    t.matchedAmount = amount;
    t.matchType = QStringLiteral("manual");
}

void BankStatementParser::clearMatch(int index)
{
    if (index < 0 || index >= count())
        return;
    BankTransaction &t = m_transactions[index];
    t.isMatched = false;
    t.matchedInvoiceId = 0;
    t.matchedBookingId = 0;
    t.matchedAmount = 0.0;
    t.matchType.clear();
}
