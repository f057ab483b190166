// The calendar on the main window's page: its place, its model, the mode
// buttons, the shown range, and the roads from a double click and from a
// drawn range to the model.

#include "app/bookingoverviewpanel.h"
#include "app/mainwindow.h"
#include "booking_ui/bookingdialog.h"
#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "model/room.h"
#include "model/referencedata.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "support/testmain.h"
#include "ui/uiscalemanager.h"
#include "support/testappdata.h"

#include "overviewbuttons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QComboBox>
#include <QLabel>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// A model with two active rooms and one inactive one.
DataStore *modelWithRooms(QList<int> *roomIds)
{
    // The caller takes ownership; the callers here wrap the pointer in a unique_ptr for
    // replaceDataStore at once.
    auto *store = new DataStore;
    RoomType type;
    type.name = QStringLiteral("Doppel");
    type.max_capacity = 2;
    store->reference().addRoomType(type);
    for (int i = 0; i < 3; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(i + 1);
        room.room_type_id = type.id;
        // Zimmer 1 and 2 are active, Zimmer 3 is not, which gives the calendar two rows and the
        // status bar its "2/3".
        room.is_active = i < 2;
        // All three ids are kept in creation order. Since the inactive room comes last,
        // `roomIds->at(row)` is also the room of calendar row 0 or 1, which the drawing tests rely
        // on.
        roomIds->append(store->reference().addRoom(room));
    }
    return store;
}

// Shows the window on a model with rooms and its calendar on March 2026.
CalendarView *showOnMarch(MainWindow &window, QList<int> *roomIds)
{
    // This drops the window's earlier model, so whatever a test adds to the model has to be added
    // after this helper has run.
    window.replaceDataStore(std::unique_ptr<DataStore>(modelWithRooms(roomIds)));
    window.resize(1400, 900);
    window.show();
    auto *calendar = window.findChild<CalendarView *>();
    // 500 ms after it is built the window scrolls its calendar to today,
    // which moves a range without today, and at 600 ms it applies its start
    // view; on a slow build that would come after ours, so let both pass.
    const bool scrolled = QTest::qWaitFor([&window, calendar] {
        // Column 0 holds the room names and column 1 the first day of the range, hence the + 1.
        // Today counts as shown once its left border lies inside the viewport.
        const int x = calendar->dayColumnX(int(calendar->startDate().daysTo(QDate::currentDate())) + 1);
        return window.startViewSettled() && x >= 0 && x < calendar->viewport()->width();
    });
    // qFail records the failure but does not leave the helper, which still sets its range and
    // returns the calendar.
    if (!scrolled)
        QTest::qFail("the window did not scroll its calendar to today", __FILE__, __LINE__);
    // The second argument is a number of months: the range runs from 1 March to 1 April, so a day
    // number in these tests is the day of March.
    calendar->setDateRange(QDate(2026, 3, 1), 1);
    calendar->horizontalScrollBar()->setValue(0);
    // Lets pending layout and scroll events run before a caller works out cell positions from the
    // geometry.
    QApplication::processEvents();
    return calendar;
}

QPushButton *buttonWithToolTip(QWidget &window, const QString &toolTip)
{
    // Goes by the tooltip, compared whole, and yields nullptr if no button carries it.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

// The day whose column stands at the left edge, beside the room column.
QDate dayAtLeftEdge(CalendarView *calendar)
{
    // The first pixel right of the pinned room column belongs to the leftmost day. Column 1 is the
    // start date, so the column number less one is the offset in days: in a range from 16 December
    // 2016, column 3653 is 3652 days on, 16 December 2026.
    return calendar->startDate().addDays(calendar->columnAtX(calendar->roomColumnPaintWidth()) - 1);
}

// While it lives, answers every modal box: an input dialog with `text`, a
// message box by closing it, whose text it keeps.
class ModalAnswerer : public QObject
{
public:
    // Has to be created before the click that opens a box. A modal box keeps that click from
    // returning while it runs its own event loop, and the timer goes on firing in that loop, so
    // the box is answered from inside.
    explicit ModalAnswerer(const QString &text = QString()) : m_text(text)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // Any other modal widget, such as the booking editor, matches neither cast and is left
            // open, so an answerer can run beside a test that operates the editor itself. With no
            // modal widget both casts give null and the tick does nothing.
            if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                input->setTextValue(m_text);
                input->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // The text is read before the box closes; tests compare the list with an empty one
                // to show that no box came up.
                messages << box->text();
                box->close();
            }
        });
        m_timer.start(10);
    }
    QStringList messages;

private:
    QString m_text;
    QTimer m_timer;
};

