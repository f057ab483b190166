#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

// A saved way of looking at the calendar. Plain value, copied in and out of
// ViewProfileManager; the JSON keys are camelCase like the users file.
struct ViewProfile {
    int id = 0;
    QString name;
    bool isDefault = false;
    int zoomLevel = 0;
    QDate visibleDate;        // null: applying the profile changes nothing
    int scrollAlignment = 0;  // 0 centre, 1 left
    int statusFilter = -1;    // a BookingStatus value, -1 for all
    int groupFilter = -1;     // a booking group id, -1 for all
    QList<int> visibleRoomIds; // only carried through the file
    bool showInactiveRooms = false;
    int roomColumnWidth = 180;

    QJsonObject toJson() const;
    // Never fails: a missing or mistyped value keeps its default.
    static ViewProfile fromJson(const QJsonObject &json);
};
