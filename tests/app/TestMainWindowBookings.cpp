/*
 * Drives the main window's booking, room, guest and document commands from end to end and checks
 * the data store, the recorded message boxes and the JSON data file. init() clears the app data
 * and makes a new PromptRecorder; a test then builds a window, attaches the recorder and works
 * with the room and guest that fill() made. Modal dialogs block the command that opens them, so
 * the code that plays the user is queued on a zero timer before the command is triggered. File
 * checks are retried, since saving may follow the command.
 */
#include "app/appcontext.h"
#include "app/bookingcommands.h"
#include "app/bookinghistoryactions.h"
#include "app/guestwindows.h"
#include "app/mainwindow.h"
#include "app/roomcommands.h"
#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingdialog.h"
#include "booking_ui/guestchooser.h"
#include "booking_ui/paymentdialog.h"
#include "booking_ui/roomdialog.h"
#include "booking_ui/bookingdocuments.h"
#include "booking_ui/splitbookingdialog.h"
#include "calendar_ui/calendarview.h"
#include "documents_ui/invoicedialog.h"
#include "documents_ui/letterdialog.h"
#include "documents_ui/confirmationdialog.h"
#include "model/bookingrecords.h"
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

using TestSupport::dataFile;

// Reads the file anew on each call. A file that is missing or does not parse gives an empty array,
// so retrying checks can call this before the first save.
QJsonArray bookingsOnDisk()
{
    QFile file(dataFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("bookings")).toArray();
}

// The stored booking of that id in the data file, empty when absent.
QJsonObject bookingOnDisk(int bookingId)
{
    for (const QJsonValue &value : bookingsOnDisk()) {
        // A record without an id reads as 0, so callers pass the positive ids that addBooking()
        // returned.
        if (value.toObject().value(QStringLiteral("id")).toInt() == bookingId)
            return value.toObject();
    }
    return {};
}

// The stored status key of a booking in the data file, empty when absent.
QString statusOnDisk(int bookingId)
{
    // A missing booking and a missing key both end as an empty string, which lets a QTRY_COMPARE
    // keep waiting until the save has happened.
    return bookingOnDisk(bookingId).value(QStringLiteral("status")).toString();
}

// The calendar of a shown window, on the month of `day`.
CalendarView *calendarOn(MainWindow &window, const QDate &day)
{
    // A fixed size gives the calendar the same room on every run, so the cells the tests click lie
    // inside the viewport.
    window.resize(1400, 900);
    window.show();
    auto *calendar = window.findChild<CalendarView *>();
    // 500 ms after it is built the window scrolls its calendar to today,
    // which moves a range without today, and at 600 ms it applies its start
    // view; on a slow build that would come after ours, so let both pass.
    const bool scrolled = QTest::qWaitFor([&window, calendar] {
        // The + 1 skips the room column: in a range starting on the 1st, today being the 5th is 4
        // days on and thus column 5. Today counts as scrolled to once the left edge of its column
        // lies inside the viewport.
        const int x = calendar->dayColumnX(int(calendar->startDate().daysTo(QDate::currentDate())) + 1);
        return window.startViewSettled() && x >= 0 && x < calendar->viewport()->width();
    });
    // qFail() records the failure but does not leave the function. The QFAIL macro contains a bare
    // return, which does not fit a function that returns a pointer.
    if (!scrolled)
        QTest::qFail("the window did not scroll its calendar to today", __FILE__, __LINE__);
    // Starting on the first of the month makes column numbers equal day numbers, which the tests
    // rely on when they pass day.day() as a column.
    calendar->setDateRange(QDate(day.year(), day.month(), 1), 1);
    calendar->horizontalScrollBar()->setValue(0);
    // Lets the new range be laid out before callers ask for pixel positions.
    QApplication::processEvents();
    return calendar;
}

// Column 0 holds the rooms; a one-month range puts day n in column n.
QPoint cellCentre(CalendarView *calendar, int row, int dayColumn)
{
    // The result is in viewport coordinates, so mouse events made with it go to
    // calendar->viewport(), not to the calendar itself. A column at x 200 that is 40 wide gives
    // 220.
    return QPoint(calendar->dayColumnX(dayColumn) + calendar->laidOutDayWidth() / 2,
                  calendar->rowViewportPosition(row) + calendar->rowHeight(row) / 2);
}

} // namespace

// The tests share the three members at the end of the class. The windows are local to each test,
// so they are gone before cleanup() drops the recorder they were attached to.
class TestMainWindowBookings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bookingMadeOnTheCalendarReachesTheDataFile();
    void bookingOpenedFromTheCalendarIsChangedAndSaved();
    void bookingListOpensTheEditor();
    void bookingListFollowsChangesMadeElsewhere();
    void checkInAndOutOfTheSelectedBooking();
    void commandsWithoutSelection();
    void undoAndRedo();
    void undoOfAnAddAsksBeforePaymentsGo();
    void undoThatCannotBeAppliedSaysSo();
    void bookingListLeavesOutCancelled();
    void deleteRoomDeactivates();
    void deleteGuestAsksTwice();
    void newRoomIsAddedAndSaved();
    void splitAndPaymentOfTheSelectedBooking();
    void detailWindowOfTheSelectedBookingSaves();
    void invoiceCommandAsksWhenOneExists();
    void checkOutOpensTheInvoiceForm();
    void editorButtonsOpenTheDocumentForms();
    void calendarDragsAndMenuReachTheDataFile();
    void calendarSignalsForAGoneBooking_data();
    void calendarSignalsForAGoneBooking();

private:
    // Room "Zimmer 1" and guest "Erika Muster" in the window's model.
    void fill(DataStore &store);

    // Made anew in init(), so titles and queued answers from one test do not show up in the next.
    std::unique_ptr<PromptRecorder> prompts;
    // Both ids are written by fill() and keep their values from one test to the next, so a test
    // has to call fill() before it uses them.
    int roomId = 0;
    int guestId = 0;
};

void TestMainWindowBookings::initTestCase()
{
    // Runs once before the first init(), whose clearing has to find the test locations already in
    // force.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
}

void TestMainWindowBookings::init()
{
    TestSupport::clearAppData();
    // These settings are opened under names of their own and cleared separately from the app data,
    // so that a window does not start with what an earlier one stored there.
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt")).clear();
    prompts = std::make_unique<PromptRecorder>();
}

void TestMainWindowBookings::cleanup()
{
    // Runs even when a failed check made the test return early.
    prompts.reset();
}

