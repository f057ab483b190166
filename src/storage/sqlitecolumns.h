#pragma once

#include "foundation/isodatetime.h"
#include "foundation/money.h"
#include "foundation/storedvalue.h"
#include "model/bookingstatus.h"
#include "model/fieldtable.h"
#include "storage/sqlitebound.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

// The columns of one table of the database file: for each, its name, its
// declaration, the binder that puts a record's value into the bound one and the
// reader that puts a column value back into the record. The INSERT, the
// SELECT and the CREATE of a table all follow one such list.

// Where a row stands beside its own values: the id of the record whose list
// holds it, its place in that list and, for services, which list.
struct RowPlace {
    int ownerId = 0;
    int index = 0;
    bool global = false;
};

template<typename R>
struct Column {
    using Bind = std::function<void(const R &, const RowPlace &, BoundValue &)>;
    using Read = std::function<void(R &, const QVariant &)>;

    QString name;
    QString type;
    QString constraint;          // empty for none
    Bind bind;
    Read read;                   // empty: no field behind it
    std::ptrdiff_t offset = -1;  // member's place in R, -1 for none

    QString declaration() const { return constraint.isEmpty() ? type : type + QLatin1Char(' ') + constraint; }
};

namespace SqliteValue {

// Qt's ISO readers (foundation/isodatetime.h): the forms the rows are
// written in are read without Qt's general parser.
QDateTime readDateTimeText(const QString &text);
QDate readDateText(const QString &text);
// QTime::fromString(text, "HH:mm:ss"), the empty text without any parser.
QTime readTimeExactText(const QString &text);
inline QDate readDate(const QVariant &v) { return readDateText(v.toString()); }
inline QDateTime readDateTime(const QVariant &v) { return readDateTimeText(v.toString()); }

} // namespace SqliteValue

// Lists inside a record that have no table of their own travel as one JSON
// text: records by their data-file keys, dates in their file forms.
namespace SqliteJson {

template<typename T> QJsonValue toJson(const T &value);
template<typename T> void fromJson(const QJsonValue &json, T &value);

template<typename T> struct IsList : std::false_type {};
template<typename U> struct IsList<QList<U>> : std::true_type {};

template<typename T>
QJsonValue toJson(const T &value)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double> || std::is_same_v<T, bool>)
        return QJsonValue(value);
    else if constexpr (std::is_same_v<T, qint64>)
        return QJsonValue(value);
    else if constexpr (std::is_same_v<T, QString>)
        return QJsonValue(value);
    else if constexpr (std::is_same_v<T, QDate>)
        return QJsonValue(value.isValid() ? value.toString(Qt::ISODate) : QString());
    else if constexpr (std::is_same_v<T, QDateTime>)
        return QJsonValue(value.isValid() ? value.toString(Qt::ISODate) : QString());
    else if constexpr (std::is_same_v<T, QTime>)
        return QJsonValue(value.isValid() ? value.toString(QStringLiteral("HH:mm:ss")) : QString());
    else if constexpr (std::is_same_v<T, BookingStatus>)
        return QJsonValue(bookingStatusKey(value));
    else if constexpr (IsList<T>::value) {
        QJsonArray array;
        for (const auto &element : value)
            array.append(toJson(element));
        return array;
    } else {
        QJsonObject object;
        std::apply([&](const auto &...field) {
            ((field.key.empty() ? void()
                                : void(object.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())),
                                                     toJson(value.*field.member)))),
             ...);
        }, FieldTable<T>::fields);
        return object;
    }
}

