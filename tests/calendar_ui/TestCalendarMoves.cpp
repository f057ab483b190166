// Shifting and moving stays by dragging, with pointer events as a window
// system sends them: press, moves with the button held, release.

#include "calendarfixture.h"
#include "../booking_ui/promptrecorder.h"
#include "../ui/painttextrecorder.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include <QSignalSpy>
#include <QTest>

using namespace CalendarFixture;

namespace {

// A free target row and a blocked one for the same dragged stay: room 3 is empty, while room 2 has
// a neighbour arriving on the day this stay departs. The recorder is attached to the view so that
// message prompts are noted for the checks and no dialog waits for a user.
struct MoveScene {
    Model model{3};
    std::unique_ptr<CalendarView> view;
    PromptRecorder prompts;
    int stay = 0;     // room 1, 10th-14th
    int neighbour = 0; // room 2, 14th-17th

    MoveScene()
    {
        stay = model.addStay(0, QDate(2026, 3, 10), QDate(2026, 3, 14));
        // The neighbour starts exactly where the stay ends, so a shift of one day into this room
        // decides between free and occupied.
        neighbour = model.addStay(1, QDate(2026, 3, 14), QDate(2026, 3, 17));
        view = shownView(&model.store);
        prompts.attach(view.get());
    }

    QPoint cell(int row, int day) const { return cellCentre(*view, row, column(*view, QDate(2026, 3, day))); }
    QWidget *viewport() const { return view->viewport(); }
    Booking booking(int id) const { return model.booking(id); }
    // A whole drag in one call. Tests that look at the state in between send the three events
    // themselves.
    void drag(int fromRow, int fromDay, int toRow, int toDay, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, cell(fromRow, fromDay));
        QTest::mouseMove(viewport(), cell(toRow, toDay));
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, cell(toRow, toDay));
    }
    // Puts the status into the settings key: "confirmed" gives action_confirmed_move, set to
    // false.
    void blockMoves(const QString &statusKey)
    {
        model.store.setSettings(ModelData::BookingSettings, {{QStringLiteral("action_%1_move").arg(statusKey), false}});
    }
};

// Takes a new screenshot on each call, so the colour reflects the drag as it stands at that
// moment.
QColor pixel(MoveScene &scene, int row, int day)
{
    return screenshot(*scene.view).pixelColor(barPoint(*scene.view, row, column(*scene.view, QDate(2026, 3, day))));
}

// The Shift preview is blue, the move preview green; the grid is dark grey.
bool isShiftPreview(const QColor &color)
{
    // Compares channels instead of an exact colour, because the preview is blended with what lies
    // beneath. Grey has nearly equal channels and fails the first condition.
    return color.blue() > color.red() + 40 && color.blue() > 90;
}

bool isMovePreview(const QColor &color)
{
    return color.green() > color.red() + 20 && color.green() > color.blue() + 30 && color.green() > 110;
}

} // namespace

// Drags stays across a shown CalendarView and compares the stored booking, the signals and the
// recorded prompts afterwards. A drag with Shift changes the days within the row; one without it
// can change room and days together. In both, the shift is the day under the pointer minus the day
// pressed, so it does not matter which night of the stay is grabbed.
class TestCalendarMoves : public QObject
{
    Q_OBJECT

private slots:
    // The tests compare prompt texts word for word in German, so translations have to be set up
    // before the first view exists.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void init() { startClean(); }

    void shiftDragMovesTheDays_data();
    void shiftDragMovesTheDays();
    void moveDragChangesRoomAndDays_data();
    void moveDragChangesRoomAndDays();
    void movesFollowTheAvailabilityRule_data();
    void movesFollowTheAvailabilityRule();
    void statusPermission_data();
    void statusPermission();
    void smallOrReturningDragsCommitNothing();
    void releaseOverTheRoomColumnKeepsTheLastDay();
    void previewsShowWhereTheStayLands();
    void bookingGoneDuringTheDrag();
};

