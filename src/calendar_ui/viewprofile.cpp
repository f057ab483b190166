/*
 * Converts a view profile to a JSON object and back. Both directions spell out the same keys, so a
 * key renamed in one must be renamed in the other or the value falls back to its default on
 * loading. Reading goes through two strict helpers that check the JSON type before they take a
 * value.
 */
#include "calendar_ui/viewprofile.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

// Only an integral number in int range counts; anything else keeps the
// default, so a hand-edited 1.5 does not become 1.
int intValue(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    // The range is checked while the number is still a double, because converting one that does
    // not fit into an int is undefined. So 2.0 gives 2, while 3000000000 gives the fallback.
    const double number = value.toDouble();
    if (std::floor(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

bool boolValue(const QJsonValue &value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

QJsonObject ViewProfile::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("isDefault"), isDefault);
    json.insert(QStringLiteral("zoomLevel"), zoomLevel);
    // A null date is stored as an empty string, which fromJson() parses back to a null date.
    json.insert(QStringLiteral("visibleDate"),
                visibleDate.isValid() ? visibleDate.toString(Qt::ISODate) : QString());
    json.insert(QStringLiteral("scrollAlignment"), scrollAlignment);
    json.insert(QStringLiteral("statusFilter"), statusFilter);
    json.insert(QStringLiteral("groupFilter"), groupFilter);
    json.insert(QStringLiteral("showInactiveRooms"), showInactiveRooms);
    json.insert(QStringLiteral("roomColumnWidth"), roomColumnWidth);
    QJsonArray rooms;
    for (int roomId : visibleRoomIds)
        rooms.append(roomId);
    json.insert(QStringLiteral("visibleRoomIds"), rooms);
    return json;
}

ViewProfile ViewProfile::fromJson(const QJsonObject &json)
{
    // Each field passes its own current value as the fallback, so the defaults are kept in the
    // struct alone.
    ViewProfile profile;
    profile.id = intValue(json.value(QStringLiteral("id")), profile.id);
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (name.isString())
        profile.name = name.toString();
    profile.isDefault = boolValue(json.value(QStringLiteral("isDefault")), profile.isDefault);
    profile.zoomLevel = intValue(json.value(QStringLiteral("zoomLevel")), profile.zoomLevel);
    const QJsonValue date = json.value(QStringLiteral("visibleDate"));
    if (date.isString())
        profile.visibleDate = QDate::fromString(date.toString(), Qt::ISODate);
    profile.scrollAlignment = intValue(json.value(QStringLiteral("scrollAlignment")), profile.scrollAlignment);
    profile.statusFilter = intValue(json.value(QStringLiteral("statusFilter")), profile.statusFilter);
    profile.groupFilter = intValue(json.value(QStringLiteral("groupFilter")), profile.groupFilter);
    profile.showInactiveRooms = boolValue(json.value(QStringLiteral("showInactiveRooms")), profile.showInactiveRooms);
    profile.roomColumnWidth = intValue(json.value(QStringLiteral("roomColumnWidth")), profile.roomColumnWidth);
    const QJsonValue rooms = json.value(QStringLiteral("visibleRoomIds"));
    if (rooms.isArray()) {
        // An entry that is no valid int becomes 0 instead of being dropped: [3, "x", 7] loads as
        // 3, 0, 7.
        for (const QJsonValue &room : rooms.toArray())
            profile.visibleRoomIds.append(intValue(room, 0));
    }
    return profile;
}