// The interface scale a window built next starts with.
void setScalePercent(int percent)
{
    // The value is stored first, then loaded and applied by the shared manager. Call this before
    // building a MainWindow, as rangeStepButtons does.
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"))
        .setValue(QStringLiteral("app/uiScalePercent"), percent);
    UiScaleManager::instance()->loadSettings();
    UiScaleManager::instance()->apply();
}

int bookingCountOnDisk()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
               + QStringLiteral("/quelmon_data.json"));
    // -1 means there is no readable file yet, which differs from 0, a file without bookings. A
    // caller can therefore poll until the first save has landed.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("bookings")).toArray().size());
}

// One pointer event as the window system hands it to the calendar's
// viewport: moves carry the buttons held, a release no longer holds its
// button. The event loop runs after each, as between real events.
void pointer(QWidget *viewport, QEvent::Type type, const QPoint &pos, Qt::MouseButtons held)
{
    // Qt reports no causing button for a move; the buttons that are down go into `held` instead. A
    // press therefore has the left button in both places, and a release has it only as the cause.
    const Qt::MouseButton button =
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    // Delivered synchronously: the viewport has handled the event when this returns, and the wait
    // after it serves timers and posted events.
    QApplication::sendEvent(viewport, &event);
    QTest::qWait(20);
}

} // namespace

// Lets the list travel through the QVariant behind the `drift` column. The macro specialises a Qt
// template, so it stands outside the unnamed namespace and ahead of the first use of the type.
Q_DECLARE_METATYPE(QList<QPoint>)

class TestCalendarPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the standard paths away from the user's own data, so it has to be on
        // before init() clears the app data for the first time. The application and organisation
        // names set next are part of the path that bookingCountOnDisk() reads.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    }
    // Runs after each test and each data row, failed ones included. The scale manager is one
    // shared instance, so a 125 % row would otherwise carry its scale into the next window.
    void cleanup() { setScalePercent(100); }
    void init()
    {
        // Also runs before each data row, so bookings saved by one row are gone when the next
        // window is built.
        TestSupport::clearAppData();
        QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt")).clear();
    }

    void calendarTakesThePlaceholdersPlace();
    void modeButtonsDriveDrawingMode();
    void dateFieldsSetTheRange();
    void drawnRangeBecomesATentativeBooking();
    void drawingWithRealPointerEvents_data();
    void drawingWithRealPointerEvents();
    void doubleClickOnAFreeCellOpensTheEditor();
    void rangeStepButtons_data();
    void rangeStepButtons();
    void roomDockClickKeepsTheDates();
    void drawnStayGetsItsGuestInTheEditor();
    void todayAndGoToDatePutTheDayAtTheLeftEdge();
};

void TestCalendarPage::calendarTakesThePlaceholdersPlace()
{
    MainWindow window;
    auto *calendar = window.findChild<CalendarView *>();
    QVERIFY(calendar);
    // Above the booking overview, the border between them movable; the
    // calendar takes what the page grows by.
    auto *split = qobject_cast<QSplitter *>(calendar->parentWidget());
    // The cast gives null if the calendar's parent is not a splitter; stop here, since the
    // following lines dereference it.
    QVERIFY(split);
    QCOMPARE(split->orientation(), Qt::Vertical);
    QCOMPARE(split->indexOf(calendar), 0);
    QVERIFY(qobject_cast<BookingOverviewPanel *>(split->widget(1)));
    QVERIFY(!split->findChild<QLabel *>(QStringLiteral("calendarPlaceholder")));
    auto *layout = qobject_cast<QBoxLayout *>(window.centralWidget()->layout());
    QVERIFY(layout);
    // The splitter is the second item of the page's layout, and its stretch of 1 gives it a share
    // of any extra height.
    QCOMPARE(layout->indexOf(split), 1);
    QCOMPARE(layout->stretch(1), 1);
    QCOMPARE(calendar->dataStore(), window.dataStore());

    // A new model reaches the calendar before the old one is gone.
    QList<int> rooms;
    // The calendar pointer found earlier stays in use: the same widget has to switch to the new
    // model, not be replaced along with it.
    window.replaceDataStore(std::unique_ptr<DataStore>(modelWithRooms(&rooms)));
    QCOMPARE(calendar->dataStore(), window.dataStore());
    // Three rooms exist, but the inactive one gets no row.
    QCOMPARE(calendar->rowCount(), 2);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Zimmer: 2/3 | Gäste: 0 | Buchungen: 0"));
}