void TestCalendarMoves::shiftDragMovesTheDays_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<QString>("text");
    // 10 minus 12 gives -2, so 10 to 14 March becomes 8 to 12. The text shows the sign for a shift
    // back and none for a shift on, and uses the singular for 1 and -1.
    QTest::newRow("two days back") << 12 << 10 << QDate(2026, 3, 8) << QDate(2026, 3, 12)
                                   << QStringLiteral("um -2 Tage verschoben (08.03.2026 – 12.03.2026)");
    QTest::newRow("three days on") << 11 << 14 << QDate(2026, 3, 13) << QDate(2026, 3, 17)
                                   << QStringLiteral("um 3 Tage verschoben (13.03.2026 – 17.03.2026)");
    QTest::newRow("one day on") << 11 << 12 << QDate(2026, 3, 11) << QDate(2026, 3, 15)
                                << QStringLiteral("um 1 Tag verschoben (11.03.2026 – 15.03.2026)");
    QTest::newRow("one day back") << 11 << 10 << QDate(2026, 3, 9) << QDate(2026, 3, 13)
                                  << QStringLiteral("um -1 Tag verschoben (09.03.2026 – 13.03.2026)");
}

void TestCalendarMoves::shiftDragMovesTheDays()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(QString, text);
    MoveScene scene;
    // Another booking is selected first, so that a Shift drag which selected the stay it moves
    // would be noticed at the end.
    scene.view->selectBooking(scene.model.store.bookingService().bookingById(scene.neighbour));
    // A copy of the record, since the stored one is changed by the drag.
    const Booking before = scene.booking(scene.stay);
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.drag(0, from, 0, to, Qt::ShiftModifier);

    const Booking after = scene.booking(scene.stay);
    QCOMPARE(after.room_id, before.room_id);
    // Just the date moves; the time of day of arrival and departure is kept.
    QCOMPARE(after.start_date, QDateTime(arrival, before.start_date.time()));
    QCOMPARE(after.end_date, QDateTime(departure, before.end_date.time()));
    // One drag reports one change, however many days it spans.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Buchung verschoben")});
    QVERIFY2(scene.prompts.lastText().contains(text), qPrintable(scene.prompts.lastText()));
    // A Shift drag leaves the selection alone, and the bar is drawn anew.
    QCOMPARE(scene.view->selectedBookingId(), scene.neighbour);
    // Asks the view, not the store, so it also shows that the cells were rebuilt after the drop.
    QCOMPARE(scene.view->bookingIdAt(0, column(*scene.view, arrival)), scene.stay);
    QVERIFY(!scene.view->shiftDragActive());
}

void TestCalendarMoves::moveDragChangesRoomAndDays_data()
{
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toDay");
    QTest::addColumn<int>("room");
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QString>("title");
    // The drag starts on the 11th, one day into the stay. Dropping on the 11th keeps the arrival
    // on the 10th, the 20th gives 10 + 9 = 19, and the 13th gives 12. The title tells which of
    // room and days changed.
    QTest::newRow("other room, same days") << 2 << 11 << 2 << QDate(2026, 3, 10) << QStringLiteral("Zimmerwechsel");
    QTest::newRow("same room, other days") << 0 << 20 << 0 << QDate(2026, 3, 19) << QStringLiteral("Datum verschoben");
    QTest::newRow("both") << 2 << 13 << 2 << QDate(2026, 3, 12) << QStringLiteral("Zimmerwechsel + Datum");
}

void TestCalendarMoves::moveDragChangesRoomAndDays()
{
    QFETCH(int, toRow);
    QFETCH(int, toDay);
    QFETCH(int, room);
    QFETCH(QDate, arrival);
    QFETCH(QString, title);
    MoveScene scene;
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.drag(0, 11, toRow, toDay);

    const Booking after = scene.booking(scene.stay);
    QCOMPARE(after.room_id, scene.model.roomIds.at(room));
    QCOMPARE(after.start_date.date(), arrival);
    // Arrival and departure move by the same amount, so the length stays at four nights.
    QCOMPARE(after.start_date.daysTo(after.end_date), 4);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scene.prompts.titles(), QStringList{title});
    // Rooms are named from 1 while rows count from 0, hence room + 1. The closing date is the
    // arrival plus the four nights.
    QCOMPARE(scene.prompts.lastText(),
             QStringLiteral("Buchung #%1 wurde nach 'Zimmer %2' verschoben (%3 – %4).")
                 .arg(scene.stay)
                 .arg(room + 1)
                 .arg(arrival.toString(QStringLiteral("dd.MM.yyyy")),
                      arrival.addDays(4).toString(QStringLiteral("dd.MM.yyyy"))));
    // The press selected the booking it dragged.
    QCOMPARE(scene.view->selectedBookingId(), scene.stay);
    QVERIFY(!scene.view->moveDragActive());
}

