// How the calendar follows changes of its model.

#include "calendar_ui/calendarview.h"

// Sorts each change by kind: a change of everything drops the booking cache before reloading, room
// data reloads the rooms, and whatever the bars may show refreshes the bookings. Other kinds are
// ignored.
void CalendarView::onModelChanged(const ModelChange &change)
{
    using K = ModelChange;
    if (change.kind == K::All) {
        invalidateBookingCache();
        reload();
        return;
    }
    if (change.kind == K::Room || change.kind == K::RoomType || change.kind == K::Property) {
        reloadRooms();
        return;
    }
    if (change.kind == K::Booking || change.kind == K::BookingLabel || change.kind == K::Guest
        || change.kind == K::Payment || change.kind == K::Service || change.kind == K::BookingGroup
        || change.kind == K::Package)
        refreshBookings();
}