template<typename T>
void fromJson(const QJsonValue &json, T &value)
{
    if constexpr (std::is_same_v<T, int>)
        value = json.toInt();
    else if constexpr (std::is_same_v<T, qint64>)
        value = qint64(json.toInteger());
    else if constexpr (std::is_same_v<T, double>)
        value = json.toDouble();
    else if constexpr (std::is_same_v<T, bool>)
        value = json.toBool();
    else if constexpr (std::is_same_v<T, QString>)
        value = json.toString();
    else if constexpr (std::is_same_v<T, QDate>)
        value = IsoDateTime::date(json.toString());
    else if constexpr (std::is_same_v<T, QDateTime>)
        value = IsoDateTime::dateTime(json.toString());
    else if constexpr (std::is_same_v<T, QTime>)
        value = IsoDateTime::timeOfDay(json.toString());
    else if constexpr (std::is_same_v<T, BookingStatus>)
        value = bookingStatusFromKey(json.toString());
    else if constexpr (IsList<T>::value) {
        value.clear();
        const QJsonArray array = json.toArray();
        value.reserve(array.size());
        for (const QJsonValue &element : array) {
            typename T::value_type item{};
            fromJson(element, item);
            value.append(item);
        }
    } else {
        const QJsonObject object = json.toObject();
        std::apply([&](const auto &...field) {
            ((field.key.empty() ? void()
                                : void([&] {
                                      const QString key = QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
                                      if (object.contains(key))
                                          fromJson(object.value(key), value.*field.member);
                                  }())),
             ...);
        }, FieldTable<T>::fields);
    }
}

template<typename T>
QVariant text(const T &list)
{
    return QString::fromUtf8(QJsonDocument(toJson(list).toArray()).toJson(QJsonDocument::Compact));
}

template<typename T>
void read(const QVariant &v, T &list)
{
    fromJson(QJsonDocument::fromJson(v.toString().toUtf8()).array(), list);
}

} // namespace SqliteJson

// How a column holds its field. Each kind gives the declared type, the
// binder and the reader.
namespace ColumnKind {

// A cell as the data file's readers take a member: SQLite's integers and
// reals as numbers, its text as text, NULL and blobs as nothing. So an
// out-of-range or non-numeric cell of a hand-edited file reads as the same
// value in the data file would.
inline QJsonValue cellAsJson(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    case QMetaType::QString:
        return QJsonValue(v.toString());
    default:
        return QJsonValue(QJsonValue::Undefined);
    }
}

