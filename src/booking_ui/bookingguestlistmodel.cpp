/*
 * Lists the guests attached to one booking, joining each entry's dates with the name from its
 * guest record. Choosing a booking triggers a reload; reading the ids refills a snapshot of the
 * entries, and the rows are then built from that snapshot.
 */
#include "booking_ui/bookingguestlistmodel.h"

#include "booking_ui/celltext.h"
#include "booking_ui/guestlines.h"
#include "model/datastore.h"
#include "model/guestservice.h"

namespace {

QString dayOrDash(const QDate &day)
{
    return day.isValid() ? CellText::dateText(day) : QStringLiteral("-");
}

} // namespace

BookingGuestListModel::BookingGuestListModel(QObject *parent)
    : CachedTextTableModel(parent)
{
}

void BookingGuestListModel::setBooking(int bookingId)
{
    if (bookingId == m_bookingId)
        return;
    // The id is set before the reload, because currentIds reads it.
    m_bookingId = bookingId;
    reload();
}

QStringList BookingGuestListModel::headers() const
{
    return {tr("Name"), tr("Geburtsdatum"), tr("Nationalität"), tr("Anreise"), tr("Abreise")};
}

QList<int> BookingGuestListModel::currentIds() const
{
    m_entries.assign(dataStore()->guestService().bookingGuestsForBooking(m_bookingId));
    return m_entries.ids();
}

QStringList BookingGuestListModel::buildRow(int id) const
{
    const BookingGuest *entry = m_entries.find(id);
    // A missing entry and a missing guest end the same way, with an empty row.
    const Guest *guest = entry ? dataStore()->guestService().guestById(entry->guest_id) : nullptr;
    if (!guest)
        return {};
    const QString dash = QStringLiteral("-");
    return {GuestLines::fullName(*guest), dash, dash, dayOrDash(entry->check_in_date),
            dayOrDash(entry->check_out_date)};
}

RecordTableModel::Touch BookingGuestListModel::touchedBy(const ModelChange &change) const
{
    // The name comes from the guest record, so a changed guest matters here as well as a changed
    // entry.
    return Touch::following(change, ModelChange::BookingGuest, {ModelChange::Guest});
}