void TestMainWindowBookings::fill(DataStore &store)
{
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    // Leaves room for the three adults that the calendar test enters.
    type.max_capacity = 3;
    // The type is added before the room, because the room takes over type.id, which is read after
    // this call.
    store.reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    room.room_type_id = type.id;
    // Kept in the members because the tests build their bookings and expectations from these ids.
    roomId = store.reference().addRoom(room);
    Guest guest = Fixtures::namedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    guestId = store.guestService().addGuest(guest);
    // The house's account, so that invoices are made without a question.
    store.setSettings(ModelData::InvoiceSettings,
                      {{QStringLiteral("bank_details"), QStringLiteral("IBAN: DE89 3704 0044 0532 0130 00")}});
}

void TestMainWindowBookings::bookingMadeOnTheCalendarReachesTheDataFile()
{
    {
        // Writes the starting state to disk with a store of its own. That store is gone before the
        // window exists, so what the window shows must have come from the file.
        DataStore store;
        fill(store);
        // init() has just cleared the app data, so the folder for the file may be missing.
        QDir().mkpath(QFileInfo(dataFile()).path());
        QVERIFY(JsonPersistence::saveToFile(store, dataFile()));
    }
    const QDate month = QDate::currentDate().addMonths(1);
    // The 10th exists in every month and leaves room for the stay: it runs to the 13th, so its
    // days remain in the one month the calendar shows. Taking next month keeps the stay in the
    // future.
    const QDate day(month.year(), month.month(), 10);
    int bookingId = 0;
    {
        MainWindow window;
        prompts->attach(&window);
        window.initializeData();
        // Retried, so that loading may finish in the event loop after initializeData() has
        // returned.
        QTRY_COMPARE(window.dataStore()->roomCount(), 1);
        CalendarView *calendar = calendarOn(window, day);
        // The id that fill() got from the first store must have survived the way through the file.
        QCOMPARE(calendar->roomIdForRow(0), roomId);

        // The user fills the dialog: main contact through the picker, three
        // guests, three nights, then Save.
        window.context().bookingWindows().guestChooser = [this](const GuestChooser::Request &request,
                                                                const GuestChooser::Chosen &chosen) {
            chosen(*request.store->guestService().guestById(guestId));
        };
        bool filled = false;
        // Queued before the double click, because that call does not return until the dialog
        // closes. `filled` stays false if the active modal widget is not a booking dialog.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<BookingDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            filled = true;
            dialog->findChild<QPushButton *>(QStringLiteral("mainContactButton"))->click();
            dialog->findChild<QSpinBox *>(QStringLiteral("adultsSpin"))->setValue(3);
            // The second date field is the departure: the reloaded booking ends on day + 3.
            dialog->findChildren<QDateEdit *>().at(1)->setDate(day.addDays(3));
            // Saving closes the dialog, and that lets the double click below return.
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        });
        QTest::mouseDClick(calendar->viewport(), Qt::LeftButton, Qt::NoModifier,
                           cellCentre(calendar, 0, day.day()));
        QVERIFY(filled);
        QVERIFY(prompts->requests.isEmpty());
        QCOMPARE(window.dataStore()->bookingCount(), 1);
        bookingId = window.dataStore()->bookings().first().id;
        // The calendar has to show the new booking without being reloaded by the test.
        QCOMPARE(calendar->bookingIdAt(0, day.day()), bookingId);

        // The data file is written after the save.
        QTRY_COMPARE(bookingsOnDisk().size(), 1);
    }

    // An outside JSON tool reads the file.
    QProcess tool;
    // json.tool exits with an error on text that is not valid JSON, so this check does not depend
    // on Qt's own parser accepting what Qt wrote.
    tool.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), dataFile()});
    // The check needs the tool: without it the test fails, it never skips.
    QVERIFY2(tool.waitForStarted(), "python3 is not installed");
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    const QJsonObject stored = bookingsOnDisk().first().toObject();
    QCOMPARE(stored.value(QStringLiteral("id")).toInt(), bookingId);
    QCOMPARE(stored.value(QStringLiteral("room_id")).toInt(), roomId);
    QCOMPARE(stored.value(QStringLiteral("guest_id")).toInt(), guestId);
    QCOMPARE(stored.value(QStringLiteral("adults")).toInt(), 3);

    // A new start on the same folder shows the booking on the calendar.
    MainWindow again;
    prompts->attach(&again);
    again.initializeData();
    QTRY_COMPARE(again.dataStore()->bookingCount(), 1);
    const Booking loaded = again.dataStore()->bookings().first();
    // The user entered dates only; the hours 15:00 and 12:00 were added by the program and have to
    // survive saving and loading.
    QCOMPARE(loaded.start_date, QDateTime(day, QTime(15, 0)));
    QCOMPARE(loaded.end_date, QDateTime(day.addDays(3), QTime(12, 0)));
    CalendarView *calendar = calendarOn(again, day);
    QTRY_COMPARE(calendar->bookingIdAt(0, day.day()), bookingId);
}