void TestCalendarMoves::movesFollowTheAvailabilityRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("toDay");
    QTest::addColumn<bool>("accepted");
    // The neighbour in room 2 arrives on the 14th. Pressed on the 11th,
    // a drop on the 11th leaves the stay ending on the 14th.
    QTest::newRow("ends on the neighbour's arrival") << 1 << 11 << true;
    // Dropping on the 12th gives 11 to 15 March, which needs the night of the 14th that the
    // neighbour already has.
    QTest::newRow("one night over it") << 1 << 12 << false;
    QTest::newRow("inside it") << 1 << 15 << false;
    // Dropping on the 15th gives 14 to 18 March, across all of the neighbour's nights. The same
    // drop is accepted or refused purely by the neighbour's status.
    QTest::newRow("checked out does not block") << 4 << 15 << true;
    QTest::newRow("checked in blocks") << 3 << 15 << false;
}

void TestCalendarMoves::movesFollowTheAvailabilityRule()
{
    QFETCH(int, status);
    QFETCH(int, toDay);
    QFETCH(bool, accepted);
    MoveScene scene;
    // The data rows hold the status as a plain number, so it is cast back to the enum here.
    scene.model.setStatus(scene.neighbour, static_cast<BookingStatus>(status));
    // A cancelled stay under the whole period never counts.
    scene.model.addStay(1, QDate(2026, 3, 1), QDate(2026, 3, 30), BookingStatus::Cancelled);
    const Booking before = scene.booking(scene.stay);

    scene.drag(0, 11, 1, toDay);
    const Booking after = scene.booking(scene.stay);
    if (accepted) {
        // The accepted rows include one where the neighbour's arrival equals the stay's departure:
        // the departure day does not count as occupied.
        QCOMPARE(after.room_id, scene.model.roomIds.at(1));
        QCOMPARE(scene.prompts.titles().size(), 1);
    } else {
        // A refused drop leaves the record equal to its copy in each compared field, not merely in
        // the same room.
        QCOMPARE(after, before);
        QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Nicht verfügbar")});
        // The message names the booking in the way, which must be the neighbour and not the
        // cancelled stay that covers the same days.
        QCOMPARE(scene.prompts.lastText(),
                 QStringLiteral("Zimmer 'Zimmer 2' ist im gewählten Zeitraum bereits belegt (Buchung #%1).")
                     .arg(scene.neighbour));
    }
}

void TestCalendarMoves::statusPermission_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("refused");
    QTest::newRow("confirmed, move drag") << 1 << false << true;
    QTest::newRow("confirmed, Shift drag") << 1 << true << true;
    // The block below is set for confirmed stays in this row too, so a move that goes through
    // shows that it does not spread to another status.
    QTest::newRow("no-show is never restricted") << 5 << false << false;
}

