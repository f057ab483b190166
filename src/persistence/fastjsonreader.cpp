#include "persistence/fastjsonreader.h"

#include "persistence/jsonoutline.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonrecordreaders.h"

#include "foundation/firstframe.h"
#include "foundation/isodatetime.h"
#include "foundation/localtimetable.h"
#include "foundation/money.h"
#include "foundation/threadcurrent.h"
#include "foundation/workthreads.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVarLengthArray>
#include <QtAlgorithms>
#include <QtEndian>

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Well below Qt's limit, so that the fast parser never takes a file that
// Qt's parser would refuse as too deep.
constexpr std::size_t kMaxDepth = 512;

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Short texts that come again from record to record (a status, a currency,
// a town, a surname) are made once and then shared, which saves an
// allocation each and the memory of the copies. One cache per parser
// lease, kept from piece to piece; the last text seen at a place wins it.
class TextCache
{
public:
    QString text(std::string_view utf8)
    {
        const std::size_t size = utf8.size();
        if (size == 0 || size > kLongest)
            return textOf(utf8);
        Slot &slot = m_slots[placeOf(utf8)];
        if (slot.size != size || std::memcmp(slot.bytes, utf8.data(), size) != 0) {
            slot.size = size;
            std::memcpy(slot.bytes, utf8.data(), size);
            slot.text = textOf(utf8);
        }
        return slot.text;
    }

    static TextCache *current() { return ThreadCurrent<TextCache>::get(); }
    using Scope = ThreadCurrent<TextCache>::Scope;

private:
    static constexpr std::size_t kLongest = 32;
    static constexpr std::size_t kSlots = 2048;

    static std::size_t placeOf(std::string_view utf8)
    {
        // The first and last eight bytes and the length are enough to tell
        // such texts apart.
        quint64 head = 0, tail = 0;
        const std::size_t size = utf8.size();
        std::memcpy(&head, utf8.data(), std::min<std::size_t>(size, 8));
        std::memcpy(&tail, utf8.data() + size - std::min<std::size_t>(size, 8), std::min<std::size_t>(size, 8));
        const quint64 mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ size;
        return std::size_t(mixed >> 40) % kSlots;
    }

    struct Slot {
        std::size_t size = 0;
        char bytes[kLongest];
        QString text;
    };
    std::array<Slot, kSlots> m_slots;
};

// The same value as Qt's parser makes of the same text: integers that fit
// 64 bits stay integers, larger ones become doubles, and of a key that
// stands twice the last one wins.
QJsonValue toJsonValue(const element &value)
{
    switch (value.type()) {
    case element_type::STRING:
        return textOf(std::string_view(value));
    case element_type::INT64:
        return qint64(int64_t(value));
    case element_type::UINT64:
        return double(uint64_t(value));
    case element_type::DOUBLE:
        return double(value);
    case element_type::BOOL:
        return bool(value);
    case element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case element_type::ARRAY: {
        QJsonArray array;
        for (const element item : simdjson::dom::array(value))
            array.append(toJsonValue(item));
        return array;
    }
    case element_type::OBJECT: {
        QJsonObject object;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value))
            object.insert(textOf(field.key), toJsonValue(field.value));
        return object;
    }
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

namespace FastJson {

// A member of a parsed object as the field readers take it; the same
// results as the QJsonValue readers give, without building a QJsonValue for
// text. Null stands for a missing member. Local times come from the
// read's table where it holds them.
class Value
{
public:
    explicit Value(const element *value = nullptr, const LocalTimeTable *localTimes = nullptr)
        : m_value(value)
        , m_localTimes(localTimes)
    {
    }

    bool isString() const { return m_value && m_value->type() == element_type::STRING; }
    QString text() const
    {
        if (!isString())
            return QString();
        const std::string_view utf8(*m_value);
        TextCache *cache = TextCache::current();
        return cache ? cache->text(utf8) : textOf(utf8);
    }
    // The UTF-8 bytes of a string as they stand; empty for anything else.
    QLatin1String bytes() const
    {
        if (!isString())
            return QLatin1String();
        const std::string_view view(*m_value);
        return QLatin1String(view.data(), qsizetype(view.size()));
    }
    bool toBool(bool defaultValue) const
    {
        return m_value && m_value->type() == element_type::BOOL ? bool(*m_value) : defaultValue;
    }
    // An integer as readJsonInt takes it from Qt's value: within 32 bits it
    // stands, beyond them it reads as 0. False for any other value.
    bool integer(int &out) const
    {
        if (!m_value || m_value->type() != element_type::INT64)
            return false;
        const int64_t number = m_value->get_int64().value_unsafe();
        out = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() ? int(number) : 0;
        return true;
    }
    // The value as Qt's parser would give it; numbers cost no allocation.
    QJsonValue toJsonValue() const { return m_value ? ::toJsonValue(*m_value) : QJsonValue(QJsonValue::Undefined); }
    QJsonArray toArray() const { return toJsonValue().toArray(); }
    const LocalTimeTable *localTimes() const { return m_localTimes; }

private:
    const element *m_value;
    const LocalTimeTable *m_localTimes;
};

QString readJsonText(const Value &value)
{
    return value.text();
}

// Plain decimal text ("85.50", "-3", "7,5") as Qt's C locale reads it,
// without a QString: both round the decimal correctly. Any other form
// (signs, exponents, spaces, leading zeros, many digits) goes the usual way.
bool quickDecimal(QLatin1String text, double &out)
{
    char digits[24];
    std::size_t length = 0;
    int count = 0;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.data()[i];
        if (c >= '0' && c <= '9') {
            // A leading zero is only taken before the point.
            if (c == '0' && !point && count == 0 && i + 1 < text.size() && text.data()[i + 1] != '.'
                && text.data()[i + 1] != ',')
                return false;
            if (++count > 15)
                return false;
            digits[length++] = c;
        } else if (c == '-' && i == 0) {
            digits[length++] = c;
        } else if ((c == '.' || c == ',') && !point && count > 0 && i + 1 < text.size()) {
            point = true;
            digits[length++] = '.';
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    const std::from_chars_result read = std::from_chars(digits, digits + length, out);
    return read.ec == std::errc() && read.ptr == digits + length;
}

int readJsonInt(const Value &value, int defaultValue)
{
    int quick;
    return value.integer(quick) ? quick : ::readJsonInt(value.toJsonValue(), defaultValue);
}

double readJsonDouble(const Value &value, double defaultValue)
{
    double quick;
    return quickDecimal(value.bytes(), quick) ? quick : ::readJsonDouble(value.toJsonValue(), defaultValue);
}

double readJsonEuros(const Value &value)
{
    double quick;
    if (quickDecimal(value.bytes(), quick))
        return Money::eurosWithinLimit(quick) ? quick : 0.0;
    return ::readJsonEuros(value.toJsonValue());
}

// The file's own forms straight from the parsed bytes, without a QString;
// anything else through the usual reader.
QDate readJsonDate(const Value &value)
{
    QDate quick;
    return IsoDateTime::quickDate(value.bytes(), quick) ? quick : readJsonDateText(value.text());
}

QDateTime readJsonDateTime(const Value &value)
{
    QDateTime quick;
    const bool read = value.localTimes() ? IsoDateTime::quickDateTime(value.bytes(), quick, *value.localTimes())
                                         : IsoDateTime::quickDateTime(value.bytes(), quick);
    return read ? quick : readJsonDateTimeText(value.text());
}

// Where each of a reader's look-ups found its key in the last object of a
// list: the records of one list hold the same keys in the same order, so
// the n-th look-up mostly finds its key where it found it last time. The
// lists inside a record (an invoice's lines) keep theirs from record to
// record, as each such list holds only a few.
struct KeyHints {
    static constexpr int Size = 96;
    std::array<int, Size> place;
    std::vector<std::unique_ptr<KeyHints>> inner;
    KeyHints() { place.fill(-1); }

    KeyHints *innerList(std::size_t n)
    {
        if (inner.size() <= n)
            inner.resize(n + 1);
        if (!inner[n])
            inner[n] = std::make_unique<KeyHints>();
        return inner[n].get();
    }
};

// Keys are a few bytes and mostly differ in their length or first bytes:
// compared here eight bytes at a time, without a call into the C library
// for each. The order is that of std::string_view (bytes as unsigned).
inline quint64 keyWord(const char *at)
{
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline bool sameKey(std::string_view a, std::string_view b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        if (keyWord(a.data() + i) != keyWord(b.data() + i))
            return false;
    }
    for (; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

inline bool keyBefore(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        const quint64 x = keyWord(a.data() + i);
        const quint64 y = keyWord(b.data() + i);
        if (x != y)
            return qFromBigEndian(x) < qFromBigEndian(y);
    }
    for (; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// A parsed object as the record readers see it: value(key), the last of
// equal keys winning. A value that is not an object reads as an empty
// object. Our own files hold their keys in ascending order, so a lookup is
// a binary search; any other order falls back to a scan from the end.
class ObjectView
{
public:
    explicit ObjectView(const element &value, KeyHints *hints = nullptr, const LocalTimeTable *localTimes = nullptr)
        : m_hints(hints)
        , m_localTimes(localTimes)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            return;
        for (const simdjson::dom::key_value_pair field : object) {
            if (!m_fields.isEmpty() && !keyBefore(m_fields.back().key, field.key))
                m_sorted = false;
            m_fields.append({field.key, field.value});
        }
    }

    const element *find(QLatin1String key) const
    {
        const std::string_view wanted(key.data(), std::size_t(key.size()));
        if (m_sorted) {
            // Sorted keys are distinct, so a key found at its hint is the one.
            // A hint is where the key stands or would stand.
            const int call = m_calls++;
            int *hint = m_hints && call < KeyHints::Size ? &m_hints->place[std::size_t(call)] : nullptr;
            const int size = int(m_fields.size());
            if (hint && *hint >= 0 && *hint <= size) {
                // Where it stood last time, or one off when a member left
                // out of one record stands in the next.
                const int at = *hint;
                for (const int near : {at, at - 1, at + 1}) {
                    if (near >= 0 && near < size && sameKey(m_fields[near].key, wanted)) {
                        *hint = near;
                        return &m_fields[near].value;
                    }
                }
                // Missing where it was missing last time: its neighbours say so.
                if ((at == 0 || keyBefore(m_fields[at - 1].key, wanted))
                    && (at == size || keyBefore(wanted, m_fields[at].key)))
                    return nullptr;
            }
            const auto found = std::lower_bound(m_fields.cbegin(), m_fields.cend(), wanted,
                                                [](const Field &field, std::string_view k) { return keyBefore(field.key, k); });
            if (hint)
                *hint = int(found - m_fields.cbegin());
            if (found != m_fields.cend() && sameKey(found->key, wanted))
                return &found->value;
            return nullptr;
        }
        for (qsizetype i = m_fields.size() - 1; i >= 0; --i) {
            if (sameKey(m_fields[i].key, wanted))
                return &m_fields[i].value;
        }
        return nullptr;
    }

    Value value(QLatin1String key) const { return Value(find(key), m_localTimes); }
    const LocalTimeTable *localTimes() const { return m_localTimes; }
    // The hints for the n-th list read inside this object; none without hints of its own.
    KeyHints *innerHints() const { return m_hints ? m_hints->innerList(std::size_t(m_lists++)) : nullptr; }

private:
    struct Field {
        std::string_view key;
        element value;
    };
    QVarLengthArray<Field, 48> m_fields;
    bool m_sorted = true;
    KeyHints *m_hints;
    const LocalTimeTable *m_localTimes;
    mutable int m_calls = 0;
    mutable int m_lists = 0;
};

// A value that says nothing: null, false, 0, "" or an empty list or object.
bool isBlank(const element &value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
        return true;
    case simdjson::dom::element_type::BOOL:
        return !bool(value.get_bool().value_unsafe());
    case simdjson::dom::element_type::INT64:
        return value.get_int64().value_unsafe() == 0;
    case simdjson::dom::element_type::UINT64:
        return value.get_uint64().value_unsafe() == 0;
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe() == 0.0;
    case simdjson::dom::element_type::STRING:
        return value.get_string().value_unsafe().empty();
    case simdjson::dom::element_type::ARRAY:
        return value.get_array().value_unsafe().size() == 0;
    case simdjson::dom::element_type::OBJECT:
        return value.get_object().value_unsafe().size() == 0;
    }
    return false;
}

// An entry without content: no object, or one whose members all say
// nothing ({"a":0} is no more a booking than {}).
bool isContentless(const element &item)
{
    simdjson::dom::object object;
    if (item.get_object().get(object) != simdjson::SUCCESS)
        return true;
    for (const auto field : object) {
        if (!isBlank(field.value))
            return false;
    }
    return true;
}

// One record per element, as recordsFromJsonArray does for Qt's tree.
template<typename T, typename Reader>
QList<T> recordsOf(const simdjson::dom::array &array, Reader read, const LocalTimeTable *localTimes,
                   KeyHints *hints = nullptr)
{
    QList<T> records;
    if (EmptyEntryCount *count = EmptyEntryCount::current()) {
        qint64 empty = 0;
        for (const element item : array)
            empty += isContentless(item);
        if (!count->add(empty))
            return records;
    }
    records.reserve(qsizetype(array.size()));
    KeyHints own;
    KeyHints *used = hints ? hints : &own;
    for (const element item : array)
        records.append(read(ObjectView(item, used, localTimes)));
    return records;
}

template<typename T, typename Reader>
QList<T> recordsOf(const element *member, Reader read, const LocalTimeTable *localTimes, KeyHints *hints)
{
    simdjson::dom::array array;
    if (!member || member->get_array().get(array) != simdjson::SUCCESS)
        return QList<T>();
    return recordsOf<T>(array, read, localTimes, hints);
}

template<typename T, typename Reader>
QList<T> readRecordList(const ObjectView &o, QLatin1String key, Reader read)
{
    KeyHints *hints = o.innerHints();
    return recordsOf<T>(o.find(key), read, o.localTimes(), hints);
}

} // namespace FastJson

namespace {

// Whether the text's pages may be given back to the system once read: true
// for a mapped file, whose pages the system reads again when needed.
enum class Pages { Kept, Released };

std::optional<ModelData> contentOf(const char *text, std::size_t size, Pages pages, const SecretCodec *codec);

} // namespace

namespace FastJsonReader {

std::size_t padding()
{
    return simdjson::SIMDJSON_PADDING;
}

std::optional<ModelData> contentFromText(const QByteArray &text, const SecretCodec *codec)
{
    if (std::size_t(text.capacity() - text.size()) >= padding())
        return contentOf(text.constData(), std::size_t(text.size()), Pages::Kept, codec);
    const simdjson::padded_string padded(text.constData(), std::size_t(text.size()));
    return contentOf(padded.data(), padded.size(), Pages::Kept, codec);
}

std::optional<ModelData> contentFromMappedText(const QByteArray &text, const SecretCodec *codec)
{
    return contentOf(text.constData(), std::size_t(text.size()), Pages::Released, codec);
}

} // namespace FastJsonReader

namespace {

// Runs of this many bytes of a large list are parsed and read as one piece.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

constexpr std::size_t kListCount = 11;

// The large record lists, read straight from the parsed text; every other
// member goes through Qt's tree and the usual reader, which keeps all its
// rules (settings, legacy keys, defaults) in one place.
const std::array<QLatin1String, kListCount> &fastKeys()
{
    static const std::array<QLatin1String, kListCount> keys = {
        QLatin1String("guests"),         QLatin1String("bookings"),        QLatin1String("payments"),
        QLatin1String("services"),       QLatin1String("correspondences"), QLatin1String("invoices"),
        QLatin1String("booking_guests"), QLatin1String("offers"),          QLatin1String("confirmations"),
        QLatin1String("guest_communications"), QLatin1String("guest_notes"),
    };
    return keys;
}

} // namespace


namespace {

std::size_t fastIndex(std::string_view key)
{
    const auto &keys = fastKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (key == std::string_view(keys[i].data(), std::size_t(keys[i].size())))
            return i;
    }
    return keys.size();
}

// The records one piece of a list was read into.
class ListPart
{
public:
    virtual ~ListPart() = default;
};

// A run of elements of one large list: its text without the brackets.
struct Piece {
    std::size_t list = 0;
    const char *begin = nullptr;
    const char *end = nullptr;
    bool read = true; // false: only checked, as its key stands again later on
    std::unique_ptr<ListPart> records;
    qint64 emptyEntries = 0; // its entries without content, inner lists included
};

// The records of one large list, piece by piece, then joined into the
// content in list order.
class ListReader
{
public:
    virtual ~ListReader() = default;
    virtual std::unique_ptr<ListPart> read(const simdjson::dom::array &items, const LocalTimeTable &localTimes) = 0;
    virtual void join(ModelData &content, const std::vector<ListPart *> &parts) = 0;
};

template<typename T, typename Reader>
class ListReaderOf final : public ListReader
{
    struct Part final : ListPart {
        QList<T> records;
    };

public:
    ListReaderOf(RecordList<T> ModelData::*member, Reader read) : m_member(member), m_read(read) {}

    std::unique_ptr<ListPart> read(const simdjson::dom::array &items, const LocalTimeTable &localTimes) override
    {
        auto part = std::make_unique<Part>();
        part->records = FastJson::recordsOf<T>(items, m_read, &localTimes);
        return part;
    }
    void join(ModelData &content, const std::vector<ListPart *> &parts) override
    {
        RecordList<T> &list = content.*m_member;
        list = RecordList<T>();
        for (ListPart *part : parts) {
            QList<T> &records = static_cast<Part *>(part)->records;
            for (T &record : records)
                list.append(std::move(record));
            records = QList<T>();
        }
    }

private:
    RecordList<T> ModelData::*m_member;
    Reader m_read;
};

template<typename T, typename Reader>
std::unique_ptr<ListReader> listReader(RecordList<T> ModelData::*member, Reader read)
{
    return std::make_unique<ListReaderOf<T, Reader>>(member, read);
}

// In the order of fastKeys().
std::vector<std::unique_ptr<ListReader>> listReaders()
{
    using FastJson::ObjectView;
    std::vector<std::unique_ptr<ListReader>> readers;
    readers.push_back(listReader(&ModelData::guests, [](const ObjectView &o) { return RecordReaders::guest(o); }));
    readers.push_back(
        listReader(&ModelData::bookings, [](const ObjectView &o) { return RecordReaders::booking(o); }));
    readers.push_back(
        listReader(&ModelData::payments, [](const ObjectView &o) { return RecordReaders::payment(o); }));
    readers.push_back(
        listReader(&ModelData::services, [](const ObjectView &o) { return RecordReaders::service(o, true); }));
    readers.push_back(listReader(&ModelData::correspondences,
                                 [](const ObjectView &o) { return RecordReaders::correspondence(o); }));
    readers.push_back(
        listReader(&ModelData::invoices, [](const ObjectView &o) { return RecordReaders::invoice(o); }));
    readers.push_back(listReader(&ModelData::booking_guests,
                                 [](const ObjectView &o) { return RecordReaders::bookingGuest(o); }));
    readers.push_back(listReader(&ModelData::offers, [](const ObjectView &o) { return RecordReaders::offer(o); }));
    readers.push_back(
        listReader(&ModelData::confirmations, [](const ObjectView &o) { return RecordReaders::confirmation(o); }));
    readers.push_back(listReader(&ModelData::guest_communications, [](const ObjectView &o) {
        return JsonFields::fromObject<GuestCommunication>(o);
    }));
    readers.push_back(listReader(&ModelData::guest_notes,
                                 [](const ObjectView &o) { return JsonFields::fromObject<GuestNote>(o); }));
    return readers;
}

void allocateOrThrow(simdjson::error_code error)
{
    if (error == simdjson::MEMALLOC)
        throw std::bad_alloc();
}

// Parsers with a buffer each, lent to the threads that read pieces.
class ParserPool
{
public:
    struct Lease {
        simdjson::dom::parser parser;
        std::vector<char> buffer;
        std::vector<char> compact;
        TextCache texts;
    };

    std::unique_ptr<Lease> take()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty()) {
            // Room for its return first: a lease is given back from a
            // destructor, where running out of memory would end the program.
            m_free.reserve(m_made + 1);
            std::unique_ptr<Lease> made = std::make_unique<Lease>();
            ++m_made;
            return made;
        }
        std::unique_ptr<Lease> lease = std::move(m_free.back());
        m_free.pop_back();
        return lease;
    }
    void give(std::unique_ptr<Lease> lease)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(lease));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Lease>> m_free;
    std::size_t m_made = 0;
};

