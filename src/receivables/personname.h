#pragma once

#include <QString>
#include <QStringList>

// How a payer's name on a bank statement is compared with a guest's name.
// Banks write names in capitals, without umlauts and often surname first
// ("OEZKAN, OEMER"); guests are stored as typed ("Ömer Özkan").
namespace PersonName {

// The words of a name as compared: lower case, umlauts and ß spelt out
// (ä = ae, ß = ss), other accents dropped, apostrophes removed and every
// other character that is neither letter nor digit a word break.
QStringList words(const QString &text);

// Whether `written` names `name`: every word of `name` stands as a whole
// word in `written`, in any order. "Özkan, Ömer" names "Ömer Özkan", and
// "H. Weber" names the surname "Weber"; "Weberei" does not.
bool matches(const QString &written, const QString &name);

// The same on words already folded by words(), for callers that compare
// one text with many names.
bool matches(const QStringList &writtenWords, const QStringList &nameWords);

} // namespace PersonName