void TestCalendarMoves::statusPermission()
{
    QFETCH(int, status);
    QFETCH(bool, shift);
    QFETCH(bool, refused);
    MoveScene scene;
    scene.model.setStatus(scene.stay, static_cast<BookingStatus>(status));
    scene.blockMoves(QStringLiteral("confirmed"));
    const Booking before = scene.booking(scene.stay);

    // Both kinds of drag move two days on. The Shift drag stays in row 0, and the plain one goes
    // to the empty room 3, so availability cannot be the cause of a refusal.
    scene.drag(0, 11, shift ? 0 : 2, 13, shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (refused) {
        // The permission is enforced at the drop: the drag may run, but the booking remains as it
        // was.
        QCOMPARE(scene.booking(scene.stay), before);
        QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Nicht erlaubt")});
        QCOMPARE(scene.prompts.lastText(),
                 QStringLiteral("Verschieben ist für Buchungen mit Status 'Bestätigt' nicht erlaubt."));
        QCOMPARE(scene.prompts.requests.last().icon, QMessageBox::Warning);
    } else {
        // 10 March plus the two days of the drag.
        QCOMPARE(scene.booking(scene.stay).start_date.date(), QDate(2026, 3, 12));
    }
}

void TestCalendarMoves::smallOrReturningDragsCommitNothing()
{
    MoveScene scene;
    const Booking before = scene.booking(scene.stay);
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);

    // A click, and a hand that trembles by a few pixels.
    QTest::mouseClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    // The pointer moves by 4 and 3 pixels with the button held, so this differs from the click
    // above by a real move event, yet it must not count as a change.
    QTest::mouseMove(scene.viewport(), scene.cell(0, 11) + QPoint(4, 3));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11) + QPoint(4, 3));
    // Wandering off and back to the press cell.
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 20));
    // What counts is where the drag ends, not how far it went: back on the press cell the shift is
    // zero in both row and days.
    QTest::mouseMove(scene.viewport(), scene.cell(0, 11));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    // A Shift drag back to where it began.
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::ShiftModifier, scene.cell(0, 11));
    QTest::mouseMove(scene.viewport(), scene.cell(0, 16));
    // Five days away and back gives a shift of 0, which must neither write the booking nor show a
    // prompt.
    QTest::mouseMove(scene.viewport(), scene.cell(0, 11));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::ShiftModifier, scene.cell(0, 11));

    QCOMPARE(scene.booking(scene.stay), before);
    QCOMPARE(changed.count(), 0);
    // Not even a refusal or a confirmation is shown, so a click to select remains silent.
    QVERIFY(scene.prompts.requests.isEmpty());

    // Another button's release leaves the drag under way; the left one ends it.
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 11));
    // Assembled by hand to release the right button while the left is still listed as held.
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(scene.cell(2, 11)),
                      scene.viewport()->mapToGlobal(QPointF(scene.cell(2, 11))), Qt::RightButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(scene.viewport(), &right);
    QVERIFY(scene.view->moveDragActive());
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(2, 11));
    // The drag that survived the right button's release is completed by the left one, so the stay
    // ends up in room 3.
    QCOMPARE(scene.booking(scene.stay).room_id, scene.model.roomIds.at(2));
}

void TestCalendarMoves::releaseOverTheRoomColumnKeepsTheLastDay()
{
    MoveScene scene;
    // Pixel 20 lies in the room column, where there is no day to read, at the height of room 3's
    // row.
    const QPoint roomColumn(20, scene.cell(2, 11).y());
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 13));
    QTest::mouseMove(scene.viewport(), roomColumn);
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, roomColumn);
    QCOMPARE(scene.booking(scene.stay).room_id, scene.model.roomIds.at(2));
    // The last day seen was the 13th, two after the press on the 11th, so arrival moves from the
    // 10th to the 12th. Reading a day from the room column would have thrown the stay back
    // instead.
    QCOMPARE(scene.booking(scene.stay).start_date.date(), QDate(2026, 3, 12));

    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::ShiftModifier, scene.cell(2, 12));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 14));
    QTest::mouseMove(scene.viewport(), roomColumn);
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::ShiftModifier, roomColumn);
    // The stay now runs from the 12th to the 16th in room 3. Pressing on the 12th and last seeing
    // the 14th adds two days, so the Shift drag follows the same rule.
    QCOMPARE(scene.booking(scene.stay).start_date.date(), QDate(2026, 3, 14));
}

