// Every path that writes a booking's room or dates asks the one stay rule
// and the signed-in user's right; and the detail window does not write an
// older state back over a move made elsewhere.

#include "../api/endpointfixture.h"
#include "../ui/promptrecorder.h"
#include "api/restapiserver.h"
#include "booking_ui/bookingdetailwindow.h"
#include "calendar_ui/calendarview.h"
#include "exchange/icalimporter.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/editgate.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

// One text for all paths, so the tests can tell that the gate's own wording reaches the message
// box, the import error and the REST reply.
const QString kReadOnlyText = QStringLiteral("Mit Leserechten können Buchungen nicht geändert werden.");

// Refuses every area alike, as for a user who may only read.
class ReadOnlyGate : public EditGate
{
public:
    QString refusal(EditArea) const override { return kReadOnlyText; }
};

// Path is the route by which a stay gets written, Way is what stands against it. The data function
// crosses the two: seven paths by five ways give 35 rows.
enum class Path { ShiftDrag, Duplicate, DetailSave, ICalImport, RestCreate, RestChange, BulkStatus };
enum class Way { Free, Clash, CancelledOnline, SameDayHandover, ReadOnly };

// All times lie in March 2026, so a stay reads as a pair of day and hour.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// Rooms A and B, one guest; the stay to be written lands in room A from
// 12 March 16:00 to 15 March 11:00.
struct Scene {
    // Shared because the REST server takes a shared pointer, while views, windows and the importer
    // get the raw one. Those are created after the scene in each test and so are gone before it.
    std::shared_ptr<DataStore> store = std::make_shared<DataStore>();
    PromptRecorder prompts;
    int roomA = 0, roomB = 0, guest = 0;

    Scene()
    {
        Room a;
        a.name = QStringLiteral("Zimmer A");
        Room b;
        b.name = QStringLiteral("Zimmer B");
        roomA = store->reference().addRoom(a);
        roomB = store->reference().addRoom(b);
        Guest g = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
        guest = store->guestService().addGuest(g);
    }

    // Goes through the booking service as any write does, so the tests add their own booking
    // before putInTheWay installs a gate that refuses. Returns the id of the new booking.
    int add(int room, const QDateTime &from, const QDateTime &to, BookingStatus status = BookingStatus::Confirmed)
    {
        Booking booking = Fixtures::stay(room, from, to, status);
        booking.guest_id = guest;
        return store->bookingService().addBooking(booking);
    }

    // The stay under test runs from 12 March 16:00 to 15 March 11:00. A clash from 13 March 16:00
    // to 16 March 11:00 overlaps it; the cancelled online booking has the same dates but must not
    // block. The handover ends at 14:00 on the 12th, two hours before the arrival. Free adds
    // nothing.
    void putInTheWay(Way way)
    {
        if (way == Way::Clash)
            add(roomA, at(13, 16), at(16, 11));
        else if (way == Way::CancelledOnline)
            add(roomA, at(13, 16), at(16, 11), BookingStatus::CancelledOnline);
        else if (way == Way::SameDayHandover)
            add(roomA, at(9, 16), at(12, 14)); // leaves at 14:00 on the arrival day
        else if (way == Way::ReadOnly)
            EditGate::install(*store, std::make_unique<ReadOnlyGate>());
    }

    // A stored stay of room A that begins on 12 March, other than `except`.
    bool landed(int except = 0) const
    {
        // Room and both times must match exactly, but the status is not looked at. A booking that
        // already sits on these dates therefore has to be excluded by its id.
        for (const Booking &booking : store->bookings()) {
            if (booking.id != except && booking.room_id == roomA && booking.start_date == at(12, 16)
                && booking.end_date == at(15, 11))
                return true;
        }
        return false;
    }

