// Commands on one room record: deactivating a room by list position after
// confirmation, and the new-room command with its saved-record slot.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "booking_ui/paymentdialog.h"
#include "booking_ui/roomdialog.h"
#include "booking_ui/splitbookingdialog.h"
#include "calendar_ui/calendarview.h"
#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "foundation/money.h"

void MainWindow::deleteRoom(int position)
{
    if (!m_dataStore || position < 0 || position >= m_dataStore->roomCount())
        return;
    const Room room = m_dataStore->rooms().at(position);
    const auto answer = MessagePrompt::question(
        this, tr("Zimmer löschen"), tr("Möchten Sie das Zimmer '%1' wirklich löschen?").arg(room.name));
    if (answer != QMessageBox::Yes)
        return;
    // The room stays in the data, inactive, so its bookings keep their room.
    if (Room *stored = m_dataStore->reference().roomById(room.id)) {
        Room changed = *stored;
        changed.is_active = false;
        m_dataStore->reference().updateRoom(changed);
    }
    saveData();
}

void MainWindow::onNewRoom()
{
    if (!m_dataStore)
        return;
    auto *dialog = new RoomDialog(m_dataStore.get(), nullptr, this);
    bindDialogToModel(dialog, *m_context);
    connect(dialog, &RoomDialog::roomSaved, this, &MainWindow::onRoomSaved);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::onRoomSaved(const Room &room)
{
    if (!m_dataStore)
        return;
    if (room.id == 0) {
        Room added = room;
        m_dataStore->reference().addRoom(added);
    } else {
        m_dataStore->reference().updateRoom(room);
    }
    saveData();
}

