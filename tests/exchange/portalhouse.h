#pragma once

#include "model/datastore.h"
#include "model/referencedata.h"

// The rooms the iCalendar tests book into: "Seeblick" and "Garten", and
// "Turm", which is out of service.
struct PortalHouse {
    DataStore store;
    int seeblick = addRoom(store, QStringLiteral("Seeblick"));
    int garten = addRoom(store, QStringLiteral("Garten"));
    int turm = addRoom(store, QStringLiteral("Turm"), false);

    static int addRoom(DataStore &store, const QString &name, bool active = true)
    {
        Room room;
        room.name = name;
        room.is_active = active;
        return store.reference().addRoom(room);
    }
};
