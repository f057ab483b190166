#pragma once

#include <QString>

struct Guest;

// The postal address block of a guest: street (and second street line),
// postal code and town, country.
namespace AddressFormatter {

// "{street}\n{zip} {city}\n{country}" for every country.
QString addressTemplate(const QString &country);

// The template filled from the guest; an empty country is the default
// country. Trimmed at both ends.
QString formatAddress(const Guest &guest, const QString &defaultCountry);

} // namespace AddressFormatter
