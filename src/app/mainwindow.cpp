#include "app/mainwindow.h"
#include "users/rights.h"

#include "api/restapiserver.h"

#include "app/accountactions.h"
#include "app/appcontext.h"
#include "app/bookingoverviewpanel.h"
#include "app/bookingcommands.h"
#include "app/bookinghistoryactions.h"
#include "app/calendarnavigation.h"

#include "session/datafolder.h"
#include "session/documentupkeeprunner.h"
#include "app/guestwindows.h"
#include "app/helpoverlay.h"
#include "app/localapihost.h"
#include "app/outputactions.h"
#include "app/projectactions.h"
#include "app/recordwindows.h"
#include "app/roomcommands.h"
#include "app/sidepanels.h"
#include "app/startup.h"
#include "app/settingsactions.h"
#include "app/viewactions.h"
#include "app/viewprofileactions.h"

#include <QDockWidget>
#include "booking_ui/bookingdialog.h"
#include "booking_ui/paymentdialog.h"
#include "booking_ui/roomdialog.h"
#include "booking_ui/simpleinvoicedialog.h"
#include "booking_ui/splitbookingdialog.h"
#include "calendar_ui/calendarview.h"
#include "calendar_ui/viewprofilemanager.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/invoiceservice.h"
#include "ui/actionbutton.h"
#include "ui/drawafter.h"
#include "ui/screenfit.h"
#include "users/user.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include "ui/messageprompt.h"
#include "backup/cloudbackupservice.h"

