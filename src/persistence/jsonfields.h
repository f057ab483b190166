#pragma once

#include "persistence/jsontext.h"
#include "persistence/jsonvalue.h"

#include "foundation/isodatetime.h"
#include "foundation/money.h"
#include "model/bookingstatus.h"
#include "model/fieldtable.h"

#include <QJsonObject>
#include <QLatin1String>

#include <array>
#include <functional>
#include <cstddef>
#include <type_traits>
#include <utility>

// A record's JSON object from its field table (model/fieldtable.h), and
// back: one writer and one reader per field form. The readers take a
// QJsonValue, or the fast reader's value, through the readJson* functions. Members of the forms
// ByHand and MemoryOnly are left to the caller.
//
// The writer inserts the members in key order, worked out while compiling:
// each insert then lands at the end of the object, which is what keeps a
// large save fast.

namespace JsonFields {

// The date and time forms: an object takes Qt's text of the value, the
// text writer makes the same bytes itself.
inline void insertDate(QJsonObject &o, QLatin1String key, const QDate &date) { o.insert(key, dateToJsonText(date)); }
inline void insertDate(JsonText::Object &o, QLatin1String key, const QDate &date) { o.insertDate(key, date); }
inline void insertDateTime(QJsonObject &o, QLatin1String key, const QDateTime &stamp)
{
    o.insert(key, dateTimeToJsonText(stamp));
}
inline void insertDateTime(JsonText::Object &o, QLatin1String key, const QDateTime &stamp)
{
    o.insertDateTime(key, stamp);
}
inline void insertTime(QJsonObject &o, QLatin1String key, const QTime &time) { o.insert(key, timeToJsonText(time)); }
inline void insertTime(JsonText::Object &o, QLatin1String key, const QTime &time) { o.insertTime(key, time); }

template<typename Form>
struct Codec;

template<>
struct Codec<FieldForm::Plain> {
    template<typename O, typename T>
    static void write(O &o, QLatin1String key, const T &value) { o.insert(key, value); }
    template<typename V>
    static void read(const V &v, int &member) { member = readJsonInt(v, member); }
    template<typename V>
    static void read(const V &v, double &member) { member = readJsonDouble(v, member); }
    template<typename V>
    static void read(const V &v, bool &member) { member = v.toBool(member); }
    template<typename V>
    static void read(const V &v, QString &member) { member = readJsonText(v); }
};

template<>
struct Codec<FieldForm::TextOrDefault> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QString &value) { o.insert(key, value); }
    template<typename V>
    static void read(const V &v, QString &member)
    {
        QString text = readJsonText(v);
        if (!text.isEmpty())
            member = std::move(text);
    }
};

template<>
struct Codec<FieldForm::TextIfSet> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QString &value)
    {
        if (!value.isEmpty())
            o.insert(key, value);
    }
    template<typename V>
    static void read(const V &v, QString &member) { member = readJsonText(v); }
};

template<>
struct Codec<FieldForm::Money> {
    template<typename O>
    static void write(O &o, QLatin1String key, qint64 cents) { o.insert(key, moneyToJsonNumber(cents)); }
    template<typename V>
    static void read(const V &v, qint64 &member) { member = Money::fromEuros(readJsonEuros(v)); }
};

template<>
struct Codec<FieldForm::MoneyText> {
    template<typename O>
    static void write(O &o, QLatin1String key, qint64 cents) { o.insert(key, moneyToTwoDecimalText(cents)); }
    template<typename V>
    static void read(const V &v, qint64 &member) { Codec<FieldForm::Money>::read(v, member); }
};

template<>
struct Codec<FieldForm::DecimalText> {
    template<typename O>
    static void write(O &o, QLatin1String key, double value) { o.insert(key, doubleToTwoDecimalText(value)); }
    template<typename V>
    static void read(const V &v, double &member) { member = readJsonDouble(v, member); }
};

template<>
struct Codec<FieldForm::Date> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QDate &date) { insertDate(o, key, date); }
    template<typename V>
    static void read(const V &v, QDate &member) { member = readJsonDate(v); }
};

// Left out when unset; read like the plain form.
template<>
struct Codec<FieldForm::DateIfSet> : Codec<FieldForm::Date> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QDate &date)
    {
        if (date.isValid())
            insertDate(o, key, date);
    }
};

template<>
struct Codec<FieldForm::DateTime> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QDateTime &stamp)
    {
        insertDateTime(o, key, stamp);
    }
    template<typename V>
    static void read(const V &v, QDateTime &member) { member = readJsonDateTime(v); }
};

template<>
struct Codec<FieldForm::DateTimeIfSet> : Codec<FieldForm::DateTime> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QDateTime &stamp)
    {
        if (stamp.isValid())
            insertDateTime(o, key, stamp);
    }
};

template<>
struct Codec<FieldForm::Time> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QTime &time) { insertTime(o, key, time); }
    // Any other text is parsed as ISO; an unparsable one stays invalid.
    template<typename V>
    static void read(const V &v, QTime &member)
    {
        const QString text = readJsonText(v);
        if (!text.isEmpty())
            member = IsoDateTime::time(text);
    }
};

template<>
struct Codec<FieldForm::TimeIfSet> {
    template<typename O>
    static void write(O &o, QLatin1String key, const QTime &time)
    {
        if (time.isValid())
            insertTime(o, key, time);
    }
    // Anything else means no time of its own. Most records have none, and
    // Qt's parser is slow even on empty text.
    template<typename V>
    static void read(const V &v, QTime &member)
    {
        const QString text = readJsonText(v);
        member = text.isEmpty() ? QTime() : IsoDateTime::timeOfDay(text);
    }
};

