#pragma once

#include "model/guest.h"

#include <QVariantMap>

// The guest house that sends the invoices of the page tests and the guest
// it bills; the tests read these names back from the PDFs.
namespace Lindenhof {

inline QVariantMap sender()
{
    return {{"company", "Hotel Lindenhof GmbH"}, {"street", "Am Markt 5"}, {"zip", "79098"},
            {"city", "Freiburg"}, {"tax_number", "06/123/45678"}, {"tax_id", "DE123456789"}};
}

inline Guest claraVogt()
{
    Guest guest;
    guest.first_name = QStringLiteral("Clara");
    guest.last_name = QStringLiteral("Vogt");
    guest.street = QStringLiteral("Lindenweg 4");
    guest.zip = QStringLiteral("10115");
    guest.city = QStringLiteral("Berlin");
    return guest;
}

} // namespace Lindenhof
