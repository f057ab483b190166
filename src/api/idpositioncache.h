#pragma once

#include "model/guest.h"
#include "model/recordlist.h"

// Guest by id for the answers of one server: the model's guest list keeps
// its own id hash across requests, so a page of bookings looks up a hundred
// guests without building one per request. Call with the model's read lock
// held (or on the GUI thread).
class IdPositionCache
{
public:
    const Guest *find(const RecordList<Guest> &guests, int id) const { return guests.findId(id); }
};
