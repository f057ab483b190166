#include "persistence/fastjsonreader.h"

#include "persistence/jsonpersistence.h"
#include "persistence/jsonrecordreaders.h"

#include "foundation/isodatetime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QFuture>
#include <QVarLengthArray>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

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
// text. Null stands for a missing member.
class Value
{
public:
    explicit Value(const element *value = nullptr) : m_value(value) {}

    bool isString() const { return m_value && m_value->type() == element_type::STRING; }
    QString text() const { return isString() ? textOf(std::string_view(*m_value)) : QString(); }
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
    // The value as Qt's parser would give it; numbers cost no allocation.
    QJsonValue toJsonValue() const { return m_value ? ::toJsonValue(*m_value) : QJsonValue(QJsonValue::Undefined); }
    QJsonArray toArray() const { return toJsonValue().toArray(); }

private:
    const element *m_value;
};

QString readJsonText(const Value &value)
{
    return value.text();
}

int readJsonInt(const Value &value, int defaultValue)
{
    return ::readJsonInt(value.toJsonValue(), defaultValue);
}

double readJsonDouble(const Value &value, double defaultValue)
{
    return ::readJsonDouble(value.toJsonValue(), defaultValue);
}

double readJsonEuros(const Value &value)
{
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
    return IsoDateTime::quickDateTime(value.bytes(), quick) ? quick : readJsonDateTimeText(value.text());
}

// A parsed object as the record readers see it: value(key), the last of
// equal keys winning. A value that is not an object reads as an empty
// object. Our own files hold their keys in ascending order, so a lookup is
// a binary search; any other order falls back to a scan from the end.
class ObjectView
{
public:
    explicit ObjectView(const element &value)
    {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS)
            return;
        for (const simdjson::dom::key_value_pair field : object) {
            if (!m_fields.isEmpty() && !(m_fields.back().key < field.key))
                m_sorted = false;
            m_fields.append({field.key, field.value});
        }
    }

    const element *find(QLatin1String key) const
    {
        const std::string_view wanted(key.data(), std::size_t(key.size()));
        if (m_sorted) {
            const auto found = std::lower_bound(m_fields.cbegin(), m_fields.cend(), wanted,
                                                [](const Field &field, std::string_view k) { return field.key < k; });
            return found != m_fields.cend() && found->key == wanted ? &found->value : nullptr;
        }
        for (qsizetype i = m_fields.size() - 1; i >= 0; --i) {
            if (m_fields[i].key == wanted)
                return &m_fields[i].value;
        }
        return nullptr;
    }

    Value value(QLatin1String key) const { return Value(find(key)); }

private:
    struct Field {
        std::string_view key;
        element value;
    };
    QVarLengthArray<Field, 48> m_fields;
    bool m_sorted = true;
};

// One record per element, as recordsFromJsonArray does for Qt's tree.
template<typename T, typename Reader>
QList<T> recordsOf(const element *member, Reader read)
{
    QList<T> records;
    simdjson::dom::array array;
    if (!member || member->get_array().get(array) != simdjson::SUCCESS)
        return records;
    if (EmptyEntryCount *count = EmptyEntryCount::current()) {
        qint64 empty = 0;
        for (const element item : array) {
            simdjson::dom::object object;
            empty += item.get_object().get(object) != simdjson::SUCCESS || object.size() == 0;
        }
        if (!count->add(empty))
            return records;
    }
    records.reserve(qsizetype(array.size()));
    for (const element item : array)
        records.append(read(ObjectView(item)));
    return records;
}

template<typename T, typename Reader>
QList<T> readRecordList(const ObjectView &o, QLatin1String key, Reader read)
{
    return recordsOf<T>(o.find(key), read);
}

} // namespace FastJson

namespace {
std::optional<ModelData> contentOf(const QByteArray &text, bool padded, const SecretCodec *codec);
}

namespace FastJsonReader {

std::size_t padding()
{
    return simdjson::SIMDJSON_PADDING;
}

std::optional<ModelData> contentFromText(const QByteArray &text, const SecretCodec *codec)
{
    return contentOf(text, std::size_t(text.capacity() - text.size()) >= padding(), codec);
}

std::optional<ModelData> contentFromMappedText(const QByteArray &text, const SecretCodec *codec)
{
    return contentOf(text, true, codec);
}

} // namespace FastJsonReader

