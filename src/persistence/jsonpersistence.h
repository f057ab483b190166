#pragma once

#include "persistence/datafilecontent.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Reader and writer of the data file. The file is one JSON object whose
// members are the model's collections and settings groups; see the
// jsonpersistence_*.cpp files for the layout of each collection.
//
// Reading never fails on content: a missing member or a member of the wrong
// type takes the default of its field, a missing collection reads as empty.
class JsonPersistence
{
    Q_DECLARE_TR_FUNCTIONS(JsonPersistence)

public:
    // The whole file.
    static QJsonObject contentToJson(const DataFileContent &content);
    static DataFileContent contentFromJson(const QJsonObject &root);

    // Settings groups: the top-level key of each group, in file order,
    // and the older name under which the occupancy group may still come.
    static const std::array<QString, DataFileContent::SettingsGroupCount> &settingsGroupKeys();
    static QString legacyOccupancySettingsKey();
    static void writeSettingsGroups(QJsonObject &root,
                                    const std::array<QVariantMap, DataFileContent::SettingsGroupCount> &groups);
    static std::array<QVariantMap, DataFileContent::SettingsGroupCount> readSettingsGroups(const QJsonObject &root);

    // Room types, properties, rooms and guests.
    static QJsonObject roomTypeToJson(const RoomType &roomType);
    static RoomType roomTypeFromJson(const QJsonObject &object);
    static QJsonObject propertyToJson(const Property &property);
    static Property propertyFromJson(const QJsonObject &object);
    static QJsonObject roomToJson(const Room &room);
    static Room roomFromJson(const QJsonObject &object);
    static QJsonObject guestToJson(const Guest &guest);
    static Guest guestFromJson(const QJsonObject &object);

    // Bookings and what hangs off them. A global service belongs to no
    // booking: its booking id is neither written nor read.
    static QJsonObject bookingToJson(const Booking &booking);
    static Booking bookingFromJson(const QJsonObject &object);
    static QJsonObject paymentToJson(const Payment &payment);
    static Payment paymentFromJson(const QJsonObject &object);
    static QJsonObject serviceToJson(const Service &service, bool withBookingId = true);
    static Service serviceFromJson(const QJsonObject &object, bool withBookingId = true);
    static QJsonObject correspondenceToJson(const Correspondence &correspondence);
    static Correspondence correspondenceFromJson(const QJsonObject &object);

private:
    static void writeRoomsAndGuests(QJsonObject &root, const DataFileContent &content);
    static void readRoomsAndGuests(const QJsonObject &root, DataFileContent &content);
    static void writeBookings(QJsonObject &root, const DataFileContent &content);
    static void readBookings(const QJsonObject &root, DataFileContent &content);
};
