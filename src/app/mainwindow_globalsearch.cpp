// "Suchen..." of the edit menu and the command bar's search field: the
// global search and what opening a hit opens.

#include "app/globalsearchdialog.h"
#include "app/mainwindow.h"

#include "app/bookingcommands.h"
#include "app/roomcommands.h"
#include "app/sidepanels.h"

#include "app/appcontext.h"
#include "app/guestwindows.h"
#include "app/modelbounddialog.h"

#include "documents_ui/invoiceviewerdialog.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "receivables_ui/paymenttrackingdialog.h"

void MainWindow::onGlobalSearch()
{
    openGlobalSearchDialog();
}

void MainWindow::onSearchChanged(const QString &text)
{
    m_panels->onFilterRooms();
    m_panels->onFilterGuests();
    // From the first letter on, the text goes to one search dialog, which
    // searches once typing pauses; blanks alone open none.
    if (!m_commandBarSearch) {
        if (text.trimmed().isEmpty())
            return;
        m_commandBarSearch = openGlobalSearchDialog();
    }
    m_commandBarSearch->setSearchText(text);
    m_commandBarSearch->raise();
    m_commandBarSearch->activateWindow();
}

GlobalSearchDialog *MainWindow::openGlobalSearchDialog()
{
    auto *dialog = new GlobalSearchDialog(m_dataStore.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // It closes when the model is replaced, so it never searches a model
    // that is gone.
    if (m_dataStore)
        bindDialogToModel(dialog, *m_context);
    connect(dialog, &GlobalSearchDialog::guestSelected, m_guests, &GuestWindows::openGuestManagementWindow);
    connect(dialog, &GlobalSearchDialog::bookingSelected, m_bookings, &BookingCommands::editBooking);
    connect(dialog, &GlobalSearchDialog::roomSelected, m_rooms, &RoomCommands::editRoom);
    connect(dialog, &GlobalSearchDialog::invoiceSelected, this, [this](int id) {
        if (!m_dataStore)
            return;
        auto *viewer = new InvoiceViewerDialog(m_dataStore.get(), id, this, &PaymentTrackingDialog::openFor);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        bindDialogToModel(viewer, *m_context);
        viewer->show();
    });
    dialog->show();
    return dialog;
}