void TestCalendarPage::modeButtonsDriveDrawingMode()
{
    MainWindow window;
    window.show();
    auto *calendar = window.findChild<CalendarView *>();
    QPushButton *select = buttonOutsideOverview(window, QStringLiteral("Auswählen"));
    QPushButton *draw = buttonOutsideOverview(window, QStringLiteral("Einzeichnen"));
    QVERIFY(calendar && select && draw);
    // A new window starts in selection mode, so the first click below has something to change.
    QVERIFY(!calendar->drawMode());
    draw->click();
    QVERIFY(calendar->drawMode());
    // The two buttons exclude each other: checking one has to release the other, in both
    // directions.
    QVERIFY(!select->isChecked());
    select->click();
    QVERIFY(!calendar->drawMode());
    QVERIFY(!draw->isChecked());
}

void TestCalendarPage::dateFieldsSetTheRange()
{
    MainWindow window;
    auto *calendar = window.findChild<CalendarView *>();
    // The command bar's range, not the booking overview's date window.
    QList<QDateEdit *> fields = window.findChildren<QDateEdit *>();
    // What remains is in the order of the widget tree: index 0 is the start of the range and index
    // 1 its end.
    fields.removeIf([](QDateEdit *field) { return inOverview(field); });
    QCOMPARE(fields.size(), 2);

    // The end is set before the start on purpose; 10 March lies before 15 March, so it is replaced
    // by the start plus two months, 15 May.
    fields.at(0)->setDate(QDate(2026, 3, 15));
    fields.at(1)->setDate(QDate(2026, 3, 10));
    // setDate() emits dateChanged only if the date differs from the one in the field. Emitting it
    // by hand runs the connected slots whatever the field held before.
    emit fields.at(1)->dateChanged(fields.at(1)->date());
    QCOMPARE(fields.at(1)->date(), QDate(2026, 5, 15));
    QCOMPARE(calendar->startDate(), QDate(2026, 3, 15));
    QCOMPARE(calendar->endDate(), QDate(2026, 5, 15));

    // A valid end this time, but only 19 days after the start. The calendar's range is counted in
    // months, so it ends one whole month on, at 1 April.
    fields.at(0)->setDate(QDate(2026, 3, 1));
    fields.at(1)->setDate(QDate(2026, 3, 20));
    emit fields.at(1)->dateChanged(fields.at(1)->date());
    QCOMPARE(calendar->endDate(), QDate(2026, 4, 1));
}

void TestCalendarPage::drawnRangeBecomesATentativeBooking()
{
    MainWindow window;
    QList<int> rooms;
    CalendarView *calendar = showOnMarch(window, &rooms);

    buttonOutsideOverview(window, QStringLiteral("Einzeichnen"))->click();
    QVERIFY(calendar->drawMode());
    // The centre of a cell in viewport coordinates. Rows count from 0, days from 1, so cell(1, 4)
    // is the second room on 4 March. The centre keeps clear of the borders, where a pixel could
    // fall to the neighbouring cell.
    auto cell = [&](int row, int day) {
        return QPoint(calendar->dayColumnX(day) + calendar->laidOutDayWidth() / 2,
                      calendar->rowViewportPosition(row) + calendar->rowHeight(row) / 2);
    };
    // Drags over the cells of 4, 5 and 6 March in the row of Zimmer 2.
    QTest::mousePress(calendar->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 4));
    QTest::mouseMove(calendar->viewport(), cell(1, 6));
    QTest::mouseRelease(calendar->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 6));

    QCOMPARE(window.dataStore()->bookingCount(), 1);
    const Booking booking = window.dataStore()->bookings().first();
    QCOMPARE(booking.room_id, rooms.at(1));
    // At the house's times (a new property's, as the room's house sets none of its own).
    QCOMPARE(booking.start_date, QDateTime(QDate(2026, 3, 4), QTime(15, 0)));
    // The last drawn day is the last night, so the departure is one day later: cells 4 to 6 give a
    // stay from the 4th to the 7th.
    QCOMPARE(booking.end_date, QDateTime(QDate(2026, 3, 7), QTime(12, 0)));
    // 0 stands for no guest; the guest is chosen later, in the editor.
    QCOMPARE(booking.guest_id, 0);
    QCOMPARE(booking.status, BookingStatus::Tentative);
    QCOMPARE(booking.adults, 1);
    // Asks the calendar, not the model, at a day inside the stay: the new booking has to be on
    // display already.
    QCOMPARE(calendar->bookingIdAt(1, 5), booking.id);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Zimmer: 2/3 | Gäste: 0 | Buchungen: 1"));
    // Saved at once, like every other booking change.
    QTRY_COMPARE(bookingCountOnDisk(), 1);

    // Drawing without Shift ended drawing mode; the buttons say so too.
    QVERIFY(!calendar->drawMode());
    QVERIFY(buttonOutsideOverview(window, QStringLiteral("Auswählen"))->isChecked());
    QVERIFY(!buttonOutsideOverview(window, QStringLiteral("Einzeichnen"))->isChecked());
}

