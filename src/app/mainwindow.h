#pragma once

#include "session/housefile.h"
#include "model/demodata.h"
#include "ui/iconfont.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class AppContext;
class BookingDetailWindow;
class BookingOverviewPanel;
class DataStore;
class KpiCard;
class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QDockWidget;
class QLabel;
class BookingCommands;
class BookingHistoryActions;
class BulkActions;
class CalendarNavigation;
class LocalApiHost;
class OutputActions;
class ProjectActions;
class RecordWindows;
class SettingsActions;
class ViewActions;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolBar;
class QModelIndex;
class QTreeView;
class QWidget;
struct Booking;
enum class BookingStatus : int;
struct Guest;
struct Invoice;
struct Payment;
struct Room;

// Windows and services of other areas that the window holds once they
// exist in the build.
class CalendarView;
class GlobalSearchDialog;
class GuestDockFilter;
class GuestDockModel;
class GuestManagementWindow;
class RoomDockFilter;
class RoomDockModel;
class ViewProfileManager;
class CloudBackupService;
class User;
class UserManager;
enum class Right;

// The program's one top-level window: it decides where the data live and
// opens that data file as the session's HouseFile, shows its model, builds the
// calendar page with its dashboard, menus, toolbars, side lists and status
// line, drives the periodic work and saves everything when it closes.
//
// The definition is split by concern: mainwindow.cpp (life cycle, model
// hand-over, window state), mainwindow_data.cpp (the questions and
// messages around the HouseFile),
// mainwindow_calendarpage.cpp (central page, status line, modes, range),
// mainwindow_calendar.cpp (the calendar view and its signals),
// mainwindow_menus.cpp, mainwindow_toolbars.cpp, mainwindow_dashboard.cpp,
// mainwindow_docks.cpp, mainwindow_view.cpp (small view commands),
// mainwindow_calendarviews.cpp (saved calendar views, the printed plan),
// mainwindow_exchange.cpp (iCalendar import), mainwindow_export.cpp
// (data export), mainwindow_listprint.cpp, mainwindow_bulk.cpp (actions on
// the multi-selection) and mainwindow_zoom.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    DataStore *dataStore() const { return m_dataStore.get(); }
    AppContext &context() const { return *m_context; }
    // The open data file, owned by the context.
    HouseFile &houseFile() const { return *m_houseFile; }
    QString dataDir() const { return m_houseFile->dataDir(); }
    QString dataFilePath() const { return m_houseFile->filePath(); }
    // The deferred start-up moves of the calendar (scroll to today, the
    // start view) have run; until then the calendar may still move.
    bool startViewSettled() const { return m_startViewSettled; }

    void showBusyMessage(bool busy, const QString &text);
    // The one way to exchange the model; takes ownership. It goes through
    // the session, whose modelReplaced every holder follows.
    void setDataStore(std::unique_ptr<DataStore> newModel);
    void refreshAllViews();
    void scheduleRefreshAllViews();
    void saveWindowState();
    void restoreWindowState();

    // Data file.
    void initializeData();
    void loadExistingDataFileAsync();
    void loadDemoData();
    void createEmptyDataFile();
    // The quick start was shown in this session, finished or skipped: the
    // data initialisation does not show it a second time.
    void setQuickStartOffered() { m_quickStartOffered = true; }
    // True when the write succeeded (or was deliberately skipped because
    // the data file on disk is the only good copy).
    bool saveData();

    // Record commands for callers that hold a list position: deactivate a
    // room, delete a guest, each after confirmation.
    void deleteRoom(int position);
    void deleteGuest(int position);
    // The guest window on the current model (mainwindow_guests.cpp), with
    // the guest of that id in its card when it is above 0; null without a
    // model.
    GuestManagementWindow *openGuestManagementWindow(int guestId);

    // Data file, start-up and backups (mainwindow_data.cpp).
    // False until the data file found at start was taken over (or the user
    // decided what replaces it): nothing is saved and no outside change
    // (REST API) is accepted before.
    bool isDataReady() const { return m_houseFile->isReady(); }
    // The local REST API; null only while the window is built or torn down.
    LocalApiHost *localApi() const { return m_localApi; }
    // Saves and waits until the file is in place; the result of that save.
    bool saveDataAndWait();
    void waitForPendingSaves();
    void prepareDatabase();
    void startWithEmptyStore();
    void restoreLatestBackup();
    void showBirthdayNotice(const QList<Guest> &guests);
    static QString birthdayNoticeText(const QList<Guest> &guests, const QDate &today);

    // A new model for the window, drawn anew (mainwindow_project.cpp).
    void replaceDataStore(std::unique_ptr<DataStore> model);
    // The start-up re-sync from the older-format file that the load linked
    // (mainwindow_legacy.cpp): reads it in the background, asks before it
    // changes any invoice, and uses the link once either way.
    void resyncInvoicesFromLinkedZqdb();

    // Accounts and rights (mainwindow_users.cpp).
    // Where accounts exist and nobody is logged in, asks for a login (an
    // unreadable users file is first offered to be set aside). True when
    // work may go on: logged in, or no accounts at all.
    bool requireLogin();
    // "Angemeldet: <name>" in the status line, "(nur Lesen)" for a role
    // that may change nothing; empty while nobody is signed in.
    void updateSignedInStatus();

