// The menu bar: eight menus, their entries and shortcuts.

#include "app/mainwindow.h"

#include "app/accountactions.h"
#include "app/bookingcommands.h"
#include "app/bookinghistoryactions.h"
#include "app/calendarnavigation.h"
#include "app/guestwindows.h"
#include "app/localapihost.h"
#include "app/outputactions.h"
#include "app/projectactions.h"
#include "app/recordwindows.h"
#include "app/roomcommands.h"
#include "app/settingsactions.h"
#include "app/viewactions.h"
#include "app/viewprofileactions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Fills the menu bar, mostly with actions that belong to the window's helper objects, so that a
// menu entry and other places showing the same action share its text, shortcut and enabled state.
// Only entries that lead straight to a slot of the window are created here, through a small helper
// that makes the action and adds it to the menu. The helper objects are used without a check, so
// they must all exist before the menus are set up.
QAction *addEntry(QMenu *menu, QObject *owner, const QString &text,
                  const QKeySequence &shortcut = QKeySequence())
{
    auto *action = new QAction(text, owner);
    // A standard key can be without a binding on a platform and then gives an empty sequence, like
    // the default argument; the entry stays without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Adding an action does not make the menu its owner; it lives as long as the owner object
    // given above.
    menu->addAction(action);
    return action;
}

} // namespace

void MainWindow::setupMenus()
{
    // QMainWindow creates the bar on the first call and returns the same one afterwards.
    QMenuBar *bar = menuBar();

    // ---- Datei ----
    QMenu *file = bar->addMenu(tr("Datei"));
    // The order of this list is the order in the menu.
    file->addActions({m_project->newProjectAction(), m_project->openAction(), m_project->saveAction(),
                      m_project->saveAsAction(), m_project->importBackupAction(), m_project->cloudBackupAction(),
                      m_project->restoreBackupAction()});
    file->addSeparator();
    connect(addEntry(file, this, tr("Beenden"), QKeySequence::Quit),
            &QAction::triggered, this, &MainWindow::onQuit);

    // ---- Bearbeiten ----
    QMenu *edit = bar->addMenu(tr("Bearbeiten"));
    // A key sequence should belong to one action per window: when two enabled actions share it, Qt
    // treats the key as ambiguous and triggers neither.
    connect(addEntry(edit, this, tr("Suchen..."), QKeySequence::Find),
            &QAction::triggered, this, &MainWindow::onGlobalSearch);
    edit->addAction(m_bookings->action(BookingCommands::Command::NewBooking));
    edit->addAction(m_guests->newGuestAction());
    edit->addAction(m_rooms->newRoomAction());
    edit->addSeparator();
    edit->addActions({m_history->undoAction(), m_history->redoAction()});
    edit->addSeparator();
    edit->addAction(m_settings->settingsAction());

    // ---- Buchungen ----
    QMenu *bookings = bar->addMenu(tr("Buchungen"));
    using Command = BookingCommands::Command;
    // Adds the commands in the order given, so {CheckIn, CheckOut} yields two entries with CheckIn
    // on top. The separators stay outside, between the calls.
    const auto bookingEntries = [this, bookings](std::initializer_list<Command> commands) {
        for (Command command : commands)
            bookings->addAction(m_bookings->action(command));
    };
    bookingEntries({Command::List});
    bookings->addSeparator();
    bookingEntries({Command::CheckIn, Command::CheckOut});
    bookings->addSeparator();
    bookingEntries({Command::Split, Command::Details});
    bookings->addSeparator();
    bookingEntries({Command::Payment, Command::Invoice});

    // ---- Verwaltung ----
    QMenu *admin = bar->addMenu(tr("Verwaltung"));
    admin->addAction(m_records->propertiesAction());
    admin->addAction(m_guests->manageGuestsAction());
    admin->addSeparator();
    // The entries follow this list, not the enum: a report added to OutputActions needs its own
    // place here to show up in the menu.
    for (auto report : {OutputActions::Report::Occupancy, OutputActions::Report::Revenue,
                        OutputActions::Report::PaymentMethods, OutputActions::Report::Vat,
                        OutputActions::Report::GuestOrigin, OutputActions::Report::CityTax})
        admin->addAction(m_output->reportAction(report));
    admin->addSeparator();
    admin->addAction(m_output->exportAction());
    admin->addActions({m_records->icalImportAction(), m_records->bankImportAction()});
    admin->addSeparator();
    admin->addAction(m_localApi->openMobileAppAction());

    // ---- Listen ----
    QMenu *lists = bar->addMenu(tr("Listen"));
    lists->addAction(m_guests->allGuestsAction());
    lists->addAction(m_records->allRoomsAction());
    lists->addSeparator();
    lists->addActions({m_records->openInvoicesAction(), m_records->remindersAction()});
    lists->addAction(m_output->printListAction());
    lists->addAction(m_viewProfiles->printAction());

    // ---- Ansicht ----
    QMenu *view = bar->addMenu(tr("Ansicht"));
    view->addAction(m_view->darkModeAction());
    view->addSeparator();
    view->addActions({m_view->zoomInAction(), m_view->zoomOutAction(), m_view->zoomResetAction()});
    view->addSeparator();
    view->addAction(m_navigation->todayAction());
    view->addSeparator();
    // The docks behind these two panels are registered with m_view in setupDocks, under the same
    // Panel values.
    view->addActions({m_view->panelAction(ViewActions::Panel::Rooms), m_view->panelAction(ViewActions::Panel::Guests)});
    view->addSeparator();
    view->addAction(m_view->panelAction(ViewActions::Panel::CommandBar));

    // ---- Benutzer ----
    QMenu *users = bar->addMenu(tr("Benutzer"));
    users->addActions({m_accounts->userManagementAction(), m_accounts->auditLogAction(),
                       m_accounts->logoutAction()});

    // ---- Hilfe ----
    QMenu *help = bar->addMenu(tr("Hilfe"));
    // This entry is made here because its target is a slot of the window; F1 starts the tour anew
    // each time.
    connect(addEntry(help, this, tr("Hilfe-Overlay anzeigen"), QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &MainWindow::onShowHelpOverlay);
    help->addSeparator();
    help->addAction(m_view->aboutAction());
}
