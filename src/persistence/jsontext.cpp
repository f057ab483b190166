#include "persistence/jsontext.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendEscape(QByteArray &out, char16_t unit)
{
    const char escape[] = {'\\', 'u', hexDigit(unit >> 12 & 0xf), hexDigit(unit >> 8 & 0xf),
                           hexDigit(unit >> 4 & 0xf), hexDigit(unit & 0xf)};
    out.append(escape, sizeof escape);
}

// Below 0x80: as it is, its short escape or its six-character one.
void appendAscii(QByteArray &out, char16_t unit)
{
    if (unit >= 0x20 && unit != '"' && unit != '\\') {
        out.append(char(unit));
        return;
    }
    switch (unit) {
    case '"': out.append("\\\"", 2); return;
    case '\\': out.append("\\\\", 2); return;
    case 0x8: out.append("\\b", 2); return;
    case 0xc: out.append("\\f", 2); return;
    case 0xa: out.append("\\n", 2); return;
    case 0xd: out.append("\\r", 2); return;
    case 0x9: out.append("\\t", 2); return;
    default: appendEscape(out, unit); return;
    }
}

void indent(QByteArray &out, int depth)
{
    static const char spaces[] = "                                                                ";
    for (qsizetype left = 4 * depth; left > 0; left -= qsizetype(sizeof spaces - 1))
        out.append(spaces, std::min(left, qsizetype(sizeof spaces - 1)));
}

} // namespace

namespace JsonText {

void appendString(QByteArray &out, QStringView text)
{
    out.append('"');
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        const char16_t unit = *at++;
        if (unit < 0x80) {
            appendAscii(out, unit);
        } else if (unit < 0x800) {
            const char bytes[] = {char(0xc0 | (unit >> 6)), char(0x80 | (unit & 0x3f))};
            out.append(bytes, 2);
        } else if (!QChar::isSurrogate(unit)) {
            const char bytes[] = {char(0xe0 | (unit >> 12)), char(0x80 | ((unit >> 6) & 0x3f)),
                                  char(0x80 | (unit & 0x3f))};
            out.append(bytes, 3);
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            const char bytes[] = {char(0xf0 | (point >> 18)), char(0x80 | ((point >> 12) & 0x3f)),
                                  char(0x80 | ((point >> 6) & 0x3f)), char(0x80 | (point & 0x3f))};
            out.append(bytes, 4);
        } else {
            // A lone surrogate has no UTF-8 form.
            appendEscape(out, unit);
        }
    }
    out.append('"');
}

void appendNumber(QByteArray &out, const QJsonValue &number)
{
    // A JSON number is kept as a whole number where it is one (a double
    // too, when that adds no digits) and written as such; any other as
    // the shortest double text.
    const QCborValue kept = QCborValue::fromJsonValue(number);
    if (kept.isInteger()) {
        out.append(QByteArray::number(kept.toInteger()));
        return;
    }
    const double value = kept.toDouble();
    if (!std::isfinite(value)) {
        out.append("null", 4);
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
    out.append(QByteArray::number(value));
}

void appendValue(QByteArray &out, const QJsonValue &value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QJsonValue::Double:
        appendNumber(out, value);
        return;
    case QJsonValue::String:
        appendString(out, value.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out.append("[\n", 2);
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out.append(",\n", 2);
            indent(out, depth + 1);
            appendValue(out, array.at(i), depth + 1);
        }
        if (!array.isEmpty())
            out.append('\n');
        indent(out, depth);
        out.append(']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        out.append("{\n", 2);
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin())
                out.append(",\n", 2);
            indent(out, depth + 1);
            appendString(out, it.key());
            out.append(": ", 2);
            appendValue(out, it.value(), depth + 1);
        }
        if (!object.isEmpty())
            out.append('\n');
        indent(out, depth);
        out.append('}');
        return;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null", 4);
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
    out.append(digits, sizeof digits);
    return true;
}

// "HH:mm:ss"
void appendTimeDigits(QByteArray &out, const QTime &time)
{
    const int hour = time.hour(), minute = time.minute(), second = time.second();
    const char digits[] = {char('0' + hour / 10), char('0' + hour % 10), ':', char('0' + minute / 10),
                           char('0' + minute % 10), ':', char('0' + second / 10), char('0' + second % 10)};
    out.append(digits, sizeof digits);
}

} // namespace

void appendDate(QByteArray &out, const QDate &date)
{
    out.append('"');
    appendDateDigits(out, date);
    out.append('"');
}

void appendDateTime(QByteArray &out, const QDateTime &dateTime)
{
    // Local time, as the model keeps it, carries no zone in the text; the
    // other kinds are left to Qt.
    if (!dateTime.isValid()) {
        out.append("\"\"", 2);
        return;
    }
    if (dateTime.timeSpec() != Qt::LocalTime) {
        appendString(out, dateTime.toString(Qt::ISODate));
        return;
    }
    out.append('"');
    if (appendDateDigits(out, dateTime.date())) {
        out.append('T');
        appendTimeDigits(out, dateTime.time());
    }
    out.append('"');
}

void appendTime(QByteArray &out, const QTime &time)
{
    out.append('"');
    if (time.isValid())
        appendTimeDigits(out, time);
    out.append('"');
}

void appendArray(QByteArray &out, qsizetype count, int depth,
                 const std::function<void(QByteArray &, qsizetype, int)> &element)
{
    out.append("[\n", 2);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out.append(",\n", 2);
        indent(out, depth + 1);
        element(out, i, depth + 1);
    }
    if (count > 0)
        out.append('\n');
    indent(out, depth);
    out.append(']');
}

void Object::close()
{
    writeLaterBefore(QLatin1String());
    if (m_any) {
        m_out.append('\n');
        indent(m_out, m_depth);
        m_out.append('}');
    } else {
        m_out.append("{\n", 2);
        indent(m_out, m_depth);
        m_out.append('}');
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
    m_out.append(m_any ? ",\n" : "{\n", 2);
    m_any = true;
    indent(m_out, m_depth + 1);
    // The keys are plain ASCII names.
    m_out.append('"');
    m_out.append(key.data(), key.size());
    m_out.append("\": ", 3);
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
    m_out.append(value ? "true" : "false");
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
