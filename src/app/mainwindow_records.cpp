// Deleting a room or a guest by its position in the model's list, after
// confirmation. Offered to callers that hold a list position.

#include "app/mainwindow.h"

#include "booking/messageprompt.h"
#include "calendar/calendarview.h"
#include "model/datastore.h"
#include "model/guestrepository.h"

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
    if (Room *stored = m_dataStore->roomById(room.id)) {
        Room changed = *stored;
        changed.is_active = false;
        m_dataStore->updateRoom(changed);
    }
    if (m_calendarView)
        m_calendarView->reloadRooms();
    refreshRoomTree();
    updateStatusBar();
    saveData();
}

void MainWindow::deleteGuest(int position)
{
    if (!m_dataStore || position < 0 || position >= m_dataStore->guestCount())
        return;
    const Guest guest = m_dataStore->guests().at(position);
    const QString name = guestDisplayName(guest);
    if (MessagePrompt::question(this, tr("Gast löschen"),
                                tr("Möchten Sie den Gast '%1' wirklich löschen?").arg(name))
        != QMessageBox::Yes)
        return;
    if (!m_dataStore)
        return;
    const int bookings = int(m_dataStore->guestBookingHistory(guest.id).size());
    if (bookings > 0
        && MessagePrompt::question(this, tr("Gast hat Buchungen"),
                                   tr("Der Gast '%1' hat %2 Buchung(en). Trotzdem löschen?")
                                           .arg(name)
                                           .arg(bookings)
                                       + QLatin1Char('\n')
                                       + tr("Die Buchungen bleiben erhalten, aber der Gast wird entfernt."))
               != QMessageBox::Yes)
        return;
    if (!m_dataStore || !m_dataStore->deleteGuest(guest.id)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Gast '%1' konnte nicht gelöscht werden.").arg(name));
        return;
    }
    refreshGuestList();
    updateStatusBar();
    saveData();
    MessagePrompt::information(this, tr("Erfolg"), tr("Gast '%1' wurde erfolgreich gelöscht.").arg(name));
}
