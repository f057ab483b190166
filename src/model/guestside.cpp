/*
 * Keeps one guest's memberships next to each other in the map.
 */
#include "model/guestside.h"

#include <tuple>

bool operator<(const GuestGroupMembership &a, const GuestGroupMembership &b)
{
    return std::tie(a.guest_id, a.group_id) < std::tie(b.guest_id, b.group_id);
}