namespace {

// Work after a load is split into steps: a timer between them, not a
// posted call, lets the loop turn to input and paint in between, as
// posted calls run one after another.
void nextTurn(QObject *owner, std::function<void()> step)
{
    QTimer::singleShot(1, Qt::PreciseTimer, owner, std::move(step));
}

// The overview takes a new model on a step of its own and holds none
// until then: a refresh before that step hands it over.
void refreshOverview(BookingOverviewPanel *panel, DataStore *model)
{
    if (!panel)
        return;
    if (panel->dataStore() != model)
        panel->setDataStore(model);
    else
        panel->refreshBookingOverview();
}

const QSize kFallbackWindowSize(1400, 900);
// Small enough for a 1280x720 screen with a panel and a title bar.
const QSize kMinimumWindowSize(1024, 600);

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(Start(), parent)
{
}

MainWindow::MainWindow(const Start &start, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Quelmont"));
    setMinimumSize(kMinimumWindowSize);

    const DataFolder::Location location = DataFolder::resolve(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    m_context = std::make_unique<AppContext>();
    m_houseFile = &m_context->openHouseFile(location.dataDir, location.dataFilePath);
    connectHouseFile();
    connect(m_context.get(), &AppContext::modelReplaced, this, &MainWindow::onModelReplaced);
    m_context->setModel(std::make_shared<DataStore>());
    if (start.codec)
        m_context->setSecretCodec(start.codec);
    // The read takes longer than building the window: it starts first.
    // Another program's file is left to the start's refusal.
    if (start.readAhead && m_houseFile->holdsFile())
        readDataAhead();
    // The program-wide money format joins here once its area is part of
    // the build.

    // Before the menus, which carry its entry; its status line joins the
    // status bar after the others.
    m_localApi = new LocalApiHost(m_dataStore, dataDir(), m_houseFile->isReady(), this);
    m_output = new OutputActions(*m_context, this);
    WindowHooks hooks;
    hooks.window = this;
    hooks.showStatus = [this](const QString &text, int timeout) {
        if (m_statusBar)
            m_statusBar->showMessage(text, timeout);
    };
    hooks.showBusy = [this](bool busy, const QString &text) { showBusyMessage(busy, text); };
    hooks.save = [this] { return saveData(); };
    hooks.saveAndWait = [this] { return saveDataAndWait(); };
    m_project = new ProjectActions(*m_context, hooks);
    RecordWindows::Hooks back;
    back.openBooking = [this](int bookingId, QWidget *parent) { return m_bookings->openDetails(bookingId, parent); };
    back.editBooking = [this](int bookingId) { m_bookings->editBooking(bookingId); };
    back.refreshAll = [this] { refreshAllViews(); };
    back.repaintCalendar = [this] {
        if (m_calendarView)
            m_calendarView->viewport()->update();
    };
    m_records = new RecordWindows(*m_context, hooks, back);
    m_history = new BookingHistoryActions(*m_context, hooks);
    m_view = new ViewActions(*this);
    m_guests = new GuestWindows(*m_context, hooks, {[this] { updateStatusBar(); }});
    m_rooms = new RoomCommands(*m_context, hooks);
    AccountActions::Hooks accountHooks;
    accountHooks.closeGuestWindows = [this] { return m_guests->closeGuestWindows(); };
    accountHooks.quit = [this] { endAfterSignOut(); };
    m_accounts = new AccountActions(*m_context, hooks, accountHooks);
    SettingsActions::Hooks settingsHooks;
    settingsHooks.refreshViews = [this] {
        refreshDashboard();
        if (m_panels)
            m_panels->refreshGuestList();
        if (m_calendarView)
            m_calendarView->refreshBookings();
    };
    settingsHooks.reloadApi = [this] {
        if (m_localApi)
            m_localApi->reloadSettings();
    };
    m_settings = new SettingsActions(*m_context, hooks, settingsHooks);

    setupCalendarPage();
    createCalendarView();
    if (m_calendarView)
        m_bookings = new BookingCommands(*m_context, *m_calendarView, hooks);
    if (m_calendarView)
        m_viewProfiles = new ViewProfileActions(*m_calendarView, ViewProfileManager::defaultFilePath(), this);
    setupMenus();
    // The commands of the other parts that the signed-in role switches.
    if (m_bookings) {
        using C = BookingCommands::Command;
        m_accounts->enableFor(m_bookings->action(C::NewBooking), &User::canCreateBookings);
        for (const C changing : {C::CheckIn, C::CheckOut, C::Split})
            m_accounts->enableFor(m_bookings->action(changing), Right::EditBookings);
        m_accounts->enableFor(m_bookings->action(C::Payment), Right::EditPayments);
        m_accounts->enableFor(m_bookings->action(C::Invoice), Right::EditInvoices);
        runsAction(m_dashboardNewBooking, m_bookings->action(C::NewBooking));
        if (m_bookingOverviewPanel)
            m_bookingOverviewPanel->bindCommands(m_bookings->action(C::NewBooking), m_settings->settingsAction());
    }
    m_accounts->enableFor(m_settings->settingsAction(), &User::canChangeSettings);
    m_accounts->enableFor(m_project->newProjectAction(), Right::NewProject);
    m_accounts->enableFor(m_project->openAction(), Right::OpenProject);
    m_accounts->enableFor(m_project->importBackupAction(), Right::ImportBackup);
    m_accounts->enableFor(m_project->restoreBackupAction(), Right::ImportBackup);
    m_accounts->enableForWriters(m_project->saveAction());
    m_accounts->enableForWriters(m_project->saveAsAction());
    m_accounts->enableForWriters(m_rooms->newRoomAction());
    m_accounts->enableFor(m_records->icalImportAction(), Right::EditBookings);
    m_accounts->enableFor(m_records->bankImportAction(), Right::EditPayments);
    m_accounts->enableFor(m_guests->newGuestAction(), Right::EditGuests);
    m_accounts->followUser([this](const User &user) {
        m_history->applyUser(user);
        // Drawing makes bookings: who may not make them stays in the select mode.
        if (m_drawModeButton) {
            const bool mayDraw = Rights::roleAllows(user, Right::EditBookings);
            if (!mayDraw && m_drawModeButton->isChecked()) {
                m_drawModeButton->setChecked(false);
                onToggleDrawingMode();
            }
            m_drawModeButton->setEnabled(mayDraw);
        }
    });
    setupToolbars();
    setupStatusBar();
    SidePanels::Hooks panelHooks;
    panelHooks.showRoom = [this](int roomId) {
        if (m_calendarView)
            m_calendarView->scrollToRoom(roomId);
    };
    panelHooks.openGuest = [this](int guestId) { m_guests->openGuestManagementWindow(guestId); };
    panelHooks.newGuest = m_guests->newGuestAction();
    m_panels = new SidePanels(*m_context, hooks, panelHooks);
    addDockWidget(Qt::LeftDockWidgetArea, m_panels->roomDock());
    m_view->setPanel(ViewActions::Panel::Rooms, m_panels->roomDock());
    addDockWidget(Qt::RightDockWidgetArea, m_panels->guestDock());
    m_view->setPanel(ViewActions::Panel::Guests, m_panels->guestDock());
    setupViewZoomShortcuts();
    installBookingDocuments();

    m_hourlyTimer = new QTimer(this);
    connect(m_hourlyTimer, &QTimer::timeout, this, &MainWindow::onHourlyTimer);
    m_hourlyTimer->start(3600000);
    m_birthdayNoticeShown = false;

    statusBar()->addPermanentWidget(m_localApi->statusLabel());
    // A backup that failed when the program last closed is told now, once
    // the window is up.
    if (const QString failed = m_houseFile->cloudBackup().takeCloseFailure(); !failed.isEmpty())
        QTimer::singleShot(0, this, [this, failed] { MessagePrompt::warning(this, tr("Cloud-Sicherung"), failed); });
    // Push notifications are created here once their area is part of the
    // build.

    restoreWindowState();
    updateStatusBar();
    setupSessionEnd();
    applyViewZoom();

    // Deferred start-up work, counted from now. Each acts on the model the
    // window holds when it fires.
    QTimer::singleShot(600, this, [this] {
        if (m_viewProfiles)
            m_viewProfiles->applyStartViewProfile();
        m_startViewSettled = true;
    });
    QTimer::singleShot(500, this, [this] {
        if (m_navigation)
            m_navigation->scrollTo(QDate::currentDate());
        updateStatusBar();
    });
    // The upkeep of the documents is looked for off this thread: on a
    // large house it reads every document.
    m_documentUpkeep = new DocumentUpkeepRunner(this);
    connect(m_documentUpkeep, &DocumentUpkeepRunner::finished, this, &MainWindow::updateStatusBar);
    QTimer::singleShot(3000, this, [this] {
        if (m_dataStore)
            m_documentUpkeep->start(m_dataStore);
    });
    QTimer::singleShot(8000, this, &MainWindow::resyncInvoicesFromLinkedZqdb);
}

MainWindow::~MainWindow()
{
    // The last save is on disk before anything goes; the document reports
    // to this window no more.
    waitForPendingSaves();
    disconnect(m_houseFile, nullptr, this, nullptr);
    if (m_hourlyTimer)
        m_hourlyTimer->stop();
    // Services go before the model they point at; the REST server's last
    // requests finish first.
    delete m_localApi;
    m_localApi = nullptr;
    m_dataStore.reset();
    m_context.reset();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Dock sizes set before the window is laid out do not hold.
    m_panels->fitGuestDockWidth();
    // The calendar is laid out but not painted yet: its first picture is
    // already the days around today, not the start of its range.
    if (m_navigation)
        m_navigation->scrollTo(QDate::currentDate());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A window made larger gives the guest dock the width it lacked.
    if (m_shownOnce)
        m_panels->fitGuestDockWidth();
}

void MainWindow::setupSessionEnd()
{
    // The end of the OS session is never refused: the data are written
    // whatever the close guard says.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        m_quitRequested = true;
        saveDataAndWait();
        saveWindowState();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_closeHandled)
            return;
        saveDataAndWait();
        saveWindowState();
        m_closeHandled = true;
    });
}

