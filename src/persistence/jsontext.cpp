#include "persistence/jsontext.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The size set as resize() sets it, with its closing zero, but in line:
// resize() is a call into Qt, once for every piece.
Q_ALWAYS_INLINE void setSize(QByteArray &out, qsizetype size)
{
    QByteArray::DataPointer &d = out.data_ptr();
    d.size = size;
    d.data()[size] = '\0';
}

// Grown to twice its room at least, so that the pieces cost linear time;
// a text that shares its room with a copy gets its own.
Q_NEVER_INLINE void grow(QByteArray &out, qsizetype n)
{
    out.reserve(std::max(out.size() + n, 2 * out.capacity()));
}

// Room for `n` more bytes at the end of `out`, which now counts them: a
// save appends hundreds of millions of short pieces, and QByteArray's own
// append goes through its general insert for each.
Q_ALWAYS_INLINE char *tail(QByteArray &out, qsizetype n)
{
    QByteArray::DataPointer &d = out.data_ptr();
    if (Q_UNLIKELY(d.needsDetach() || d.freeSpaceAtEnd() < n))
        grow(out, n);
    const qsizetype size = out.size();
    setSize(out, size + n);
    return out.data_ptr().data() + size;
}

// Gives back what tail() took beyond `end`.
void trimTo(QByteArray &out, const char *end)
{
    setSize(out, end - out.constData());
}

void put(QByteArray &out, const char *text, qsizetype n)
{
    std::memcpy(tail(out, n), text, size_t(n));
}

void put(QByteArray &out, char c)
{
    *tail(out, 1) = c;
}

template<typename Whole>
void putWhole(QByteArray &out, Whole value)
{
    char digits[24];
    const auto done = std::to_chars(digits, digits + sizeof digits, value);
    put(out, digits, done.ptr - digits);
}

char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// The six-character escape of a unit, at `at`; past it.
char *escapeAt(char *at, char16_t unit)
{
    *at++ = '\\';
    *at++ = 'u';
    *at++ = hexDigit(unit >> 12 & 0xf);
    *at++ = hexDigit(unit >> 8 & 0xf);
    *at++ = hexDigit(unit >> 4 & 0xf);
    *at++ = hexDigit(unit & 0xf);
    return at;
}

// Below 0x80: as it is, its short escape or its six-character one.
char *asciiAt(char *at, char16_t unit)
{
    if (unit >= 0x20 && unit != '"' && unit != '\\') {
        *at++ = char(unit);
        return at;
    }
    char shortForm = 0;
    switch (unit) {
    case '"': shortForm = '"'; break;
    case '\\': shortForm = '\\'; break;
    case 0x8: shortForm = 'b'; break;
    case 0xc: shortForm = 'f'; break;
    case 0xa: shortForm = 'n'; break;
    case 0xd: shortForm = 'r'; break;
    case 0x9: shortForm = 't'; break;
    default: return escapeAt(at, unit);
    }
    *at++ = '\\';
    *at++ = shortForm;
    return at;
}

void indent(QByteArray &out, int depth)
{
    static const char spaces[] = "                                                                ";
    for (qsizetype left = 4 * depth; left > 0; left -= qsizetype(sizeof spaces - 1))
        put(out, spaces, std::min(left, qsizetype(sizeof spaces - 1)));
}

} // namespace

namespace JsonText {

void appendString(QByteArray &out, QStringView text)
{
    // A piece at a time, with room for its longest form (six bytes a unit)
    // given back after it: a long text takes no more than a piece's worth.
    constexpr qsizetype kPiece = 4096;
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    bool first = true;
    do {
        const char16_t *stop = from + std::min<qsizetype>(end - from, kPiece);
        if (stop != end && QChar::isHighSurrogate(stop[-1]))
            ++stop; // a pair stays in one piece
        char *at = tail(out, 6 * (stop - from) + 2);
        if (first)
            *at++ = '"';
        first = false;
        while (from != stop) {
#ifdef __SSE2__
            // Eight units at a time while all are printable ASCII without
            // a quote or backslash, written as they are. Compared as
            // signed, a unit from 0x8000 on is below the space too.
            while (stop - from >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
                const __m128i special = _mm_or_si128(
                    _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)),
                                 _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7f))),
                    _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                 _mm_cmpeq_epi16(units, _mm_set1_epi16('\\'))));
                if (_mm_movemask_epi8(special) != 0)
                    break;
                _mm_storel_epi64(reinterpret_cast<__m128i *>(at), _mm_packus_epi16(units, units));
                at += 8;
                from += 8;
            }
            if (from == stop)
                break;