struct Int {        // ids and whole numbers
    static constexpr const char *type = "INTEGER";
    static void bind(int v, BoundValue &out) { out.setInteger(v); }
    static void read(int &f, const QVariant &v)
    {
        // Whole cells keep their exact value; everything else takes the data file's rule.
        if (v.metaType().id() == QMetaType::LongLong) {
            const qlonglong whole = v.toLongLong();
            f = whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max() ? int(whole) : 0;
            return;
        }
        f = StoredValue::wholeNumber(cellAsJson(v), f);
    }
};
struct Cents {      // money kept exactly, as whole cents
    static constexpr const char *type = "INTEGER";
    static void bind(qint64 v, BoundValue &out) { out.setInteger(v); }
    static void read(qint64 &f, const QVariant &v)
    {
        if (v.metaType().id() == QMetaType::LongLong) {
            const qint64 cents = v.toLongLong();
            f = ::Money::centsWithinLimit(cents) ? cents : 0;
            return;
        }
        const double cents = StoredValue::number(cellAsJson(v), std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(cents))
            f = ::Money::eurosWithinLimit(cents / 100.0) ? ::Money::roundCents(cents) : 0;
    }
};
struct Flag {
    static constexpr const char *type = "INTEGER";
    static void bind(bool v, BoundValue &out) { out.setInteger(v ? 1 : 0); }
    static void read(bool &f, const QVariant &v) { f = StoredValue::number(cellAsJson(v), f ? 1.0 : 0.0) != 0.0; }
};
struct Euros {      // cents as euros, 1999 -> 19.99
    static constexpr const char *type = "REAL";
    static void bind(qint64 v, BoundValue &out) { out.setReal(::Money::toEuros(v)); }
    static void read(qint64 &f, const QVariant &v) { f = ::Money::fromEuros(StoredValue::euros(cellAsJson(v))); }
};
struct Number {
    static constexpr const char *type = "REAL";
    static void bind(double v, BoundValue &out) { out.setReal(v); }
    static void read(double &f, const QVariant &v) { f = StoredValue::number(cellAsJson(v), f); }
};
struct Quantity {   // a whole quantity in a REAL column, cut toward zero on reading
    static constexpr const char *type = "REAL";
    static void bind(int v, BoundValue &out) { out.setInteger(v); }
    static void read(int &f, const QVariant &v)
    {
        const double number = StoredValue::number(cellAsJson(v), std::numeric_limits<double>::quiet_NaN());
        if (!std::isnan(number))
            f = StoredValue::wholeNumber(QJsonValue(std::trunc(number)), f);
    }
};
struct Text {
    static constexpr const char *type = "TEXT";
    static void bind(const QString &v, BoundValue &out) { out.setText(v); }
    static void read(QString &f, const QVariant &v) { f = v.toString(); }
};
struct Date {
    static constexpr const char *type = "TEXT";
    static void bind(const QDate &v, BoundValue &out) { out.setDate(v); }
    static void read(QDate &f, const QVariant &v) { f = SqliteValue::readDate(v); }
};
struct DateTime {
    static constexpr const char *type = "TEXT";
    static void bind(const QDateTime &v, BoundValue &out) { out.setDateTime(v); }
    static void read(QDateTime &f, const QVariant &v) { f = SqliteValue::readDateTime(v); }
};
struct Time {       // read back by the ISO rule, which also takes "HH:mm"
    static constexpr const char *type = "TEXT";
    static void bind(const QTime &v, BoundValue &out) { out.setTime(v); }
    static void read(QTime &f, const QVariant &v) { f = IsoDateTime::time(v.toString()); }
};
struct TimeExact {  // read back only in the form "HH:mm:ss"
    static constexpr const char *type = "TEXT";
    static void bind(const QTime &v, BoundValue &out) { out.setTime(v); }
    static void read(QTime &f, const QVariant &v)
    {
        f = SqliteValue::readTimeExactText(v.toString());
    }
};
struct Status {
    static constexpr const char *type = "TEXT";
    static void bind(BookingStatus v, BoundValue &out) { out.setText(bookingStatusKey(v)); }
    static void read(BookingStatus &f, const QVariant &v) { f = bookingStatusFromKey(v.toString()); }
};
struct Json {       // a list inside the record, as one JSON text
    static constexpr const char *type = "TEXT";
    template<typename T> static void bind(const T &v, BoundValue &out) { out.setText(SqliteJson::text(v).toString()); }
    template<typename T> static void read(T &f, const QVariant &v) { SqliteJson::read(v, f); }
};

// The kind a member gets when the table names no kind for it.
template<typename T> struct Natural;
template<> struct Natural<int> { using type = Int; };
template<> struct Natural<qint64> { using type = Euros; };
template<> struct Natural<bool> { using type = Flag; };
template<> struct Natural<double> { using type = Number; };
template<> struct Natural<QString> { using type = Text; };
template<> struct Natural<QDate> { using type = Date; };
template<> struct Natural<QDateTime> { using type = DateTime; };
template<> struct Natural<QTime> { using type = TimeExact; };
template<> struct Natural<BookingStatus> { using type = Status; };
template<typename U> struct Natural<QList<U>> { using type = Json; };

} // namespace ColumnKind

// Offset of a member within a record, to tell which column holds it.
template<typename R, typename O, typename T>
std::ptrdiff_t memberOffset(T O::*member)
{
    static const R probe{};
    return reinterpret_cast<const char *>(&(probe.*member)) - reinterpret_cast<const char *>(&probe);
}