void TestMainWindowBookings::bookingOpenedFromTheCalendarIsChangedAndSaved()
{
    const QDate month = QDate::currentDate().addMonths(1);
    const QDate day(month.year(), month.month(), 10);
    int bookingId = 0;
    {
        DataStore store;
        fill(store);
        Booking stay = Fixtures::stay(roomId, day, 2); // 15:00 to 11:00, no check-in time
        stay.guest_id = guestId;
        stay.setPricePerNight(80.0);
        bookingId = store.bookingService().addBooking(stay);
        QDir().mkpath(QFileInfo(dataFile()).path());
        QVERIFY(JsonPersistence::saveToFile(store, dataFile()));
    }
    {
        MainWindow window;
        prompts->attach(&window);
        window.initializeData();
        QTRY_COMPARE(window.dataStore()->bookingCount(), 1);
        CalendarView *calendar = calendarOn(window, day);
        QTRY_COMPARE(calendar->bookingIdAt(0, day.day()), bookingId);
        // Records the state before the edit: a stay from the 10th to the 12th leaves the 13th
        // free. Without this, finding the bar on the 13th at the end would prove nothing.
        QVERIFY(calendar->bookingIdAt(0, day.day() + 3) != bookingId);

        // The user opens the bar, stays two nights longer at a new price
        // typed the German way, and saves.
        bool edited = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<BookingDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stays false if the double click opened the form for a new booking instead of the
            // existing one.
            edited = dialog->isEditMode();
            dialog->findChild<QDateEdit *>(QStringLiteral("editDepartureDate"))->setDate(day.addDays(4));
            auto *price = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("editPricePerNight"));
            price->setFocus();
            // Selecting the old price makes the typed text replace it. Typing, unlike setValue(),
            // goes through the field's own parsing, so the decimal comma is tested as well.
            price->selectAll();
            QTest::keyClicks(price, QStringLiteral("95,50"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        });
        QTest::mouseDClick(calendar->viewport(), Qt::LeftButton, Qt::NoModifier,
                           cellCentre(calendar, 0, day.day() + 1));
        QVERIFY(edited);
        QVERIFY(prompts->requests.isEmpty());
        const Booking *saved = window.dataStore()->bookingService().bookingById(bookingId);
        // Only the date was changed in the form; the departure hour of 11:00 has to stay as it
        // was.
        QCOMPARE(saved->end_date, QDateTime(day.addDays(4), QTime(11, 0)));
        // The model holds the price in whole cents, the file as decimal text: 95,50 typed is 9550
        // here and "95.50" on disk.
        QCOMPARE(saved->price_per_night, 9550);
        QTRY_COMPARE(bookingOnDisk(bookingId).value(QStringLiteral("price_per_night")).toString(),
                     QStringLiteral("95.50"));
    }

    // An outside JSON tool reads the file; without it the test fails.
    QProcess tool;
    tool.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), dataFile()});
    QVERIFY2(tool.waitForStarted(), "python3 is not installed");
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    // Parses what the tool printed instead of the file, so the values below have passed through an
    // outside reader and writer.
    const QJsonObject stored = QJsonDocument::fromJson(tool.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("bookings"))
                                   .toArray()
                                   .first()
                                   .toObject();
    QCOMPARE(stored.value(QStringLiteral("id")).toInt(), bookingId);
    QCOMPARE(QDateTime::fromString(stored.value(QStringLiteral("end_date")).toString(), Qt::ISODate),
             QDateTime(day.addDays(4), QTime(11, 0)));
    QCOMPARE(stored.value(QStringLiteral("price_per_night")).toString(), QStringLiteral("95.50"));
    // No check-in time was set, and none was written.
    QVERIFY(!stored.contains(QStringLiteral("check_in_time")));

    // A new start on the same folder: the bar covers the two new nights.
    MainWindow again;
    prompts->attach(&again);
    again.initializeData();
    QTRY_COMPARE(again.dataStore()->bookingCount(), 1);
    CalendarView *calendar = calendarOn(again, day);
    // With arrival on the 10th and departure on the 14th, the last night is the 13th. The
    // departure day's column does not belong to the bar.
    QTRY_COMPARE(calendar->bookingIdAt(0, day.day()), bookingId);
    QCOMPARE(calendar->bookingIdAt(0, day.day() + 3), bookingId);
    QVERIFY(calendar->bookingIdAt(0, day.day() + 4) != bookingId);
    QCOMPARE(again.dataStore()->bookings().first().price_per_night, 9550);
}

void TestMainWindowBookings::bookingListOpensTheEditor()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Booking stay = Fixtures::stay(roomId, QDate(2027, 5, 3), 2);
    stay.guest_id = guestId;
    stay.setPricePerNight(50.0);
    const int id = window.dataStore()->bookingService().addBooking(stay);

    QString priceShown;
    bool editorOpened = false;
    // The outer shot plays the list. It queues a second shot for the editor, because the double
    // click on the row blocks until the editor has closed.
    QTimer::singleShot(0, this, [&] {
        auto *list = QApplication::activeModalWidget();
        auto *table = list ? list->findChild<QTableView *>(QStringLiteral("bookingListTable")) : nullptr;
        if (!table)
            return;
        // The row's rectangle is needed for the clicks, so the list must be on screen and laid out
        // first.
        if (!QTest::qWaitForWindowExposed(list))
            return;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<BookingDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Compares ids, so opening the editor on some other booking does not count.
            editorOpened = dialog->workingBooking().id == id;
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("editPricePerNight"))->setValue(60.0);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        });
        const QRect row = table->visualRect(table->model()->index(0, 1));
        // The view takes a double click on the row it was first clicked on.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        // Read after the double click has returned, thus after the save. Two nights at 60,00 make
        // 120,00; before the edit the row stood for 100,00.
        priceShown = table->model()->index(0, 5).data().toString();
        // Ends the list's modal loop, so that the trigger below returns and the checks can run.
        list->close();
    });
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::List)->trigger();
    QVERIFY(editorOpened);
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->price_per_night, 6000);
    QCOMPARE(priceShown, QStringLiteral("120,00 €")); // the list shows what was saved
    QTRY_COMPARE(bookingOnDisk(id).value(QStringLiteral("price_per_night")).toString(), QStringLiteral("60.00"));
}

// Changes bookings and a guest through the services while the list is open. The list must show
// them by updating single rows, without a model reset. Its content is taken as text before and
// after.
void TestMainWindowBookings::bookingListFollowsChangesMadeElsewhere()
{
    MainWindow window;
    prompts->attach(&window);
    DataStore &store = *window.dataStore();
    fill(store);
    Booking first = Fixtures::stay(roomId, QDate(2027, 5, 3), 2);
    first.guest_id = guestId;
    first.setPricePerNight(50.0);
    const int firstId = store.bookingService().addBooking(first);
    Booking second = Fixtures::stay(roomId, QDate(2027, 6, 1), 1);
    second.guest_id = guestId;
    second.setPricePerNight(80.0);
    const int secondId = store.bookingService().addBooking(second);

    QStringList seen;
    // Starts at -1 so that the final check for 0 also fails if the lambda never got as far as
    // reading the spy.
    int resets = -1;
    QList<int> changedRows;
    QTimer::singleShot(0, this, [&] {
        auto *list = QApplication::activeModalWidget();
        auto *table = list ? list->findChild<QTableView *>(QStringLiteral("bookingListTable")) : nullptr;
        if (!table)
            return;
        // Turns the table into text, with "|" between cells and a line break between rows, so that
        // one comparison covers content, row order and row count.
        const auto rows = [table] {
            QStringList texts;
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < table->model()->columnCount(); ++column)
                    cells << table->model()->index(row, column).data().toString();
                texts << cells.join(QLatin1Char('|'));
            }
            return texts.join(QLatin1Char('\n'));
        };
        // The spies must be in place before the first change, as they record only signals sent
        // after their creation.
        QSignalSpy reset(table->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);
        seen << rows();
        // As the REST API writes: through the services, not the window.
        Booking longer = *store.bookingService().bookingById(secondId);
        longer.end_date = longer.end_date.addDays(1);
        store.bookingService().updateBooking(longer);
        // Collected before the two later changes add signals of their own. The first two arguments
        // of dataChanged are the top left and bottom right index, so {1, 1} means row 1 alone.
        for (const QList<QVariant> &signal : changed)
            changedRows << signal.at(0).toModelIndex().row() << signal.at(1).toModelIndex().row();
        Booking cancelled = *store.bookingService().bookingById(firstId);
        // Cancelling has to take the booking out of the open list, which leaves one row in the
        // second text.
        cancelled.status = BookingStatus::Cancelled;
        store.bookingService().updateBooking(cancelled);
        Guest renamed = *store.guestService().guestById(guestId);
        renamed.last_name = QStringLiteral("Neumann");
        store.guestService().updateGuest(renamed);
        seen << rows();
        resets = int(reset.size());
        list->close();
    });
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::List)->trigger();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), QStringLiteral("Muster, Erika|Zimmer 1|03.05.2027|05.05.2027|Bestätigt|100,00 €\n"
                                        "Muster, Erika|Zimmer 1|01.06.2027|02.06.2027|Bestätigt|80,00 €"));
    // Only the booking's own row was told of its change.
    QCOMPARE(changedRows, (QList<int>{1, 1}));
    // The stay now ends on the 3rd, so two nights at 80,00 give 160,00, and the renamed guest
    // appears in the same row.
    QCOMPARE(seen.at(1), QStringLiteral("Neumann, Erika|Zimmer 1|01.06.2027|03.06.2027|Bestätigt|160,00 €"));
    QCOMPARE(resets, 0);
}

