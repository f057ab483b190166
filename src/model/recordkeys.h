#pragma once

// The keys under which a RecordList finds a record through its key hash:
// by default the booking the record belongs to (an int member
// `booking_id`). A record type that is looked up by something else names
// its own keys in a specialisation; its keys may collide, as a look-up
// narrows the records to read and the caller checks each one it reads.
template<typename T>
struct RecordKeys {
    static constexpr bool ByBooking = true;
    template<typename Out>
    static void of(const T &record, Out &&out)
    {
        out(record.booking_id);
    }
};