// The column list of a record's table, generated from its field table: a
// column for every member the data file keeps, under the name the field
// table gives it for SQLite or else its key, of the kind its type takes;
// first the members the field table places in the SQLite table, in their
// order, then the others in table order. Members kept in memory only have
// no column unless the table keeps one for them. A table says only where it
// differs from that, each exception changing the list as it stands by then.
template<typename R>
class Columns
{
public:
    Columns()
    {
        std::vector<std::pair<int, Column<R>>> placed;
        std::vector<Column<R>> others;
        Fields::forEach<R>([&](const auto &field) {
            if (field.names.sqlite.at > 0)
                placed.emplace_back(field.names.sqlite.at, generated(field));
            else
                others.push_back(generated(field));
        });
        m_columns = Fields::inOrder(std::move(placed));
        for (Column<R> &c : others)
            m_columns.push_back(std::move(c));
    }

    // The member's column holds the table's key.
    template<typename O, typename T>
    Columns &key(T O::*member)
    {
        at(member).constraint = QStringLiteral("PRIMARY KEY");
        return *this;
    }

    // The member in another kind than its type's own.
    template<typename Kind, typename O, typename T>
    Columns &kind(T O::*member)
    {
        Column<R> &c = at(member);
        Column<R> other = holding<Kind>(c.name, member);
        other.constraint = c.constraint;
        c = std::move(other);
        return *this;
    }

    // The member's column under another name than its field's.
    template<typename O, typename T>
    Columns &rename(T O::*member, const char *name)
    {
        at(member).name = QString::fromLatin1(name);
        return *this;
    }

    // A column for a member the data file leaves out, at its place in the
    // field table.
    template<typename O, typename T>
    Columns &keep(T O::*member, const char *name)
    {
        at(member) = holding<typename ColumnKind::Natural<T>::type>(QString::fromLatin1(name), member);
        return *this;
    }

    // No column: the member has a table of its own (the lines of an invoice...).
    template<typename O, typename T>
    Columns &elsewhere(T O::*member)
    {
        m_columns.erase(m_columns.begin() + indexOf(member));
        return *this;
    }

    // The members' columns moved to right behind the anchor's, in this order.
    template<typename A, typename... M>
    Columns &after(A anchor, M... members)
    {
        std::size_t to = indexOf(anchor);
        const auto move = [&](std::size_t from) {
            Column<R> c = std::move(m_columns[from]);
            m_columns.erase(m_columns.begin() + std::ptrdiff_t(from));
            if (from < to)
                --to;
            m_columns.insert(m_columns.begin() + std::ptrdiff_t(++to), std::move(c));
        };
        (move(indexOf(members)), ...);
        return *this;
    }

    // The member's column bound and read by rules of its own.
    template<typename O, typename T>
    Columns &custom(T O::*member, typename Column<R>::Bind bind, typename Column<R>::Read read)
    {
        Column<R> &c = at(member);
        c.bind = std::move(bind);
        c.read = std::move(read);
        return *this;
    }

    // A column of the layout that no field stands behind, right behind the
    // anchor's: always NULL.
    template<typename A>
    Columns &blank(A anchor, const char *name, const char *type)
    {
        return insertAfter(anchor,
                           extra(name, type, [](const R &, const RowPlace &, BoundValue &out) { out.setNull(); }));
    }

    // A column whose value comes from where the row stands, right behind
    // the anchor's or, without one, last.
    template<typename A>
    Columns &placed(A anchor, const char *name, const char *type, int (*value)(const RowPlace &))
    {
        return insertAfter(anchor, fromPlace(name, type, value));
    }
    Columns &placed(const char *name, const char *type, int (*value)(const RowPlace &),
                    const char *constraint = nullptr)
    {
        m_columns.push_back(fromPlace(name, type, value));
        if (constraint)
            m_columns.back().constraint = QString::fromLatin1(constraint);
        return *this;
    }

    // The list without the members kept in memory only. Two columns of one
    // name would fail the CREATE, so a later one takes "_value" behind it.
    std::vector<Column<R>> take()
    {
        std::vector<Column<R>> columns;
        QSet<QString> names;
        for (Column<R> &c : m_columns) {
            if (!c.bind)
                continue;
            if (names.contains(c.name))
                c.name += QStringLiteral("_value");
            names.insert(c.name);
            columns.push_back(std::move(c));
        }
        m_columns.clear();
        return columns;
    }

private:
    template<typename Kind, typename O, typename T>
    static Column<R> holding(QString name, T O::*member)
    {
        Column<R> c;
        c.name = std::move(name);
        c.type = QString::fromLatin1(Kind::type);
        c.bind = [member](const R &r, const RowPlace &, BoundValue &out) { Kind::bind(r.*member, out); };
        c.read = [member](R &r, const QVariant &v) { Kind::read(r.*member, v); };
        c.offset = memberOffset<R>(member);
        return c;
    }