void TestCalendarPage::drawingWithRealPointerEvents_data()
{
    // Offsets from the centre of the cell of room row 1 and day 4: the
    // pointer's moves with the button held, the last one is the release.
    QTest::addColumn<int>("lastDay");
    QTest::addColumn<QList<QPoint>>("drift");
    // Three points per row make three moves: with a last day of 6 they fall on days 4, 5 and 6,
    // with a last day of 2 on days 4, 3 and 2.
    QTest::newRow("straight") << 6 << QList<QPoint>{{0, 0}, {0, 0}, {0, 0}};
    // The pointer sinks 4, 12 and then 30 pixels below the centre of the row. The booking still
    // has to land in the room where the button went down.
    QTest::newRow("hand drifts off the row") << 6 << QList<QPoint>{{0, 4}, {0, 12}, {0, 30}};
    QTest::newRow("right to left") << 2 << QList<QPoint>{{0, -3}, {0, 2}, {0, 0}};
}

void TestCalendarPage::drawingWithRealPointerEvents()
{
    // Same gesture as in drawnRangeBecomesATentativeBooking, but as single events with the event
    // loop running between them, so a scroll or a timer set off by the press can act in mid-drag.
    QFETCH(int, lastDay);
    QFETCH(QList<QPoint>, drift);
    MainWindow window;
    QList<int> rooms;
    CalendarView *calendar = showOnMarch(window, &rooms);
    QTest::mouseClick(buttonOutsideOverview(window, QStringLiteral("Einzeichnen")), Qt::LeftButton);
    QVERIFY(calendar->drawMode());
    auto cell = [&](int row, int day) {
        return QPoint(calendar->dayColumnX(day) + calendar->laidOutDayWidth() / 2,
                      calendar->rowViewportPosition(row) + calendar->rowHeight(row) / 2);
    };
    QWidget *viewport = calendar->viewport();
    const QPoint start = cell(1, 4);
    // Remembered before the first event, to be compared once the drag is over.
    const int scroll = calendar->horizontalScrollBar()->value();
    pointer(viewport, QEvent::MouseMove, start + QPoint(-6, 0), Qt::NoButton); // the hover before
    pointer(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The direction of the drag, taken from the side of day 4 on which it ends.
    const int step = lastDay > 4 ? 1 : -1;
    for (int i = 0; i < drift.size(); ++i) {
        // Spreads the moves evenly from day 4 to the last day. For a last day of 2 and i = 1 this
        // is 4 - 1 * 2 / 2 = 3. The divisor is the number of points less one, so a row needs at
        // least two points.
        const int day = 4 + step * (i * (std::abs(lastDay - 4)) / (drift.size() - 1));
        pointer(viewport, QEvent::MouseMove, cell(1, day) + drift.at(i), Qt::LeftButton);
    }
    // Released exactly where the last move ended, drift included, with no button held any more.
    pointer(viewport, QEvent::MouseButtonRelease, cell(1, lastDay) + drift.last(), Qt::NoButton);
    // A move after the release must neither lengthen the stay nor start another one; the count of
    // 1 below covers that.
    pointer(viewport, QEvent::MouseMove, cell(1, lastDay) + drift.last(), Qt::NoButton);

    QCOMPARE(window.dataStore()->bookingCount(), 1);
    const Booking booking = window.dataStore()->bookings().first();
    QCOMPARE(booking.room_id, rooms.at(1));
    // The direction must not matter: the earlier day is the arrival and the day after the later
    // one the departure. Drawing from 4 back to 2 gives the 2nd to the 5th, drawing from 4 to 6
    // the 4th to the 7th.
    QCOMPARE(booking.start_date.date(), QDate(2026, 3, std::min(4, lastDay)));
    QCOMPARE(booking.end_date.date(), QDate(2026, 3, std::max(4, lastDay) + 1));
    // The drag moved nothing under the pointer.
    QCOMPARE(calendar->horizontalScrollBar()->value(), scroll);
    QVERIFY(!calendar->drawMode());
    QVERIFY(buttonOutsideOverview(window, QStringLiteral("Auswählen"))->isChecked());
}

void TestCalendarPage::doubleClickOnAFreeCellOpensTheEditor()
{
    MainWindow window;
    QList<int> rooms;
    CalendarView *calendar = showOnMarch(window, &rooms);

    Booking preset;
    bool seen = false;
    // Queued before the double click, because the modal editor keeps that call from returning
    // until it is closed. The timer then fires inside the editor's event loop, notes what it was
    // opened with and rejects it.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<BookingDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            seen = true;
            // A copy, since the dialog may be gone by the time the values are compared.
            preset = dialog->workingBooking();
            dialog->reject();
        }
    });
    // A few pixels inside the cell of the first room on 10 March, which is free because the model
    // has no bookings.
    const QPoint free(calendar->dayColumnX(10) + 5, calendar->rowViewportPosition(0) + 10);
    QTest::mouseDClick(calendar->viewport(), Qt::LeftButton, Qt::NoModifier, free);
    QVERIFY(seen);
    QCOMPARE(preset.room_id, rooms.at(0));
    // A single cell presets one night, from the 10th to the 11th.
    QCOMPARE(preset.start_date.date(), QDate(2026, 3, 10));
    QCOMPARE(preset.end_date.date(), QDate(2026, 3, 11));
    // Cancelled: nothing reached the model.
    QCOMPARE(window.dataStore()->bookingCount(), 0);
}