public slots:
    void applyUserPermissions(User *user);

    void updateStatusBar();

    void refreshDashboard();
    void updateOccupancyInfo();
    void refreshRoomTree();
    void refreshGuestList();

    // Ends the program through the close handling, past the close guard.
    void onQuit();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onAutoSave();
    void onHourlyTimer();

    // Calendar page, command bar and side lists.
    void onToggleDrawingMode();
    void onToggleSelectMode();
    void onSearchChanged(const QString &text);
    void onFilterRooms();
    void onFilterGuests();
    void onRoomSelected(const QModelIndex &index);
    void onGuestSelected(const QModelIndex &index);

    // Saved-record slots.
    void onRoomSaved(const Room &room);
    void onGuestSaved(const Guest &guest);
    // A stay drawn on the calendar (mainwindow_calendar.cpp): booked, and
    // the mode buttons follow the calendar's end of drawing.
    void onBookingDrawn(int roomId, const QDate &startDate, const QDate &endDate);

    // Commands whose windows and dialogs join the program later.
    void onGlobalSearch();
    void onNewGuest();
    void onNewRoom();
    void onManageGuests();
    void onShowAllGuests();
    void onPrintCalendar();
    void onUserManagement();
    void onShowAuditLog();
    void onLogout();
    void onShowHelpOverlay();
    // Saved calendar views (mainwindow_calendarviews.cpp).
    void onViewProfileChanged(int index);
    void onShowViewProfiles();
    void onViewProfileSelected(int profileId);
    void saveCurrentViewProfile();

