#pragma once

#include <QString>
#include <QVariantMap>

struct Guest;

// How a letter or an e-mail greets its guest, as plain text (callers
// escape it for HTML). The guest's own salutation from the guest card
// wins; otherwise names come first name first, never "Mustermann, Max".
namespace GuestGreeting {

// The guest card's "Individuelle Anrede", ended by a comma, or empty.
QString own(const Guest *guest);
// First and last name in that order, else the company, else empty.
QString naturalName(const Guest &guest);
// own, else "Sehr geehrte/r Max Mustermann,", else "Sehr geehrte Damen und Herren,".
QString formal(const Guest *guest);
// own, else "Hallo Max," (the last name without a first name), else "Hallo,".
QString informal(const Guest *guest);

// Who signs under "Mit freundlichen Grüßen": the house's name ("company"
// of the sender settings), else "Ihr Gastgeber"; never this program's name.
QString signature(const QVariantMap &senderSettings);

} // namespace GuestGreeting
