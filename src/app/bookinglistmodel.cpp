/*
 * Feeds the booking list with ready-made texts. One method picks the ids of the bookings to list,
 * another turns an id into its texts, and cells are then answered from that row by column number.
 */
#include "app/bookinglistmodel.h"

#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "model/stayrules.h"

BookingListModel::BookingListModel(QObject *parent)
    : CachedTextTableModel(parent)
{
}

QStringList BookingListModel::headers() const
{
    return {tr("Gast"), tr("Zimmer"), tr("Anreise"), tr("Abreise"), tr("Status"), tr("Preis")};
}

// Expects a data store to be set, as it is used unchecked. The order of the store's bookings
// becomes the order of the rows.
QList<int> BookingListModel::currentIds() const
{
    QList<int> ids;
    for (const Booking &booking : dataStore()->bookings()) {
        if (!StayRules::isCancelled(booking.status))
            ids.append(booking.id);
    }
    return ids;
}

// The texts must stand in the order of headers, since cell picks them by column index. A booking
// that is gone gives an empty row, while a missing guest or room only turns its own column into
// "Unbekannt".
QStringList BookingListModel::buildRow(int id) const
{
    DataStore *store = dataStore();
    const Booking *booking = store->bookingService().bookingById(id);
    if (!booking)
        return {};
    const Guest *guest = store->guestService().guestById(booking->guest_id);
    const Room *room = store->reference().roomById(booking->room_id);
    return {
        guest ? guestDisplayName(*guest) : tr("Unbekannt"),
        room ? room->name : tr("Unbekannt"),
        booking->start_date.toString(QStringLiteral("dd.MM.yyyy")),
        booking->end_date.toString(QStringLiteral("dd.MM.yyyy")),
        bookingStatusDisplayName(booking->status),
        CurrencyFormat::fromDataStore(store).format(BookingAccount::total(*store, *booking)),
    };
}

QVariant BookingListModel::cell(int id, int column, int role) const
{
    if (role == Qt::UserRole)
        return column == 0 ? QVariant(id) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    // value() rather than at(): for the empty row of a vanished booking it yields an empty text
    // instead of reading out of range.
    return row(id).value(column);
}

RecordTableModel::Touch BookingListModel::touchedBy(const ModelChange &change) const
{
    // Names, rooms and whatever goes into the price; each row is compared
    // with what it showed, so only the rows that differ are reported.
    return Touch::following(change, ModelChange::Booking,
                            {ModelChange::Guest, ModelChange::Room, ModelChange::Service, ModelChange::Settings,
                             ModelChange::Package, ModelChange::SeasonalPrice, ModelChange::VatRate,
                             ModelChange::CityTax});
}