private:
    void setupCalendarPage();
    void setupBookingOverview();
    void createCalendarView();
    void setupDashboard();
    void setupMenus();
    void setupToolbars();
    void setupStatusBar();
    void setupDocks();
    void setupSessionEnd();
    QPushButton *createNavigationButton(IconFont::Icon icon, const QString &toolTip);
    // Interface zoom (mainwindow_zoom.cpp): the window's fixed sizes scaled
    // from their unscaled base whenever the scale changes.
    void setupViewZoomShortcuts();
    void applyViewZoom();
    // Widens the guest dock where it is too narrow to show its status
    // column whole.
    void fitGuestDockWidth();
    void rescaleIconButtons(QObject *container, int basePointSize);
    // Refreshes that follow every change of bookings, in their order.
    // Follows the context's model: the calendar gets it, the views follow
    // its changes, dialogs opened on the old one close.
    void onModelReplaced(const std::shared_ptr<DataStore> &model);
    void onModelChanged(const ModelChange &change);
    // Refills the view-profile combo without applying what it selects.
    void populateViewProfileCombo();
    int currentViewProfileId() const;
    // The view the window starts with: the last applied, else the default.
    void applyStartViewProfile();
    // The right of the logged-in account to run a command; a refusal is
    // shown ("Keine Berechtigung") and the command must change nothing.
    bool mayRun(Right right);
    void connectGuestManagementWindow(GuestManagementWindow *window);
    // Closes the open guest windows; false when one of them stays open.
    bool closeGuestWindows();
    // Closes every window of this session but the main window and its
    // docks; false when one stays open (it asks about unsaved input).
    bool closeSessionWindows();
    // The booking editor's guest choice opens the guest window.
    void installGuestChooser();
    // How the booking editor opens the document dialogs.
    void installBookingDocuments();
    bool closeGuardActive() const;

    // Members in declaration order.
    std::unique_ptr<AppContext> m_context;
    HouseFile *m_houseFile = nullptr; // the session's open data file
    std::shared_ptr<DataStore> m_dataStore; // the context's current model

    QWidget *m_dashboardWidget = nullptr;
    QLabel *m_dashboardSubtitle = nullptr;
    KpiCard *m_kpiCheckIns = nullptr;
    KpiCard *m_kpiCheckOuts = nullptr;
    KpiCard *m_kpiOccupancy = nullptr;
    KpiCard *m_kpiRevenue = nullptr;

    CalendarView *m_calendarView = nullptr;
    CalendarNavigation *m_navigation = nullptr; // range fields, steps, "Heute"
    QLabel *m_calendarPlaceholder = nullptr;
    QWidget *m_navigationBar = nullptr;

    QAction *m_newGuestAction = nullptr;
    QAction *m_newRoomAction = nullptr;
    QAction *m_userManagementAction = nullptr;
    QAction *m_logoutAction = nullptr;

    QPushButton *m_selectModeButton = nullptr;
    QPushButton *m_drawModeButton = nullptr;
    QPushButton *m_splitButton = nullptr;
    QComboBox *m_viewProfileCombo = nullptr;
    QPushButton *m_viewProfilesButton = nullptr;
    ViewProfileManager *m_viewProfileManager = nullptr;
    QPushButton *m_archiveButton = nullptr;
    QPushButton *m_cashBookButton = nullptr;
    QPushButton *m_pricesButton = nullptr;
    QPushButton *m_extrasButton = nullptr;
    QLineEdit *m_searchEdit = nullptr;

    QDockWidget *m_roomDock = nullptr;
    QDockWidget *m_guestDock = nullptr;
    QTreeView *m_roomTree = nullptr;
    QTreeView *m_guestTree = nullptr;
    RoomDockModel *m_roomModel = nullptr;
    RoomDockFilter *m_roomFilter = nullptr;
    GuestDockModel *m_guestModel = nullptr;
    GuestDockFilter *m_guestFilter = nullptr;
    QLineEdit *m_roomSearchEdit = nullptr;
    QLineEdit *m_guestSearchEdit = nullptr;
    QCheckBox *m_onlyAvailableCheck = nullptr;
    QCheckBox *m_showInactiveCheck = nullptr;
    QLabel *m_occupancyInfoLabel = nullptr;
    QComboBox *m_guestStatusFilter = nullptr;
    QPushButton *m_newGuestButton = nullptr;

    BookingOverviewPanel *m_bookingOverviewPanel = nullptr;

    BulkActions *m_bulk = nullptr; // the multi-selection bar

    QStatusBar *m_statusBar = nullptr;
    QTimer *m_hourlyTimer = nullptr;
    bool m_birthdayNoticeShown = false;
    bool m_shownOnce = false;
    bool m_startViewSettled = false;

    // Close handling.
    bool m_quitRequested = false;   // "Beenden" or the end of the session
    bool m_closeHandled = false;    // saved and stored once already

    // Data file, start-up and backups (mainwindow_data.cpp): the questions
    // and messages around the HouseFile.
    void connectHouseFile();
    void onHouseFileLoaded(HouseFile::LoadResult result, const QString &error);
    void onSaveFinished(const AsyncDataSaver::Outcome &outcome, bool shown);
    void onLinkedInvoicesReconciled(int count, const QString &fileName);
    // A save or backup problem nobody asked to see a dialog for: into the
    // notification centre and the status line.
    void reportSaveProblem(const QString &title, const QString &text);
    // Asks before a first start would put new data over a data file that
    // holds some; false when the file is to be loaded instead.
    bool mayReplaceExistingDataFile();
    LocalApiHost *m_localApi = nullptr;
    OutputActions *m_output = nullptr; // reports, export, printed lists
    ProjectActions *m_project = nullptr; // the "Datei" menu
    RecordWindows *m_records = nullptr;  // the windows on the house's records
    BookingHistoryActions *m_history = nullptr; // undo and redo
    BookingCommands *m_bookings = nullptr; // the commands on one booking
    ViewActions *m_view = nullptr; // theme, zoom, panels, about box
    SettingsActions *m_settings = nullptr; // settings, proxy, auto-save, language
    QLabel *m_signedInStatus = nullptr;
    bool m_quickStartOffered = false;
    QList<QPointer<GuestManagementWindow>> m_guestWindows;
    // The global search opened by typing into the command bar's field.
    GlobalSearchDialog *openGlobalSearchDialog();
    QPointer<GlobalSearchDialog> m_commandBarSearch;
};
