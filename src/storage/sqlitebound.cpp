/*
 * Turns Qt values into the bytes of a bound value, reusing its string buffer. Dates and times in
 * the usual range are written digit by digit into text resized beforehand to the exact length;
 * each helper returns the position behind its last character, so the parts chain. Other values go
 * through Qt's formatter and setText.
 */
#include "storage/sqlitebound.h"

namespace {

char *twoDigits(char *out, int value)
{
    // Holds for 0 to 99 only: 7 gives "07", 42 gives "42".
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
    return out + 2;
}

// "yyyy-MM-dd" for a year in 0..9999, the range Qt's ISO form covers.
char *isoDate(char *out, int year, int month, int day)
{
    // For 2024 this writes 2, then 20 % 10 = 0, then 24 as a pair.
    out[0] = char('0' + year / 1000);
    out[1] = char('0' + year / 100 % 10);
    out = twoDigits(out + 2, year % 100);
    *out++ = '-';
    out = twoDigits(out, month);
    *out++ = '-';
    return twoDigits(out, day);
}

char *isoTime(char *out, const QTime &time)
{
    out = twoDigits(out, time.hour());
    *out++ = ':';
    out = twoDigits(out, time.minute());
    *out++ = ':';
    return twoDigits(out, time.second());
}

} // namespace

void BoundValue::setText(const QString &value)
{
    if (value.isNull()) {
        setNull();
        return;
    }
    type = Type::Text;
    const qsizetype size = value.size();
    // One byte per UTF-16 unit is enough as long as the text is pure ASCII.
    text.resize(std::size_t(size));
    const QChar *from = value.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (from[i].unicode() >= 0x80) {
            // Rare enough to take Qt's conversion, which also settles how
            // a broken surrogate is written.
            const QByteArray utf8 = value.toUtf8();
            // Replaces the ASCII part already written, so the loop may stop anywhere.
            text.assign(utf8.constData(), std::size_t(utf8.size()));
            return;
        }
        text[std::size_t(i)] = char(from[i].unicode());
    }
}

void BoundValue::setDate(const QDate &value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    value.getDate(&year, &month, &day);
    if (!value.isValid() || year < 0 || year > 9999) {
        // An invalid date formats to a null string, which setText stores as NULL.
        setText(value.toString(Qt::ISODate));
        return;
    }
    type = Type::Text;
    text.resize(10);
    isoDate(text.data(), year, month, day);
}

void BoundValue::setDateTime(const QDateTime &value)
{
    if (!value.isValid()) {
        setNull();
        return;
    }
    // Local time has no offset behind it; the other kinds are rare and
    // keep Qt's form.
    if (value.timeSpec() == Qt::LocalTime) {
        const QDate date = value.date();
        int year = 0;
        int month = 0;
        int day = 0;
        date.getDate(&year, &month, &day);
        if (year >= 0 && year <= 9999) {
            type = Type::Text;
            // Ten characters of date, the "T" and eight of time, as in "2024-03-05T14:07:09";
            // milliseconds are dropped.
            text.resize(19);
            char *out = isoDate(text.data(), year, month, day);
            *out++ = 'T';
            isoTime(out, value.time());
            return;
        }
    }
    setText(value.toString(Qt::ISODate));
}

void BoundValue::setTime(const QTime &value)
{
    // An invalid QTime reports -1 for its parts, which twoDigits cannot write.
    if (!value.isValid()) {
        setNull();
        return;
    }
    type = Type::Text;
    text.resize(8);
    isoTime(text.data(), value);
}