bool MainWindow::closeGuardActive() const
{
    if (!m_dataStore)
        return false;
    return !m_dataStore->settings(ModelData::OccupancySettings)
                .value(QStringLiteral("allow_exit_close"), true)
                .toBool();
}

void MainWindow::onQuit()
{
    // "Beenden" is the deliberate way out and passes the close guard,
    // which is meant for the window's close button only.
    m_quitRequested = true;
    if (!close())
        m_quitRequested = false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (closeGuardActive() && !m_quitRequested) {
        event->ignore();
        statusBar()->showMessage(
            tr("Beenden über den Schließen-Button ist in den Einstellungen deaktiviert."), 4000);
        return;
    }

    if (!m_guests->closeGuestWindows()) {
        event->ignore();
        return;
    }

    // Nothing changed since the last save: the file stays as it is (defaults
    // made at load wait for a real change).
    if (m_houseFile->isModified() && !saveDataAndWait()) {
        // Closing now would throw the unsaved changes away.
        const auto answer = QMessageBox::question(
            this, tr("Bestätigen"),
            tr("Die Daten konnten nicht gespeichert werden.\n"
               "Trotzdem beenden? Nicht gespeicherte Änderungen gehen verloren."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    saveWindowState();
    m_houseFile->backupOnClose();
    m_closeHandled = true;
    event->accept();
}

void MainWindow::endAfterSignOut()
{
    // The sign-out saved this session's work; only what came in since (over
    // the REST API) is saved once more. Closing a hidden window would not
    // end the program, and its auto-save would go on writing: it ends here.
    if (m_houseFile->isModified())
        saveDataAndWait();
    saveWindowState();
    m_houseFile->backupOnClose();
    m_closeHandled = true;
    QCoreApplication::quit();
}

void MainWindow::setDataStore(std::unique_ptr<DataStore> newModel)
{
    m_houseFile->setModel(std::move(newModel));
}

void MainWindow::onModelReplaced(const std::shared_ptr<DataStore> &model)
{
    // The old model stays alive until every view has let go of it.
    const std::shared_ptr<DataStore> old = std::move(m_dataStore);
    if (old)
        disconnect(old.get(), nullptr, this, nullptr);
    m_dataStore = model;
    connect(m_dataStore.get(), &DataStore::changed, this, &MainWindow::onModelChanged);
    // The calendar follows the new model now and is drawn with it after
    // the guest list has been laid out and drawn: handed over and drawn in
    // one turn, or the two lists drawn in one, they held the window for
    // longer than a frame, with the system's messages to it unanswered. It
    // is drawn whole after a new model anyway; the other views keep what
    // they marked for drawing. So for every new model, read or not.
    if (m_calendarView) {
        QWidget *guests = m_panels && m_panels->guestTree() ? m_panels->guestTree()->viewport() : nullptr;
        DrawAfter::hold(m_calendarView->viewport(), guests, 250);
    }
    if (m_localApi)
        m_localApi->setModel(m_dataStore);
    if (m_calendarView)
        m_calendarView->setDataStore(m_dataStore.get());
    if (m_bookingOverviewPanel) {
        // Its page is looked up on a turn of its own, after the calendar's
        // first paint with the new model; until then it holds none.
        m_bookingOverviewPanel->setDataStore(nullptr);
        nextTurn(m_bookingOverviewPanel, [this] {
            if (m_bookingOverviewPanel->dataStore() != m_dataStore.get())
                m_bookingOverviewPanel->setDataStore(m_dataStore.get());
        });
    }
}


void MainWindow::showBusyMessage(bool busy, const QString &text)
{
    if (!m_statusBar)
        return;
    if (busy) {
        m_statusBar->showMessage(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
        m_statusBar->showMessage(QString(), 3000);
    }
}

void MainWindow::refreshAllViews()
{
    // The side lists and the calendar followed the new model already (its
    // replacement or its change of kind All); the figures follow it here.
    refreshDashboard();
    refreshOverview(m_bookingOverviewPanel, m_dataStore.get());
    showBusyMessage(false, QString());
    updateStatusBar();
}

void MainWindow::scheduleRefreshAllViews()
{
    // After a load each part takes its own turn of the loop, the calendar's
    // paint with the new model first: together they held the window for
    // longer than a frame on a large house.
    nextTurn(this, [this] {
        if (m_statusBar)
            m_statusBar->showMessage(tr("Listen werden aktualisiert..."));
        refreshDashboard();
        nextTurn(this, [this] {
            refreshOverview(m_bookingOverviewPanel, m_dataStore.get());
            nextTurn(this, [this] {
                showBusyMessage(false, QString());
                updateStatusBar();
                if (!HelpOverlay::shouldShow())
                    return;
                // A later load or model change does not stack a second tour.
                const QList<HelpOverlay *> tours = findChildren<HelpOverlay *>();
                if (std::none_of(tours.cbegin(), tours.cend(),
                                 [](const HelpOverlay *tour) { return tour->isVisible(); }))
                    onShowHelpOverlay();
            });
        });
    });
}

void MainWindow::onModelChanged(const ModelChange &change)
{
    using K = ModelChange;
    const bool rooms = change.touches(K::Room) || change.touches(K::RoomType)
                       || change.touches(K::Property);
    const bool bookings = change.touches(K::Booking) || change.touches(K::Payment)
                          || change.touches(K::Service) || change.touches(K::BookingGroup)
                          || change.touches(K::BookingLabel) || change.touches(K::Package)
                          || change.touches(K::BookingGuest);
    // The docks follow the change themselves, row by row.
    if (rooms || bookings) {
        refreshDashboard();
        if (m_history)
            m_history->update();
    }
    updateStatusBar();
}

void MainWindow::saveWindowState()
{
    QSettings settings(Startup::windowStateOrganization(), Startup::windowStateApplication());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
}

void MainWindow::restoreWindowState()
{
    QSettings settings(Startup::windowStateOrganization(), Startup::windowStateApplication());
    bool onScreen = false;
    if (settings.contains(QStringLiteral("geometry"))) {
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
        const QRect frame = frameGeometry();
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(frame)) {
                onScreen = true;
                break;
            }
        }
    }
    if (!onScreen) {
        // The usual size, as far as a small screen leaves room for it.
        QSize size = kFallbackWindowSize;
        size = size.boundedTo(ScreenFit::room(this)).expandedTo(minimumSize());
        resize(size);
        if (QScreen *primary = QGuiApplication::primaryScreen()) {
            const QMargins frame = ScreenFit::frameMargins(this);
            const QRect own(QPoint(0, 0), size.grownBy(frame));
            move(primary->availableGeometry().center() - own.center());
        }
    }
    if (settings.contains(QStringLiteral("windowState")))
        restoreState(settings.value(QStringLiteral("windowState")).toByteArray(), 0);
}
