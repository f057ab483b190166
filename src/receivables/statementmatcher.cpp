#include "receivables/statementmatcher.h"

#include "receivables/bankstatement.h"
#include "receivables/personname.h"

#include "foundation/idslots.h"
#include "foundation/money.h"
#include "foundation/workthreads.h"
#include "model/bookingaccount.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "model/stayrules.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const QString kFingerprintTag = QStringLiteral("Import-ID: ");

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// The text a line's mark is made of: field 86 as read, which earlier
// imports took as the purpose, or the purpose of a CSV line.
const QString &markText(const BankTransaction &t)
{
    return t.information.isEmpty() ? t.purpose : t.information;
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
                                .arg(t.reference, markText(t));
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
    // A const list: walking the model's copy must not detach it.
    const RecordList<Invoice> invoices = store.invoices();
    for (const Invoice &invoice : invoices) {
        for (const InvoicePayment &payment : invoice.payments)
            collect(payment.notes);
    }
    for (const Payment &payment : store.paymentList())
        collect(payment.notes);
    return result;
}

// Whether `cents` is what the settled invoice was paid with: its total,
// or one of its payments.
bool paysAgain(const Invoice &invoice, qint64 cents)
{
    if (cents == invoice.total_amount)
        return true;
    for (const InvoicePayment &payment : invoice.payments) {
        if (payment.amount_cents == cents)
            return true;
    }
    return false;
}

// What is still open on a booking of this total with these payments.
qint64 restCents(qint64 total, const BookingAccount::PaymentSums &paid)
{
    return total - Money::fromEuros(BookingAccount::paidOf(Money::toEuros(total), paid.byBooking, paid.byInvoices));
}

bool fitsPartially(qint64 cents, qint64 open)
{
    // 80 % inclusive to 101 % exclusive, in whole cents.
    return cents * 100 >= open * 80 && cents * 100 < open * 101;
}

} // namespace

