#pragma once

#include "model/fieldtable.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

// Small records hanging off guests and bookings. Field names match the
// data file.

// A further guest registered for a booking.
struct BookingGuest {
    int id = 0;
    int booking_id = 0;
    int guest_id = 0;
    bool is_main_guest = false;
    QDate check_in_date;
    QDate check_out_date;
    QString notes;
    QDateTime created_at;
};

struct GuestGroup {
    int id = 0;
    QString name;
    QString type; // "system" (built in, rule-based) or "custom"
    QString icon;
    QString filter_criteria;
    int sort_order = 0;
    QDateTime created_at;
    QDateTime updated_at;
};

// Key of the membership map: a guest is in a group exactly when the pair
// is present. Ordered by guest id, then group id.
struct GuestGroupMembership {
    int guest_id = 0;
    int group_id = 0;

    GuestGroupMembership() = default;
    GuestGroupMembership(int guestId, int groupId)
        : guest_id(guestId)
        , group_id(groupId)
    {
    }
};

bool operator<(const GuestGroupMembership &a, const GuestGroupMembership &b);

// The value is always true.
using GuestGroupMemberships = QMap<GuestGroupMembership, bool>;

// The data file holds the map as a list of pairs, written by hand.
template<> struct FieldTable<GuestGroupMembership> {
    static constexpr auto fields = std::make_tuple(Fields::byHand("guest_id", &GuestGroupMembership::guest_id),
                                                   Fields::byHand("group_id", &GuestGroupMembership::group_id));
};

// One way to reach a guest (phone, e-mail, homepage, ...).
struct GuestCommunication {
    int id = 0;
    int guest_id = 0;
    QString type;
    QString value;
    bool is_primary = false;
    QDateTime created_at;
};

struct GuestNote {
    int id = 0;
    int guest_id = 0;
    QDateTime date;
    QString content;
    QString author;
    QDateTime created_at;
};

template<> struct FieldTable<BookingGuest> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &BookingGuest::id),
        Fields::plain("booking_id", &BookingGuest::booking_id),
        Fields::plain("guest_id", &BookingGuest::guest_id),
        Fields::plain("is_main_guest", &BookingGuest::is_main_guest),
        Fields::date("check_in_date", &BookingGuest::check_in_date),
        Fields::date("check_out_date", &BookingGuest::check_out_date),
        Fields::plain("notes", &BookingGuest::notes),
        Fields::dateTime("created_at", &BookingGuest::created_at));
};

template<> struct FieldTable<GuestGroup> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &GuestGroup::id),
        Fields::plain("name", &GuestGroup::name),
        Fields::plain("type", &GuestGroup::type),
        Fields::plain("icon", &GuestGroup::icon),
        Fields::plain("filter_criteria", &GuestGroup::filter_criteria),
        Fields::plain("sort_order", &GuestGroup::sort_order),
        Fields::dateTime("created_at", &GuestGroup::created_at),
        Fields::dateTime("updated_at", &GuestGroup::updated_at));
};

template<> struct FieldTable<GuestCommunication> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &GuestCommunication::id),
        Fields::plain("guest_id", &GuestCommunication::guest_id),
        Fields::plain("type", &GuestCommunication::type),
        Fields::plain("value", &GuestCommunication::value),
        Fields::plain("is_primary", &GuestCommunication::is_primary),
        Fields::dateTime("created_at", &GuestCommunication::created_at));
};

template<> struct FieldTable<GuestNote> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &GuestNote::id),
        Fields::plain("guest_id", &GuestNote::guest_id),
        Fields::dateTime("date", &GuestNote::date),
        Fields::plain("content", &GuestNote::content),
        Fields::plain("author", &GuestNote::author),
        Fields::dateTime("created_at", &GuestNote::created_at));
};