// The pieces the walk has found so far, taken by the threads that read
// them while it goes on. They stay here, with what was read from them,
// until the read is over.
class PieceQueue
{
public:
    static constexpr int kStepAsideMs = 100;

    void add(Piece piece)
    {
        // The walk steps aside while a window of the start makes its frame,
        // for a while in all: a window shown without a frame never holds it up.
        while (m_asideMs < kStepAsideMs && FirstFrame::beingDrawn()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++m_asideMs;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_pieces.push_back(std::move(piece));
        }
        m_ready.notify_one();
    }
    // Of a key that stands twice the last one wins: the pieces found so far
    // of that list are only checked.
    void supersede(std::size_t list)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (Piece &piece : m_pieces) {
            if (piece.list == list)
                piece.read = false;
        }
    }
    // The walk is over, or given up: no piece comes after those found.
    void close()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
    }
    // The next piece no one has taken, waiting for the walk to find one;
    // null once it is over and every piece is taken. A thread held back
    // waits for the walk's end while a window draws its first frame (it
    // looks again every few milliseconds, as no one tells it of the frame).
    Piece *next(bool heldBack)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const bool waitForWalk = heldBack && FirstFrame::pending();
            if (m_closed || (!waitForWalk && m_taken < m_pieces.size()))
                break;
            if (waitForWalk)
                m_ready.wait_for(lock, std::chrono::milliseconds(4));
            else
                m_ready.wait(lock);
        }
        if (m_taken == m_pieces.size())
            return nullptr;
        return &m_pieces[m_taken++];
    }
    // Only once every thread has stopped.
    std::deque<Piece> &pieces() { return m_pieces; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Piece> m_pieces; // a deque: a piece being read stays where it is while others are added
    std::size_t m_taken = 0;
    bool m_closed = false;
    int m_asideMs = 0; // the walker's own
};

