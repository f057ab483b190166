#include "persistence/jsontext.h"

#include <QJsonArray>
#include <QCborValue>
#include <QJsonObject>
#include <QLocale>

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

// Below 0x80: as it is, or its short escape, or \u00XX.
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
    out.append(qsizetype(4 * depth), ' ');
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

Object::~Object()
{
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

void Object::key(QLatin1String key)
{
    m_out.append(m_any ? ",\n" : "{\n", 2);
    m_any = true;
    indent(m_out, m_depth + 1);
    // The table's keys are plain ASCII names.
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

} // namespace JsonText