void TestCalendarMoves::previewsShowWhereTheStayLands()
{
    MoveScene scene;
    // Orange, so the blue preview is told apart from the bar.
    const int night = scene.model.addStay(2, QDate(2026, 3, 5), QDate(2026, 3, 6), BookingStatus::Tentative);
    // The stay was added after the view had been shown, so the view has to read the store again
    // before the bar can be grabbed.
    scene.view->refreshBookings();

    // A one-night stay shows a one-column preview, on its own row.
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::ShiftModifier, scene.cell(2, 5));
    // The preview label is painted while the button is held, so the texts are recorded between
    // move and release.
    QTest::mouseMove(scene.viewport(), scene.cell(2, 6));
    // The label counts the days in the singular for one.
    QVERIFY2(PaintTextRecorder::texts(PaintTextRecorder::record(scene.viewport()))
                 .contains(QStringLiteral("Buchung #%1 → +1 Tag").arg(night)),
             qPrintable(PaintTextRecorder::texts(PaintTextRecorder::record(scene.viewport())).join('|')));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 8));
    QVERIFY(PaintTextRecorder::texts(PaintTextRecorder::record(scene.viewport()))
                .contains(QStringLiteral("Buchung #%1 → +3 Tage").arg(night)));
    // A stay of one night dragged from the 5th to the 8th colours the 8th alone; both neighbouring
    // days are sampled to catch a preview that is a column too wide.
    QVERIFY(isShiftPreview(pixel(scene, 2, 8)));
    QVERIFY(!isShiftPreview(pixel(scene, 2, 9)));
    QVERIFY(!isShiftPreview(pixel(scene, 2, 7)));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::ShiftModifier, scene.cell(2, 8));
    QCOMPARE(scene.booking(night).start_date.date(), QDate(2026, 3, 8));
    // The landed bar now covers this cell in its own orange, so remaining blue would be a preview
    // that outlived its drag.
    QVERIFY(!isShiftPreview(pixel(scene, 2, 8)));

    // The move preview covers the four nights on the row under the pointer.
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 10));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 11));
    // Read from the store, so the expected label follows whatever name the room has there.
    const QString roomName = scene.model.store.reference().roomById(scene.model.roomIds.at(2))->name;
    QVERIFY(PaintTextRecorder::texts(PaintTextRecorder::record(scene.viewport()))
                .contains(QStringLiteral("Buchung #%1 → %2 / +1 Tag").arg(scene.stay).arg(roomName)));
    // Pressed on the 10th and now over the 12th, a shift of two. The four nights fall on 12 to 15
    // March, and the departure day, the 16th, stays uncoloured.
    QTest::mouseMove(scene.viewport(), scene.cell(2, 12));
    for (int day = 12; day <= 15; ++day)
        QVERIFY2(isMovePreview(pixel(scene, 2, day)), qPrintable(pixel(scene, 2, day).name()));
    QVERIFY(!isMovePreview(pixel(scene, 2, 16)));
    // The row where the drag began shows no move preview beyond the stay.
    QVERIFY(!isMovePreview(pixel(scene, 0, 17)));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(2, 12));
    QCOMPARE(scene.booking(scene.stay).room_id, scene.model.roomIds.at(2));
    QVERIFY(!isMovePreview(pixel(scene, 2, 16)));
}

void TestCalendarMoves::bookingGoneDuringTheDrag()
{
    // A request served while the button is held removes the booking, and
    // fills the list so its storage moves: the drop changes nothing.
    MoveScene scene;
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 11));
    QTest::mouseMove(scene.viewport(), scene.cell(2, 13));
    for (int i = 0; i < 200; ++i)
        scene.model.addStay(1, QDate(2027, 1, 1).addDays(2 * i), QDate(2027, 1, 2).addDays(2 * i));
    // Deleted between move and release, when the view is still in a drag of this booking.
    scene.model.store.bookingService().deleteBooking(scene.stay);
    // Painting during the drag has to cope with a booking that can no longer be looked up.
    QVERIFY(!screenshot(*scene.view).isNull());
    // Created after the additions and the deletion, so it counts just what the release causes.
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(2, 13));
    QCOMPARE(changed.count(), 0);
    QVERIFY(scene.prompts.requests.isEmpty());
    // A drop that wrote back a remembered copy would leave a booking in room 3; the room has to
    // stay empty.
    QVERIFY(scene.model.store.bookingService().bookingsForRoom(scene.model.roomIds.at(2)).isEmpty());

    // The booking goes while the confirmation is shown: nothing else moves.
    scene.prompts.whileOpen = [&scene](const MessagePrompt::Request &) {
        scene.model.store.bookingService().deleteBooking(scene.neighbour);
    };
    // Over the same day in another row, so just the room changes. Room 3 is still empty, hence the
    // drop is accepted and the confirmation opens, which is when the hook deletes the booking.
    scene.drag(1, 15, 2, 15);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Zimmerwechsel")});
    // Nothing done after the prompt closes may bring the deleted booking back.
    QVERIFY(!scene.model.store.bookingService().bookingById(scene.neighbour));
    // The drag state has to be cleared although its booking vanished while the prompt was open.
    QVERIFY(!scene.view->moveDragActive());
    QVERIFY(!screenshot(*scene.view).isNull());
}

QUELMONT_TEST_MAIN(TestCalendarMoves)
#include "TestCalendarMoves.moc"