// The whole pages within [begin, end) of a mapped file are dropped from
// memory; the system reads them again from the file should they be touched.
void releasePages(const char *begin, const char *end)
{
#ifndef Q_OS_UNIX
    Q_UNUSED(begin);
    Q_UNUSED(end);
#else
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t last = std::uintptr_t(end) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
#endif
}

// The text's own characters that end a run the walk skips over: the
// brackets and quotes a value's extent depends on, and the zero byte,
// which stands behind every text and in no valid one.
struct StopBytes {
    std::array<bool, 256> stops{};
    constexpr StopBytes()
    {
        for (const char c : {'"', '{', '}', '[', ']', '\0'})
            stops[std::size_t(static_cast<unsigned char>(c))] = true;
    }
};
constexpr StopBytes kStops;

// The first byte in [from, end) that kStops holds, or end.
const char *nextStop(const char *from, const char *end)
{
    while (from < end && !kStops.stops[std::size_t(static_cast<unsigned char>(*from))])
        ++from;
    return from;
}

// The first quote or backslash in [from, end), or end.
const char *nextQuoteOrSlash(const char *from, const char *end)
{
    const void *quote = std::memchr(from, '"', std::size_t(end - from));
    const char *upTo = quote ? static_cast<const char *>(quote) : end;
    const void *slash = std::memchr(from, '\\', std::size_t(upTo - from));
    return slash ? static_cast<const char *>(slash) : upTo;
}

