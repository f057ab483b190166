#pragma once

#include <QString>
#include <QStringView>

// Account numbers as people type them: with or without blanks or dashes,
// in upper or lower case. The one IBAN rule of the program.
namespace Iban {

// The ISO 7064 mod 97-10 remainder of the number that upper-case letters
// (A = 10 ... Z = 35) and digits spell; -1 for any other character. The
// check of IBANs and of creditor references (ISO 11649).
int mod97(QStringView text);

// Upper case, every blank and dash removed: " ch93-0076 " -> "CH930076".
QString compact(const QString &text);

// True for an IBAN by ISO 13616: two letters of a country, two check
// digits, then letters and digits only, the length the country's IBANs
// have (15 to 34 for a country not listed), and the whole number leaving
// 1 in the mod-97 check. Blanks and dashes may stand anywhere.
bool isValid(const QString &text);

// A valid IBAN of Switzerland or Liechtenstein, the accounts a Swiss
// QR-bill is paid to.
bool isSwiss(const QString &text);

// A Swiss or Liechtenstein IBAN whose institution id (places 5 to 9)
// lies in 30000-31999: a QR-IBAN, which takes only QR references.
bool isQrIban(const QString &text);

// The printed form: compacted, in groups of four ("DE89 3704 0044 0532
// 0130 00").
QString grouped(const QString &text);

} // namespace Iban

namespace Bic {

// True for the form of a BIC (ISO 9362): four letters of the bank, two of
// the country, two letters or digits of the place and optionally three of
// the branch; blanks, dashes and case as for the IBAN. Whether the bank exists is
// not known here.
bool isValid(const QString &text);

} // namespace Bic
