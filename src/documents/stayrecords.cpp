/*
 * Copies the booking, guest, room and letter layout of a letter out of the store by id, leaving a
 * field as it was when its record is missing.
 */
#include "documents/stayrecords.h"

#include "documents/documentparts.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

void StayRecords::takeStay(int bookingId)
{
    if (!store)
        return;
    // Guest and room are found through the booking, so without it neither is looked up; a missing
    // guest does not keep the room from being taken.
    if (const Booking *found = store->bookingService().bookingById(bookingId)) {
        booking = *found;
        if (const Guest *owner = store->guestService().guestById(found->guest_id))
            guest = *owner;
        if (const Room *booked = store->reference().roomById(found->room_id))
            room = *booked;
    }
}

void StayRecords::takeLetterLayout(const QString &layoutId)
{
    if (!store || layoutId.isEmpty())
        return;
    if (const LetterLayout *layout = store->reference().letterLayoutById(layoutId))
        letterLayout = *layout;
}

QString formatAmount(const StayRecords &records, double euros)
{
    return DocumentParts::Amounts(records.store)(euros);
}
