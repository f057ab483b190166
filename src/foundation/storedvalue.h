#pragma once

#include <QJsonValue>

// How a single stored number is read, wherever it is stored: the data file
// and the database file read out-of-range and non-numeric values alike. A
// missing value, or one of no numeric kind, never fails: it gives the
// default. Pure, safe on any thread.
namespace StoredValue {

// Whole numbers within 32 bits, or base-10 text. A number with a fraction
// or out of range gives 0, not the default.
int wholeNumber(const QJsonValue &value, int defaultValue);

// Numbers, or text with a point or a decimal comma (C locale, no
// grouping). Non-finite text counts as unreadable.
double number(const QJsonValue &value, double defaultValue);

// An amount of money in euros; beyond the limit of Money it is unreadable
// and reads as 0.
double euros(const QJsonValue &value);

} // namespace StoredValue
