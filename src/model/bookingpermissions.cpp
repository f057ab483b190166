/*
 * Decides from the booking settings whether a status permits moving or deleting a booking, and
 * words the refusal. For an edit, allowsChange() first asks movesStay() whether room or days
 * differ and only then has allows() read the switch. The form taking the store just fetches the
 * settings for the one that decides.
 */
#include "model/bookingpermissions.h"

#include "model/datastore.h"

#include <QCoreApplication>

namespace BookingPermissions {

bool allows(const QVariantMap &bookingSettings, BookingStatus status, Action action)
{
    const QString key = bookingStatusSettingsKey(status);
    if (key.isEmpty())
        return true;
    const QString name = QStringLiteral("action_%1_%2")
                             .arg(key, action == Action::Move ? QStringLiteral("move") : QStringLiteral("delete"));
    const auto it = bookingSettings.constFind(name);
    // A switch that is present goes through toBool(), so the texts "false" and "0" refuse just
    // like a stored false.
    return it == bookingSettings.cend() || it.value().toBool();
}

bool allows(const DataStore &store, BookingStatus status, Action action)
{
    return allows(store.settings(ModelData::BookingSettings), status, action);
}

bool movesStay(const Booking &stored, const Booking &changed)
{
    return stored.room_id != changed.room_id || stored.start_date.date() != changed.start_date.date()
        || stored.end_date.date() != changed.end_date.date();
}

bool allowsChange(const DataStore &store, const Booking &stored, const Booking &changed)
{
    // The stored status counts, not the changed one, so a new status in the same save does not
    // unlock the move.
    return !movesStay(stored, changed) || allows(store, stored.status, Action::Move);
}

QString refusalTitle()
{
    return QCoreApplication::translate("BookingPermissions", "Nicht erlaubt");
}

QString refusalText(BookingStatus status, Action action)
{
    const QString name = bookingStatusDisplayName(status);
    if (action == Action::Move)
        return QCoreApplication::translate("BookingPermissions",
                                           "Verschieben ist für Buchungen mit Status '%1' nicht erlaubt.")
            .arg(name);
    return QCoreApplication::translate("BookingPermissions",
                                       "Löschen ist für Buchungen mit Status '%1' nicht erlaubt.")
        .arg(name);
}

} // namespace BookingPermissions
