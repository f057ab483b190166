/*
 * Writes JSON values as UTF-8 bytes into one buffer that is kept larger than the text in it. The
 * writers ask room() for the worst-case size, write through the pointer it returns and then move
 * m_used to where they stopped. room() may reallocate, so such a pointer holds only until the next
 * call that asks for room. Brackets, and commas between array elements, are up to the caller.
 */
#include "api/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace {

char hexDigit(uint v)
{
    return char(v < 10 ? '0' + v : 'a' + v - 10);
}

} // namespace

JsonText::JsonText(qsizetype reserve)
    : m_bytes(std::max<qsizetype>(reserve, 64), Qt::Uninitialized)
{
}

// Doubling keeps the number of reallocations low; the second term covers one large request. With
// 1000 of 1024 bytes used, 100 more give 2048, while 5000 more give 6000.
void JsonText::grow(qsizetype n)
{
    m_bytes.resize(std::max(m_bytes.size() * 2, m_used + n));
}

QByteArray JsonText::take()
{
    // Cuts off the unwritten tail, whose bytes are uninitialized. With m_used back at 0 the object
    // can be filled again, from an empty buffer that grows on demand.
    m_bytes.truncate(m_used);
    m_used = 0;
    return std::move(m_bytes);
}

void JsonText::string(std::initializer_list<QStringView> parts)
{
    const qsizetype start = m_used;
    qsizetype units = 0;
    for (QStringView part : parts)
        units += part.size();
    // Room for the worst case: six bytes per unit escaped.
    char *cursor = room(2 + units * 6);
    *cursor++ = '"';
    for (QStringView part : parts) {
        if (!escape(part, cursor)) {
            // A lone surrogate: Qt's own writer decides its escape.
            QString whole;
            for (QStringView p : parts)
                whole += p;
            const QByteArray text = QJsonDocument(QJsonArray{whole}).toJson(QJsonDocument::Compact);
            // m_used has not moved yet, so raw() overwrites the half-written attempt. The bytes
            // skipped at both ends are the array's brackets. A surrogate pair split over two parts
            // lands here too and is whole again once the parts are joined.
            m_used = start;
            raw(text.constData() + 1, text.size() - 2);
            return;
        }
    }
    *cursor++ = '"';
    m_used = cursor - m_bytes.constData();
}

bool JsonText::escape(QStringView text, char *&cursor)
{
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src != end) {
        const char16_t u = *src;
        if (u >= 0x20 && u < 0x80 && u != u'"' && u != u'\\') {
            *cursor++ = char(u);
            ++src;
            continue;
        }
        if (u < 0x80) {
            *cursor++ = '\\';
            switch (u) {
            case u'"': *cursor++ = '"'; break;
            case u'\\': *cursor++ = '\\'; break;
            case 0x8: *cursor++ = 'b'; break;
            case 0xc: *cursor++ = 'f'; break;
            case 0xa: *cursor++ = 'n'; break;
            case 0xd: *cursor++ = 'r'; break;
            case 0x9: *cursor++ = 't'; break;
            default:
                *cursor++ = 'u';
                *cursor++ = '0';
                *cursor++ = '0';
                *cursor++ = hexDigit(u >> 4);
                *cursor++ = hexDigit(u & 0xf);
            }
            ++src;
            continue;
        }
        uint code = u;
        if (QChar::isHighSurrogate(u) && src + 1 != end && QChar::isLowSurrogate(src[1])) {
            code = QChar::surrogateToUcs4(u, src[1]);
            src += 2;
        } else if (QChar::isSurrogate(u)) {
            return false;
        } else {
            ++src;
        }
        // At most four bytes for two units, within the room taken.
        if (code < 0x800) {
            *cursor++ = char(0xc0 | (code >> 6));
            *cursor++ = char(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            *cursor++ = char(0xe0 | (code >> 12));
            *cursor++ = char(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = char(0x80 | (code & 0x3f));
        } else {
            *cursor++ = char(0xf0 | (code >> 18));
            *cursor++ = char(0x80 | ((code >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = char(0x80 | (code & 0x3f));
        }
    }
    return true;
}

void JsonText::integer(qint64 value)
{
    // In unsigned arithmetic, so that the smallest value has a magnitude.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // Counting starts at 1 so that 0 still gets its digit. For -120 the loop sees 12 and 1, which
    // makes 3 digits; the room of 4 includes the sign, and the digits are then filled in from the
    // right.
    int digits = 1;
    for (quint64 rest = magnitude / 10; rest; rest /= 10)
        ++digits;
    char *at = room(digits + 1);
    if (value < 0)
        *at++ = '-';
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    m_used = at + digits - m_bytes.constData();
}

void JsonText::number(double value)
{
    if (!std::isfinite(value)) {
        raw("null");
        return;
    }
    // Qt writes whole numbers up to 2^53 as integers; without its
    // formatter, which is slow.
    const bool whole = value == std::floor(value) && std::fabs(value) <= 9007199254740992.0;
    // Negative zero is kept out, as an integer would lose its sign. The 2^53 limit also keeps the
    // cast to qint64 in range.
    if (whole && !(value == 0 && std::signbit(value))) {
        integer(qint64(value));
        return;
    }
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    raw(text.constData(), text.size());
}

void JsonText::dateTime(const QDateTime &value)
{
    if (!value.isValid()) {
        raw("\"\"");
        return;
    }
    // Local time carries no suffix; the rest (UTC, offsets, zones, years
    // beyond four digits) is left to Qt.
    if (value.timeSpec() != Qt::LocalTime) {
        string(value.toString(Qt::ISODate));
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    value.date().getDate(&year, &month, &day);
    if (year < 1000 || year > 9999) {
        string(value.toString(Qt::ISODate));
        return;
    }
    const QTime time = value.time();
    // 19 characters and two quotes: "2024-03-05T07:08:09" fills positions 0 to 20. put() pads with
    // zeros from the right, so month 3 becomes 03.
    char *text = room(21);
    const auto put = [&](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = char('0' + number % 10);
            number /= 10;
        }
    };
    text[0] = '"';
    put(1, year, 4);
    text[5] = '-';
    put(6, month, 2);
    text[8] = '-';
    put(9, day, 2);
    text[11] = 'T';
    put(12, time.hour(), 2);
    text[14] = ':';
    put(15, time.minute(), 2);
    text[17] = ':';
    put(18, time.second(), 2);
    text[20] = '"';
    m_used += 21;
}
