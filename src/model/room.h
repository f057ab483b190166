/*
 * Describes what can be let: a Room refers by number to a RoomType, which carries capacities and
 * the base price, and to a Property, which carries the address and the house times. The tables
 * below pair the members with their keys; those of RoomType and Room also pass each key to rest(),
 * the one of Property does not.
 */
#pragma once

#include "model/fieldtable.h"

#include <QString>
#include <QTime>

// What is rented out. Field names match the data file.

struct RoomType {
    int id = 0;
    QString name;
    QString code;
    // Nothing here keeps this at or below max_capacity; both start at 0.
    int base_capacity = 0;
    int max_capacity = 0;
    qint64 base_price = 0; // cents

    double basePrice() const;
    void setBasePrice(double euros);
};

struct Property {
    int id = 0;
    QString name;
    QString color = QStringLiteral("#E91E8C");
    QString timezone = QStringLiteral("Europe/Berlin");
    // With these defaults a room is free from 12:00 to 15:00 between two guests on a day of
    // change.
    QTime check_in_from = QTime(15, 0);
    QTime check_out_until = QTime(12, 0);
    QString street;
    QString zip;
    QString city;
    QString federal_state;
    QString country;
    QString amenities;
    int child_discount_age = 12;
    double child_discount_percent = 0.0;
    bool is_active = true;
};

struct Room {
    int id = 0;
    QString name;
    // Has to equal the id of a RoomType for the room to have a price; SeasonalPrice::room_type_id
    // refers to the same id.
    int room_type_id = 0;
    int property_id = 0; // 0 = not yet linked to a property
    QString floor;
    QString building; // links the room to a property of that name after a load
    QString description;
    bool is_active = true;
};

template<> struct FieldTable<RoomType> {
    // Both are cents, yet base_price uses moneyText here and money in Package. Keep the helper
    // that goes with each record's existing data.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &RoomType::id).rest("id"),
        Fields::plain("name", &RoomType::name).rest("name"),
        Fields::plain("code", &RoomType::code).rest("code"),
        Fields::plain("base_capacity", &RoomType::base_capacity).rest("base_capacity"),
        Fields::plain("max_capacity", &RoomType::max_capacity).rest("max_capacity"),
        Fields::moneyText("base_price", &RoomType::base_price).rest("base_price"));
};

template<> struct FieldTable<Property> {
    // An empty timezone would name no zone, hence textOrDefault. The discount uses decimalText,
    // unlike VatRate::rate, which is plain.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Property::id),
        Fields::plain("name", &Property::name),
        Fields::textOrDefault("color", &Property::color),
        Fields::textOrDefault("timezone", &Property::timezone),
        Fields::time("check_in_from", &Property::check_in_from),
        Fields::time("check_out_until", &Property::check_out_until),
        Fields::plain("street", &Property::street),
        Fields::plain("zip", &Property::zip),
        Fields::plain("city", &Property::city),
        Fields::plain("federal_state", &Property::federal_state),
        Fields::plain("country", &Property::country),
        Fields::plain("amenities", &Property::amenities),
        Fields::plain("child_discount_age", &Property::child_discount_age),
        Fields::decimalText("child_discount_percent", &Property::child_discount_percent),
        Fields::plain("is_active", &Property::is_active));
};

template<> struct FieldTable<Room> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Room::id).rest("id"),
        Fields::plain("name", &Room::name).rest("name"),
        Fields::plain("room_type_id", &Room::room_type_id).rest("room_type_id"),
        Fields::plain("property_id", &Room::property_id).rest("property_id"),
        Fields::plain("floor", &Room::floor).rest("floor"),
        Fields::plain("building", &Room::building).rest("building"),
        Fields::plain("description", &Room::description).rest("description"),
        Fields::plain("is_active", &Room::is_active).rest("is_active"));
};
