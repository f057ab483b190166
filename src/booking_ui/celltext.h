#pragma once

#include <QDate>
#include <QString>

#include <optional>

// How the booking editor's price tables read what is typed into a cell.
// Each reading gives nothing for a text it cannot take, so the caller
// refuses the entry and restores the cell instead of storing 0.
namespace CellText {

// The form a date cell is written and read in.
inline const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// An amount in euros, German or plain form, with or without "€".
std::optional<double> amount(const QString &text);
// A percentage, with or without "%".
std::optional<double> percent(const QString &text);
// A whole number in base 10 ("2,5" is none).
std::optional<int> count(const QString &text);
// A day as "dd.MM.yyyy"; a day the calendar lacks (31.02.) is none.
std::optional<QDate> date(const QString &text);

// How an amount cell shows euros: two decimals, German form.
QString amountText(double euros);
// How a percentage cell shows its rate: one decimal, German form.
QString percentText(double rate);
// How a date cell shows its day.
QString dateText(const QDate &date);

} // namespace CellText