void TestMainWindowBookings::checkInAndOutOfTheSelectedBooking()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    const QDate day = QDate::currentDate();
    Booking stay;
    stay.room_id = roomId;
    stay.guest_id = guestId;
    stay.start_date = QDateTime(day, QTime(0, 0));
    stay.end_date = stay.start_date.addDays(2);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    CalendarView *calendar = calendarOn(window, day);
    calendar->reloadRooms();
    // The booking commands work on the calendar's selection; this stands for the user's click on
    // the bar.
    calendar->selectBooking(window.dataStore()->bookingService().bookingById(id));

    window.findChild<BookingCommands *>()->action(BookingCommands::Command::CheckIn)->trigger();
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->status, BookingStatus::CheckedIn);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Erfolg")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Gast Muster, Erika wurde erfolgreich eingecheckt."));
    // Saved at once, not with some later save.
    QTRY_COMPARE(statusOnDisk(id), QStringLiteral("checked_in"));

    // The second check-in must answer with a message. The two undo steps at the end also show that
    // it left no entry in the history, or the second one would not reach Confirmed.
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::CheckIn)->trigger();
    QCOMPARE(prompts->lastText(), QStringLiteral("Diese Buchung ist bereits eingecheckt."));

    window.findChild<BookingCommands *>()->action(BookingCommands::Command::CheckOut)->trigger();
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->status, BookingStatus::CheckedOut);
    QCOMPARE(prompts->lastText(), QStringLiteral("Gast Muster, Erika wurde erfolgreich ausgecheckt."));
    // Looks through the titles of all boxes so far, so neither the check-ins nor the check-out may
    // have asked for confirmation.
    QVERIFY(!prompts->titles().contains(QStringLiteral("Bestätigen")));
    QTRY_COMPARE(statusOnDisk(id), QStringLiteral("checked_out"));

    // The window's undo walks the statuses back, and saves each step.
    window.findChild<BookingHistoryActions *>()->undo();
    // Undo goes back one status at a time: from checked out to checked in, then to confirmed.
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->status, BookingStatus::CheckedIn);
    QTRY_COMPARE(statusOnDisk(id), QStringLiteral("checked_in"));
    window.findChild<BookingHistoryActions *>()->undo();
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->status, BookingStatus::Confirmed);
    QTRY_COMPARE(statusOnDisk(id), QStringLiteral("confirmed"));
}

void TestMainWindowBookings::commandsWithoutSelection()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    calendarOn(window, QDate::currentDate());
    using Command = BookingCommands::Command;
    // Runs the commands that need a selected booking while none is selected. A command that opened
    // its dialog anyway would block here, as nothing is queued to close it.
    for (Command command : {Command::CheckIn, Command::CheckOut, Command::Split, Command::Payment, Command::Invoice}) {
        // Cleared on each turn, so the title list below must hold exactly the one box of the
        // current command.
        prompts->requests.clear();
        window.findChild<BookingCommands *>()->action(command)->trigger();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Info")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie zuerst eine Buchung aus."));
    }
}

void TestMainWindowBookings::undoAndRedo()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    // The room type, room and guest added by fill() are not steps of this history, so there is
    // nothing to undo yet.
    window.findChild<BookingHistoryActions *>()->undo();
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Nichts zum Rückgängig machen"));
    QVERIFY(!QFile::exists(dataFile())); // nothing to undo saves nothing

    Booking stay;
    stay.room_id = roomId;
    stay.start_date = QDateTime(QDate(2027, 2, 1), QTime(0, 0));
    stay.end_date = stay.start_date.addDays(1);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    window.findChild<BookingHistoryActions *>()->undo();
    // Undoing an add takes the booking out of the store, and the redo below must bring it back
    // under the same id.
    QVERIFY(!window.dataStore()->bookingService().bookingById(id));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Rückgängig: Buchung #%1 angelegt").arg(id));
    QTRY_VERIFY(QFile::exists(dataFile()));

    window.findChild<BookingHistoryActions *>()->redo();
    QVERIFY(window.dataStore()->bookingService().bookingById(id));
    QVERIFY(window.statusBar()->currentMessage().startsWith(QStringLiteral("Wiederholt: ")));
    // The one undone step has been used up, so a further redo reports that there is nothing left.
    window.findChild<BookingHistoryActions *>()->redo();
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Nichts zum Wiederholen"));
}

void TestMainWindowBookings::undoOfAnAddAsksBeforePaymentsGo()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Booking stay;
    stay.room_id = roomId;
    stay.start_date = QDateTime(QDate(2027, 2, 1), QTime(0, 0));
    stay.end_date = stay.start_date.addDays(2);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    // Undoing the add would delete this payment with the booking, which is why the undo has to ask
    // first.
    Payment payment;
    payment.booking_id = id;
    payment.setAmount(40.0);
    window.dataStore()->records().addPayment(payment);

    // No: the booking and its payment stay.
    prompts->answers = {QMessageBox::No};
    window.findChild<BookingHistoryActions *>()->undo();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Bestätigen")});
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Die Buchung #%1 hat 1 Zahlung(en) und 0 Leistung(en), die mit ihr gelöscht werden. "
                            "Trotzdem fortfahren?")
                 .arg(id));
    // After No the store is unchanged, and the step stays in the history: the next undo meets the
    // same add again.
    QVERIFY(window.dataStore()->bookingService().bookingById(id));
    QCOMPARE(window.dataStore()->records().totalPaidForBooking(id), 40.0);

    // Yes: both go, and the redo brings both back.
    prompts->answers = {QMessageBox::Yes};
    // The recorder now answers Yes, so the same step goes through and the booking disappears with
    // its payment.
    window.findChild<BookingHistoryActions *>()->undo();
    QVERIFY(!window.dataStore()->bookingService().bookingById(id));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Rückgängig: Buchung #%1 angelegt").arg(id));
    window.findChild<BookingHistoryActions *>()->redo();
    QCOMPARE(window.dataStore()->records().totalPaidForBooking(id), 40.0);
}

