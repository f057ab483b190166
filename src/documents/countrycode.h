#pragma once

#include <QString>

// The two-letter ISO 3166-1 code of a country as people write it in an
// address: a code ("ch", "DE"), a German name ("Schweiz", "Österreich",
// "Oesterreich") or an English one ("Switzerland"). Empty when the text
// names no country this table or Qt knows.
namespace CountryCode {

QString fromText(const QString &country);

// The German name of the country the text names ("CH" and "Switzerland"
// give "Schweiz"); the text as written, trimmed, when the table has no
// German name for it.
QString germanName(const QString &country);


} // namespace CountryCode
