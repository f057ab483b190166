// The menu bar: eight menus, their entries and shortcuts.

#include "app/mainwindow.h"

#include "app/bookingcommands.h"
#include "app/bookinghistoryactions.h"
#include "app/calendarnavigation.h"
#include "app/localapihost.h"
#include "app/outputactions.h"
#include "app/projectactions.h"
#include "app/recordwindows.h"

#include "ui/thememanager.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction *addEntry(QMenu *menu, QObject *owner, const QString &text,
                  const QKeySequence &shortcut = QKeySequence())
{
    auto *action = new QAction(text, owner);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

} // namespace

void MainWindow::setupMenus()
{
    QMenuBar *bar = menuBar();

    // ---- Datei ----
    QMenu *file = bar->addMenu(tr("Datei"));
    file->addActions({m_project->newProjectAction(), m_project->openAction(), m_project->saveAction(),
                      m_project->saveAsAction(), m_project->importBackupAction(), m_project->cloudBackupAction(),
                      m_project->restoreBackupAction()});
    file->addSeparator();
    connect(addEntry(file, this, tr("Beenden"), QKeySequence::Quit),
            &QAction::triggered, this, &MainWindow::onQuit);

    // ---- Bearbeiten ----
    QMenu *edit = bar->addMenu(tr("Bearbeiten"));
    connect(addEntry(edit, this, tr("Suchen..."), QKeySequence::Find),
            &QAction::triggered, this, &MainWindow::onGlobalSearch);
    edit->addAction(m_bookings->action(BookingCommands::Command::NewBooking));
    m_newGuestAction = addEntry(edit, this, tr("Neuer Gast"),
                                QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(m_newGuestAction, &QAction::triggered, this, &MainWindow::onNewGuest);
    m_newRoomAction = addEntry(edit, this, tr("Neues Zimmer"),
                               QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(m_newRoomAction, &QAction::triggered, this, &MainWindow::onNewRoom);
    edit->addSeparator();
    edit->addActions({m_history->undoAction(), m_history->redoAction()});
    edit->addSeparator();
    m_settingsAction = addEntry(edit, this, tr("Einstellungen"));
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::onShowSettings);

    // ---- Buchungen ----
    QMenu *bookings = bar->addMenu(tr("Buchungen"));
    using Command = BookingCommands::Command;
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
    connect(addEntry(admin, this, tr("Gäste verwalten")), &QAction::triggered, this,
            &MainWindow::onManageGuests);
    admin->addSeparator();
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
    connect(addEntry(lists, this, tr("Alle Gäste")), &QAction::triggered, this,
            &MainWindow::onShowAllGuests);
    lists->addAction(m_records->allRoomsAction());
    lists->addSeparator();
    lists->addActions({m_records->openInvoicesAction(), m_records->remindersAction()});
    lists->addAction(m_output->printListAction());
    connect(addEntry(lists, this, tr("Kalender drucken..."),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
            &QAction::triggered, this, &MainWindow::onPrintCalendar);

    // ---- Ansicht ----
    QMenu *view = bar->addMenu(tr("Ansicht"));
    m_themeAction = addEntry(view, this, tr("Dunkler Modus"));
    m_themeAction->setCheckable(true);
    connect(m_themeAction, &QAction::triggered, this, &MainWindow::onToggleTheme);
    // The theme may also change elsewhere (settings), the tick follows it.
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, this, &MainWindow::updateThemeAction);
    updateThemeAction();
    view->addSeparator();
    connect(view->addAction(tr("Ansicht vergrößern\tStrg++")), &QAction::triggered, this,
            &MainWindow::onZoomIn);
    connect(view->addAction(tr("Ansicht verkleinern\tStrg+-")), &QAction::triggered, this,
            &MainWindow::onZoomOut);
    connect(view->addAction(tr("Ansicht zurücksetzen (100 %)\tStrg+0")), &QAction::triggered,
            this, &MainWindow::onZoomReset);
    view->addSeparator();
    view->addAction(m_navigation->todayAction());
    view->addSeparator();
    m_showRoomDockAction = view->addAction(tr("Objekte anzeigen"));
    m_showRoomDockAction->setCheckable(true);
    m_showRoomDockAction->setChecked(true);
    connect(m_showRoomDockAction, &QAction::triggered, this, &MainWindow::onToggleLeftDock);
    m_showGuestDockAction = view->addAction(tr("Gäste anzeigen"));
    m_showGuestDockAction->setCheckable(true);
    m_showGuestDockAction->setChecked(true);
    connect(m_showGuestDockAction, &QAction::triggered, this, &MainWindow::onToggleRightDock);
    view->addSeparator();
    QAction *toolbar = view->addAction(tr("Werkzeugleiste anzeigen"));
    toolbar->setCheckable(true);
    toolbar->setChecked(true);
    connect(toolbar, &QAction::triggered, this, &MainWindow::onToggleCommandBar);

    // ---- Benutzer ----
    QMenu *users = bar->addMenu(tr("Benutzer"));
    m_userManagementAction = addEntry(users, this, tr("Benutzerverwaltung..."));
    connect(m_userManagementAction, &QAction::triggered, this, &MainWindow::onUserManagement);
    connect(addEntry(users, this, tr("Audit-Log...")), &QAction::triggered, this,
            &MainWindow::onShowAuditLog);
    m_logoutAction = addEntry(users, this, tr("Abmelden"));
    connect(m_logoutAction, &QAction::triggered, this, &MainWindow::onLogout);

    // ---- Hilfe ----
    QMenu *help = bar->addMenu(tr("Hilfe"));
    connect(addEntry(help, this, tr("Hilfe-Overlay anzeigen"), QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &MainWindow::onShowHelpOverlay);
    help->addSeparator();
    connect(addEntry(help, this, tr("Über")), &QAction::triggered, this, &MainWindow::onShowAbout);
}
