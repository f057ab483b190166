#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTime>
#include <QVariantMap>

// Tolerant readers and fixed writers for single values of the data file.
// A missing member, a member of the wrong JSON type or an unreadable value
// never fails: the reader hands back its default. All functions are pure
// and safe on any thread.

// A JSON string as it stands; anything else gives empty text.
QString readJsonText(const QJsonValue &value);
QString readJsonText(const QJsonObject &object, const QString &key);

// Whole JSON numbers within 32 bits, or base-10 text. A number with a
// fraction or out of range gives 0, not the default.
int readJsonInt(const QJsonValue &value, int defaultValue);

// JSON numbers, or text with a point or a decimal comma (C locale, no
// grouping). Non-finite results count as unreadable.
double readJsonDouble(const QJsonValue &value, double defaultValue);

// "yyyy-MM-dd"; empty or unparsable text gives an invalid date.
QDate readJsonDate(const QJsonValue &value);
QDate readJsonDateText(const QString &text);
QDate readJsonDate(const QJsonObject &object, const QString &key);

// ISO 8601 (local time without offset), then "yyyy-MM-dd HH:mm:ss", then a
// bare date at midnight; otherwise invalid.
QDateTime readJsonDateTime(const QJsonValue &value);
QDateTime readJsonDateTimeText(const QString &text);
QDateTime readJsonDateTime(const QJsonObject &object, const QString &key);

// Only JSON true and false count; everything else gives the default.
bool readJsonBool(const QJsonObject &object, const QString &key, bool defaultValue);

// Shorthands for members looked up by key.
int readJsonInt(const QJsonObject &object, const QString &key, int defaultValue = 0);
double readJsonDouble(const QJsonObject &object, const QString &key, double defaultValue = 0.0);

// A money member in euros (number or text), as euros or whole cents. An
// amount beyond Money::MaxCents is unreadable and gives 0.
double readJsonEuros(const QJsonObject &object, const QString &key);
// An amount of money in euros; beyond the limit of Money it is unreadable
// and reads as 0.
double readJsonEuros(const QJsonValue &value);
qint64 readJsonMoney(const QJsonObject &object, const QString &key);

// A member that is not an array (or not an object) reads as empty.
QJsonArray readJsonArray(const QJsonObject &object, const QString &key);
QJsonObject readJsonObject(const QJsonObject &object, const QString &key);

// Euros with exactly two decimals and a point, built from the cents
// themselves so no binary rounding slips in: 8500 -> "85.00", -1250 -> "-12.50".
QString moneyToTwoDecimalText(qint64 cents);
// A double in the same text form ("19.00", "7.50").
QString doubleToTwoDecimalText(double value);
// Cents as a JSON number of euros.
QJsonValue moneyToJsonNumber(qint64 cents);

// Date "yyyy-MM-dd", date-time ISO 8601 to the second, time "HH:mm:ss";
// invalid values give empty text.
QString dateToJsonText(const QDate &date);
QString dateTimeToJsonText(const QDateTime &dateTime);
QString timeToJsonText(const QTime &time);

// Writers for members that are left out when the value is invalid.
void insertDateIfValid(QJsonObject &object, const QString &key, const QDate &date);
void insertDateTimeIfValid(QJsonObject &object, const QString &key, const QDateTime &dateTime);
void insertTimeIfValid(QJsonObject &object, const QString &key, const QTime &time);

// Settings groups: every entry passes through with Qt's own conversions.
QVariantMap jsonObjectToVariantMap(const QJsonObject &object);
QJsonObject variantMapToJsonObject(const QVariantMap &map);
