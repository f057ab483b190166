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

class AccountActions;
class AppContext;
class BookingDetailWindow;
class BookingOverviewPanel;
class DataStore;
class DocumentUpkeepRunner;
class KpiCard;
class QAction;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QLabel;
class BookingCommands;
class BookingHistoryActions;
class BulkActions;
class GuestWindows;
class CalendarNavigation;
class LocalApiHost;
class OutputActions;
class ProjectActions;
class RecordWindows;
class RoomCommands;
class SidePanels;
class SettingsActions;
class ViewActions;
class ViewProfileActions;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolBar;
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
class CloudBackupService;

// The program's one top-level window: it decides where the data live and
// opens that data file as the session's HouseFile, shows its model, builds the
// calendar page with its dashboard, menus, toolbars and status line, places
// the side lists (SidePanels), drives the periodic work and saves everything
// when it closes.
//
// The commands live in action handlers beside it (docs/architecture.md
// lists them); the window places their actions and builds the rest. The
// definition is split by concern: mainwindow.cpp (life cycle, the handlers,
// model hand-over, window state), mainwindow_data.cpp (the questions and
// messages around the HouseFile), mainwindow_project.cpp (a new model),
// mainwindow_legacy.cpp (the older file's re-sync),
// mainwindow_calendarpage.cpp (central page, status line, modes),
// mainwindow_calendar.cpp (the calendar view and its signals),
// mainwindow_overview.cpp, mainwindow_dashboard.cpp, mainwindow_menus.cpp,
// mainwindow_toolbars.cpp, mainwindow_globalsearch.cpp,
// mainwindow_documents.cpp (the booking editor's document dialogs),
// mainwindow_helptour.cpp and mainwindow_zoom.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the program's start knows before the window is built: with it
    // the data file is read while the window is built and the sign-in
    // asked, and handed over once the start allows.
    struct Start {
        std::shared_ptr<const SecretCodec> codec; // the data file's passwords
        bool readAhead = false;                   // not a first start
    };

    explicit MainWindow(QWidget *parent = nullptr);
    explicit MainWindow(const Start &start, QWidget *parent = nullptr);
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

    // Data file. readDataAhead reads a data file found at start while the
    // sign-in is open; initializeData takes it over then.
    void readDataAhead();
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

    // The login, the status line's signed-in account, the "Benutzer" menu
    // and the commands the signed-in role leaves enabled.
    AccountActions &accounts() const { return *m_accounts; }

public slots:
    void updateStatusBar();

    void refreshDashboard();

    // Ends the program through the close handling, past the close guard.
    void onQuit();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onAutoSave();
    void onHourlyTimer();

    // Calendar page and command bar.
    void onToggleDrawingMode();
    void onToggleSelectMode();
    void onSearchChanged(const QString &text);

    // Saved-record slots.
    // A stay drawn on the calendar (mainwindow_calendar.cpp): booked, and
    // the mode buttons follow the calendar's end of drawing.
    void onBookingDrawn(int roomId, const QDate &startDate, const QDate &endDate);

    // Commands whose windows and dialogs join the program later.
    void onGlobalSearch();
    void onShowHelpOverlay();

private:
    void setupCalendarPage();
    void setupBookingOverview();
    void createCalendarView();
    void setupDashboard();
    void setupMenus();
    void setupToolbars();
    void setupStatusBar();
    void setupSessionEnd();
    QPushButton *createNavigationButton(IconFont::Icon icon, const QString &toolTip);
    // Interface zoom (mainwindow_zoom.cpp): the window's fixed sizes scaled
    // from their unscaled base whenever the scale changes.
    void setupViewZoomShortcuts();
    void applyViewZoom();
    // Refreshes that follow every change of bookings, in their order.
    // Follows the context's model: the calendar gets it, the views follow
    // its changes, dialogs opened on the old one close.
    void onModelReplaced(const std::shared_ptr<DataStore> &model);
    void onModelChanged(const ModelChange &change);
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


    QPushButton *m_selectModeButton = nullptr;
    QPushButton *m_drawModeButton = nullptr;
    QPushButton *m_dashboardNewBooking = nullptr; // runs the booking command once it is made
    QPushButton *m_splitButton = nullptr;
    QPushButton *m_archiveButton = nullptr;
    QPushButton *m_cashBookButton = nullptr;
    QPushButton *m_pricesButton = nullptr;
    QPushButton *m_extrasButton = nullptr;
    QLineEdit *m_searchEdit = nullptr;

    SidePanels *m_panels = nullptr; // the room and guest docks

    BookingOverviewPanel *m_bookingOverviewPanel = nullptr;

    BulkActions *m_bulk = nullptr; // the multi-selection bar

    QStatusBar *m_statusBar = nullptr;
    QTimer *m_hourlyTimer = nullptr;
    DocumentUpkeepRunner *m_documentUpkeep = nullptr;
    bool m_birthdayNoticeShown = false;
    bool m_shownOnce = false;
    bool m_startViewSettled = false;

    // Close handling.
    bool m_quitRequested = false;   // "Beenden" or the end of the session
    bool m_closeHandled = false;    // saved and stored once already

    // Data file, start-up and backups (mainwindow_data.cpp): the questions
    // and messages around the HouseFile.
    void connectHouseFile();
    // Nobody signed in again after a sign-out: the program ends with its
    // window hidden.
    void endAfterSignOut();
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
    GuestWindows *m_guests = nullptr; // the guest management windows
    ViewProfileActions *m_viewProfiles = nullptr; // saved views, the printed plan
    RoomCommands *m_rooms = nullptr; // new room, room dialog, deactivation
    AccountActions *m_accounts = nullptr; // login, rights, "Benutzer" menu
    SettingsActions *m_settings = nullptr; // settings, proxy, auto-save, language
    bool m_quickStartOffered = false;
    // The global search opened by typing into the command bar's field.
    GlobalSearchDialog *openGlobalSearchDialog();
    QPointer<GlobalSearchDialog> m_commandBarSearch;
};