#ifdef __SSE2__
// Of 64 bytes, one bit per byte: which are quotes, backslashes, opening
// and closing brackets, zero bytes.
struct BlockBits {
    quint64 quotes = 0, slashes = 0, opens = 0, closes = 0, zeros = 0;

    explicit BlockBits(const char *at)
    {
        // Four parts, each with its shift known when compiled.
        part<0>(at);
        part<1>(at);
        part<2>(at);
        part<3>(at);
    }

private:
    template<int i>
    void part(const char *at)
    {
        // '[' and '{' differ in one bit only, as do ']' and '}': one
        // comparison each, with that bit set.
        const __m128i caseBit = _mm_set1_epi8(0x20);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * i));
        const __m128i folded = _mm_or_si128(b, caseBit);
        const auto bits = [](__m128i hit) { return quint64(quint32(_mm_movemask_epi8(hit))) << (16 * i); };
        quotes |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('"')));
        slashes |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('\\')));
        opens |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')));
        closes |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
        zeros |= bits(_mm_cmpeq_epi8(b, _mm_setzero_si128()));
    }
};
#endif

// The top level of the text, walked through so that no parser is ever
// sized to the whole text: memory follows what the file holds, not its
// length. The walk only finds where each value begins and ends and checks
// what stands between them; every value is parsed on its own afterwards,
// which checks it in full.
class TextWalk
{
public:
    TextWalk(const char *text, std::size_t size) : m_at(text), m_end(text + size) {}