void TestCalendarPage::rangeStepButtons_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("shown");       // the first day beside the room column before the click
    QTest::addColumn<QDate>("expected");    // ... after it
    QTest::addColumn<QDate>("rangeStart");  // the range's first day after it

    // The range the window starts with on 16 December 2026.
    const QDate start(2016, 12, 16);
    const QString forward = QStringLiteral("Vorwärts (1 Monat)");
    const QString back = QStringLiteral("Zurück (1 Monat)");
    const QString fastForward = QStringLiteral("Schnell vorwärts (1 Jahr)");
    const QString fastBack = QStringLiteral("Schnell zurück (1 Jahr)");
    // The range in these rows is 16 December 2016 to 16 December 2036. As long as the target can
    // be scrolled to the left edge, the range stays and only the view moves.
    QTest::newRow("December to January") << 100 << forward << QDate(2026, 12, 16) << QDate(2027, 1, 16) << start;
    QTest::newRow("December to November") << 100 << back << QDate(2026, 12, 16) << QDate(2026, 11, 16) << start;
    QTest::newRow("a year on, 125 %") << 125 << fastForward << QDate(2026, 12, 16) << QDate(2027, 12, 16) << start;
    QTest::newRow("a year back, 125 %") << 125 << fastBack << QDate(2026, 12, 16) << QDate(2025, 12, 16) << start;
    // A step goes to the same day of the month, or to the last one if that month is shorter. 31
    // January 2028 gives 29 February because 2028 is a leap year; the 2027 row gives the 28th.
    QTest::newRow("31 Jan to 29 Feb") << 100 << forward << QDate(2028, 1, 31) << QDate(2028, 2, 29) << start;
    QTest::newRow("31 Jan to 28 Feb, 125 %") << 125 << forward << QDate(2027, 1, 31) << QDate(2027, 2, 28) << start;
    QTest::newRow("31 Mar back to 28 Feb") << 100 << back << QDate(2026, 3, 31) << QDate(2026, 2, 28) << start;
    // The same rule for years: 2029 and 2027 have no 29 February, so both directions end on the
    // 28th.
    QTest::newRow("29 Feb a year on") << 100 << fastForward << QDate(2028, 2, 29) << QDate(2029, 2, 28) << start;
    QTest::newRow("29 Feb a year back") << 125 << fastBack << QDate(2028, 2, 29) << QDate(2027, 2, 28) << start;
    // 5 December 2016 lies before the range, so the range moves and starts a month before the
    // target, on 5 November.
    QTest::newRow("back past the range's start")
        << 100 << back << QDate(2017, 1, 5) << QDate(2016, 12, 5) << QDate(2016, 11, 5);
    QTest::newRow("a year back from the range's start")
        << 125 << fastBack << start << QDate(2015, 12, 16) << QDate(2015, 11, 16);
    // 10 December 2036 is still inside the range, but only six days follow it, too few to let the
    // scroll bar bring it to the left edge. The range therefore moves here too, to a month before
    // the target.
    QTest::newRow("forward near the range's end")
        << 100 << forward << QDate(2036, 11, 10) << QDate(2036, 12, 10) << QDate(2036, 11, 10);
    // 1 June 2037 lies beyond the end of 16 December 2036, so the range starts on 1 May 2037.
    QTest::newRow("a year on past the range's end, 125 %")
        << 125 << fastForward << QDate(2036, 6, 1) << QDate(2037, 6, 1) << QDate(2037, 5, 1);
}