// Builds a step that can no longer be undone. The booking loses its agent, then the agent is
// deleted, so undoing the update would bring back a reference to an agent that does not exist.
void TestMainWindowBookings::undoThatCannotBeAppliedSaysSo()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Agent agent;
    agent.name = QStringLiteral("Reisebüro");
    const int agentId = window.dataStore()->reference().saveAgent(agent);
    Booking stay;
    stay.room_id = roomId;
    stay.agent_id = agentId;
    stay.start_date = QDateTime(QDate(2027, 2, 1), QTime(0, 0));
    stay.end_date = stay.start_date.addDays(2);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    // Works on a copy, so the service still holds the old agent id when the update arrives and can
    // keep it for the undo.
    Booking changed = *window.dataStore()->bookingService().bookingById(id);
    changed.agent_id = 0;
    QVERIFY(window.dataStore()->bookingService().updateBooking(changed));
    QVERIFY(window.dataStore()->reference().deleteAgent(agentId));

    window.findChild<BookingHistoryActions *>()->undo();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Warnung")});
    QVERIFY(prompts->lastText().startsWith(QStringLiteral("Den Vermittler #%1 gibt es nicht mehr.").arg(agentId)));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Nicht rückgängig gemacht"));
    // The refused undo must not have put back part of the old state.
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->agent_id, 0);
    // The dropped entry left the add as the next step.
    QCOMPARE(window.dataStore()->bookingService().undoText(), QStringLiteral("Buchung #%1 angelegt").arg(id));
}

void TestMainWindowBookings::bookingListLeavesOutCancelled()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    for (BookingStatus status : {BookingStatus::Cancelled, BookingStatus::CancelledOnline, BookingStatus::CheckedOut}) {
        Booking stay;
        // The booking that stays in the list points to a room id that does not exist, which has to
        // show as "Unbekannt" and not drop the row.
        stay.room_id = status != BookingStatus::CheckedOut ? roomId : 999;
        stay.guest_id = guestId;
        stay.status = status;
        stay.start_date = QDateTime(QDate(2027, 2, 1), QTime(0, 0));
        stay.end_date = stay.start_date.addDays(2);
        stay.setPricePerNight(45.5);
        window.dataStore()->bookingService().addBooking(stay);
    }
    QStringList cells;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const QAbstractItemModel *rows = dialog->findChild<QTableView *>()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            for (int column = 0; column < rows->columnCount(); ++column)
                cells << rows->index(row, column).data().toString();
        dialog->accept();
    });
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::List)->trigger();
    // Six cells make a single row, so both kinds of cancelled booking are left out. Two nights at
    // 45,50 make 91,00.
    QCOMPARE(cells, (QStringList{"Muster, Erika", "Unbekannt", "01.02.2027", "03.02.2027", "Ausgecheckt",
                                 "91,00 €"}));
}

void TestMainWindowBookings::deleteRoomDeactivates()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    // The answers are used in order, one for each box: the first call to deleteRoom() gets No, the
    // second Yes.
    prompts->answers = {QMessageBox::No, QMessageBox::Yes};
    // The argument is a position in the room list, not an id.
    window.findChild<RoomCommands *>()->deleteRoom(0);
    QVERIFY(window.dataStore()->reference().roomById(roomId)->is_active);
    window.findChild<RoomCommands *>()->deleteRoom(0);
    QCOMPARE(prompts->requests.at(1).title, QStringLiteral("Zimmer löschen"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie das Zimmer 'Zimmer 1' wirklich löschen?"));
    // Deleting keeps the record and only clears is_active, so the room can still be looked up by
    // its id.
    QCOMPARE(window.dataStore()->roomCount(), 1);
    QVERIFY(!window.dataStore()->reference().roomById(roomId)->is_active);
    window.findChild<RoomCommands *>()->deleteRoom(5); // outside the list: nothing asked
    QCOMPARE(prompts->requests.size(), 2);
}

void TestMainWindowBookings::deleteGuestAsksTwice()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        Booking stay;
        stay.room_id = roomId;
        stay.guest_id = guestId;
        // The starts fall on the 1st, 4th and 7th of March, each for two nights, so the three
        // stays do not overlap in the one room.
        stay.start_date = QDateTime(QDate(2027, 3, 1 + 3 * i), QTime(0, 0));
        stay.end_date = stay.start_date.addDays(2);
        ids << window.dataStore()->bookingService().addBooking(stay);
    }
    // The first box asks about deleting at all, the second about the guest's bookings. No to the
    // second must keep the guest.
    prompts->answers = {QMessageBox::Yes, QMessageBox::No};
    window.findChild<GuestWindows *>()->deleteGuest(0);
    QVERIFY(window.dataStore()->guestService().guestById(guestId));
    QCOMPARE(prompts->requests.at(1).title, QStringLiteral("Gast hat Buchungen"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Der Gast 'Muster, Erika' hat 3 Buchungen. Trotzdem löschen?\n"
                                                 "Die Buchungen bleiben erhalten, aber der Gast wird entfernt."));

    prompts->requests.clear();
    prompts->answers = {QMessageBox::Yes, QMessageBox::Yes};
    window.findChild<GuestWindows *>()->deleteGuest(0);
    QVERIFY(!window.dataStore()->guestService().guestById(guestId));
    // Three boxes in this order: the question, the warning about the bookings and the report of
    // success.
    QCOMPARE(prompts->titles(),
             (QStringList{"Gast löschen", "Gast hat Buchungen", "Erfolg"}));
    QCOMPARE(prompts->lastText(), QStringLiteral("Gast 'Muster, Erika' wurde erfolgreich gelöscht."));
    // The bookings keep the id of the removed guest, so a booking's guest_id can point to a guest
    // that guestById() no longer finds.
    for (int id : ids)
        QCOMPARE(window.dataStore()->bookingService().bookingById(id)->guest_id, guestId);
}

// Presses OK on the next modal dialog of type D after `fill` ran on it.
template <typename D>
void acceptNextDialog(QObject *context, bool *seen, const std::function<void(D *)> &fill = {})
{
    // Call this before triggering the command. The function object is copied into the shot, but
    // `seen` is only a pointer, so the caller's flag must live until the dialog has closed.
    QTimer::singleShot(0, context, [seen, fill] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *seen = true;
        // Without an argument `fill` is an empty std::function, and calling that throws.
        if (fill)
            fill(dialog);
        // The word template is needed because the type of `dialog` depends on D; without it the
        // compiler reads the < as a comparison.
        dialog->template findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
}

// Saves the next document form through its action menu, as the user would.
template<typename D>
void saveNextDocument(QObject *context, bool *seen, const std::function<void(D *)> &look = {})
{
    // `look` runs before the save, so it can read the open form or fill in fields that the save
    // then takes up.
    QTimer::singleShot(0, context, [seen, look] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *seen = true;
        if (look)
            look(dialog);
        for (QPushButton *button : dialog->template findChildren<QPushButton *>()) {
            // The action button is found by the start of its text, since forms share this helper
            // and the button carries no name to search for here.
            if (!button->text().startsWith(QStringLiteral("Aktion ")))
                continue;
            // Triggers the entry directly on the button's menu. Popping the menu up would start
            // another event loop that someone would have to end.
            for (QAction *action : button->menu()->actions()) {
                if (action->text() == QStringLiteral("Nur Speichern"))
                    action->trigger();
            }
        }
    });
}