    // A member kept in memory only stands in the list without a binder,
    // so that keep() finds its place.
    template<typename F>
    static Column<R> generated(const F &field)
    {
        if constexpr (std::is_same_v<typename F::form, FieldForm::MemoryOnly>) {
            Column<R> c;
            c.offset = memberOffset<R>(field.member);
            return c;
        } else {
            using T = typename F::value_type;
            const std::string_view name = field.names.sqlite.name.empty() ? field.key : field.names.sqlite.name;
            return holding<typename ColumnKind::Natural<T>::type>(
                QString::fromUtf8(name.data(), qsizetype(name.size())), field.member);
        }
    }

    static Column<R> extra(const char *name, const char *type, typename Column<R>::Bind bind)
    {
        Column<R> c;
        c.name = QString::fromLatin1(name);
        c.type = QString::fromLatin1(type);
        c.bind = std::move(bind);
        return c;
    }

    static Column<R> fromPlace(const char *name, const char *type, int (*value)(const RowPlace &))
    {
        return extra(name, type, [value](const R &, const RowPlace &place, BoundValue &out) {
            out.setInteger(value(place));
        });
    }

    template<typename A>
    Columns &insertAfter(A anchor, Column<R> column)
    {
        m_columns.insert(m_columns.begin() + std::ptrdiff_t(indexOf(anchor) + 1), std::move(column));
        return *this;
    }

    // A table that names a member the field table does not hold is wrong
    // from the start; it stops at the first load or save.
    template<typename O, typename T>
    std::size_t indexOf(T O::*member) const
    {
        const std::ptrdiff_t offset = memberOffset<R>(member);
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].offset == offset)
                return i;
        }
        qFatal("SQLite table: a member without a field");
    }

    template<typename O, typename T>
    Column<R> &at(T O::*member)
    {
        return m_columns[indexOf(member)];
    }

    std::vector<Column<R>> m_columns;
};

// One table: its name, its columns and, for a key over two columns or more,
// the table constraint. Rows of a list carry their place in "list_index".
template<typename R>
struct Table {
    QString name;
    std::vector<Column<R>> columns;
    QString key;     // table constraint, empty when a column carries the key
    QString orderBy; // column list of ORDER BY, empty for none

    QStringList columnNames() const
    {
        QStringList names;
        for (const Column<R> &c : columns)
            names << c.name;
        return names;
    }
    QString createStatement() const
    {
        QStringList parts;
        for (const Column<R> &c : columns)
            parts << QStringLiteral("    %1 %2").arg(c.name, c.declaration());
        if (!key.isEmpty())
            parts << QStringLiteral("    ") + key;
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n%2\n)").arg(name, parts.join(QStringLiteral(",\n")));
    }
    // The INSERT of `rows` rows at once; their values are bound row after row.
    QString insertStatement(int rows = 1) const
    {
        QStringList marks;
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString row = QStringLiteral("(%1)").arg(marks.join(QStringLiteral(", ")));
        QStringList values;
        for (int r = 0; r < rows; ++r)
            values << row;
        return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES %3")
            .arg(name, columnNames().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    QString selectStatement() const
    {
        QString text = QStringLiteral("SELECT %1 FROM %2").arg(columnNames().join(QStringLiteral(", ")), name);
        if (!orderBy.isEmpty())
            text += QStringLiteral(" ORDER BY ") + orderBy;
        return text;
    }
    int indexOf(const QString &column) const
    {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name == column)
                return int(i);
        }
        return -1;
    }
};