    // The same stay that landed() looks for. Create and change send the same body, so the two REST
    // paths differ only in the method and the address.
    QByteArray stayJson() const
    {
        return QStringLiteral(R"({"room_id":%1,"guest_id":%2,"start_date":"2026-03-12T16:00:00",)"
                              R"("end_date":"2026-03-15T11:00:00","status":"confirmed"})")
            .arg(roomA)
            .arg(guest)
            .toUtf8();
    }
};

std::unique_ptr<RestApiServer> restServer(const std::shared_ptr<DataStore> &store)
{
    // The server works on the scene's own store, so what a REST call writes is seen at once by
    // landed() and by windows open on that store.
    auto server = std::make_unique<RestApiServer>(store);
    server->setApiKey(QStringLiteral("key"));
    server->setDataReady(true);
    return server;
}

// Null when the window has no button box or the box has no Save button; pathsAskTheStayRule checks
// for that before it clicks.
QPushButton *okButton(BookingDetailWindow &window)
{
    auto *box = window.findChild<QDialogButtonBox *>();
    return box ? box->button(QDialogButtonBox::Save) : nullptr;
}

} // namespace

// Lets the enums serve as test data columns and be read back with QFETCH. The macro has to stand
// at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Way)

class TestBookingWritePaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Set before QSettings is used, because a default-constructed QSettings takes its storage
        // place from the organization name.
        QCoreApplication::setOrganizationName(QStringLiteral("QuelmontTest"));
        QSettings().setValue(QStringLiteral("rest_api/rate_limit_tier"), 2);
    }

    void pathsAskTheStayRule_data();
    void pathsAskTheStayRule();
    void detailWindowFollowsMovesMadeElsewhere();
    void detailWindowWithEditsAsksBeforeOverwriting();
    void detailWindowOfADeletedBooking();
};

void TestBookingWritePaths::pathsAskTheStayRule_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("written");

    // Only the detail window writes into an occupied room, and then marks the stay as an
    // overbooking; the other paths must leave the store as it was.
    const struct {
        const char *name;
        Path path;
        bool clashWrites; // what the path does when another stay blocks the room
    } paths[] = {
        {"calendar drag", Path::ShiftDrag, false},
        {"calendar duplicate", Path::Duplicate, false},
        {"detail window save", Path::DetailSave, true},
        {"iCalendar import", Path::ICalImport, false},
        {"REST create", Path::RestCreate, false},
        {"REST change", Path::RestChange, false},
        {"bulk status change", Path::BulkStatus, false},
    };
    const struct {
        const char *name;
        Way way;
    } ways[] = {{"free room", Way::Free},
                {"clash", Way::Clash},
                {"cancelled online booking in the way", Way::CancelledOnline},
                {"same-day handover", Way::SameDayHandover},
                {"read-only user", Way::ReadOnly}};
    for (const auto &path : paths) {
        for (const auto &way : ways) {
            // A free room, a cancelled online booking and a same-day handover must let every path
            // write. A clash follows the path's own flag, so "detail window save, clash" expects
            // true and "REST create, clash" false. A read-only user is refused everywhere, the
            // detail window included.
            bool written = true;
            if (way.way == Way::Clash)
                written = path.clashWrites;
            else if (way.way == Way::ReadOnly)
                written = false;
            QTest::addRow("%s, %s", path.name, way.name) << path.path << way.way << written;
        }
    }
}