void saveNextInvoice(QObject *context, bool *seen, const std::function<void(InvoiceDialog *)> &look = {})
{
    saveNextDocument<InvoiceDialog>(context, seen, look);
}

void TestMainWindowBookings::newRoomIsAddedAndSaved()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    CalendarView *calendar = calendarOn(window, QDate::currentDate());
    bool seen = false;
    acceptNextDialog<RoomDialog>(this, &seen, [](RoomDialog *dialog) {
        // The first line edit in the dialog is the room's name, as the check on the new room
        // confirms.
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Zimmer 2"));
    });
    // Calls the slot by its name through the meta object. invokeMethod() returns false when the
    // name does not match, so renaming the slot makes this line fail at run time, not at compile
    // time.
    QVERIFY(QMetaObject::invokeMethod(window.findChild<RoomCommands *>(), "onNewRoom"));
    QVERIFY(seen);
    QCOMPARE(window.dataStore()->roomCount(), 2);
    QCOMPARE(window.dataStore()->rooms().last().name, QStringLiteral("Zimmer 2"));
    // The calendar has to gain the row by itself; the test does not reload it.
    QCOMPARE(calendar->rowCount(), 2);
    QTRY_VERIFY(QFile::exists(dataFile()));
}

void TestMainWindowBookings::splitAndPaymentOfTheSelectedBooking()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    const QDate day = QDate::currentDate();
    Booking stay;
    stay.room_id = roomId;
    stay.guest_id = guestId;
    stay.start_date = QDateTime(day, QTime(0, 0));
    // Four nights, so that the split offered by default falls after the second one.
    stay.end_date = stay.start_date.addDays(4);
    stay.setPricePerNight(50.0);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    CalendarView *calendar = calendarOn(window, day);
    calendar->selectBooking(window.dataStore()->bookingService().bookingById(id));

    bool seen = false;
    acceptNextDialog<PaymentDialog>(this, &seen, [](PaymentDialog *dialog) {
        dialog->findChild<QDoubleSpinBox *>()->setValue(50.0);
    });
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::Payment)->trigger();
    QVERIFY(seen);
    QCOMPARE(window.dataStore()->records().totalPaidForBooking(id), 50.0);
    QCOMPARE(prompts->lastText(), QStringLiteral("Zahlung von 50,00 € wurde hinzugefügt."));

    // Still true from the payment dialog, so without the reset the next check would pass even if
    // no split dialog appeared.
    seen = false;
    // Given no function to fill the dialog, this accepts the split point it proposes.
    acceptNextDialog<SplitBookingDialog>(this, &seen);
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::Split)->trigger();
    QVERIFY(seen);
    QCOMPARE(window.dataStore()->bookingCount(), 2);
    const RecordList<Booking> parts = window.dataStore()->bookings();
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Buchung wurde in #%1 und #%2 geteilt.").arg(parts.at(0).id).arg(parts.at(1).id));
    // With four nights the first part ends on day + 2, which is the middle of the stay.
    QCOMPARE(parts.at(0).end_date, QDateTime(day.addDays(2), QTime(0, 0)));
}

void TestMainWindowBookings::detailWindowOfTheSelectedBookingSaves()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    QAction *entry = menuEntry(window, QStringLiteral("Buchungen"), QStringLiteral("Buchungsdetails"));
    QVERIFY(entry);
    // The same entry is triggered twice. Without a selection it must only show the hint; once a
    // booking is selected it opens the window.
    entry->trigger();
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie zuerst eine Buchung aus."));
    QVERIFY(!window.findChild<BookingDetailWindow *>());

    const QDate day = QDate::currentDate();
    Booking stay;
    stay.room_id = roomId;
    stay.guest_id = guestId;
    stay.start_date = QDateTime(day, QTime(14, 0));
    stay.end_date = QDateTime(day.addDays(3), QTime(10, 0));
    stay.setPricePerNight(70.0);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    CalendarView *calendar = calendarOn(window, day);
    calendar->selectBooking(window.dataStore()->bookingService().bookingById(id));
    entry->trigger();
    // A QPointer turns null when the window is destroyed, which the check after Save uses. The
    // window is not modal, so trigger() returns at once and no queued shot is needed.
    QPointer<BookingDetailWindow> details = window.findChild<BookingDetailWindow *>();
    QVERIFY(details);
    QVERIFY(details->isVisible());
    QVERIFY(!details->isModal());
    QCOMPARE(details->windowTitle(), QStringLiteral("Buchung #%1 - Details").arg(id));

    details->findChild<QTextEdit *>(QStringLiteral("notesEdit"))->setPlainText(QStringLiteral("Spät da"));
    details->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    // Save must close and delete the window. Deletion may wait for the event loop, hence the
    // retry.
    QTRY_VERIFY(!details);
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->notes, QStringLiteral("Spät da"));
    QTRY_COMPARE(bookingOnDisk(id).value(QStringLiteral("notes")).toString(), QStringLiteral("Spät da"));
}

void TestMainWindowBookings::invoiceCommandAsksWhenOneExists()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Booking stay;
    stay.room_id = roomId;
    stay.guest_id = guestId;
    stay.start_date = QDateTime(QDate::currentDate(), QTime(0, 0));
    stay.end_date = stay.start_date.addDays(2);
    stay.setPricePerNight(80.0);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    CalendarView *calendar = calendarOn(window, QDate::currentDate());
    calendar->selectBooking(window.dataStore()->bookingService().bookingById(id));

    // No invoice yet: the form opens at once, titled for a plain invoice.
    bool seen = false;
    QString title;
    // The title is read while the form is open, since the saved form is gone by the time it is
    // compared.
    saveNextInvoice(this, &seen, [&](InvoiceDialog *dialog) { title = dialog->windowTitle(); });
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::Invoice)->trigger();
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Rechnung"));
    const QList<Invoice> invoices = window.dataStore()->invoicing().invoicesForBooking(id);
    QCOMPARE(invoices.size(), 1);
    // Totals are whole cents: two nights at 80,00 give 160,00, stored as 16000.
    QCOMPARE(invoices.first().total_amount, qint64(16000));
    // One box for one save, and it names the number.
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Erfolg")});
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Rechnung %1 wurde gespeichert.").arg(invoices.first().invoice_number));
    const auto invoicesOnDisk = [] {
        QFile file(dataFile());
        if (!file.open(QIODevice::ReadOnly))
            return QJsonArray();
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("invoices")).toArray();
    };
    QTRY_COMPARE(invoicesOnDisk().size(), 1);

    // Now one exists: the question comes first, and No leaves everything.
    prompts->requests.clear();
    // No form is expected after No, so nothing is queued to close one.
    prompts->answers = {QMessageBox::No};
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::Invoice)->trigger();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Rechnung existiert")});
    // The question names no default button of its own.
    QCOMPARE(prompts->requests.first().defaultButton, QMessageBox::NoButton);
    QCOMPARE(window.dataStore()->invoicing().invoicesForBooking(id).size(), 1);
}

