#include "model/guestside.h"

#include <tuple>

namespace {

auto fields(const BookingGuest &r)
{
    return std::tie(r.id, r.booking_id, r.guest_id, r.is_main_guest, r.check_in_date,
                    r.check_out_date, r.notes, r.created_at);
}

auto fields(const GuestGroup &r)
{
    return std::tie(r.id, r.name, r.type, r.icon, r.filter_criteria, r.sort_order,
                    r.created_at, r.updated_at);
}

auto fields(const GuestGroupMembership &r)
{
    return std::tie(r.guest_id, r.group_id);
}

auto fields(const GuestCommunication &r)
{
    return std::tie(r.id, r.guest_id, r.type, r.value, r.is_primary, r.created_at);
}

auto fields(const GuestNote &r)
{
    return std::tie(r.id, r.guest_id, r.date, r.content, r.author, r.created_at);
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
bool operator==(const BookingGuest &a, const BookingGuest &b) { return fields(a) == fields(b); }
bool operator!=(const BookingGuest &a, const BookingGuest &b) { return !(a == b); }
bool operator==(const GuestGroup &a, const GuestGroup &b) { return fields(a) == fields(b); }
bool operator!=(const GuestGroup &a, const GuestGroup &b) { return !(a == b); }
bool operator==(const GuestCommunication &a, const GuestCommunication &b)
{
    return fields(a) == fields(b);
}
bool operator!=(const GuestCommunication &a, const GuestCommunication &b) { return !(a == b); }
bool operator==(const GuestNote &a, const GuestNote &b) { return fields(a) == fields(b); }
bool operator!=(const GuestNote &a, const GuestNote &b) { return !(a == b); }