    const char *at() const { return m_at; }
    bool atEnd() const { return m_at == m_end; }
    char peek() const { return m_at < m_end ? *m_at : '\0'; }

    void skipSpace()
    {
        while (m_at < m_end && isJsonSpace(*m_at))
            ++m_at;
    }
    // Takes `c` after any space.
    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // One value after any space: its text from its first byte to its last.
    bool value(std::string_view &text)
    {
        skipSpace();
        const char *begin = m_at;
        const char first = peek();
        if (first == '"') {
            if (!string())
                return false;
        } else if (first == '{' || first == '[') {
            if (!nested())
                return false;
        } else {
            // A number, true, false or null; its form is checked by the parse.
            while (m_at < m_end && !isJsonSpace(*m_at) && *m_at != ',' && *m_at != ':' && !kStops.stops[uchar(*m_at)])
                ++m_at;
            if (m_at == begin)
                return false;
        }
        text = std::string_view(begin, std::size_t(m_at - begin));
        return true;
    }

private:
    static std::size_t uchar(char c) { return std::size_t(static_cast<unsigned char>(c)); }

    // At a quote: past the quote that closes the string.
    bool string() { return stringFrom(m_at + 1); }
    // Inside a string at `from`: past the quote that closes it. A
    // backslash takes the byte after it along, so an escaped quote ends
    // nothing.
    bool stringFrom(const char *from)
    {
        for (;;) {
            from = nextQuoteOrSlash(from, m_end);
            if (from == m_end)
                return false;
            if (*from == '"') {
                m_at = from + 1;
                return true;
            }
            if (m_end - from < 2)
                return false;
            from += 2;
        }
    }
    // At an opening bracket: past the bracket that closes it. Which kind
    // closes which is left to the parse.
    bool nested()
    {
        std::size_t depth = 0;
#ifdef __SSE2__
        // Sixty-four bytes at a time, as masks: the quotes that are not
        // escaped mark the strings, and only the brackets and zero bytes
        // outside them are looked at one by one.
        bool inString = false;
        bool escapedFirst = false; // the block's first byte follows an odd run of backslashes
        while (m_end - m_at >= 64) {
            const BlockBits bits(m_at);
            quint64 slashes = bits.slashes;
            quint64 escaped = 0;
            if (escapedFirst) {
                escaped = 1;
                slashes &= ~quint64(1);
                escapedFirst = false;
            }
            while (slashes) {
                const int at = qCountTrailingZeroBits(slashes);
                if (at == 63) {
                    escapedFirst = true;
                    break;
                }
                escaped |= quint64(1) << (at + 1);
                slashes &= ~(quint64(3) << at);
            }
            // Each bit the parity of the quotes up to it: set inside a
            // string, from its opening quote on.
            quint64 strings = bits.quotes & ~escaped;
            strings ^= strings << 1;
            strings ^= strings << 2;
            strings ^= strings << 4;
            strings ^= strings << 8;
            strings ^= strings << 16;
            strings ^= strings << 32;
            if (inString)
                strings = ~strings;
            inString = (strings >> 63) != 0;
            const quint64 opens = bits.opens & ~strings;
            const quint64 zeros = bits.zeros & ~strings;
            quint64 events = opens | zeros | (bits.closes & ~strings);
            while (events) {
                const int at = qCountTrailingZeroBits(events);
                const quint64 bit = quint64(1) << at;
                if (zeros & bit)
                    return false;
                if (opens & bit) {
                    ++depth;
                } else if (--depth == 0) {
                    m_at += at + 1;
                    return true;
                }
                events &= events - 1;
            }
            m_at += 64;
        }
        if (inString) {
            const char *from = m_at + (escapedFirst ? 1 : 0);
            if (from > m_end || !stringFrom(from))
                return false;
        }
#endif
        while (m_at < m_end) {
            m_at = nextStop(m_at, m_end);
            if (m_at == m_end)
                return false;
            const char c = *m_at;
            if (c == '"') {
                if (!string())
                    return false;
                continue;
            }
            if (c == '\0')
                return false;
            ++m_at;
            if (c == '{' || c == '[') {
                ++depth;
            } else if (--depth == 0) {
                return true;
            }
        }
        return false;
    }

