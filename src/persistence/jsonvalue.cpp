/*
 * Converts single members of the data file between JSON and Qt or money values. Readers that take
 * a key fetch the member and hand it to the reader for a bare value, so both give the same result.
 * Dates and date-times first become text, then try a quick parser, and reach Qt's slower parsers
 * only when that declines. Writers format valid values in one fixed form. The functions share no
 * state and can be called in any order.
 */
#include "persistence/jsonvalue.h"

#include "foundation/isodatetime.h"
#include "foundation/money.h"
#include "foundation/storedvalue.h"


QString readJsonText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QString readJsonText(const QJsonObject &object, const QString &key)
{
    // object.value() returns a QJsonValue, so this picks the overload above and does not call
    // itself. The date, number and euro readers by key are built the same way.
    return readJsonText(object.value(key));
}

int readJsonInt(const QJsonValue &value, int defaultValue)
{
    return StoredValue::wholeNumber(value, defaultValue);
}

double readJsonDouble(const QJsonValue &value, double defaultValue)
{
    return StoredValue::number(value, defaultValue);
}

QDate readJsonDate(const QJsonObject &object, const QString &key)
{
    return readJsonDate(object.value(key));
}

QDate readJsonDate(const QJsonValue &value)
{
    return readJsonDateText(readJsonText(value));
}

// Nearly every stamp of a file is in one of its own forms; the rest go the
// long way, with the older forms after ISO.
template<typename Stamp, typename Quick>
static Stamp readStampText(const QString &text, Quick quick, Stamp (*parse)(const QString &))
{
    Stamp stamp;
    // When quick declines, whatever it left in stamp is dropped; the returns below start afresh
    // from the text.
    if (quick(text, stamp))
        return stamp;
    // Missing members arrive here as empty text. No form in parse could match it, so this spares
    // them the attempts.
    if (text.isEmpty())
        return Stamp();
    return parse(text);
}

static QDate parseDate(const QString &text)
{
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QDate readJsonDateText(const QString &text)
{
    // Stamp is deduced from the signature of parseDate; the lambda only adapts the quick parser to
    // the call in readStampText.
    return readStampText(
        text, [](QStringView t, QDate &out) { return IsoDateTime::quickDate(t, out); }, parseDate);
}

static QDateTime parseDateTime(const QString &text)
{
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (iso.isValid())
        return iso;
    const QDateTime spaced = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (spaced.isValid())
        return spaced;
    // The pattern must match the whole text, so a date followed by an unreadable time gives an
    // invalid stamp, not midnight of that day.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

QDateTime readJsonDateTime(const QJsonObject &object, const QString &key)
{
    return readJsonDateTime(object.value(key));
}

QDateTime readJsonDateTime(const QJsonValue &value)
{
    return readJsonDateTimeText(readJsonText(value));
}

QDateTime readJsonDateTimeText(const QString &text)
{
    return readStampText(
        text, [](QStringView t, QDateTime &out) { return IsoDateTime::quickDateTime(t, out); }, parseDateTime);
}

bool readJsonBool(const QJsonObject &object, const QString &key, bool defaultValue)
{
    return object.value(key).toBool(defaultValue);
}

int readJsonInt(const QJsonObject &object, const QString &key, int defaultValue)
{
    return readJsonInt(object.value(key), defaultValue);
}

double readJsonDouble(const QJsonObject &object, const QString &key, double defaultValue)
{
    return readJsonDouble(object.value(key), defaultValue);
}

double readJsonEuros(const QJsonValue &value)
{
    return StoredValue::euros(value);
}

double readJsonEuros(const QJsonObject &object, const QString &key)
{
    return readJsonEuros(object.value(key));
}

qint64 readJsonMoney(const QJsonObject &object, const QString &key)
{
    // The amount passes through euros as a double before it becomes cents, so 12.5 in the file
    // gives 1250. An unreadable amount arrives as 0 and cannot be told from a real zero.
    return Money::fromEuros(readJsonEuros(object, key));
}

QJsonArray readJsonArray(const QJsonObject &object, const QString &key)
{
    return object.value(key).toArray();
}

QJsonObject readJsonObject(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

QString moneyToTwoDecimalText(qint64 cents)
{
    // Work on the magnitude as unsigned so the smallest qint64 cannot overflow.
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    // The padding keeps the cents in their place: 1205 splits into 12 and 5 and gives "12.05",
    // where the bare remainder would give "12.5".
    QString text = QString::number(magnitude / 100) + QLatin1Char('.')
        + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    // The sign goes on last because the euro part alone can lose it: -5 has the magnitude 5, gives
    // "0.05" and then "-0.05".
    if (negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString doubleToTwoDecimalText(double value)
{
    // Rounding comes before the sign check, so -0.001 ends as "0.00" while -0.006 keeps its sign
    // as "-0.01".
    QString text = QString::number(value, 'f', 2);
    // -0.001 would print as "-0.00"; the file form of nothing is "0.00".
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QJsonValue moneyToJsonNumber(qint64 cents)
{
    return QJsonValue(Money::toEuros(cents));
}

QString dateToJsonText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString dateTimeToJsonText(const QDateTime &dateTime)
{
    // A UTC value is written with a trailing Z. A local time carries no offset, so it reads back
    // as local time on whatever machine opens the file.
    return dateTime.isValid() ? dateTime.toString(Qt::ISODate) : QString();
}

QString timeToJsonText(const QTime &time)
{
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

void insertDateIfValid(QJsonObject &object, const QString &key, const QDate &date)
{
    // Without the check an invalid date would be stored as an empty string. Nothing is removed
    // either: a member already under this key stays as it was.
    if (date.isValid())
        object.insert(key, dateToJsonText(date));
}

void insertDateTimeIfValid(QJsonObject &object, const QString &key, const QDateTime &dateTime)
{
    if (dateTime.isValid())
        object.insert(key, dateTimeToJsonText(dateTime));
}

void insertTimeIfValid(QJsonObject &object, const QString &key, const QTime &time)
{
    // Midnight is a valid QTime and is written as "00:00:00"; a null time is what gets left out.
    if (time.isValid())
        object.insert(key, timeToJsonText(time));
}

QVariantMap jsonObjectToVariantMap(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return map;
}

QJsonObject variantMapToJsonObject(const QVariantMap &map)
{
    QJsonObject object;
    // fromVariant turns types without a JSON counterpart into text where it can, so such a value
    // may come back from the file as a string.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return object;
}