template<>
struct Codec<FieldForm::StatusKey> {
    template<typename O>
    static void write(O &o, QLatin1String key, BookingStatus status)
    {
        o.insert(key, bookingStatusKey(status));
    }
    template<typename V>
    static void read(const V &v, BookingStatus &member) { member = bookingStatusFromKey(readJsonText(v)); }
};

namespace Detail {

template<typename Form>
constexpr bool inTable = !std::is_same_v<Form, FieldForm::ByHand> && !std::is_same_v<Form, FieldForm::MemoryOnly>;

template<typename Record>
constexpr const auto &table = FieldTable<Record>::fields;

template<typename Record>
constexpr std::size_t fieldCount = std::tuple_size_v<std::decay_t<decltype(FieldTable<Record>::fields)>>;

template<typename Record, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> keys(std::index_sequence<I...>)
{
    return {std::get<I>(table<Record>).key...};
}

// Positions into the table, ordered by key.
template<typename Record>
constexpr std::array<std::size_t, fieldCount<Record>> keyOrder()
{
    const auto keyList = keys<Record>(std::make_index_sequence<fieldCount<Record>>());
    std::array<std::size_t, fieldCount<Record>> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (std::size_t i = 1; i < order.size(); ++i) {
        for (std::size_t j = i; j > 0 && keyList[order[j]] < keyList[order[j - 1]]; --j) {
            const std::size_t swapped = order[j];
            order[j] = order[j - 1];
            order[j - 1] = swapped;
        }
    }
    return order;
}

template<typename Record>
constexpr auto writeOrder = keyOrder<Record>();

// A key that stood twice would be written twice, the second write winning.
template<typename Record>
constexpr bool keysUnique()
{
    const auto keyList = keys<Record>(std::make_index_sequence<fieldCount<Record>>());
    const auto &order = writeOrder<Record>;
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (!keyList[order[i]].empty() && keyList[order[i]] == keyList[order[i - 1]])
            return false;
    }
    return true;
}

inline QLatin1String latin1(std::string_view key)
{
    return QLatin1String(key.data(), qsizetype(key.size()));
}

template<typename Object, typename Record, typename Field>
void writeField(Object &o, const Record &record, const Field &field)
{
    if constexpr (inTable<typename Field::form>)
        Codec<typename Field::form>::write(o, latin1(field.key), record.*field.member);
}

// Keys that JsonText::Object may write as they stand.
template<typename Record, std::size_t... I>
constexpr bool keysPlain(std::index_sequence<I...>)
{
    const auto plain = [](std::string_view key) {
        for (const char c : key) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                return false;
        }
        return true;
    };
    return (plain(std::get<I>(table<Record>).key) && ...);
}

template<typename Object, typename Record, std::size_t... I>
void writeFields(Object &o, const Record &record, std::index_sequence<I...>)
{
    static_assert(keysUnique<Record>(), "a key stands twice in the field table");
    (writeField(o, record, std::get<writeOrder<Record>[I]>(table<Record>)), ...);
}

template<typename Object, typename Record, typename Field>
void readField(const Object &o, Record &record, const Field &field)
{
    if constexpr (inTable<typename Field::form>)
        Codec<typename Field::form>::read(o.value(latin1(field.key)), record.*field.member);
}

} // namespace Detail

// The members of the table, in key order, into an object that may already
// hold members with keys before them.
template<typename Record>
void write(QJsonObject &o, const Record &record)
{
    Detail::writeFields(o, record, std::make_index_sequence<Detail::fieldCount<Record>>());
}

template<typename Record>
QJsonObject toJson(const Record &record)
{
    QJsonObject o;
    write(o, record);
    return o;
}

// The text of toJson(record) as QJsonDocument::Indented writes it at
// `depth`, made without the object. `before` adds the members written by
// hand: those whose keys come before the table's, and the later ones.
template<typename Record>
void appendText(QByteArray &out, const Record &record, int depth,
                const std::function<void(JsonText::Object &)> &before = {})
{
    static_assert(Detail::keysPlain<Record>(std::make_index_sequence<Detail::fieldCount<Record>>()),
                  "a key of the table needs escaping in JSON text");
    JsonText::Object o(out, depth);
    if (before)
        before(o);
    Detail::writeFields(o, record, std::make_index_sequence<Detail::fieldCount<Record>>());
    o.close();
}

// A list of such records as an array.
template<typename List>
void appendArrayText(QByteArray &out, const List &records, int depth)
{
    JsonText::appendArray(out, records.size(), depth, [&records](QByteArray &text, qsizetype i, int at) {
        appendText(text, records.at(i), at);
    });
}

// A record with its defaults, then every member of the table read over it.
// `Object` is anything whose value(QLatin1String) gives a QJsonValue: a
// QJsonObject, or the fast reader's view of a parsed object.
template<typename Record, typename Object>
Record fromObject(const Object &o)
{
    Record record;
    std::apply([&o, &record](const auto &...field) { (Detail::readField(o, record, field), ...); },
               Detail::table<Record>);
    return record;
}

template<typename Record>
Record fromJson(const QJsonObject &o)
{
    return fromObject<Record>(o);
}

} // namespace JsonFields
