// Deleting a guest by list position after confirmation.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "booking_ui/paymentdialog.h"
#include "booking_ui/splitbookingdialog.h"
#include "calendar_ui/calendarview.h"
#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "foundation/money.h"

// The position only serves to find the guest at the start; from there on the id identifies the
// record. Two questions may come before the deletion, and a No to either one leaves the data
// untouched.
void MainWindow::deleteGuest(int position)
{
    if (!m_dataStore || position < 0 || position >= m_dataStore->guestCount())
        return;
    // A copy, not a reference: the questions below run their own event loops, in which the guest
    // list may change, while the id and the name are needed to the end.
    const Guest guest = m_dataStore->guests().at(position);
    const QString name = guestDisplayName(guest);
    if (MessagePrompt::question(this, tr("Gast löschen"),
                                tr("Möchten Sie den Gast '%1' wirklich löschen?").arg(name))
        != QMessageBox::Yes)
        return;
    // Checked again because the store may have gone while the question was open.
    if (!m_dataStore)
        return;
    // Zero bookings skip the second question. With 3 bookings the count fills %n, and the guest
    // goes only after a second Yes.
    const int bookings = int(m_dataStore->guestService().guestBookingHistory(guest.id).size());
    if (bookings > 0
        && MessagePrompt::question(this, tr("Gast hat Buchungen"),
                                   tr("Der Gast '%1' hat %n Buchungen. Trotzdem löschen?", nullptr, bookings)
                                           .arg(name)
                                       + QLatin1Char('\n')
                                       + tr("Die Buchungen bleiben erhalten, aber der Gast wird entfernt."))
               != QMessageBox::Yes)
        return;
    // A store that has gone and a refused deletion end in the same warning, and nothing is saved.
    if (!m_dataStore || !m_dataStore->guestService().deleteGuest(guest.id)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Gast '%1' konnte nicht gelöscht werden.").arg(name));
        return;
    }
    saveData();
    MessagePrompt::information(this, tr("Erfolg"), tr("Gast '%1' wurde erfolgreich gelöscht.").arg(name));
}