void TestCalendarPage::rangeStepButtons()
{
    QFETCH(int, percent);
    QFETCH(QString, button);
    QFETCH(QDate, shown);
    QFETCH(QDate, expected);
    QFETCH(QDate, rangeStart);
    // Must come before the window is built, as the calendar is expected to have this scale from
    // the start.
    setScalePercent(percent);

    MainWindow window;
    QList<int> rooms;
    CalendarView *calendar = showOnMarch(window, &rooms);
    QCOMPARE(calendar->scaleFactor(), percent / 100.0);
    // 240 months, up to 16 December 2036. showOnMarch() has left a range of one month, too short
    // for the steps tested here.
    calendar->setDateRange(QDate(2016, 12, 16), 240);
    QScrollBar *bar = calendar->horizontalScrollBar();
    // The scroll bar counts pixels, so the position is days times day width: 3652 widths for 16
    // December 2026. The laid-out width is the one at the current scale, which keeps the 125 %
    // rows exact.
    bar->setValue(int(calendar->startDate().daysTo(shown)) * calendar->laidOutDayWidth());
    // Checks the starting point before the click. A scroll bar clamps values beyond its maximum,
    // and a wrong start would make the result below meaningless.
    QCOMPARE(calendar->firstVisibleDate(), shown);

    ModalAnswerer answerer;
    QPushButton *step = buttonWithToolTip(window, button);
    QVERIFY2(step, qPrintable(button));
    QTest::mouseClick(step, Qt::LeftButton);
    QCOMPARE(answerer.messages, QStringList()); // no box: the step is there
    // Checked twice: by the calendar's own answer, and by the column found at the pixel beside the
    // room column.
    QCOMPARE(calendar->firstVisibleDate(), expected);
    QCOMPARE(dayAtLeftEdge(calendar), expected);
    // Whole, right beside the pinned room column.
    QCOMPARE(calendar->dayColumnX(int(calendar->startDate().daysTo(expected)) + 1), calendar->roomColumnPaintWidth());
    // The start tells whether the range moved; its length has to stay at 240 months either way.
    QCOMPARE(calendar->startDate(), rangeStart);
    QCOMPARE(calendar->endDate(), rangeStart.addMonths(240));
}

void TestCalendarPage::roomDockClickKeepsTheDates()
{
    MainWindow window;
    auto *store = new DataStore;
    // Thirty rooms make the list longer than a window 720 pixels high is meant to show, so that
    // reaching Zimmer 28 takes vertical scrolling.
    for (int i = 1; i <= 30; ++i) {
        Room room;
        // Padded to two digits, Zimmer 01 to Zimmer 30, so no room's name is the beginning of
        // another's.
        room.name = QStringLiteral("Zimmer %1").arg(i, 2, 10, QLatin1Char('0'));
        store->reference().addRoom(room);
    }
    window.replaceDataStore(std::unique_ptr<DataStore>(store));
    window.resize(1280, 720);
    window.show();
    // The window applies its start view shortly after it is built; without this wait that could
    // move the dates after the test has set them.
    QVERIFY(QTest::qWaitFor([&window] { return window.startViewSettled(); }));
    auto *calendar = window.findChild<CalendarView *>();
    QCOMPARE(calendar->rowCount(), 30);
    calendar->setDateRange(QDate(2016, 12, 16), 240);
    calendar->showDateAtLeftEdge(QDate(2026, 12, 16));
    // The exact pixel position, stricter than the date alone: a shift of less than a day would
    // show too.
    const int horizontal = calendar->horizontalScrollBar()->value();

    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"));
    QVERIFY(dock);
    auto *tree = dock->findChild<QTreeView *>();
    QVERIFY(tree);
    // The search is recursive because rooms can sit below other entries of the tree, and it
    // matches the beginning only, so text after the name does no harm. It stops at the first hit,
    // so a size of 1 below means the room was found.
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                       QStringLiteral("Zimmer 28"), 1,
                                                       Qt::MatchStartsWith | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    // The click goes to a position in the viewport, so the entry has to be scrolled into view
    // before visualRect() gives a point that can be hit.
    tree->scrollTo(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(found.first()).center());
    QApplication::processEvents();

    QCOMPARE(calendar->horizontalScrollBar()->value(), horizontal);
    QCOMPARE(calendar->firstVisibleDate(), QDate(2026, 12, 16));
    QCOMPARE(calendar->startDate(), QDate(2016, 12, 16));
    // The tree entry carries the room's id, which leads to the calendar row; the name in column 0
    // then confirms that both mean the same room.
    const int row = calendar->rowForRoom(found.first().data(Qt::UserRole).toInt());
    QCOMPARE(calendar->item(row, 0)->data(CalendarView::RoomNameRole).toString(), QStringLiteral("Zimmer 28"));
    // Top and bottom together: the whole row has to be in view, not just a part of it.
    QVERIFY(calendar->rowViewportPosition(row) >= 0);
    QVERIFY(calendar->rowViewportPosition(row) + calendar->rowHeight(row) <= calendar->viewport()->height());
}