namespace {

std::optional<ModelData> contentOf(const QByteArray &text, bool padded, const SecretCodec *codec)
{
    simdjson::dom::parser parser;
    // The parser needs some fourteen bytes per byte of text; when they are
    // not there, Qt's parser would need more still.
    const simdjson::error_code allocated = parser.allocate(std::size_t(text.size()), kMaxDepth);
    if (allocated == simdjson::MEMALLOC)
        throw std::bad_alloc();
    if (allocated != simdjson::SUCCESS)
        return std::nullopt;
    element document;
    if (parser.parse(text.constData(), std::size_t(text.size()), !padded).get(document) != simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::object root;
    if (document.get_object().get(root) != simdjson::SUCCESS)
        return std::nullopt;

    // The large record lists are read straight from the parsed text; every
    // other member goes through Qt's tree and the usual reader, which keeps
    // all its rules (settings, legacy keys, defaults) in one place.
    static const QLatin1String fastKeys[] = {
        QLatin1String("guests"),      QLatin1String("bookings"),        QLatin1String("payments"),
        QLatin1String("services"),    QLatin1String("correspondences"), QLatin1String("invoices"),
        QLatin1String("booking_guests"), QLatin1String("offers"), QLatin1String("confirmations"),
        QLatin1String("guest_communications"), QLatin1String("guest_notes"),
    };
    constexpr std::size_t fastCount = sizeof(fastKeys) / sizeof(fastKeys[0]);
    const element *fast[fastCount] = {};
    std::vector<element> fastValues(fastCount);
    QJsonObject rest;
    for (const simdjson::dom::key_value_pair field : root) {
        std::size_t index = fastCount;
        for (std::size_t i = 0; i < fastCount; ++i) {
            if (field.key == std::string_view(fastKeys[i].data(), std::size_t(fastKeys[i].size())))
                index = i;
        }
        if (index < fastCount) {
            fastValues[index] = field.value;
            fast[index] = &fastValues[index];
        } else {
            rest.insert(textOf(field.key), toJsonValue(field.value));
        }
    }

    ModelData content = JsonPersistence::contentFromJson(rest, codec);
    using namespace FastJson;
    // The three largest lists are read side by side; every record reads on
    // its own, and the parsed document is only read meanwhile.
    EmptyEntryCount *count = EmptyEntryCount::current();
    QFuture<QList<Booking>> bookings = QtConcurrent::run([&fast, count] {
        const EmptyEntryCount::Scope scope(count);
        return recordsOf<Booking>(fast[1], [](const ObjectView &o) { return RecordReaders::booking(o); });
    });
    QFuture<QList<Invoice>> invoices = QtConcurrent::run([&fast, count] {
        const EmptyEntryCount::Scope scope(count);
        return recordsOf<Invoice>(fast[5], [](const ObjectView &o) { return RecordReaders::invoice(o); });
    });
    // Should a list on this thread run out of memory, the two tasks still
    // read the parsed document: it must outlive them.
    struct WaitForTasks {
        QFuture<QList<Booking>> &bookings;
        QFuture<QList<Invoice>> &invoices;
        ~WaitForTasks()
        {
            // What a task threw has already been handed on by result().
            try {
                bookings.waitForFinished();
            } catch (...) {
            }
            try {
                invoices.waitForFinished();
            } catch (...) {
            }
        }
    } waitForTasks{bookings, invoices};
    content.guests = recordsOf<Guest>(fast[0], [](const ObjectView &o) { return RecordReaders::guest(o); });
    content.payments = recordsOf<Payment>(fast[2], [](const ObjectView &o) { return RecordReaders::payment(o); });
    content.services =
        recordsOf<Service>(fast[3], [](const ObjectView &o) { return RecordReaders::service(o, true); });
    content.correspondences = recordsOf<Correspondence>(
        fast[4], [](const ObjectView &o) { return RecordReaders::correspondence(o); });
    content.booking_guests = recordsOf<BookingGuest>(
        fast[6], [](const ObjectView &o) { return RecordReaders::bookingGuest(o); });
    content.offers = recordsOf<Offer>(fast[7], [](const ObjectView &o) { return RecordReaders::offer(o); });
    content.confirmations =
        recordsOf<Confirmation>(fast[8], [](const ObjectView &o) { return RecordReaders::confirmation(o); });
    content.guest_communications = recordsOf<GuestCommunication>(
        fast[9], [](const ObjectView &o) { return JsonFields::fromObject<GuestCommunication>(o); });
    content.guest_notes =
        recordsOf<GuestNote>(fast[10], [](const ObjectView &o) { return JsonFields::fromObject<GuestNote>(o); });
    content.bookings = bookings.result();
    content.invoices = invoices.result();
    return content;
}

} // namespace
