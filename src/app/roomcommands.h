#pragma once

#include "app/windowhandler.h"

#include <QObject>

class AppContext;
class QAction;
struct Room;

// The commands on one room: "Neues Zimmer" (Ctrl+R), the room dialog on an
// existing room, and deactivating a room by its list position after
// confirmation. Each saves through the window's save.
class RoomCommands : public WindowHandler
{
    Q_OBJECT

public:
    RoomCommands(AppContext &context, WindowHooks window);

    QAction *newRoomAction() const { return m_newRoom; }

    // The room stays in the data, inactive, so its bookings keep their
    // room; a position outside the list asks nothing.
    void deleteRoom(int position);
    // The room dialog on the room of that id; an unknown id opens nothing.
    void editRoom(int roomId);

public slots:
    void onNewRoom();
    // Adds a room without id, else updates the stored one.
    void onRoomSaved(const Room &room);

private:
    void openRoomDialog(const Room *room);

    QAction *m_newRoom = nullptr;
};
