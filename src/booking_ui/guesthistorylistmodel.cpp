/*
 * Lists one guest's stays as rows of text. setGuest stores which guest and which booking to leave
 * out, then reloads. currentIds copies the matching bookings into m_stays and sorts their ids, and
 * buildRow makes its cells from that copy, so the two have to agree on the same snapshot.
 */
#include "booking_ui/guesthistorylistmodel.h"

#include "booking_ui/celltext.h"
#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <algorithm>

GuestHistoryListModel::GuestHistoryListModel(QObject *parent) : CachedTextTableModel(parent)
{
    // Room names, the rates and extras in the totals, the guest's discount
    // and the house's money text.
    follow(ModelChange::Booking, {ModelChange::Guest, ModelChange::Room, ModelChange::RoomType, ModelChange::Service,
                                  ModelChange::Settings});
}

void GuestHistoryListModel::setGuest(int guestId, int exceptBookingId)
{
    // Setting the same pair again costs no reload. A change of the excepted booking alone does
    // reload, as it decides which rows belong.
    if (guestId == m_guestId && exceptBookingId == m_exceptBookingId)
        return;
    m_guestId = guestId;
    m_exceptBookingId = exceptBookingId;
    reload();
}

QStringList GuestHistoryListModel::headers() const
{
    return {tr("Buchung"), tr("Zimmer"), tr("Anreise"), tr("Abreise"), tr("Nächte"), tr("Status"), tr("Umsatz")};
}

QList<int> GuestHistoryListModel::currentIds() const
{
    // The snapshot is emptied too, so buildRow finds no stay left over from an earlier guest.
    if (!dataStore()->guestService().guestById(m_guestId)) {
        m_stays.clear();
        return {};
    }
    m_stays.assign(dataStore()->bookings(), [this](const Booking &other) {
        return other.guest_id == m_guestId && other.id != m_exceptBookingId;
    });
    QList<int> ids = m_stays.ids();
    // Stays with the same start_date keep the order in which the store lists them. The find calls
    // cannot give null, since the ids come from this very snapshot.
    std::stable_sort(ids.begin(), ids.end(),
                     [this](int a, int b) { return m_stays.find(a)->start_date > m_stays.find(b)->start_date; });
    return ids;
}

QStringList GuestHistoryListModel::buildRow(int id) const
{
    const Booking *stay = m_stays.find(id);
    // An id that the last snapshot does not hold gives an empty row.
    if (!stay)
        return {};
    const Room *room = dataStore()->reference().roomById(stay->room_id);
    return {QStringLiteral("#%1").arg(stay->id), room ? room->name : tr("Unbekannt"),
            stay->start_date.date().toString(CellText::DateFormat), stay->end_date.date().toString(CellText::DateFormat),
            QString::number(stay->nights()), bookingStatusDisplayName(stay->status),
            CurrencyFormat::fromDataStore(dataStore()).format(BookingAccount::total(*dataStore(), *stay))};
}