    const char *m_at;
    const char *m_end;
};

// The text of a value with each run of space between its tokens cut to
// one, for a value that is mostly space; the strings stay as they are.
void compactInto(std::string_view text, std::vector<char> &out)
{
    out.clear();
    bool inString = false;
    bool escape = false;
    bool space = false;
    for (const char c : text) {
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
        } else if (isJsonSpace(c)) {
            space = true;
            continue;
        } else {
            if (space)
                out.push_back(' ');
            inString = c == '"';
        }
        space = false;
        out.push_back(c);
    }
}

// A value this much longer than a piece is first cut down to its tokens,
// so that a text padded with space costs no parser of its length.
constexpr std::size_t kCompactFrom = 4 * kPieceBytes;

// A value's own text parsed on its own; one level less deep than it stands.
bool parseValue(simdjson::dom::parser &parser, std::string_view text, element &parsed)
{
    std::vector<char> compact;
    if (text.size() >= kCompactFrom) {
        compactInto(text, compact);
        compact.resize(compact.size() + simdjson::SIMDJSON_PADDING);
        text = std::string_view(compact.data(), compact.size() - simdjson::SIMDJSON_PADDING);
    }
    if (parser.capacity() < text.size() || parser.max_depth() != kMaxDepth - 1)
        allocateOrThrow(parser.allocate(std::max(text.size(), parser.capacity()), kMaxDepth - 1));
    return parser.parse(text.data(), text.size(), compact.empty()).get(parsed) == simdjson::SUCCESS;
}