void TestCalendarPage::todayAndGoToDatePutTheDayAtTheLeftEdge()
{
    MainWindow window;
    QList<int> rooms;
    CalendarView *calendar = showOnMarch(window, &rooms);
    const QDate today = QDate::currentDate();
    QPushButton *todayButton = buttonOutsideOverview(window, QStringLiteral("Heute"));
    QPushButton *dateButton = buttonOutsideOverview(window, QStringLiteral("Datum..."));
    QVERIFY(todayButton && dateButton);

    // "Heute" inside the range scrolls only; before it, the range moves.
    calendar->setDateRange(today.addMonths(-3), 240);
    {
        // The block ends the answerer together with the click it guards, so each later block
        // starts with its own text and an empty list.
        ModalAnswerer answerer;
        QTest::mouseClick(todayButton, Qt::LeftButton);
        QCOMPARE(answerer.messages, QStringList());
    }
    QCOMPARE(calendar->startDate(), today.addMonths(-3));
    QCOMPARE(dayAtLeftEdge(calendar), today);
    // Now today lies two months before the range. The click has to move the start to a month
    // before today, so that today still has days to its left.
    calendar->setDateRange(today.addMonths(2), 240);
    QTest::mouseClick(todayButton, Qt::LeftButton);
    QCOMPARE(calendar->startDate(), today.addMonths(-1));
    QCOMPARE(dayAtLeftEdge(calendar), today);

    // "Datum...": both formats; a day before the range moves it.
    {
        // The answerer types this into the input dialog and accepts it, which lets the click below
        // return.
        ModalAnswerer answerer(QStringLiteral("15.03.2030"));
        QTest::mouseClick(dateButton, Qt::LeftButton);
    }
    QCOMPARE(dayAtLeftEdge(calendar), QDate(2030, 3, 15));
    {
        ModalAnswerer answerer(QStringLiteral("2020-01-10"));
        QTest::mouseClick(dateButton, Qt::LeftButton);
    }
    // One month before the typed day, the same lead as with "Heute" and the step buttons.
    QCOMPARE(calendar->startDate(), QDate(2019, 12, 10));
    QCOMPARE(dayAtLeftEdge(calendar), QDate(2020, 1, 10));
    {
        ModalAnswerer answerer(QStringLiteral("2025/03/15"));
        QTest::mouseClick(dateButton, Qt::LeftButton);
        // With slashes the text is no accepted format: one message appears, and the view stays on
        // the day set before.
        QCOMPARE(answerer.messages, QStringList{QStringLiteral("Das eingegebene Datum konnte nicht erkannt werden. "
                                                               "Bitte Format TT.MM.JJJJ verwenden.")});
    }
    QCOMPARE(dayAtLeftEdge(calendar), QDate(2020, 1, 10));

    // "Ansicht → Heute": the range starts today, and today is shown.
    calendar->horizontalScrollBar()->setValue(calendar->horizontalScrollBar()->maximum());
    // Looked up through the menu bar, since the button in the window carries the same label. The
    // two differ: the button leaves a month before today, the menu entry starts the range on today
    // itself.
    QAction *viewToday = nullptr;
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() == QStringLiteral("Ansicht") && menu->menu()) {
            for (QAction *entry : menu->menu()->actions())
                if (entry->text() == QStringLiteral("Heute"))
                    viewToday = entry;
        }
    }
    QVERIFY(viewToday);
    viewToday->trigger();
    QCOMPARE(calendar->startDate(), today);
    QCOMPARE(dayAtLeftEdge(calendar), today);
}