void TestBookingWritePaths::pathsAskTheStayRule()
{
    QFETCH(Path, path);
    QFETCH(Way, way);
    QFETCH(bool, written);
    Scene scene;
    // No is the standing answer, so a clash row cannot come out right merely because a question
    // was agreed to.
    scene.prompts.fallback = QMessageBox::No;

    int mine = 0;
    switch (path) {
    case Path::ShiftDrag: {
        // One day early on purpose: 11 to 14 March, moved by one day, gives the 12 to 15 March
        // that landed() expects.
        mine = scene.add(scene.roomA, at(11, 16), at(14, 11));
        scene.putInTheWay(way);
        CalendarView view(scene.store.get());
        scene.prompts.attach(&view);
        view.commitShiftDrag(mine, 1);
        break;
    }
    case Path::Duplicate: {
        // The original is called off, so only the copy can hold the room.
        mine = scene.add(scene.roomA, at(12, 16), at(15, 11), BookingStatus::Cancelled);
        // The copy gets its status from this setting. Confirmed makes it claim the room although
        // its original is cancelled.
        scene.store->setSettings(ModelData::BookingSettings,
                                 {{QStringLiteral("duplicate_status"), QStringLiteral("confirmed")}});
        scene.putInTheWay(way);
        CalendarView view(scene.store.get());
        scene.prompts.attach(&view);
        view.duplicateBooking(mine);
        break;
    }
    case Path::DetailSave: {
        // Starts in room B on the right dates, so choosing room A in the form is the only change
        // and the only cause of a clash.
        mine = scene.add(scene.roomB, at(12, 16), at(15, 11));
        scene.putInTheWay(way);
        BookingDetailWindow window(scene.store.get(), *scene.store->bookingService().bookingById(mine));
        scene.prompts.attach(&window);
        auto *rooms = window.findChild<QComboBox *>(QStringLiteral("roomCombo"));
        QVERIFY(rooms);
        // Rooms are found by the id kept as item data, so the order of the list does not matter.
        rooms->setCurrentIndex(rooms->findData(scene.roomA));
        QVERIFY(okButton(window));
        okButton(window)->click();
        auto *overbooking = window.findChild<QLabel *>(QStringLiteral("overbookingLabel"));
        QVERIFY(overbooking);
        // The label must read so in the clash row and must not in the other four, so a false alarm
        // fails as well.
        QCOMPARE(overbooking->text() == QStringLiteral("Überbuchung"), way == Way::Clash);
        break;
    }
    // The importer reports through its return value and the error text instead of a message box,
    // so this case checks those and returns before the prompt checks at the end.
    case Path::ICalImport: {
        scene.putInTheWay(way);
        ICalImportEvent event;
        event.uid = QStringLiteral("feed-1");
        event.start = at(12, 16);
        event.end = at(15, 11);
        event.summary = QStringLiteral("Anna Berg");
        event.guestId = scene.guest;
        event.roomId = scene.roomA;
        event.channel = QStringLiteral("Portal");
        QString error;
        const int created = ICalImporter(scene.store.get()).importEvents({event}, &error);
        // One event goes in, so the count is 1 or 0, and the error text is empty exactly when the
        // stay was written.
        QCOMPARE(created, written ? 1 : 0);
        QCOMPARE(error.isEmpty(), written);
        if (way == Way::ReadOnly)
            QCOMPARE(error, kReadOnlyText);
        QCOMPARE(scene.landed(), written);
        return;
    }
    case Path::RestCreate: {
        scene.putInTheWay(way);
        auto server = restServer(scene.store);
        const auto reply = EndpointFixture::call(*server, QStringLiteral("POST"), QStringLiteral("/api/v2/bookings"),
                                                 scene.stayJson());
        // 201 for a created booking, 403 when the user lacks the right, 409 when the room is
        // taken.
        QCOMPARE(reply.status, written ? 201 : way == Way::ReadOnly ? 403 : 409);
        if (way == Way::ReadOnly)
            QCOMPARE(reply.error(), QStringLiteral("Forbidden - ") + kReadOnlyText);
        QCOMPARE(scene.landed(), written);
        return;
    }
    case Path::RestChange: {
        // The booking waits in room B, so the body moves it to room A. The booking itself exists
        // already, so success is 200 here, not 201.
        mine = scene.add(scene.roomB, at(12, 16), at(15, 11));
        scene.putInTheWay(way);
        auto server = restServer(scene.store);
        const auto reply = EndpointFixture::call(*server, QStringLiteral("PUT"),
                                                 QStringLiteral("/api/v2/bookings/%1").arg(mine), scene.stayJson());
        QCOMPARE(reply.status, written ? 200 : way == Way::ReadOnly ? 403 : 409);
        QCOMPARE(scene.landed(), written);
        return;
    }
    case Path::BulkStatus: {
        // The cancelled booking already has the target room and dates, and reviving it is what
        // claims the room. landed() would be true either way, so the stored status is compared
        // instead.
        mine = scene.add(scene.roomA, at(12, 16), at(15, 11), BookingStatus::Cancelled);
        scene.putInTheWay(way);
        // The callback agrees to every status, so a refusal has to come from the stay rule or the
        // gate.
        const QList<int> changed = scene.store->bookingService().setBookingStatuses(
            {mine}, BookingStatus::Confirmed, [](BookingStatus) { return true; });
        QCOMPARE(changed.size(), written ? 1 : 0);
        const Booking *stored = scene.store->bookingService().bookingById(mine);
        QCOMPARE(stored->status, written ? BookingStatus::Confirmed : BookingStatus::Cancelled);
        return;
    }
    }

    // Only the drag, the duplicate and the detail window get here. The duplicate's original lies
    // on the same dates and would pass for the copy, so it is left out.
    QCOMPARE(scene.landed(path == Path::Duplicate ? mine : 0), written);
    // The message must appear for the read-only user and for nobody else; a clash has to be told
    // in another way.
    QCOMPARE(scene.prompts.titles().contains(QStringLiteral("Keine Berechtigung")), way == Way::ReadOnly);
    if (way == Way::ReadOnly)
        QCOMPARE(scene.prompts.lastText(), kReadOnlyText);
}

