#include "model/guestside.h"

#include <tuple>

namespace {

auto fields(const GuestGroupMembership &r)
{
    return std::tie(r.guest_id, r.group_id);
}

} // namespace

bool operator<(const GuestGroupMembership &a, const GuestGroupMembership &b)
{
    return fields(a) < fields(b);
}

bool operator==(const GuestGroupMembership &a, const GuestGroupMembership &b)
{
    return fields(a) == fields(b);
}

bool operator!=(const GuestGroupMembership &a, const GuestGroupMembership &b) { return !(a == b); }
bool operator==(const BookingGuest &a, const BookingGuest &b) { return Fields::equal(a, b); }
bool operator!=(const BookingGuest &a, const BookingGuest &b) { return !(a == b); }
bool operator==(const GuestGroup &a, const GuestGroup &b) { return Fields::equal(a, b); }
bool operator!=(const GuestGroup &a, const GuestGroup &b) { return !(a == b); }
bool operator==(const GuestCommunication &a, const GuestCommunication &b)
{
    return Fields::equal(a, b);
}
bool operator!=(const GuestCommunication &a, const GuestCommunication &b) { return !(a == b); }
bool operator==(const GuestNote &a, const GuestNote &b) { return Fields::equal(a, b); }
bool operator!=(const GuestNote &a, const GuestNote &b) { return !(a == b); }
