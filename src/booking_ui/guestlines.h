#pragma once

#include "model/guest.h"

#include <QString>

// How the booking dialog's pages show a guest's details in one line.
namespace GuestLines {

// First name, then last name.
inline QString fullName(const Guest &guest)
{
    return guest.first_name + QLatin1Char(' ') + guest.last_name;
}

inline QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Address text and city in one line; "-" when both are empty.
inline QString addressLine(const Guest &guest)
{
    QString line = guest.address;
    if (!guest.city.isEmpty())
        line = line.isEmpty() ? guest.city : line + QStringLiteral(", ") + guest.city;
    return orDash(line);
}

} // namespace GuestLines