void TestCalendarPage::drawnStayGetsItsGuestInTheEditor()
{
    MainWindow window;
    QList<int> rooms;
    CalendarView *calendar = showOnMarch(window, &rooms);
    Guest anna;
    anna.first_name = QStringLiteral("Anna");
    anna.last_name = QStringLiteral("Berg");
    // Added after showOnMarch(), which replaces the model; a guest added earlier would be gone
    // with the old one.
    const int annaId = window.dataStore()->guestService().addGuest(anna);

    // Drawn and stored at once, with no guest yet.
    QTest::mouseClick(buttonOutsideOverview(window, QStringLiteral("Einzeichnen")), Qt::LeftButton);
    auto cell = [&](int row, int day) {
        return QPoint(calendar->dayColumnX(day) + calendar->laidOutDayWidth() / 2,
                      calendar->rowViewportPosition(row) + calendar->rowHeight(row) / 2);
    };
    // Draws the same stay as in drawnRangeBecomesATentativeBooking: Zimmer 2 from 4 to 7 March.
    QTest::mousePress(calendar->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 4));
    QTest::mouseMove(calendar->viewport(), cell(1, 6));
    QTest::mouseRelease(calendar->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 6));
    QCOMPARE(window.dataStore()->bookingCount(), 1);
    // The id is kept to show at the end that the editor changed this booking and did not store
    // another.
    const int id = window.dataStore()->bookings().first().id;
    QCOMPARE(window.dataStore()->bookings().first().guest_id, 0);

    // A double click on the stay opens the editor on it; its guest box
    // chooses the guest, Save stores it.
    int shownRoom = 0;
    QDate shownArrival;
    QDate shownDeparture;
    QString titleBefore;
    QString titleAfter;
    QString guestWindowTitle;
    // Queued before the double click and run inside the editor's event loop. It only gathers what
    // the editor shows into the locals above; most comparisons follow after the editor has closed.
    // If no editor comes up, the locals keep their empty values and those comparisons fail.
    QTimer::singleShot(0, &window, [&] {
        auto *editor = qobject_cast<BookingDialog *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        titleBefore = editor->windowTitle();
        // Both the id and the text have to fit, as another box of the editor could hold the same
        // number as its data.
        for (QComboBox *combo : editor->findChildren<QComboBox *>())
            if (combo->currentData().toInt() == rooms.at(1) && combo->itemText(combo->currentIndex()) == QStringLiteral("Zimmer 2"))
                shownRoom = rooms.at(1);
        shownArrival = editor->findChild<QDateEdit *>(QStringLiteral("editArrivalDate"))->date();
        shownDeparture = editor->findChild<QDateEdit *>(QStringLiteral("editDepartureDate"))->date();
        auto *choose = editor->findChild<QPushButton *>(QStringLiteral("chooseGuestButton"));
        if (!choose)
            return;
        QCOMPARE(choose->text(), QStringLiteral("Gast auswählen..."));
        // This click returns with the guest window open, so the test can go on operating it as a
        // child of the editor.
        QTest::mouseClick(choose, Qt::LeftButton);
        GuestManagementWindow *guests = editor->findChild<GuestManagementWindow *>();
        if (!guests)
            return;
        guestWindowTitle = guests->windowTitle();
        guests->selectGuestById(annaId);
        for (QPushButton *button : guests->findChildren<QPushButton *>()) {
            // Only a visible button is clicked, since a hidden one with the same label is no way
            // for a user to choose.
            if (button->text() == QStringLiteral("Auswählen") && button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        // Read before Save: the title has to follow the choice of the guest at once, not only
        // after storing.
        titleAfter = editor->windowTitle();
        auto *buttons = editor->findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        // An editor that is still open after Save, because it refused the input, is closed here;
        // otherwise the double click below would never return.
        if (editor->isVisible())
            editor->reject();
    });
    {
        ModalAnswerer answerer; // closes any box, and keeps its text
        QTest::mouseDClick(calendar->viewport(), Qt::LeftButton, Qt::NoModifier, cell(1, 5));
        QCOMPARE(answerer.messages, QStringList());
    }

    QCOMPARE(shownRoom, rooms.at(1));
    QCOMPARE(shownArrival, QDate(2026, 3, 4));
    QCOMPARE(shownDeparture, QDate(2026, 3, 7));
    // Without a guest the title shows "Unbekannt" in place of a name.
    QVERIFY2(titleBefore.contains(QStringLiteral("Unbekannt")), qPrintable(titleBefore));
    QCOMPARE(guestWindowTitle, QStringLiteral("Gast auswählen"));
    QVERIFY2(titleAfter.contains(QStringLiteral("Anna Berg")), qPrintable(titleAfter));
    // Fetched from the model again by its id, so the checks see what was stored and not what the
    // editor held.
    const Booking *stored = window.dataStore()->bookingService().bookingById(id);
    QVERIFY(stored);
    QCOMPARE(stored->guest_id, annaId);
    // Choosing a guest must leave the rest alone: the room and both dates are still those that
    // were drawn.
    QCOMPARE(stored->room_id, rooms.at(1));
    QCOMPARE(stored->start_date.date(), QDate(2026, 3, 4));
    QCOMPARE(stored->end_date.date(), QDate(2026, 3, 7));
    QCOMPARE(window.dataStore()->bookingCount(), 1);
}

QUELMONT_TEST_MAIN(TestCalendarPage)
#include "TestCalendarPage.moc"