#endif
            const char16_t unit = *from++;
            if (unit < 0x80) {
                at = asciiAt(at, unit);
            } else if (unit < 0x800) {
                *at++ = char(0xc0 | (unit >> 6));
                *at++ = char(0x80 | (unit & 0x3f));
            } else if (!QChar::isSurrogate(unit)) {
                *at++ = char(0xe0 | (unit >> 12));
                *at++ = char(0x80 | ((unit >> 6) & 0x3f));
                *at++ = char(0x80 | (unit & 0x3f));
            } else if (QChar::isHighSurrogate(unit) && from != stop && QChar::isLowSurrogate(*from)) {
                const char32_t point = QChar::surrogateToUcs4(unit, *from++);
                *at++ = char(0xf0 | (point >> 18));
                *at++ = char(0x80 | ((point >> 12) & 0x3f));
                *at++ = char(0x80 | ((point >> 6) & 0x3f));
                *at++ = char(0x80 | (point & 0x3f));
            } else {
                // A lone surrogate has no UTF-8 form.
                at = escapeAt(at, unit);
            }
        }
        if (from == end)
            *at++ = '"';
        trimTo(out, at);
    } while (from != end);
}

void appendNumber(QByteArray &out, const QJsonValue &number)
{
    // A JSON number is kept as a whole number where it is one (a double
    // too, when that adds no digits) and written as such; any other as
    // the shortest double text.
    const QCborValue kept = QCborValue::fromJsonValue(number);
    if (kept.isInteger()) {
        putWhole(out, kept.toInteger());
        return;
    }
    const double value = kept.toDouble();
    if (!std::isfinite(value)) {
        put(out, "null", 4);
        return;
    }
    out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

void appendNumber(QByteArray &out, double value)
{
    appendNumber(out, QJsonValue(value));
}

void appendNumber(QByteArray &out, int value)
{
    putWhole(out, value);
}

void appendValue(QByteArray &out, const QJsonValue &value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        if (value.toBool())
            put(out, "true", 4);
        else
            put(out, "false", 5);
        return;
    case QJsonValue::Double:
        appendNumber(out, value);
        return;
    case QJsonValue::String:
        appendString(out, value.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        put(out, "[\n", 2);
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                put(out, ",\n", 2);
            indent(out, depth + 1);
            appendValue(out, array.at(i), depth + 1);
        }
        if (!array.isEmpty())
            put(out, '\n');
        indent(out, depth);
        put(out, ']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        put(out, "{\n", 2);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin())
                put(out, ",\n", 2);
            indent(out, depth + 1);
            appendString(out, it.key());
            put(out, ": ", 2);
            appendValue(out, it.value(), depth + 1);
        }
        if (!object.isEmpty())
            put(out, '\n');
        indent(out, depth);
        put(out, '}');
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        put(out, "null", 4);
        return;
    }
}

namespace {

// "yyyy-MM-dd" as QDate::toString(Qt::ISODate) makes it, which gives no
// text for a year outside 0..9999 or a date that is not one.
bool appendDateDigits(QByteArray &out, const QDate &date)
{
    if (!date.isValid())
        return false;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return false;
    const char digits[] = {char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                           char('0' + year % 10), '-', char('0' + month / 10), char('0' + month % 10), '-',
                           char('0' + day / 10), char('0' + day % 10)};
    put(out, digits, sizeof digits);
    return true;
}

// "HH:mm:ss"
void appendTimeDigits(QByteArray &out, const QTime &time)
{
    const int hour = time.hour(), minute = time.minute(), second = time.second();
    const char digits[] = {char('0' + hour / 10), char('0' + hour % 10), ':', char('0' + minute / 10),
                           char('0' + minute % 10), ':', char('0' + second / 10), char('0' + second % 10)};
    put(out, digits, sizeof digits);
}

} // namespace