// Without edits in the form, a move on the calendar and one through the
// REST route are taken over, and the next save keeps them.
void TestBookingWritePaths::detailWindowFollowsMovesMadeElsewhere()
{
    Scene scene;
    const int mine = scene.add(scene.roomA, at(12, 16), at(15, 11));
    BookingDetailWindow window(scene.store.get(), *scene.store->bookingService().bookingById(mine));
    scene.prompts.attach(&window);
    // Takes the first date field of the window as the arrival, so a field placed before it would
    // be read instead. value(0) gives null on an empty list, which the next check catches.
    auto *arrival = window.findChildren<QDateEdit *>().value(0);
    QVERIFY(arrival);

    CalendarView view(scene.store.get());

    scene.prompts.attach(&view);
    // Two days on, 12 March becomes 14 March, in the store and in the open window alike.
    view.commitShiftDrag(mine, 2);
    QCOMPARE(scene.store->bookingService().bookingById(mine)->start_date, at(14, 16));
    QCOMPARE(arrival->date(), QDate(2026, 3, 14));

    auto server = restServer(scene.store);
    // Leaves out guest and status; a change may name only the fields that are to move.
    const QByteArray moved = QStringLiteral(R"({"room_id":%1,"start_date":"2026-03-20T16:00:00",)"
                                            R"("end_date":"2026-03-22T11:00:00"})")
                                 .arg(scene.roomB)
                                 .toUtf8();
    QCOMPARE(EndpointFixture::call(*server, QStringLiteral("PUT"), QStringLiteral("/api/v2/bookings/%1").arg(mine),
                                   moved)
                 .status,
             200);
    QCOMPARE(arrival->date(), QDate(2026, 3, 20));

    // The form writes what it shows, so a window that had missed a move would put back the old
    // dates or room A.
    okButton(window)->click();
    const Booking *stored = scene.store->bookingService().bookingById(mine);
    QCOMPARE(stored->start_date, at(20, 16));
    QCOMPARE(stored->end_date, at(22, 11));
    QCOMPARE(stored->room_id, scene.roomB);
    QVERIFY(!scene.prompts.titles().contains(QStringLiteral("Buchung geändert")));
}

