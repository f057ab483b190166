// Group bookings from the calendar: making one from the clicked booking
// (and the multi-selection that holds it) under one main contact, taking a booking out of
// its group, marking a group, and the per-status discount rule.

#include "calendar_ui/calendarview.h"
#include "calendar_ui/calendarparts.h"
#include "ui/editaccess.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/guestrepository.h"
#include "ui/messageprompt.h"

#include <algorithm>

// Turns the clicked booking and the selection around it into a member list with the clicked
// booking first, then picks the first member with a known guest as main contact. Creating and
// leaving a group both ask the user, look the bookings up again by id, and store the changes
// through the booking service as one recorded step before refreshing and signalling. The discount
// rule only alters the copy it is given, so the caller has to store that copy.
QList<int> CalendarView::menuTargets(int bookingId) const
{
    // A plain click leaves its booking selected as well: only a selection
    // of several that holds the booking under the pointer is meant.
    if (m_selectedBookingIds.size() < 2 || !m_selectedBookingIds.contains(bookingId))
        return {bookingId};
    QList<int> others;
    for (int id : m_selectedBookingIds) {
        if (id != bookingId && CalendarParts::findBooking(m_dataStore, id))
            others << id;
    }
    // The selection is a set without a dependable order, so sorting makes the result repeatable:
    // clicking 7 with 3, 7 and 9 selected gives 7, 3, 9.
    std::sort(others.begin(), others.end());
    return QList<int>{bookingId} + others;
}

QList<int> CalendarView::newGroupMembers(int bookingId) const
{
    // A booking of another group stays where it is: neither moved nor
    // given the new main contact.
    QList<int> members = menuTargets(bookingId);
    // The clicked booking is kept even when it has a group, so callers must check that case
    // themselves.
    members.removeIf([this, bookingId](int id) {
        const Booking *member = CalendarParts::findBooking(m_dataStore, id);
        return id != bookingId && (!member || member->group_id != 0);
    });
    return members;
}

// List order decides: the clicked booking wins if its guest exists, otherwise the lowest other id
// with one. Returns null when no member has a known guest.
const Booking *CalendarView::groupMainBooking(const QList<int> &members) const
{
    const GuestService &guests = m_dataStore->guestService();
    for (int memberId : members) {
        const Booking *member = CalendarParts::findBooking(m_dataStore, memberId);
        if (member && member->guest_id > 0 && guests.guestById(member->guest_id))
            return member;
    }
    return nullptr;
}

// Uses the same member list and search as creating the group, so both arrive at the same contact.
// 0 means the booking is gone or no contact was found.
int CalendarView::groupMainContactId(int bookingId) const
{
    if (!CalendarParts::findBooking(m_dataStore, bookingId))
        return 0;
    const Booking *main = groupMainBooking(newGroupMembers(bookingId));
    return main ? main->guest_id : 0;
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
    const QList<int> members = newGroupMembers(bookingId);
    const Booking *main = groupMainBooking(members);
    if (!main) {
        MessagePrompt::warning(this, tr("Gruppenbuchung"), tr("Kein Hauptkontakt vorhanden."));
        return;
    }
    // Plain ids are kept because the booking pointers may not outlive the question below.
    const int contactId = main->guest_id;
    const int mainId = main->id;
    const Guest *contact = m_dataStore->guestService().guestById(contactId);
    if (!confirmChanges(tr("Gruppenbuchung"),
                        tr("Gruppenbuchung mit dem Hauptkontakt %1 erzeugen? Jede dieser Buchungen kommt in die "
                           "Gruppe und erhält %1 als Gast:")
                            .arg(guestDisplayName(*contact)),
                        tr("Gruppenbuchung erzeugen"), members))
        return;
    // The question ran an event loop: what it was about may have changed.
    booking = CalendarParts::findBooking(m_dataStore, bookingId);
    main = CalendarParts::findBooking(m_dataStore, mainId);
    if (!booking || booking->group_id != 0 || !main || !m_dataStore->guestService().guestById(contactId))
        return;
    // A main booking without a group lends its own id to the undo text, so booking 12 gives #12.
    // If it joined a group while the question was open, that group is used instead.
    const int groupId = main->group_id != 0 ? main->group_id : mainId;

    // Members, group and guests go back in one undo step.
    BookingService &bookings = m_dataStore->bookingService();
    bookings.recordTogether(members, tr("Gruppenbuchung #%1 erzeugt").arg(groupId), [&] {
        int into = CalendarParts::findBooking(m_dataStore, mainId)->group_id;
        if (into == 0)
            into = bookings.createGroupBooking(mainId, contactId);
        for (int memberId : members) {
            if (!CalendarParts::findBooking(m_dataStore, memberId))
                continue;
            // A member that has a group by now is not added again, but still gets the contact and
            // the discount below.
            if (CalendarParts::findBooking(m_dataStore, memberId)->group_id == 0)
                bookings.addBookingToGroup(memberId, into);
            // Looked up after the group change: it stored the booking anew.
            Booking changed = *CalendarParts::findBooking(m_dataStore, memberId);
            // The guest must be set before the discount, since one of the rules reads the discount
            // of the booking's own guest.
            changed.guest_id = contactId;
            applyGroupDiscount(changed, true);
            bookings.updateBooking(changed);
        }
    });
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
    BookingService &bookings = m_dataStore->bookingService();
    bookings.recordTogether({bookingId}, tr("Buchung #%1 aus der Gruppenbuchung entfernt").arg(bookingId), [&] {
        // The copy still carries the old group id, so it is stored before the removal; stored
        // afterwards, it would bring that id back.
        bookings.updateBooking(changed);
        bookings.removeBookingFromGroup(bookingId);
    });
    refreshBookings();
    emit bookingsChanged();
}

void CalendarView::selectGroupBookings(int groupId)
{
    if (!m_dataStore || groupId <= 0)
        return;
    // Clearing first also resets the single selected booking, so the first member added below
    // takes that place.
    clearSelection();
    for (const Booking &member : m_dataStore->bookingService().bookingsInGroup(groupId))
        addToMultiSelection(m_dataStore->bookingService().bookingById(member.id));
}

// The booking's status and the direction, joining or leaving, choose the setting that holds the
// rule. Without a store or a settings key for the status, the booking stays as it is.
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
        // The first member with a known guest settles the discount, even if that guest's is 0;
        // later members are not asked.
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
    // A result of 0 leaves the rate alone: a booking at 10 stays at 10 when the guest has no
    // discount or the rule matched neither name.
    if (discount != 0.0)
        booking.child_discount_rate = discount;
}