// The walk over the top-level object: its small members as Qt's tree, the
// large lists cut into pieces at their elements.
bool walk(const char *text, std::size_t size, QJsonObject &rest, PieceQueue &pieces, const std::atomic<bool> &refused)
{
    TextWalk walk(text, size);
    if (!walk.take('{'))
        return false;
    simdjson::dom::parser small;
    walk.skipSpace();
    bool more = walk.peek() != '}';
    while (more) {
        std::string_view keyText;
        element parsedKey;
        std::string_view unescaped;
        walk.skipSpace();
        if (walk.peek() != '"' || !walk.value(keyText) || !parseValue(small, keyText, parsedKey)
            || parsedKey.get_string().get(unescaped) != simdjson::SUCCESS)
            return false;
        const std::string key(unescaped);
        if (!walk.take(':'))
            return false;
        walk.skipSpace();
        const std::size_t list = fastIndex(key);
        if (list == fastKeys().size() || walk.peek() != '[') {
            std::string_view raw;
            element parsed;
            if (!walk.value(raw) || !parseValue(small, raw, parsed))
                return false;
            if (list == fastKeys().size()) {
                rest.insert(textOf(key), toJsonValue(parsed));
            } else {
                // Not a list: it reads as none, and over an earlier one.
                pieces.supersede(list);
            }
        } else {
            // Of a key that stands twice the last one wins; the earlier one
            // is still checked.
            pieces.supersede(list);
            walk.take('[');
            Piece piece;
            piece.list = list;
            walk.skipSpace();
            bool items = walk.peek() != ']';
            while (items) {
                std::string_view raw;
                if (!walk.value(raw))
                    return false;
                if (!piece.begin)
                    piece.begin = raw.data();
                piece.end = raw.data() + raw.size();
                if (std::size_t(piece.end - piece.begin) >= kPieceBytes) {
                    pieces.add(std::move(piece));
                    piece = Piece();
                    piece.list = list;
                    // A piece that failed ends the read: no need to walk on.
                    if (refused.load(std::memory_order_relaxed))
                        return false;
                }
                items = walk.take(',');
                if (!items && walk.peek() != ']')
                    return false;
            }
            walk.take(']');
            if (piece.begin)
                pieces.add(std::move(piece));
        }
        more = walk.take(',');
        if (!more && walk.peek() != '}')
            return false;
    }
    walk.take('}');
    // Nothing may follow the object.
    walk.skipSpace();
    return walk.atEnd();
}