// With edits in the form, an automatic save does not write over a newer
// state; a save asks, and "Neu laden" / "Überschreiben" do what they say.
void TestBookingWritePaths::detailWindowWithEditsAsksBeforeOverwriting()
{
    Scene scene;
    const int mine = scene.add(scene.roomA, at(12, 16), at(15, 11));
    // Makes the tab changes below attempt a save of their own.
    scene.store->setSettings(ModelData::BookingSettings, {{QStringLiteral("auto_save_on_tab_change"), true}});
    BookingDetailWindow window(scene.store.get(), *scene.store->bookingService().bookingById(mine));
    scene.prompts.attach(&window);
    auto *notes = window.findChild<QTextEdit *>(QStringLiteral("notesEdit"));
    auto *tabs = window.findChild<QTabWidget *>();
    QVERIFY(notes && tabs);
    // The typed note is what sets this test apart from the one before: the form now holds
    // something that a silent takeover would lose.
    notes->setPlainText(QStringLiteral("Spät-Anreise"));

    CalendarView view(scene.store.get());

    scene.prompts.attach(&view);
    view.commitShiftDrag(mine, 2);
    auto *note = window.findChild<QLabel *>(QStringLiteral("stateNoteLabel"));
    // isHidden() is asked because the window is never shown, and isVisible() would be false for
    // its children in any case.
    QVERIFY(note && !note->isHidden());

    tabs->setCurrentIndex(1); // automatic saves
    tabs->setCurrentIndex(0);
    // Had an automatic save gone through, the form's 12 March and its note would be in the store.
    QCOMPARE(scene.store->bookingService().bookingById(mine)->start_date, at(14, 16));
    QVERIFY(scene.store->bookingService().bookingById(mine)->notes.isEmpty());

    scene.prompts.choiceAnswers = {1}; // reload
    okButton(window)->click();
    // The count covers the tab changes too, so they raised no question of their own.
    QCOMPARE(scene.prompts.titles().count(QStringLiteral("Buchung geändert")), 1);
    QVERIFY(scene.store->bookingService().bookingById(mine)->notes.isEmpty());
    QCOMPARE(window.findChildren<QDateEdit *>().value(0)->date(), QDate(2026, 3, 14));
    // Reloading gives up the edits: the note is gone and the form shows the moved date.
    QVERIFY(notes->toPlainText().isEmpty());

    notes->setPlainText(QStringLiteral("Spät-Anreise"));
    // Moves the stored stay on to 15 March while the edited form stays at the 14th, so the start
    // date checked below tells which of the two won.
    view.commitShiftDrag(mine, 1);
    scene.prompts.choiceAnswers = {0}; // overwrite
    okButton(window)->click();
    const Booking *stored = scene.store->bookingService().bookingById(mine);
    QCOMPARE(stored->notes, QStringLiteral("Spät-Anreise"));
    QCOMPARE(stored->start_date, at(14, 16)); // the form's dates won
}

void TestBookingWritePaths::detailWindowOfADeletedBooking()
{
    Scene scene;
    const int mine = scene.add(scene.roomA, at(12, 16), at(15, 11));
    BookingDetailWindow window(scene.store.get(), *scene.store->bookingService().bookingById(mine));
    scene.prompts.attach(&window);
    QVERIFY(scene.store->bookingService().deleteBooking(mine));
    auto *note = window.findChild<QLabel *>(QStringLiteral("stateNoteLabel"));
    QVERIFY(note && !note->isHidden());
    QVERIFY(note->text().contains(QStringLiteral("gelöscht")));
    // Counted after the deletion, so a save that brought the booking back as a new one would show,
    // even under another id.
    const int before = scene.store->bookingCount();
    okButton(window)->click();
    QCOMPARE(scene.store->bookingCount(), before);
    QVERIFY(!scene.store->bookingService().bookingById(mine));
    QVERIFY(scene.prompts.lastText().contains(QStringLiteral("nicht mehr vorhanden")));
}

QUELMONT_TEST_MAIN(TestBookingWritePaths)
#include "TestBookingWritePaths.moc"
