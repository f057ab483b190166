#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ModelData;

// The bookings CSV of the export: ";" between fields, UTF-8 without
// byte-order mark, CR LF after every record. Fields are quoted where
// RFC 4180 needs it, so a ";" in a name keeps the column count, and a
// text a spreadsheet would run as a formula gets a leading apostrophe.
namespace BookingCsv {

// The thirteen column names, "Buchungs-ID" to "Restbetrag".
QStringList header();

// Euros from cents with two decimals and "." whatever the locale: 8500 ->
// "85.00", -1 -> "-0.01".
QString amountText(qint64 cents);

struct Result {
    QByteArray data;
    int bookings = 0; // records after the header
};

// The bookings of `content` whose stay touches [from, to], in list order:
// only an end before `from` or a start after `to` leaves one out.
Result build(const ModelData &content, const QDateTime &from, const QDateTime &to);

} // namespace BookingCsv