// One piece parsed as an array of its own and read into its records;
// false when the parser refuses it.
bool readPiece(Piece &piece, ParserPool &parsers, ListReader &reader, const LocalTimeTable &localTimes, Pages pages,
               EmptyEntryCount *count)
{
    std::unique_ptr<ParserPool::Lease> lease = parsers.take();
    struct GiveBack {
        ParserPool &pool;
        std::unique_ptr<ParserPool::Lease> &lease;
        ~GiveBack() { pool.give(std::move(lease)); }
    } giveBack{parsers, lease};
    // The piece as an array of its own, with the room the parser reads past it.
    const std::string_view pieceText(piece.begin, std::size_t(piece.end - piece.begin));
    std::vector<char> &buffer = lease->buffer;
    if (pieceText.size() >= kCompactFrom) {
        compactInto(pieceText, lease->compact);
        buffer.resize(lease->compact.size() + 2 + simdjson::SIMDJSON_PADDING);
        std::memcpy(buffer.data() + 1, lease->compact.data(), lease->compact.size());
        lease->compact = std::vector<char>();
    } else {
        buffer.resize(pieceText.size() + 2 + simdjson::SIMDJSON_PADDING);
        std::memcpy(buffer.data() + 1, pieceText.data(), pieceText.size());
    }
    const std::size_t length = buffer.size() - simdjson::SIMDJSON_PADDING;
    buffer[0] = '[';
    buffer[length - 1] = ']';
    if (pages == Pages::Released)
        releasePages(piece.begin, piece.end);
    simdjson::dom::parser &parser = lease->parser;
    if (parser.capacity() < length || parser.max_depth() != kMaxDepth - 1)
        allocateOrThrow(parser.allocate(std::max(length, parser.capacity()), kMaxDepth - 1));
    element parsed;
    simdjson::dom::array items;
    if (parser.parse(buffer.data(), length, false).get(parsed) != simdjson::SUCCESS
        || parsed.get_array().get(items) != simdjson::SUCCESS)
        return false;
    // Read even when its key may stand again further on, which the walk
    // has not yet seen; its share of the count then comes off again.
    std::optional<EmptyEntryCount> share;
    if (count)
        share.emplace(EmptyEntryCount::PartOf{*count});
    const EmptyEntryCount::Scope scope(share ? &*share : nullptr);
    const TextCache::Scope textScope(&lease->texts);
    piece.records = reader.read(items, localTimes);
    piece.emptyEntries = share ? share->count() : 0;
    return true;
}

std::optional<ModelData> contentOf(const char *text, std::size_t size, Pages pages, const SecretCodec *codec)
{
    // A piece may yet be refused after others were counted: the entries
    // without content go to a count of this read's own until it succeeds.
    EmptyEntryCount *outer = EmptyEntryCount::current();
    std::optional<EmptyEntryCount> own;
    if (outer)
        own.emplace(outer->bound());
    EmptyEntryCount *count = own ? &*own : nullptr;

    const std::vector<std::unique_ptr<ListReader>> readers = listReaders();
    // The years a house's stamps fall in, from the first booking to those
    // made far ahead; their local times then cost no lock.
    const LocalTimeTable localTimes = LocalTimeTable::build(1970, QDate::currentDate().year() + 30);
    // One thread walks the text and hands out its pieces as it finds them;
    // the others parse and read them meanwhile, and the walker joins them
    // once it is through. What they read meanwhile is only the text.
    ParserPool parsers;
    PieceQueue pieces;
    std::atomic<bool> refused{false};
    bool walked = false;
    ModelData content;
    WorkThreads::forEachAtStart(WorkThreads::startThreadCount(), [&](qsizetype task) {
        if (task == 0) {
            struct Closing {
                PieceQueue &pieces;
                ~Closing() { pieces.close(); }
            } closing{pieces};
            QJsonObject rest;
            walked = walk(text, size, rest, pieces, refused);
            pieces.close();
            if (walked) {
                const EmptyEntryCount::Scope scope(count);
                content = JsonPersistence::contentFromJson(rest, codec);
            }
        }
        // While the walk runs at a start, it is the only reader until the
        // window has drawn its first frame: the frame then has a core of its
        // own also on a machine that other programs keep busy.
        const bool heldBack = task > 0;
        try {
            while (Piece *piece = pieces.next(heldBack)) {
                if (!refused.load(std::memory_order_relaxed)
                    && !readPiece(*piece, parsers, *readers[piece->list], localTimes, pages, count))
                    refused = true;
            }
        } catch (...) {
            // Mostly a lack of memory: the walk and the other readers stop
            // at their next piece instead of reading on for nothing.
            refused = true;
            throw;
        }
    });
    if (!walked || refused)
        return std::nullopt;

    std::vector<std::vector<ListPart *>> parts(readers.size());
    qint64 supersededEmpty = 0;
    for (Piece &piece : pieces.pieces()) {
        if (piece.read)
            parts[piece.list].push_back(piece.records.get());
        else
            supersededEmpty += piece.emptyEntries;
    }
    if (own) {
        // Pieces read only to be dropped may have taken the count past its
        // bound and left the others unread: Qt's reading then decides.
        if (supersededEmpty > 0 && own->exceeded())
            return std::nullopt;
        outer->add(own->count() - supersededEmpty);
    }
    // The lists are joined side by side too, each on its own.
    WorkThreads::forEachAtStart(qsizetype(readers.size()),
                                [&](qsizetype r) { readers[std::size_t(r)]->join(content, parts[std::size_t(r)]); });
    return content;
}

} // namespace
