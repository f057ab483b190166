// Group bookings from the calendar: making one from the clicked booking
// and the multi-selection under one main contact, taking a booking out of
// its group, marking a group, and the per-status discount rule.

#include "calendar_ui/calendarview.h"
#include "calendar_ui/calendarparts.h"
#include "ui/editaccess.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "ui/messageprompt.h"

int CalendarView::groupMainContactId(int bookingId) const
{
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking)
        return 0;
    const GuestService &guests = m_dataStore->guestService();
    if (booking->guest_id > 0 && guests.guestById(booking->guest_id))
        return booking->guest_id;
    for (int memberId : m_selectedBookingIds) {
        const Booking *member = CalendarParts::findBooking(m_dataStore, memberId);
        if (member && member->guest_id > 0 && guests.guestById(member->guest_id))
            return member->guest_id;
    }
    return 0;
}

void CalendarView::createGroupBookingWithMainContact(int bookingId)
{
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    if (booking->group_id != 0) {
        MessagePrompt::information(this, tr("Gruppenbuchung"),
                                   tr("Diese Buchung gehört bereits zu einer Gruppenbuchung."));
        return;
    }
    QSet<int> members = m_selectedBookingIds;
    members.insert(bookingId);

    const Booking *main = booking->guest_id > 0 ? booking : nullptr;
    for (auto it = members.cbegin(); !main && it != members.cend(); ++it) {
        const Booking *member = CalendarParts::findBooking(m_dataStore, *it);
        if (member && member->guest_id > 0)
            main = member;
    }
    const Guest *contact = main ? m_dataStore->guestService().guestById(main->guest_id) : nullptr;
    if (!contact) {
        MessagePrompt::warning(this, tr("Gruppenbuchung"), tr("Kein Hauptkontakt vorhanden."));
        return;
    }
    const int contactId = contact->id;
    const int mainId = main->id;
    int groupId = main->group_id;
    if (groupId == 0)
        groupId = m_dataStore->bookingService().createGroupBooking(mainId, contactId);

    for (int memberId : std::as_const(members)) {
        if (!CalendarParts::findBooking(m_dataStore, memberId))
            continue;
        if (CalendarParts::findBooking(m_dataStore, memberId)->group_id == 0)
            m_dataStore->bookingService().addBookingToGroup(memberId, groupId);
        // Looked up after the group change: it stored the booking anew.
        Booking changed = *CalendarParts::findBooking(m_dataStore, memberId);
        changed.guest_id = contactId;
        applyGroupDiscount(changed, true);
        m_dataStore->bookingService().updateBooking(changed);
    }
    refreshBookings();
    emit bookingsChanged();
}

void CalendarView::removeFromGroupBooking(int bookingId)
{
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || booking->group_id == 0 || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    if (MessagePrompt::question(this, tr("Gruppenbuchung entfernen"),
                                QStringLiteral("Möchten Sie diese Buchung aus der Gruppenbuchung entfernen?"),
                                QMessageBox::No)
        != QMessageBox::Yes)
        return;
    booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || booking->group_id == 0)
        return;
    // The rule reads the group the booking is leaving.
    Booking changed = *booking;
    applyGroupDiscount(changed, false);
    m_dataStore->bookingService().updateBooking(changed);
    m_dataStore->bookingService().removeBookingFromGroup(bookingId);
    refreshBookings();
    emit bookingsChanged();
}

void CalendarView::selectGroupBookings(int groupId)
{
    if (!m_dataStore || groupId <= 0)
        return;
    clearSelection();
    for (const Booking &member : m_dataStore->bookingService().bookingsInGroup(groupId))
        addToMultiSelection(m_dataStore->bookingService().bookingById(member.id));
}

void CalendarView::applyGroupDiscount(Booking &booking, bool joining) const
{
    if (!m_dataStore)
        return;
    const QString key = bookingStatusSettingsKey(booking.status);
    if (key.isEmpty())
        return;
    const QString unchanged = tr("Keine Änderung");
    const QString rule = m_dataStore->settings(ModelData::BookingSettings)
                             .value((joining ? QStringLiteral("discount_group_add_%1")
                                             : QStringLiteral("discount_group_remove_%1"))
                                        .arg(key),
                                    unchanged)
                             .toString();
    if (rule == unchanged)
        return;
    const GuestService &guests = m_dataStore->guestService();
    double discount = 0.0;
    if (rule == QLatin1String("Hauptbuchung") && booking.group_id > 0) {
        for (const Booking &member : m_dataStore->bookingService().bookingsInGroup(booking.group_id)) {
            const Guest *guest = member.guest_id > 0 ? guests.guestById(member.guest_id) : nullptr;
            if (guest) {
                discount = guest->discount;
                break;
            }
        }
    } else if (rule == QLatin1String("Gruppenpaket") && booking.guest_id > 0) {
        if (const Guest *guest = guests.guestById(booking.guest_id))
            discount = guest->discount;
    }
    if (discount != 0.0)
        booking.child_discount_rate = discount;
}
