// The guest management window: the commands that open it, what the main
// window does with its signals, and the guest choice of the booking editor.

#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "booking_ui/guestchooser.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/datastore.h"
#include "model/guestservice.h"

GuestManagementWindow *MainWindow::openGuestManagementWindow(int guestId)
{
    if (!m_dataStore)
        return nullptr;
    // The main window is the parent (the window stays top-level), so it
    // closes with the program and never outlives the model's owner.
    auto *window = new GuestManagementWindow(m_dataStore.get(), this);
    connectGuestManagementWindow(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (guestId > 0)
        window->selectGuestById(guestId);
    m_guestWindows.append(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MainWindow::connectGuestManagementWindow(GuestManagementWindow *window)
{
    if (!window)
        return;
    connect(window, &GuestManagementWindow::guestSaved, this, &MainWindow::onGuestSaved);
    connect(window, &GuestManagementWindow::guestDeleted, this, [this] {
        updateStatusBar();
        saveData();
    });
    connect(m_context.get(), &AppContext::modelReplaced, window,
            [window](const std::shared_ptr<DataStore> &model) { window->setDataStore(model.get()); });
}

bool MainWindow::closeGuestWindows()
{
    // Each asks about its unsaved card; one that stays open stops the close.
    for (const QPointer<GuestManagementWindow> &window : std::as_const(m_guestWindows)) {
        if (window && window->isVisible() && !window->close())
            return false;
    }
    m_guestWindows.removeAll(nullptr);
    return true;
}

void MainWindow::installGuestChooser()
{
    // The booking editor's main-contact choice: the guest window in its
    // selection mode, a child of the (modal) editor so that it takes input.
    // Only an explicit choice hands a guest back, never a save.
    m_context->bookingWindows().guestChooser = [](const GuestChooser::Request &request,
                                                  const GuestChooser::Chosen &chosen) {
        auto *window = new GuestManagementWindow(request.store, request.editor);
        window->setSelectionMode(true);
        window->setTargetBooking(request.bookingId, request.bookingLabel);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &GuestManagementWindow::guestSelected, window, [chosen](const Guest &guest) {
            if (guest.id > 0)
                chosen(guest);
        });
        DataStore *store = request.store;
        QObject::connect(window, &GuestManagementWindow::guestSelectedForBooking, window,
                         [store, chosen](int guestId, int) {
                             const Guest *guest = store ? store->guestService().guestById(guestId) : nullptr;
                             if (guest)
                                 chosen(*guest);
                         });
        window->show();
        window->raise();
        window->activateWindow();
    };
}

void MainWindow::onNewGuest()
{
    openGuestManagementWindow(0);
}

void MainWindow::onManageGuests()
{
    openGuestManagementWindow(0);
}

void MainWindow::onShowAllGuests()
{
    openGuestManagementWindow(0);
}
