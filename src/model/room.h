#pragma once

#include <QString>
#include <QTime>

// What is rented out. Field names match the data file.

struct RoomType {
    int id = 0;
    QString name;
    QString code;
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
    int room_type_id = 0;
    int property_id = 0; // 0 = not yet linked to a property
    QString floor;
    QString building; // links the room to a property of that name after a load
    QString description;
    bool is_active = true;
};

bool operator==(const RoomType &a, const RoomType &b);
bool operator!=(const RoomType &a, const RoomType &b);
bool operator==(const Property &a, const Property &b);
bool operator!=(const Property &a, const Property &b);
bool operator==(const Room &a, const Room &b);
bool operator!=(const Room &a, const Room &b);