void TestMainWindowBookings::checkOutOpensTheInvoiceForm()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    // Turns on the invoice form at check-out. Without this setting the check-out in
    // checkInAndOutOfTheSelectedBooking() finishes with no form.
    window.dataStore()->setSettings(ModelData::InvoiceSettings, {{QStringLiteral("auto_invoice_checkout"), true}});
    Booking stay;
    stay.room_id = roomId;
    stay.guest_id = guestId;
    stay.status = BookingStatus::CheckedIn;
    stay.start_date = QDateTime(QDate::currentDate(), QTime(0, 0));
    stay.end_date = stay.start_date.addDays(2);
    const int id = window.dataStore()->bookingService().addBooking(stay);
    CalendarView *calendar = calendarOn(window, QDate::currentDate());
    calendar->selectBooking(window.dataStore()->bookingService().bookingById(id));
    bool seen = false;
    // The form opens during the check-out command, so its player has to be waiting already.
    saveNextInvoice(this, &seen);
    window.findChild<BookingCommands *>()->action(BookingCommands::Command::CheckOut)->trigger();
    QVERIFY(seen);
    QCOMPARE(window.dataStore()->bookingService().bookingById(id)->status, BookingStatus::CheckedOut);
    QCOMPARE(window.dataStore()->invoicing().invoicesForBooking(id).size(), 1);
    QCOMPARE(prompts->lastText(), QStringLiteral("Gast Muster, Erika wurde erfolgreich ausgecheckt."));
}

void TestMainWindowBookings::editorButtonsOpenTheDocumentForms()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Booking stay = Fixtures::stay(roomId, QDate(2026, 5, 10), QDate(2026, 5, 12));
    stay.guest_id = guestId;
    stay.setPricePerNight(90.0);
    stay.id = window.dataStore()->bookingService().addBooking(stay);
    // The editor receives a pointer to this copy. It is declared before the editor and therefore
    // outlives it.
    const Booking stored = *window.dataStore()->bookingService().bookingById(stay.id);
    // Uses the window's own set of booking windows, so the editor's buttons open the same forms as
    // the main window's commands.
    BookingDialog editor(window.dataStore(), &stored, nullptr, window.context().bookingWindows());
    // The editor has no parent, so attaching to the main window alone would not reach it.
    prompts->attach(&editor);
    // Its page is made when the user turns to it.
    auto *pages = editor.findChild<QTabWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(pages);
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) == QStringLiteral("Schriftverkehr"))
            pages->setCurrentIndex(i);
    }
    QPushButton *button = nullptr;
    // Searched only after the tab was turned, because the button does not exist before that.
    for (QPushButton *candidate : editor.findChildren<QPushButton *>()) {
        if (candidate->text() == QStringLiteral("Rechnung erstellen"))
            button = candidate;
    }
    QVERIFY(button);
    bool seen = false;
    QWidget *parent = nullptr;
    saveNextInvoice(this, &seen, [&parent](InvoiceDialog *dialog) { parent = dialog->parentWidget(); });
    button->click();
    QVERIFY(seen);
    // The form must belong to the editor it was opened from, not to the main window behind it.
    QCOMPARE(parent, &editor);
    const QList<Invoice> invoices = window.dataStore()->invoicing().invoicesForBooking(stay.id);
    QCOMPARE(invoices.size(), 1);
    // Two nights at 90,00 give 180,00, stored as 18000 cents.
    QCOMPARE(invoices.first().total_amount, qint64(18000));
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Rechnung %1 wurde gespeichert.").arg(invoices.first().invoice_number));

    // "Eintrag hinzufügen" writes a letter that joins the correspondence.
    QPushButton *letterButton = nullptr;
    for (QPushButton *candidate : editor.findChildren<QPushButton *>()) {
        if (candidate->text() == QStringLiteral("Eintrag hinzufügen"))
            letterButton = candidate;
    }
    QVERIFY(letterButton);
    seen = false;
    // The letter's first line edit is its subject, as the stored correspondence shows.
    saveNextDocument<LetterDialog>(this, &seen, [](LetterDialog *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Anreise"));
    });
    letterButton->click();
    QVERIFY(seen);
    const QList<Correspondence> letters = window.dataStore()->records().correspondencesForBooking(stay.id);
    QCOMPARE(letters.size(), 1);
    QCOMPARE(letters.first().subject, QStringLiteral("Anreise"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Brief wurde gespeichert."));

    // The offer, confirmation and down-payment commands reach their forms.
    const QList<QPair<BookingDocuments::Kind, QByteArray>> forms = {
        {BookingDocuments::Kind::Offer, "OfferDialog"},
        {BookingDocuments::Kind::Confirmation, "ConfirmationDialog"},
        {BookingDocuments::Kind::DownPaymentInvoice, "InvoiceDialog"},
    };
    for (const auto &form : forms) {
        QByteArray shown;
        QString title;
        QTimer::singleShot(0, this, [&shown, &title] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // The class name from the meta object identifies the dialog without its header
                // being included or a cast to its type.
                shown = dialog->metaObject()->className();
                title = dialog->windowTitle();
                dialog->reject();
            }
        });
        // The queued shot rejects the form, and openDocument() then returns false.
        QVERIFY(!window.context().bookingWindows().openDocument(form.first, window.dataStore(), stored, &editor));
        QCOMPARE(shown, form.second);
        // The down payment uses the same class as a plain invoice, so only the title can tell them
        // apart.
        if (form.first == BookingDocuments::Kind::DownPaymentInvoice)
            QVERIFY2(title.contains(QStringLiteral("Anzahlung")), qPrintable(title));
    }

    // A stored invoice opens in the viewer, whose "Zahlungen…" opens the
    // payment tracking.
    QByteArray viewer;
    QByteArray payments;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        viewer = dialog->metaObject()->className();
        // Queued before the click on "Zahlungen…", which blocks until the tracking dialog has
        // closed. The viewer itself is rejected after that.
        QTimer::singleShot(0, this, [&payments] {
            if (auto *tracking = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                payments = tracking->metaObject()->className();
                tracking->reject();
            }
        });
        for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
            if (candidate->text() == QStringLiteral("Zahlungen…"))
                candidate->click();
        }
        dialog->reject();
    });
    // Unlike openDocument(), this returns true although the dialog was rejected: a viewer has
    // nothing to accept.
    QVERIFY(window.context().bookingWindows().viewDocument(BookingDocuments::Stored::Invoice, window.dataStore(), invoices.first().id, &editor));
    QCOMPARE(viewer, QByteArray("InvoiceViewerDialog"));
    QCOMPARE(payments, QByteArray("PaymentTrackingDialog"));

    // Stored offers and confirmations open in their own viewers.
    Offer offer;
    offer.booking_id = stay.id;
    offer.offer_number = QStringLiteral("AN-1");
    const int offerId = window.dataStore()->documents().addOffer(offer);
    Confirmation confirmation;
    confirmation.booking_id = stay.id;
    confirmation.confirmation_number = QStringLiteral("BE-1");
    const int confirmationId = window.dataStore()->documents().addConfirmation(confirmation);
    const QList<std::tuple<BookingDocuments::Stored, int, QString>> storedDocuments = {
        {BookingDocuments::Stored::Offer, offerId, QStringLiteral("OfferViewerDialog|Angebot AN-1")},
        {BookingDocuments::Stored::Confirmation, confirmationId, QStringLiteral("ConfirmationViewerDialog|Bestätigung BE-1")},
    };
    for (const auto &[kind, id, expected] : storedDocuments) {
        QString shown;
        QTimer::singleShot(0, this, [&shown] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // Joins class and title with "|", so one comparison covers the viewer's type and
                // the number of the document it shows.
                shown = QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char('|') + dialog->windowTitle();
                dialog->reject();
            }
        });
        QVERIFY(window.context().bookingWindows().viewDocument(kind, window.dataStore(), id, &editor));
        QCOMPARE(shown, expected);
    }
}

