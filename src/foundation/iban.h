#pragma once

#include <QString>

// Account numbers as people type them: with or without blanks, in upper
// or lower case.
namespace Iban {

// Upper case, every blank removed: " de89 3704 " -> "DE893704".
QString compact(const QString &text);

// True for an IBAN by ISO 13616: two letters of a country, two check
// digits, then letters and digits only, the length the country's IBANs
// have (15 to 34 for a country not listed), and the whole number leaving
// 1 in the mod-97 check. Blanks may stand anywhere.
bool isValid(const QString &text);

// The printed form: compacted, in groups of four ("DE89 3704 0044 0532
// 0130 00").
QString grouped(const QString &text);

} // namespace Iban

namespace Bic {

// True for the form of a BIC (ISO 9362): four letters of the bank, two of
// the country, two letters or digits of the place and optionally three of
// the branch; blanks and case as for the IBAN. Whether the bank exists is
// not known here.
bool isValid(const QString &text);

} // namespace Bic