void appendDate(QByteArray &out, const QDate &date)
{
    put(out, '"');
    appendDateDigits(out, date);
    put(out, '"');
}

void appendDateTime(QByteArray &out, const QDateTime &dateTime)
{
    // Local time, as the model keeps it, carries no zone in the text; the
    // other kinds are left to Qt.
    if (!dateTime.isValid()) {
        put(out, "\"\"", 2);
        return;
    }
    if (dateTime.timeSpec() != Qt::LocalTime) {
        appendString(out, dateTime.toString(Qt::ISODate));
        return;
    }
    put(out, '"');
    if (appendDateDigits(out, dateTime.date())) {
        put(out, 'T');
        appendTimeDigits(out, dateTime.time());
    }
    put(out, '"');
}

void appendTime(QByteArray &out, const QTime &time)
{
    put(out, '"');
    if (time.isValid())
        appendTimeDigits(out, time);
    put(out, '"');
}

void appendArray(QByteArray &out, qsizetype count, int depth,
                 const std::function<void(QByteArray &, qsizetype, int)> &element)
{
    put(out, "[\n", 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            put(out, ",\n", 2);
        indent(out, depth + 1);
        element(out, i, depth + 1);
    }
    if (count > 0)
        put(out, '\n');
    indent(out, depth);
    put(out, ']');
}

void Object::close()
{
    writeLaterBefore(QLatin1String());
    if (m_any) {
        put(m_out, '\n');
        indent(m_out, m_depth);
        put(m_out, '}');
    } else {
        put(m_out, "{\n", 2);
        indent(m_out, m_depth);
        put(m_out, '}');
    }
}

void Object::insertLater(QLatin1String key, ValueText value)
{
    Q_ASSERT(m_later.empty() || m_later.back().first < key);
    m_later.emplace_back(key, std::move(value));
}

void Object::writeLaterBefore(QLatin1String key)
{
    // An empty key: all that are left.
    while (m_laterDone < m_later.size() && (key.isEmpty() || m_later[m_laterDone].first < key))
        writeLater(m_laterDone++);
}

void Object::writeLater(std::size_t index)
{
    const auto &[key, value] = m_later[index];
    member(key);
    value(m_out, m_depth + 1);
}

void Object::key(QLatin1String key)
{
    writeLaterBefore(key);
    member(key);
}

void Object::member(QLatin1String key)
{
    // In one piece: the members are most of what a save appends. The keys
    // are plain ASCII names.
    const qsizetype spaces = 4 * qsizetype(std::max(m_depth + 1, 0));
    char *at = tail(m_out, 2 + spaces + 1 + key.size() + 3);
    *at++ = m_any ? ',' : '{';
    *at++ = '\n';
    std::memset(at, ' ', size_t(spaces));
    at += spaces;
    *at++ = '"';
    std::memcpy(at, key.data(), size_t(key.size()));
    at += key.size();
    std::memcpy(at, "\": ", 3);
    m_any = true;
}

void Object::insert(QLatin1String key, const QString &value)
{
    this->key(key);
    appendString(m_out, value);
}

void Object::insert(QLatin1String key, int value)
{
    this->key(key);
    appendNumber(m_out, value);
}

void Object::insert(QLatin1String key, double value)
{
    this->key(key);
    appendNumber(m_out, value);
}

void Object::insert(QLatin1String key, bool value)
{
    this->key(key);
    if (value)
        put(m_out, "true", 4);
    else
        put(m_out, "false", 5);
}

void Object::insert(QLatin1String key, const QJsonValue &value)
{
    this->key(key);
    appendValue(m_out, value, m_depth + 1);
}

void Object::insertDate(QLatin1String key, const QDate &date)
{
    this->key(key);
    appendDate(m_out, date);
}

void Object::insertDateTime(QLatin1String key, const QDateTime &dateTime)
{
    this->key(key);
    appendDateTime(m_out, dateTime);
}

void Object::insertTime(QLatin1String key, const QTime &time)
{
    this->key(key);
    appendTime(m_out, time);
}

} // namespace JsonText