void TestMainWindowBookings::calendarDragsAndMenuReachTheDataFile()
{
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Booking stay = Fixtures::stay(roomId, QDate(2026, 5, 10), QDate(2026, 5, 13));
    stay.guest_id = guestId;
    const int id = window.dataStore()->bookingService().addBooking(stay);
    // The calendar shows May 2026, so columns 11 and 13 below are the 11th and the 13th.
    CalendarView *calendar = calendarOn(window, QDate(2026, 5, 1));
    auto startOnDisk = [id] {
        for (const QJsonValue &value : bookingsOnDisk()) {
            if (value.toObject().value(QStringLiteral("id")).toInt() == id)
                return value.toObject().value(QStringLiteral("start_date")).toString();
        }
        return QString();
    };

    // A Shift drag by two days, as the pointer gives it.
    QTest::mousePress(calendar->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(calendar, 0, 11));
    QTest::mouseMove(calendar->viewport(), cellCentre(calendar, 0, 13));
    QTest::mouseRelease(calendar->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCentre(calendar, 0, 13));
    QCOMPARE(prompts->titles().last(), QStringLiteral("Buchung verschoben"));
    QTRY_VERIFY2(startOnDisk().startsWith(QStringLiteral("2026-05-12")), qPrintable(startOnDisk()));

    auto choose = [calendar](const QString &text) {
        // Built anew for each choice and only inspected, not shown. The 13th lies inside the moved
        // stay, so the menu belongs to this booking; the unique_ptr deletes it at the end of the
        // call.
        std::unique_ptr<QMenu> menu(calendar->buildContextMenu(cellCentre(calendar, 0, 13)));
        // A null menu gives an empty list, so choose() returns false and the QVERIFY around it
        // fails.
        for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
            if (action->text() == text)
                return action->trigger(), true;
        }
        return false;
    };
    QVERIFY(choose(QStringLiteral("Einchecken")));
    QTRY_COMPARE(statusOnDisk(id), QStringLiteral("checked_in"));

    // Invoiced already (as the window's check-out form would have): the
    // calendar's check-out asks the same guard and adds no second one.
    window.dataStore()->setSettings(ModelData::InvoiceSettings, {{QStringLiteral("auto_invoice_checkout"), true}});
    Invoice invoice;
    invoice.booking_id = id;
    invoice.invoice_number = QStringLiteral("R1");
    window.dataStore()->invoicing().addInvoice(invoice);
    // Nothing is queued to close an invoice form, so one that opened here would hold the test up.
    QVERIFY(choose(QStringLiteral("Auschecken")));
    QTRY_COMPARE(statusOnDisk(id), QStringLiteral("checked_out"));
    QCOMPARE(window.dataStore()->invoicing().invoicesForBooking(id).size(), 1);
}

void TestMainWindowBookings::calendarSignalsForAGoneBooking_data()
{
    // The column holds signal names, which invokeMethod() looks up at run time. The four signals
    // take a single int, so one test body serves them all.
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("double click") << QByteArray("bookingDoubleClicked");
    QTest::newRow("split") << QByteArray("splitBookingRequested");
    QTest::newRow("payment") << QByteArray("paymentRequested");
    QTest::newRow("invoice") << QByteArray("invoiceRequested");
}

void TestMainWindowBookings::calendarSignalsForAGoneBooking()
{
    // The id a calendar signal carries may name a booking deleted since:
    // the window opens nothing for it and leaves the model as it is.
    QFETCH(QByteArray, signal);
    MainWindow window;
    prompts->attach(&window);
    fill(*window.dataStore());
    Booking gone;
    gone.room_id = roomId;
    const int id = window.dataStore()->bookingService().addBooking(gone);
    // Adding and then deleting gives an id that was valid once but has no record any more.
    QVERIFY(id > 0 && window.dataStore()->bookingService().deleteBooking(id));
    auto *calendar = window.findChild<CalendarView *>();

    QString opened;
    // If a dialog does open, this notes its class and closes it, so the test fails instead of
    // hanging. Using the window as context drops a shot that is still pending when the window
    // goes.
    QTimer::singleShot(0, &window, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->metaObject()->className();
            modal->close();
        }
    });
    // Emits the signal as the calendar would. A name or argument that does not match returns
    // false, so a renamed signal cannot let the row pass unnoticed.
    QVERIFY(QMetaObject::invokeMethod(calendar, signal.constData(), Q_ARG(int, id)));
    QCOMPARE(opened, QString());
    QVERIFY(prompts->requests.isEmpty());
    QCOMPARE(window.dataStore()->bookingCount(), 0);
    QVERIFY(window.dataStore()->invoicing().invoicesForBooking(id).isEmpty());
}

QUELMONT_TEST_MAIN(TestMainWindowBookings)
#include "TestMainWindowBookings.moc"