namespace StatementMatcher {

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
                                    QString::number(toCents(t.amount)), t.reference, markText(t),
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

bool isTransferMethod(const QString &text)
{
    const QStringList words = PersonName::words(text);
    for (const QString &word : words) {
        if (word.endsWith(QLatin1String("ueberweisung")) || word == QLatin1String("uew")
            || word == QLatin1String("transfer"))
            return true;
    }
    return false;
}

int transferMethodId(const DataStore &store)
{
    int first = 0;
    const QList<PaymentMethod> methods = store.paymentMethods();
    for (const PaymentMethod &method : methods) {
        if (!method.is_active || !(isTransferMethod(method.name) || isTransferMethod(method.abbreviation)))
            continue;
        if (method.is_default)
            return method.id;
        if (first == 0)
            first = method.id;
    }
    return first;
}

QList<OpenBooking> openBookings(const DataStore &store)
{
    QList<Booking> bookings;
    QList<int> ids;
    const RecordList<Booking> all = store.bookings();
    for (const Booking &booking : all) {
        if (StayRules::isCancelled(booking.status))
            continue;
        bookings.append(booking);
        ids.append(booking.id);
    }
    const QHash<int, double> totals = BookingAccount::totals(store, bookings);
    const QHash<int, BookingAccount::PaymentSums> paid = BookingAccount::paymentSums(store, ids);
    QList<OpenBooking> result;
    for (const Booking &booking : std::as_const(bookings)) {
        const qint64 open = restCents(toCents(totals.value(booking.id)), paid.value(booking.id));
        if (open > 0)
            result.append({booking.id, open});
    }
    return result;
}

ApplyResult apply(DataStore &store, const BankStatementParser &parser, int paymentMethodId)
{
    ApplyResult result;
    // Booking payments keep the method by name, invoice payments by id.
    const PaymentMethod *method = store.reference().paymentMethodById(paymentMethodId);
    const QString methodName = method ? method->name : QString();
    if (!method)
        paymentMethodId = 0;
    const QList<int> rank = ranks(parser.transactions());
    // What is open on each invoice's account, the booking payments gone
    // through once for the whole statement.
    QHash<int, qint64> open;
    {
        const InvoiceAccounts accounts = store.invoicing().accounts();
        const RecordList<Invoice> invoices = store.invoices();
        for (const Invoice &invoice : invoices)
            open.insert(invoice.id, accounts.of(invoice).openCents());
    }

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
            if (store.invoicing().recordInvoicePayment(t.matchedInvoiceId, cents, t.date, paymentMethodId, note)
                != InvoiceAccount::Refusal::None)
                continue;
            left -= cents;
            ++result.count;
            result.sum += Money::toEuros(cents);
        } else if (t.matchedBookingId > 0) {
            Payment payment;
            payment.booking_id = t.matchedBookingId;
            payment.payment_date = QDateTime(t.date, QTime(12, 0));
            payment.setAmount(t.matchedAmount);
            payment.method = methodName;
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

namespace {

// Entries by a hash: one open-addressing table over the entries' hashes,
// made in one pass after the last add. An entry is a number the caller
// gives meaning to; a hash may stand for several entries, and an entry may
// come back for another key of the same hash.
class HashTable
{
public:
    void reserve(qsizetype size) { m_hashes.reserve(size); }
    // The entry's number is its order of adding, from 0.
    void add(size_t hash) { m_hashes.append(hash); }
    qsizetype size() const { return m_hashes.size(); }
    void build()
    {
        qsizetype size = 16;
        while (size < 2 * m_hashes.size())
            size *= 2;
        m_mask = size_t(size - 1);
        m_slots.fill(0, size);
        for (qsizetype e = 0; e < m_hashes.size(); ++e) {
            size_t slot = m_hashes.at(e) & m_mask;
            while (m_slots.at(slot) != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = int(e + 1);
        }
    }
    template<typename Each>
    void forEach(size_t hash, Each each) const
    {
        if (m_slots.isEmpty())
            return;
        for (size_t slot = hash & m_mask; m_slots.at(slot) != 0; slot = (slot + 1) & m_mask) {
            const int e = m_slots.at(slot) - 1;
            if (m_hashes.at(e) == hash)
                each(e);
        }
    }

private:
    QList<size_t> m_hashes;
    QList<int> m_slots; // entry + 1, 0 for a free slot
    size_t m_mask = 0;
};

// Positions in a list by a text key, for many lookups of pieces of other
// texts, looked up by views, so a lookup allocates nothing. A key may stand
// for several positions.
class KeyIndex
{
public:
    void reserve(qsizetype size)
    {
        m_keys.reserve(size);
        m_table.reserve(size);
        m_positions.reserve(size);
    }
    void add(const QString &key, int position)
    {
        m_keys.append(key);
        m_table.add(qHash(QStringView(key)));
        m_positions.append(position);
    }
    // After the last add, before the first lookup.
    void build() { m_table.build(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    void collect(QStringView key, QList<int> &into) const
    {
        m_table.forEach(qHash(key), [&](int e) {
            if (m_keys.at(e) == key)
                into.append(m_positions.at(e));
        });
    }

private:
    QList<QString> m_keys;
    HashTable m_table;
    QList<int> m_positions;
};

// Positions in a list, looked up by the whole-word pieces of a text.
class WordIndex
{
public:
    void reserve(qsizetype size) { m_index.reserve(size); }
    void add(const QString &word, int position)
    {
        if (word.isEmpty())
            return;
        m_index.add(word, position);
        const qsizetype length = word.size();
        if (length >= m_lengths.size())
            m_lengths.resize(length + 1, false);
        m_lengths[length] = true;
    }
    void build() { m_index.build(); }
    // The pieces that start and end at word edges, and not at a space, are
    // the places a whole-word number can stand; only the lengths some key
    // has are looked up.
    void collect(const QString &text, QList<int> &into) const
    {
        if (m_index.isEmpty())
            return;
        const QStringView view(text);
        const qsizetype n = view.size();
        const qsizetype longest = m_lengths.size() - 1;
        for (qsizetype start = 0; start < n; ++start) {
            if (view.at(start).isSpace())
                continue;
            if (start > 0 && isWordChar(view.at(start - 1)) && isWordChar(view.at(start)))
                continue;
            for (qsizetype end = start + 1; end <= n && end - start <= longest; ++end) {
                if (end < n && isWordChar(view.at(end - 1)) && isWordChar(view.at(end)))
                    continue;
                if (m_lengths.at(end - start))
                    m_index.collect(view.sliced(start, end - start), into);
            }
        }
    }

private:
    KeyIndex m_index;
    QList<bool> m_lengths; // by length: whether a key has it
};

// Positions in a list by the first word of the guest's surname and an
// amount in cents, looked up by the folded words and the amount of a
// statement line. With real names a surname alone has hundreds of
// candidates; a match needs the amount too, and with it there are few.
// The keys are kept only as hashes: a position may come back for another
// key of the same hash, so the caller checks name and amount of every
// candidate, as it must anyway.
class NameAmountIndex
{
public:
    void reserve(qsizetype size)
    {
        m_table.reserve(size);
        m_positions.reserve(size);
    }
    // `word` is qHash() of the surname's first word.
    void add(size_t word, qint64 cents, int position)
    {
        m_table.add(hashOf(word, cents));
        m_positions.append(position);
    }
    // After the last add, before the first lookup.
    void build() { m_table.build(); }
    // After build(): what a line has just paid leaves a new amount open on
    // that position, which a later line may pay. These few sit beside the
    // table.
    void addLate(size_t word, qint64 cents, int position)
    {
        if (cents > 0)
            m_late[hashOf(word, cents)].append(position);
    }
    void collect(const QStringList &words, qint64 cents, QList<int> &into) const
    {
        for (const QString &word : words) {
            const size_t hash = hashOf(qHash(word), cents);
            m_table.forEach(hash, [&](int e) { into.append(m_positions.at(e)); });
            const auto late = m_late.constFind(hash);
            if (late != m_late.cend())
                into += *late;
        }
    }

private:
    static size_t hashOf(size_t word, qint64 cents) { return qHashMulti(word, cents); }
    HashTable m_table;
    QList<int> m_positions;
    QHash<size_t, QList<int>> m_late;
};

void sortUnique(QList<int> &positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

// The folded surnames of the guests, each told apart by a key. A house
// has a few hundred surnames among tens of thousands of guests, so each
// text is folded once, and what is asked of a surname (is it named in the
// statement?) is asked once per key.
class Surnames
{
public:
    explicit Surnames(const DataStore &store)
        : m_guests(store.guests())
        , m_guestAt(m_guests, [](const Guest &guest) { return guest.id; })
    {
        QHash<QString, int> keyOfText;
        m_keyAt.reserve(m_guests.size());
        for (const Guest &guest : m_guests) {
            auto it = keyOfText.constFind(guest.last_name);
            if (it == keyOfText.cend()) {
                const QStringList words = PersonName::words(guest.last_name);
                int key = -1;
                if (!words.isEmpty()) {
                    key = int(m_words.size());
                    m_words.append(words);
                    m_hashes.append(qHash(words.first()));
                }
                it = keyOfText.insert(guest.last_name, key);
            }
            m_keyAt.append(*it);
        }
    }
    // The key of the guest's surname, -1 for no guest or a surname of no
    // words.
    int keyOf(int guestId) const
    {
        const qsizetype at = m_guestAt.slotOf(guestId);
        return at < 0 ? -1 : m_keyAt.at(at);
    }
    qsizetype count() const { return m_words.size(); }
    const QStringList &words(int key) const { return key < 0 ? m_none : m_words.at(key); }
    // qHash() of the surname's first word.
    size_t hash(int key) const { return m_hashes.at(key); }

private:
    const RecordList<Guest> m_guests;
    const IdSlots m_guestAt;
    QList<int> m_keyAt; // by the guest's place
    QList<QStringList> m_words; // by key
    QList<size_t> m_hashes; // by key
    const QStringList m_none;
};

// The words a line names its payer with: the account holder, the payer on
// whose behalf, and the purpose.
QStringList payerWords(const BankTransaction &t)
{
    return PersonName::words(t.counterparty + QLatin1Char(' ') + t.ultimateParty + QLatin1Char(' ') + t.purpose);
}

// Where an invoice number may stand: the references and the purpose.
QString searchText(const BankTransaction &t)
{
    return QStringList{t.reference, t.purpose, t.endToEndReference, t.customerReference, t.counterparty}.join(
        QLatin1Char(' '));
}

bool isCandidateLine(const BankTransaction &t)
{
    return !t.isMatched && !t.alreadyImported && t.amount > 0;
}

// Statement lines are shared out among a few threads in pieces of this
// many: each thread must be given a core before the work is done, which
// on a busy machine costs more than the pieces it would take.
constexpr qsizetype kChunk = 512;
constexpr int kLineThreads = 4;

qsizetype chunks(qsizetype lines)
{
    return (lines + kChunk - 1) / kChunk;
}

} // namespace

// What the marks and both passes of one import read from the model: the
// bookings with their place by id, the folded surname of each guest, what
// is open on each invoice and where its number stands, what is paid and
// what each booking costs, and the marks of booked lines. None of it
// depends on the statement, so it is read while the file is. The pieces
// are read at once, each on a thread of its own; they share the model's
// lists and copy no record. The lock-free look-ups are safe there: every
// change is made on the window thread, which waits for the reading before
// it turns its event loop again.
class BankStatementParser::ModelReading
{
public:
    ModelReading(const DataStore &store, bool marks)
        : m_store(store)
        , m_bookings(store.bookings())
        , m_invoices(store.invoices())
        , m_marks(marks)
    {
        m_done = WorkThreads::run([this] {
            try {
                WorkThreads::forEach(kPieces, [this](qsizetype piece) { read(int(piece)); }, kPieces);
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
    }
    ~ModelReading() { m_done.waitForFinished(); }
    ModelReading(const ModelReading &) = delete;
    ModelReading &operator=(const ModelReading &) = delete;

    // Until every piece is read; rethrows what a piece threw.
    void wait()
    {
        m_done.waitForFinished();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    const DataStore &store() const { return m_store; }
    const RecordList<Booking> &bookings() const { return m_bookings; }
    const RecordList<Invoice> &invoices() const { return m_invoices; }
    const Surnames &surnames() const { return *m_names; }
    int surnameKeyAt(int place) const { return m_surnameKeys.at(place); }
    int invoiceSurnameKeyAt(int place) const { return m_invoiceSurnameKeys.at(place); }
    // What is open on the invoice's account; -1 for one that can not be
    // paid: cancelled, or of no positive total.
    qint64 invoiceOpenAt(int place) const { return m_invoiceOpen.at(place); }
    const WordIndex &invoiceNumbers() const { return m_numbers; }
    const BookingAccount::PaymentSums &paidAt(int place) const { return m_sums.at(place); }
    qint64 totalAt(int place) const { return m_totals.at(place); }
    const QSet<QString> &booked() const { return m_booked; }

private:
    static constexpr int kPieces = 6;
    void read(int piece)
    {
        switch (piece) {
        case 0: {
            m_names = std::make_unique<Surnames>(m_store);
            m_surnameKeys.reserve(m_bookings.size());
            for (const Booking &booking : m_bookings)
                m_surnameKeys.append(m_names->keyOf(booking.guest_id));
            const IdSlots placeOf(m_bookings, [](const Booking &booking) { return booking.id; });
            m_invoiceSurnameKeys.reserve(m_invoices.size());
            for (const Invoice &invoice : m_invoices) {
                const qsizetype place = invoice.booking_id > 0 ? placeOf.slotOf(invoice.booking_id) : -1;
                m_invoiceSurnameKeys.append(place >= 0 ? m_surnameKeys.at(place) : -1);
            }
            break;
        }
        case 1: {
            // What is open is the account's: money paid on the booking
            // counts already.
            const InvoiceAccounts accounts = m_store.invoicing().accounts();
            m_invoiceOpen.reserve(m_invoices.size());
            for (const Invoice &invoice : m_invoices)
                m_invoiceOpen.append(isPayable(invoice) ? accounts.of(invoice).openCents() : -1);
            break;
        }
        case 2:
            // Both passes ask, for most bookings of the house.
            m_sums = BookingAccount::paymentSumsInOrder(m_store, m_bookings);
            break;
        case 3:
            // As the booking's windows and invoices show it (extras,
            // discount, the room type's rate for one without a price).
            m_totals = BookingAccount::totalCentsInOrder(m_store, m_bookings);
            break;
        case 4:
            if (m_marks)
                m_booked = bookedFingerprints(m_store);
            break;
        case 5: {
            // Settled invoices are found by number too, to tell a second
            // transfer of a paid one.
            m_numbers.reserve(m_invoices.size());
            int place = 0;
            for (const Invoice &invoice : m_invoices) {
                if (isPayable(invoice))
                    m_numbers.add(invoice.invoice_number, place);
                ++place;
            }
            m_numbers.build();
            break;
        }
        }
    }

    static bool isPayable(const Invoice &invoice)
    {
        return invoice.total_amount > 0 && !invoice.storno_date.isValid();
    }

    const DataStore &m_store;
    const RecordList<Booking> m_bookings;
    const RecordList<Invoice> m_invoices;
    const bool m_marks;
    std::unique_ptr<Surnames> m_names;
    QList<int> m_surnameKeys; // of each booking's guest
    QList<int> m_invoiceSurnameKeys; // of each invoice's booking's guest
    QList<qint64> m_invoiceOpen;
    WordIndex m_numbers; // invoice places by number
    QList<BookingAccount::PaymentSums> m_sums;
    QList<qint64> m_totals;
    QSet<QString> m_booked;
    std::exception_ptr m_failure;
    QFuture<void> m_done;
};

// The model's reading and the words each line names its payer with.
class BankStatementParser::MatchContext
{
public:
    MatchContext(const ModelReading &reading, const QList<BankTransaction> &lines)
        : m_reading(reading)
        , m_payers(lines.size())
    {
        QStringList *payers = m_payers.data();
        WorkThreads::forEach(chunks(lines.size()), [&](qsizetype chunk) {
            for (qsizetype l = chunk * kChunk; l < std::min(lines.size(), (chunk + 1) * kChunk); ++l)
                if (isCandidateLine(lines.at(l)))
                    payers[l] = payerWords(lines.at(l));
        }, kLineThreads);
    }

    const DataStore &store() const { return m_reading.store(); }
    const RecordList<Booking> &bookings() const { return m_reading.bookings(); }
    // The guests' surnames, and the key of the booking's guest's surname.
    const Surnames &surnames() const { return m_reading.surnames(); }
    int surnameKeyAt(int place) const { return m_reading.surnameKeyAt(place); }
    // Taken before the passes, so a line the invoice pass matched keeps its
    // words for nothing: the booking pass skips it anyway.
    const QStringList &payerOf(int line) const { return m_payers.at(line); }
    // What is paid on the booking, by itself and by its invoices.
    const BookingAccount::PaymentSums &paidAt(int place) const { return m_reading.paidAt(place); }
    // The invoices, what is open on each (-1: not to be paid) and the key
    // of its guest's surname, and their places by number.
    const RecordList<Invoice> &invoices() const { return m_reading.invoices(); }
    qint64 invoiceOpenAt(int place) const { return m_reading.invoiceOpenAt(place); }
    int invoiceSurnameKeyAt(int place) const { return m_reading.invoiceSurnameKeyAt(place); }
    const WordIndex &invoiceNumbers() const { return m_reading.invoiceNumbers(); }
    qint64 totalAt(int place) const { return m_reading.totalAt(place); }

private:
    const ModelReading &m_reading;
    QList<QStringList> m_payers;
};

void BankStatementParser::markAlreadyImported(const DataStore *store)
{
    if (!store)
        return;
    markAlreadyImported(bookedFingerprints(*store));
}

void BankStatementParser::markAlreadyImported(const QSet<QString> &booked)
{
    const QList<int> rank = ranks(m_transactions);
    BankTransaction *lines = m_transactions.data(); // detached here, not on the threads
    const QString &accountId = m_summary.accountId;
    // Each mark is a hash of the line's texts: the lines are shared out.
    const qsizetype n = m_transactions.size();
    WorkThreads::forEach(chunks(n), [&](qsizetype chunk) {
        for (qsizetype i = chunk * kChunk; i < std::min(n, (chunk + 1) * kChunk); ++i)
            lines[i].alreadyImported = booked.contains(fingerprint(accountId, lines[i], rank.at(i)));
    }, kLineThreads);
}

std::shared_ptr<BankStatementParser::ModelReading> BankStatementParser::readModel(const DataStore *store)
{
    return store ? std::make_shared<ModelReading>(*store, true) : nullptr;
}

void BankStatementParser::markAndMatch(const std::shared_ptr<ModelReading> &reading)
{
    if (!reading)
        return;
    reading->wait();
    markAlreadyImported(reading->booked());
    MatchContext context(*reading, m_transactions);
    matchInvoices(context);
    matchBookings(context);
}

void BankStatementParser::match(const DataStore *store)
{
    if (!store)
        return;
    ModelReading reading(*store, false);
    reading.wait();
    MatchContext context(reading, m_transactions);
    matchInvoices(context);
    matchBookings(context);
}

void BankStatementParser::matchInvoices(const DataStore *store)
{
    if (!store)
        return;
    ModelReading reading(*store, false);
    reading.wait();
    MatchContext context(reading, m_transactions);
    matchInvoices(context);
}

void BankStatementParser::matchBookings(const DataStore *store)
{
    if (!store)
        return;
    ModelReading reading(*store, false);
    reading.wait();
    MatchContext context(reading, m_transactions);
    matchBookings(context);
}

void BankStatementParser::matchInvoices(MatchContext &context)
{
    const RecordList<Invoice> &invoices = context.invoices();

    // What the statement's matches already pay, by invoice and by booking.
    QHash<int, qint64> invoiceMatched, bookingMatched;
    for (const BankTransaction &t : std::as_const(m_transactions)) {
        if (t.isMatched && t.matchedInvoiceId > 0)
            invoiceMatched[t.matchedInvoiceId] += toCents(t.matchedAmount);
        else if (t.isMatched && t.matchedBookingId > 0)
            bookingMatched[t.matchedBookingId] += toCents(t.matchedAmount);
    }
    // Model order decides among the candidates; the indexes only find them:
    // every match needs the invoice number or the guest's surname, and by
    // name only an invoice still open is found.
    const Surnames &names = context.surnames();
    const WordIndex &byNumber = context.invoiceNumbers();
    QList<qint64> open(invoices.size(), 0);
    QList<int> surnames(invoices.size(), -1); // the key of each open invoice's guest's surname
    QHash<int, QList<int>> openByMatchedBooking;
    for (int i = 0; i < invoices.size(); ++i) {
        const qint64 left = context.invoiceOpenAt(i);
        if (left <= 0)
            continue;
        open[i] = left;
        const int bookingId = invoices.at(i).booking_id;
        if (bookingId <= 0)
            continue;
        if (!bookingMatched.isEmpty() && bookingMatched.contains(bookingId))
            openByMatchedBooking[bookingId] << i;
        surnames[i] = context.invoiceSurnameKeyAt(i);
    }

    // A line of this statement already matched to the booking pays its
    // open invoices in model order, as it will once booked.
    for (auto it = openByMatchedBooking.cbegin(); it != openByMatchedBooking.cend(); ++it) {
        qint64 credit = bookingMatched.value(it.key());
        for (const int i : it.value()) {
            if (credit <= 0)
                break;
            const qint64 take = std::min(credit, open.at(i));
            open[i] -= take;
            credit -= take;
        }
    }

    // Matches already made take their share first.
    if (!invoiceMatched.isEmpty()) {
        for (int i = 0; i < invoices.size(); ++i) {
            const auto it = invoiceMatched.constFind(invoices.at(i).id);
            if (it != invoiceMatched.cend())
                open[i] -= *it;
        }
    }

    // By name a line pays an invoice only with its total or what is open
    // on it; what a line pays changes the latter, which the index then
    // learns.
    // Only an amount some line sends can be looked up, so only those go in
    // (a rest that changes later is learnt all the same).
    QSet<qint64> sent;
    sent.reserve(m_transactions.size());
    for (const BankTransaction &t : std::as_const(m_transactions)) {
        if (isCandidateLine(t))
            sent.insert(toCents(t.amount));
    }
    NameAmountIndex byName;
    for (int i = 0; i < invoices.size(); ++i) {
        const int key = surnames.at(i);
        if (key < 0)
            continue;
        if (sent.contains(invoices.at(i).total_amount))
            byName.add(names.hash(key), invoices.at(i).total_amount, i);
        if (sent.contains(open.at(i)))
            byName.add(names.hash(key), open.at(i), i);
    }
    byName.build();

    for (int l = 0; l < m_transactions.size(); ++l) {
        BankTransaction &t = m_transactions[l];
        if (!isCandidateLine(t))
            continue;
        t.settledInvoiceId = 0;
        t.settledBookingId = 0;
        const qint64 cents = toCents(t.amount);
        const QString search = searchText(t);
        const QStringList &payer = context.payerOf(l);
        // An invoice whose number stands in the line is always among the
        // number index's hits, so only those are searched for it.
        QList<int> numberHits;
        byNumber.collect(search, numberHits);
        sortUnique(numberHits);
        QList<int> candidates = numberHits;
        byName.collect(payer, cents, candidates);
        sortUnique(candidates);

        int settled = -1;
        for (const int i : std::as_const(candidates)) {
            const qint64 left = open.at(i);
            const Invoice &invoice = invoices.at(i);
            const bool numberFound = std::binary_search(numberHits.cbegin(), numberHits.cend(), i)
                && containsWord(search, invoice.invoice_number, Qt::CaseSensitive);
            if (left <= 0) {
                // A second transfer of what the invoice was paid with.
                if (settled < 0 && numberFound && paysAgain(invoice, cents))
                    settled = i;
                continue;
            }
            QString type;
            qint64 amount = 0;
            if ((cents == left || cents == invoice.total_amount)
                && (numberFound || PersonName::matches(payer, names.words(surnames.at(i))))) {
                type = QStringLiteral("auto");
                amount = std::min(cents, left);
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
            if (surnames.at(i) >= 0)
                byName.addLate(names.hash(surnames.at(i)), open.at(i), i);
            break;
        }
        if (!t.isMatched && settled >= 0)
            t.settledInvoiceId = invoices.at(settled).id;
    }
}

void BankStatementParser::matchBookings(MatchContext &context)
{
    const DataStore *store = &context.store();
    const RecordList<Booking> &bookings = context.bookings();
    const auto payerOf = [&context](int line) -> const QStringList & { return context.payerOf(line); };

    // The lines still open and the words they name their payer with.
    QList<int> lines;
    QSet<QString> named;
    for (int l = 0; l < m_transactions.size(); ++l) {
        const BankTransaction &t = m_transactions.at(l);
        if (!isCandidateLine(t) || t.settledInvoiceId > 0)
            continue;
        lines << l;
        for (const QString &word : payerOf(l))
            named.insert(word);
    }
    if (lines.isEmpty())
        return;

    // The bookings of a guest whose surname some line names, each with the
    // key of its surname.
    const Surnames &names = context.surnames();
    QList<bool> isNamed(names.count(), false); // by key
    for (int key = 0; key < names.count(); ++key)
        isNamed[key] = named.contains(names.words(key).first());
    QList<int> surnameOf(bookings.size(), -1);
    for (int i = 0; i < bookings.size(); ++i) {
        const int key = context.surnameKeyAt(i);
        if (key >= 0 && isNamed.at(key))
            surnameOf[i] = key;
    }

    // What this statement's matches already pay counts as paid as well.
    QHash<int, qint64> matchedByBooking, matchedByInvoices, matchedInvoices;
    for (const BankTransaction &t : std::as_const(m_transactions)) {
        if (t.isMatched && t.matchedInvoiceId > 0)
            matchedInvoices[t.matchedInvoiceId] += toCents(t.matchedAmount);
        else if (t.isMatched && t.matchedBookingId > 0)
            matchedByBooking[t.matchedBookingId] += toCents(t.matchedAmount);
    }
    if (!matchedInvoices.isEmpty()) {
        const RecordList<Invoice> invoices = store->invoices();
        for (const Invoice &invoice : invoices) {
            const auto it = matchedInvoices.constFind(invoice.id);
            if (it != matchedInvoices.cend() && invoice.booking_id > 0)
                matchedByInvoices[invoice.booking_id] += *it;
        }
    }

    // A name alone is too weak: the amount must be the stay's total or what
    // is still unpaid on it. The index finds the bookings by both; what a
    // line pays changes the latter, which the index then learns.
    // Only an amount some open line sends can be looked up: a booking whose
    // total and rest are none of them stays out of the index (a rest that
    // changes later is learnt all the same).
    QSet<qint64> sent;
    sent.reserve(lines.size());
    for (const int l : std::as_const(lines))
        sent.insert(toCents(m_transactions.at(l).amount));
    QList<qint64> rest(bookings.size(), 0);
    NameAmountIndex byName;
    for (int i = 0; i < bookings.size(); ++i) {
        const int key = surnameOf.at(i);
        if (key < 0)
            continue;
        const int id = bookings.at(i).id;
        BookingAccount::PaymentSums paid = context.paidAt(i);
        if (!matchedByBooking.isEmpty())
            paid.byBooking += Money::toEuros(matchedByBooking.value(id));
        if (!matchedByInvoices.isEmpty())
            paid.byInvoices += Money::toEuros(matchedByInvoices.value(id));
        const qint64 total = context.totalAt(i);
        rest[i] = restCents(total, paid);
        if (sent.contains(total))
            byName.add(names.hash(key), total, i);
        if (sent.contains(rest.at(i)))
            byName.add(names.hash(key), rest.at(i), i);
    }
    byName.build();

    for (const int l : std::as_const(lines)) {
        BankTransaction &t = m_transactions[l];
        t.settledBookingId = 0;
        const qint64 cents = toCents(t.amount);
        QList<int> candidates;
        byName.collect(payerOf(l), cents, candidates);
        sortUnique(candidates);
        int settled = -1;
        for (const int i : std::as_const(candidates)) {
            const qint64 total = context.totalAt(i);
            qint64 &left = rest[i];
            if (cents != total && cents != left)
                continue;
            if (!PersonName::matches(payerOf(l), names.words(surnameOf.at(i))))
                continue;
            if (left <= 0) {
                if (settled < 0 && cents == total)
                    settled = i;
                continue;
            }
            const qint64 amount = std::min(cents, left);
            t.isMatched = true;
            t.matchedBookingId = bookings.at(i).id;
            t.matchedAmount = Money::toEuros(amount);
            t.matchType = QStringLiteral("auto_booking");
            left -= amount;
            byName.addLate(names.hash(surnameOf.at(i)), left, i);
            break;
        }
        if (!t.isMatched && settled >= 0)
            t.settledBookingId = bookings.at(settled).id;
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
    t.settledInvoiceId = 0;
    t.settledBookingId = 0;
}

void BankStatementParser::setManualBookingMatch(int index, int bookingId, double amount)
{
    if (index < 0 || index >= count())
        return;
    clearMatch(index);
    BankTransaction &t = m_transactions[index];
    t.isMatched = true;
    t.matchedBookingId = bookingId;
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
    t.settledInvoiceId = 0;
    t.settledBookingId = 0;
}
