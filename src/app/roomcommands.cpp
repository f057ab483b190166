/*
 * Creates, edits and deactivates rooms in the current model and then calls the window's save. New
 * and existing rooms share one path: openRoomDialog shows the dialog, and its roomSaved signal
 * brings the result to onRoomSaved, the place where the dialog's room enters the model.
 */
#include "app/roomcommands.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"

#include "booking_ui/roomdialog.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/messageprompt.h"

#include <QAction>

RoomCommands::RoomCommands(AppContext &context, WindowHooks window)
    : WindowHandler(context, std::move(window))
{
    m_newRoom = addCommand(tr("Neues Zimmer"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { onNewRoom(); });
}

void RoomCommands::deleteRoom(int position)
{
    DataStore *store = m_context.model().get();
    if (!store || position < 0 || position >= store->roomCount())
        return;
    const Room room = store->rooms().at(position);
    const auto answer = MessagePrompt::question(
        m_hooks.window, tr("Zimmer löschen"), tr("Möchten Sie das Zimmer '%1' wirklich löschen?").arg(room.name));
    if (answer != QMessageBox::Yes)
        return;
    // Fetched again by id, since a list position is only good for the moment it was read. The flag
    // is set on a copy, so the change goes through updateRoom.
    if (Room *stored = store->reference().roomById(room.id)) {
        Room changed = *stored;
        changed.is_active = false;
        store->reference().updateRoom(changed);
    }
    m_hooks.save();
}

void RoomCommands::editRoom(int roomId)
{
    const DataStore *store = m_context.model().get();
    if (const Room *room = store ? store->reference().roomById(roomId) : nullptr)
        openRoomDialog(room);
}

void RoomCommands::onNewRoom()
{
    if (m_context.model())
        openRoomDialog(nullptr);
}

void RoomCommands::openRoomDialog(const Room *room)
{
    // A null room makes this the dialog for a new one. The signal is connected before the dialog
    // runs, otherwise its save would reach nobody.
    auto *dialog = new RoomDialog(m_context.model().get(), room, m_hooks.window);
    connect(dialog, &RoomDialog::roomSaved, this, &RoomCommands::onRoomSaved);
    execBoundDialog(dialog, m_context);
}

void RoomCommands::onRoomSaved(const Room &room)
{
    DataStore *store = m_context.model().get();
    if (!store)
        return;
    // Id 0 marks a room that is not stored yet.
    if (room.id == 0) {
        Room added = room;
        store->reference().addRoom(added);
    } else {
        store->reference().updateRoom(room);
    }
    m_hooks.save();
}
