/*
 * Opens guest management windows on the context's current model and carries their saves and
 * deletions back through the hooks. Each opened window is remembered by a weak pointer, so that
 * closeGuestWindows can ask it to close, and follows the context's modelReplaced signal to the new
 * store. The windows made for the booking editor take another path: they work on the store named
 * in the request, are not remembered here and reach neither the save hook nor modelReplaced.
 * Deleting by list position needs no guest window and asks its questions itself.
 */
#include "app/guestwindows.h"

#include "app/appcontext.h"
#include "booking_ui/guestchooser.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "ui/messageprompt.h"

#include <QAction>

GuestWindows::GuestWindows(AppContext &context, WindowHooks window, Hooks hooks)
    : WindowHandler(context, std::move(window))
    , m_back(std::move(hooks))
{
    m_newGuest = addCommand(tr("Neuer Gast"), QKeySequence(Qt::CTRL | Qt::Key_G), [this] { onNewGuest(); });
    m_manageGuests = addCommand(tr("Gäste verwalten"), QKeySequence(), [this] { onManageGuests(); });
    m_allGuests = addCommand(tr("Alle Gäste"), QKeySequence(), [this] { onShowAllGuests(); });
    installGuestChooser();
}

GuestManagementWindow *GuestWindows::openGuestManagementWindow(int guestId)
{
    if (!m_context.model())
        return nullptr;
    // The main window is the parent (the window stays top-level), so it
    // closes with the program and never outlives the model's owner.
    auto *window = new GuestManagementWindow(m_context.model().get(), m_hooks.window);
    // Connected before a guest is selected and before the window is shown, so no save or change of
    // model can slip past it.
    connectGuestManagementWindow(window);
    // Closing also deletes the window, and its entry in m_guestWindows then turns null by itself.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // 0 opens the window without choosing a guest, as the three commands do.
    if (guestId > 0)
        window->selectGuestById(guestId);
    m_guestWindows.append(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void GuestWindows::connectGuestManagementWindow(GuestManagementWindow *window)
{
    connect(window, &GuestManagementWindow::guestSaved, this, &GuestWindows::onGuestSaved);
    connect(window, &GuestManagementWindow::guestDeleted, this, [this] {
        m_back.updateStatus();
        m_hooks.save();
    });
    // The window is the receiver, so the connection ends with it and the captured pointer is not
    // used after its deletion.
    connect(&m_context, &AppContext::modelReplaced, window,
            [window](const std::shared_ptr<DataStore> &model) { window->setDataStore(model.get()); });
}

bool GuestWindows::closeGuestWindows()
{
    // Each asks about its unsaved card; one that stays open stops the close.
    for (const QPointer<GuestManagementWindow> &window : std::as_const(m_guestWindows)) {
        // Entries of deleted or hidden windows are passed over. If the second of three windows
        // refuses, the first is already closed and the third was never asked.
        if (window && window->isVisible() && !window->close())
            return false;
    }
    // Windows closed just now are deleted later by the event loop, so their entries are still set
    // here and drop out on a later call.
    m_guestWindows.removeAll(nullptr);
    return true;
}

// The installed function captures nothing of this object: store, editor and booking all come with
// the request.
void GuestWindows::installGuestChooser()
{
    // The booking editor's main-contact choice: the guest window in its
    // selection mode, a child of the (modal) editor so that it takes input.
    // Only an explicit choice hands a guest back, never a save.
    m_context.bookingWindows().guestChooser = [](const GuestChooser::Request &request,
                                                 const GuestChooser::Chosen &chosen) {
        auto *window = new GuestManagementWindow(request.store, request.editor);
        window->setSelectionMode(true);
        window->setTargetBooking(request.bookingId, request.bookingLabel);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // A guest without an id above 0 is not handed back, as a booking could not refer to it.
        QObject::connect(window, &GuestManagementWindow::guestSelected, window, [chosen](const Guest &guest) {
            if (guest.id > 0)
                chosen(guest);
        });
        // Copied out because the request is only a reference, while the handler below runs long
        // after this call has returned.
        DataStore *store = request.store;
        QObject::connect(window, &GuestManagementWindow::guestSelectedForBooking, window,
                         [store, chosen](int guestId, int) {
                             // This signal carries only ids, so the guest is looked up in the
                             // store; if it is no longer there, nothing is handed back.
                             const Guest *guest = store ? store->guestService().guestById(guestId) : nullptr;
                             if (guest)
                                 chosen(*guest);
                         });
        window->show();
        window->raise();
        window->activateWindow();
    };
}

void GuestWindows::deleteGuest(int position)
{
    // The model is asked for anew after each question: it may have been
    // replaced while the question was open.
    const auto model = [this] { return m_context.model().get(); };
    if (!model() || position < 0 || position >= model()->guestCount())
        return;
    // A copy, since the questions below run an event loop in which the list can change. From here
    // on only the id counts: the position may by then belong to another guest.
    const Guest guest = model()->guests().at(position);
    const QString name = guestDisplayName(guest);
    QWidget *parent = m_hooks.window;
    if (MessagePrompt::question(parent, tr("Gast löschen"),
                                tr("Möchten Sie den Gast '%1' wirklich löschen?").arg(name))
        != QMessageBox::Yes)
        return;
    if (!model())
        return;
    const int bookings = int(model()->guestService().guestBookingHistory(guest.id).size());
    if (bookings > 0
        && MessagePrompt::question(parent, tr("Gast hat Buchungen"),
                                   tr("Der Gast '%1' hat %n Buchungen. Trotzdem löschen?", nullptr, bookings)
                                           .arg(name)
                                       + QLatin1Char('\n')
                                       + tr("Die Buchungen bleiben erhalten, aber der Gast wird entfernt."))
               != QMessageBox::Yes)
        return;
    // A model that is gone and a deletion that was refused end in the same warning, and nothing is
    // saved.
    if (!model() || !model()->guestService().deleteGuest(guest.id)) {
        MessagePrompt::warning(parent, tr("Fehler"), tr("Gast '%1' konnte nicht gelöscht werden.").arg(name));
        return;
    }
    m_hooks.save();
    MessagePrompt::information(parent, tr("Erfolg"), tr("Gast '%1' wurde erfolgreich gelöscht.").arg(name));
}

void GuestWindows::onNewGuest()
{
    openGuestManagementWindow(0);
}

void GuestWindows::onManageGuests()
{
    openGuestManagementWindow(0);
}

void GuestWindows::onShowAllGuests()
{
    openGuestManagementWindow(0);
}

void GuestWindows::onGuestSaved(const Guest &)
{
    m_hooks.save();
}
