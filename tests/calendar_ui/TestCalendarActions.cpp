// The context menus and what their entries do: booking actions, day
// statistics and group bookings. Menus are built as the right click builds
// them and their entries triggered; message boxes are answered by the
// recorder.

#include "ui/bankdetailscheck.h"
#include "calendarfixture.h"
#include "../booking_ui/promptrecorder.h"
#include "model/bookingrecords.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace CalendarFixture;

namespace {

// Depth-first search by exact text through the menu and its sub-menus, so callers need not know
// how deep an entry sits. The first match wins, and an action's own text is tested before its
// sub-menu: "Status ändern" yields the action that carries the sub-menu, while "Garantiert" is
// found inside it.
QAction *entry(QMenu *menu, const QString &text)
{
    // A plain entry has no sub-menu and passes null here, which ends the recursion. A place that
    // opens no menu gives "not found" the same way.
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (QAction *found = entry(action->menu(), text))
            return found;
    }
    return nullptr;
}

// The members are destroyed in reverse order: the recorder first, then the view, and the model
// last. The view works on the model's store through a pointer, so the model has to stay declared
// before it.
struct Scene {
    Model model{3};
    std::unique_ptr<CalendarView> view;
    PromptRecorder prompts;
    int first = 0;  // room 1, 3rd-6th
    int second = 0; // room 2, 4th-7th

    // Both stays are in the store before the view is built on it. Stays added later, as in
    // group(), are followed by refreshBookings() before their cells are used.
    Scene()
    {
        first = model.addStay(0, QDate(2026, 3, 3), QDate(2026, 3, 6));
        second = model.addStay(1, QDate(2026, 3, 4), QDate(2026, 3, 7));
        view = shownView(&model.store);
        prompts.attach(view.get());
    }

    BookingService &bookings() { return model.store.bookingService(); }
    // Returns a copy. Changing it leaves the store alone until it is handed to updateBooking(),
    // and a copy taken before an action still shows the old values after it.
    Booking booking(int id) const { return model.booking(id); }
    void setStatus(int id, BookingStatus status) { model.setStatus(id, status); }
    int addGuest(const QString &last, double discount = 0.0)
    {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Eva"), last);
        guest.discount = discount;
        return model.store.guestService().addGuest(guest);
    }
    // Two bookings of room 3 in one group, the first the main booking.
    QPair<int, int> group()
    {
        // The stays share a room but do not overlap, so the 11th lies in the main booking only and
        // the 15th in the member only. The group takes the id of its main booking: both get a
        // group_id equal to the first of the returned pair.
        const int main = model.addStay(2, QDate(2026, 3, 10), QDate(2026, 3, 12));
        const int member = model.addStay(2, QDate(2026, 3, 14), QDate(2026, 3, 16));
        const int groupId = bookings().createGroupBooking(main, model.guestId);
        bookings().addBookingToGroup(member, groupId);
        // The store was changed directly, so the view is brought up to date before a test looks
        // for these bars.
        view->refreshBookings();
        return {main, member};
    }
    // Rows count from 0, so row 2 is room 3. The day is always one of March 2026, and its column
    // is looked up by date rather than computed.
    QPoint cell(int row, int day) const { return cellCentre(*view, row, column(*view, QDate(2026, 3, day))); }
    std::unique_ptr<QMenu> menu(int row, int day) { return menuAt(cell(row, day)); }
    // The caller owns the menu, and its actions go with it. An entry found in a temporary menu can
    // be used only within the same statement; to keep the entry longer, keep the menu in a
    // variable. The result is null where the view offers no menu.
    std::unique_ptr<QMenu> menuAt(const QPoint &point)
    {
        return std::unique_ptr<QMenu>(view->buildContextMenu(point));
    }
    // The menu of the booking's bar, its entry triggered.
    void choose(int row, int day, const QString &text)
    {
        // The local variable hides the method of the same name, even in its own initialiser, hence
        // this->. Holding the menu here also keeps the action alive through trigger().
        auto menu = this->menu(row, day);
        QAction *action = entry(menu.get(), text);
        // A failed check leaves only choose(), not the test that called it; the test runs on and
        // is still reported as failed. The text goes into the message because many tests share
        // these lines.
        QVERIFY2(action, qPrintable(text));
        // Checked before triggering, since a disabled action ignores trigger() and only some later
        // check would then fail, without naming the cause.
        QVERIFY2(action->isEnabled(), qPrintable(text));
        action->trigger();
    }
};

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a test from the slot of the same
// name ending in _data. Each test builds its own Scene, so bookings, selection and recorded
// prompts start afresh.
class TestCalendarActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and for tests with data before each row.
    void init() { startClean(); }

    void menusByPlace();
    void bookingMenuEntries_data();
    void bookingMenuEntries();
    void entriesHandedToTheWindow();
    void deleteAsksFirst();
    void deleteHoldsTheIdAcrossTheQuestion();
    void duplicate_data();
    void duplicate();
    void statusChange();
    void statusChangeOfAGroupSaysSo();
    void checkInAndOut();
    void checkOutInvoiceOnce();
    void checkOutInvoiceWithoutBankDetailsAsks();
    void cancel();
    void dayStatistics_data();
    void dayStatistics();
    void groupWithMainContact();
    void groupTakesWhatThePointerAndTheSelectionHold();
    void groupDiscountRule_data();
    void groupDiscountRule();
    void removeFromGroupAndMark();
};

void TestCalendarActions::menusByPlace()
{
    Scene scene;
    // Neither the top left corner nor a point two pixels above the lower edge of the viewport
    // belongs to a room's row, so no menu is built.
    QVERIFY(!scene.menuAt(QPoint(0, 0)));
    QVERIFY(!scene.menuAt(QPoint(scene.cell(0, 3).x(), scene.view->viewport()->height() - 2)));

    // The room column: its one entry hides it, and that is remembered.
    auto rooms = scene.menuAt(QPoint(20, scene.cell(1, 3).y()));
    // The point takes its height from room 2's row but lies 20 pixels from the left edge, so it is
    // the column that decides which menu opens.
    QVERIFY(rooms);
    QCOMPARE(rooms->actions().size(), 1);
    QAction *hide = entry(rooms.get(), QStringLiteral("Objekte-Spalte ausblenden"));
    QVERIFY(hide->isCheckable() && hide->isChecked());
    hide->trigger();
    QVERIFY(scene.view->isColumnHidden(0));
    QCOMPARE(QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt"))
                 .value(QStringLiteral("calendar/roomColumnVisible"))
                 .toBool(),
             false);
    scene.view->setColumnHidden(0, false);

    // A free cell: a new booking for its room and day, the day's figures.
    auto free = scene.menu(2, 20);
    // actions() counts separators as well as entries.
    QCOMPARE(free->actions().size(), 3);
    QSignalSpy requested(scene.view.get(), &CalendarView::newBookingRequested);
    entry(free.get(), QStringLiteral("Neue Buchung"))->trigger();
    QCOMPARE(requested.count(), 1);
    // The signal carries the room's id from the model, not the row number that was clicked.
    QCOMPARE(requested.first().at(0).toInt(), scene.model.roomIds.at(2));
    QCOMPARE(requested.first().at(1).toDate(), QDate(2026, 3, 20));
    entry(free.get(), QStringLiteral("Tagesauswertung"))->trigger();
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Tagesauswertung: 20.03.2026")});

    // A row whose room cell is gone opens nothing on its free cells.
    delete scene.view->takeItem(2, 0);
    // takeItem() hands the item over to the caller, hence the delete. The row itself is still
    // there; only the cell in column 0 is missing, and with it the menu.
    QVERIFY(!scene.menu(2, 20));
}

// "present" and "absent" say whether an entry exists at all, "disabled" whether it is greyed out.
// An empty "disabled" list is a check too: every plain entry must then be enabled. The status is
// the raw number of the enum, so 1 is confirmed, 3 checked in and 5 no-show.
void TestCalendarActions::bookingMenuEntries_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QStringList>("disabled");

    // The entries that hang on the permission to move. The last is the guest's name offered as
    // main contact; the others are names of actions.
    const QStringList moving{QStringLiteral("Buchung bearbeiten"), QStringLiteral("Buchung teilen"),
                             QStringLiteral("Buchung duplizieren"), QStringLiteral("Aus Gruppenbuchung entfernen"),
                             QStringLiteral("Berg, Anna")};
    // The keys hold the status and the action, so these two restrict confirmed bookings only.
    const QVariantMap off{{QStringLiteral("action_confirmed_move"), false},
                          {QStringLiteral("action_confirmed_delete"), false}};
    QTest::newRow("confirmed")
        << 1 << QVariantMap() << QStringList{QStringLiteral("Einchecken"), QStringLiteral("Stornieren")}
        << QStringList{QStringLiteral("Auschecken")} << QStringList();
    QTest::newRow("checked in")
        << 3 << QVariantMap() << QStringList{QStringLiteral("Auschecken"), QStringLiteral("Buchung teilen")}
        << QStringList{QStringLiteral("Einchecken")} << QStringList();
    // Restricted entries stay in the menu and are greyed out, so the same texts are expected as
    // present and as disabled. The list is copied before the delete entry is added because
    // "moving" is const and used again in the next row.
    QTest::newRow("confirmed, moving and deleting off")
        << 1 << off << moving << QStringList() << (QStringList(moving) << QStringLiteral("Buchung löschen"));
    // No-show has no name of its own in the setting keys. The key with nothing between its
    // underscores is set to false here and must still disable nothing.
    QTest::newRow("no-show is never restricted")
        << 5 << QVariantMap{{QStringLiteral("action__move"), false}} << moving
        << QStringList{QStringLiteral("Einchecken"), QStringLiteral("Auschecken")} << QStringList();
}

void TestCalendarActions::bookingMenuEntries()
{
    QFETCH(int, status);
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, disabled);
    Scene scene;
    // The menu under test belongs to the second booking of the group. It has to be a member that
    // is not the main booking, and only its status is set, so the main booking keeps its own.
    const QPair<int, int> group = scene.group();
    scene.setStatus(group.second, static_cast<BookingStatus>(status));
    scene.model.store.setSettings(ModelData::BookingSettings, settings);
    scene.view->refreshBookings();

    // The 15th lies within the member's stay from the 14th to the 16th.
    auto menu = scene.menu(2, 15);
    QVERIFY(menu);
    for (const QString &text : present)
        QVERIFY2(entry(menu.get(), text), qPrintable(text));
    for (const QString &text : absent)
        QVERIFY2(!entry(menu.get(), text), qPrintable(text));
    // Checks both directions: an entry named in "disabled" must be greyed out and each other one
    // must not be. Separators and entries with a sub-menu are passed over, and the loop does not
    // go down into sub-menus, so the guest's name is checked separately below.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        QCOMPARE(action->isEnabled(), !disabled.contains(action->text()));
    }
    QCOMPARE(entry(menu.get(), QStringLiteral("Berg, Anna"))->isEnabled(),
             !disabled.contains(QStringLiteral("Berg, Anna")));

    // The status sub-menu: eleven entries, the booking's own ticked.
    QMenu *statuses = entry(menu.get(), QStringLiteral("Status ändern"))->menu();
    QCOMPARE(statuses->actions().size(), 11);
    // The position in the sub-menu is the status number: entry 3 has the display name of status 3.
    // With status 3 only that entry may be ticked, so the ten others are checked as unticked.
    for (int value = 0; value <= 10; ++value) {
        QCOMPARE(statuses->actions().at(value)->text(), bookingStatusDisplayName(value));
        QCOMPARE(statuses->actions().at(value)->isChecked(), value == status);
    }
}

// These entries change nothing themselves; the view emits a signal with a booking id and leaves
// the work to whoever listens. All five are chosen on the member's bar, so a mix-up between member
// and main booking would show in the ids.
void TestCalendarActions::entriesHandedToTheWindow()
{
    Scene scene;
    const QPair<int, int> group = scene.group();
    QSignalSpy opened(scene.view.get(), &CalendarView::bookingDoubleClicked);
    QSignalSpy split(scene.view.get(), &CalendarView::splitBookingRequested);
    QSignalSpy payment(scene.view.get(), &CalendarView::paymentRequested);
    QSignalSpy invoice(scene.view.get(), &CalendarView::invoiceRequested);

    scene.choose(2, 15, QStringLiteral("Buchung bearbeiten"));
    scene.choose(2, 15, QStringLiteral("Hauptbuchung öffnen"));
    scene.choose(2, 15, QStringLiteral("Buchung teilen"));
    scene.choose(2, 15, QStringLiteral("Zahlung hinzufügen"));
    scene.choose(2, 15, QStringLiteral("Rechnung erstellen"));
    // Editing and opening the main booking share one signal and differ only in the id: first the
    // member's own, then that of the main booking.
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(0).first().toInt(), group.second);
    QCOMPARE(opened.at(1).first().toInt(), group.first);
    QCOMPARE(split.first().first().toInt(), group.second);
    QCOMPARE(payment.first().first().toInt(), group.second);
    QCOMPARE(invoice.first().first().toInt(), group.second);

    // The main booking has no entry that opens itself; one alone has no
    // group entries at all.
    QVERIFY(!entry(scene.menu(2, 10).get(), QStringLiteral("Hauptbuchung öffnen")));
    // The 10th is the arrival day of the main booking, and its cell already belongs to the bar.
    QVERIFY(entry(scene.menu(2, 10).get(), QStringLiteral("Buchungen der Gruppe markieren")));
    QVERIFY(!entry(scene.menu(0, 4).get(), QStringLiteral("Buchungen der Gruppe markieren")));
    // None of the entries above may ask or report anything before handing over.
    QVERIFY(scene.prompts.requests.isEmpty());
}

void TestCalendarActions::deleteAsksFirst()
{
    Scene scene;
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    // No answer has been given to the recorder, and an unanswered question must count as a
    // refusal: the booking is still there below.
    scene.choose(0, 4, QStringLiteral("Buchung löschen"));
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Buchung löschen")});
    // Only the start is compared, so the amount after "Gesamtpreis: " is left open.
    QVERIFY(scene.prompts.lastText().startsWith(
        QStringLiteral("Möchten Sie die Buchung für Berg, Anna wirklich löschen?\n\nZeitraum: 03.03.2026 - 06.03.2026\nGesamtpreis: ")));
    // The Enter key takes the default button, so it must not be the one that deletes.
    QCOMPARE(scene.prompts.requests.first().defaultButton, QMessageBox::No);
    QVERIFY(scene.bookings().bookingById(scene.first));

    scene.prompts.answers = {QMessageBox::Yes};
    scene.choose(0, 4, QStringLiteral("Buchung löschen"));
    QVERIFY(!scene.bookings().bookingById(scene.first));
    // The spy has been listening since before the refused attempt, so a count of one also shows
    // that refusing emitted nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scene.prompts.titles().last(), QStringLiteral("Erfolg"));
    // An id of 0 means no booking at that cell. The test does not refresh the view itself, so the
    // deletion has to have done it.
    QCOMPARE(scene.view->bookingIdAt(0, column(*scene.view, QDate(2026, 3, 4))), 0);

    // Switched off for the status: refused wherever the call comes from.
    scene.model.store.setSettings(ModelData::BookingSettings, {{QStringLiteral("action_confirmed_delete"), false}});
    scene.prompts.requests.clear();
    // Called directly because the menu entry is disabled for this status and choose() would stop
    // at it. The method has to check the setting itself, and it refuses before asking: the only
    // prompt is the refusal.
    scene.view->deleteBooking(scene.second);
    QVERIFY(scene.bookings().bookingById(scene.second));
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Nicht erlaubt")});
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Löschen ist für Buchungen mit Status 'Bestätigt' nicht erlaubt."));
}

void TestCalendarActions::deleteHoldsTheIdAcrossTheQuestion()
{
    // While the question is open another path removes the booking and
    // adds many, so the list's storage moves. Yes must touch nothing else.
    Scene scene;
    scene.prompts.answers = {QMessageBox::Yes};
    // The recorder calls this while a prompt is open, in place of whatever else may happen in the
    // program during that time.
    scene.prompts.whileOpen = [&scene](const MessagePrompt::Request &request) {
        // A box with only an OK button is a message, not the question. Without this return a
        // success message would add the 200 stays a second time.
        if (request.buttons == QMessageBox::Ok)
            return;
        scene.bookings().deleteBooking(scene.first);
        // One-night stays on every second day: the 1st to the 2nd, the 3rd to the 4th and so on.
        // None overlaps another, and all lie in another room and year than the bookings under
        // test.
        for (int i = 0; i < 200; ++i)
            scene.model.addStay(2, QDate(2027, 1, 1).addDays(2 * i), QDate(2027, 1, 2).addDays(2 * i));
    };
    // Taken before the question. With the two stays of the scene the expected end is 2 - 1 + 200 =
    // 201; a second booking deleted by mistake would give 200.
    const int count = scene.model.store.bookingCount();
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.choose(0, 4, QStringLiteral("Buchung löschen"));
    QCOMPARE(scene.model.store.bookingCount(), count - 1 + 200);
    QVERIFY(scene.bookings().bookingById(scene.second));
    // The booking was already gone when Yes arrived, so the view deleted nothing. It must neither
    // announce a change nor show the success message.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Buchung löschen")});
    // Painting makes the view go through its bookings again after the list's storage has moved.
    QVERIFY(!screenshot(*scene.view).isNull());
}

// "copied" is the status number expected of the duplicate. The first two rows start from a status
// other than the one in the setting, 0 to 1 and 1 to 2, so a duplicate that merely kept the status
// would fail. In the other rows the status must be kept.
void TestCalendarActions::duplicate_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("copied");
    QTest::newRow("confirmed") << "confirmed" << 0 << 1;
    QTest::newRow("guaranteed") << "guaranteed" << 1 << 2;
    QTest::newRow("original") << "original" << 0 << 0;
    QTest::newRow("any other value") << "beliebig" << 3 << 3;
    QTest::newRow("no setting") << "" << 2 << 2;
}

void TestCalendarActions::duplicate()
{
    QFETCH(QString, setting);
    QFETCH(int, status);
    QFETCH(int, copied);
    Scene scene;
    // In the row without a setting the key is not written at all, which is a different case from
    // an unknown value.
    if (!setting.isEmpty())
        scene.model.store.setSettings(ModelData::BookingSettings, {{QStringLiteral("duplicate_status"), setting}});
    scene.setStatus(scene.first, static_cast<BookingStatus>(status));
    // A copy from before the action, so the checks below also notice a change made to the
    // original.
    const Booking original = scene.booking(scene.first);
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.choose(0, 4, QStringLiteral("Buchung duplizieren"));

    QCOMPARE(changed.count(), 1);
    QList<Booking> room = scene.bookings().bookingsForRoom(original.room_id);
    QCOMPARE(room.size(), 2);
    // The order in which the room's bookings are returned is not relied on; the one that is not
    // the original is the copy.
    const Booking copy = room.at(0).id == original.id ? room.at(1) : room.at(0);
    QVERIFY(copy.id > original.id);
    QCOMPARE(int(copy.status), copied);
    // The copy takes the same room and the same days, so the two overlap. Duplicating has to allow
    // that.
    QCOMPARE(copy.start_date, original.start_date);
    QCOMPARE(copy.end_date, original.end_date);
    QCOMPARE(copy.guest_id, original.guest_id);
    QCOMPARE(copy.price_per_night, original.price_per_night);
    // Its own reference text: the original's stays with the original.
    QVERIFY(!copy.portal_access_code.isEmpty());
    QVERIFY(copy.portal_access_code != original.portal_access_code);
    // The other two checks would also pass if the original had been given a new text; this one
    // rules that out.
    QCOMPARE(scene.booking(original.id).portal_access_code, original.portal_access_code);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Buchung dupliziert")});
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Buchung #%1 wurde als Buchung #%2 mit Status '%3' dupliziert.")
                                           .arg(original.id)
                                           .arg(copy.id)
                                           .arg(bookingStatusDisplayName(copied)));
}

void TestCalendarActions::statusChange()
{
    Scene scene;
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    // The ticked status changes nothing and says nothing.
    scene.choose(0, 4, QStringLiteral("Bestätigt"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(scene.prompts.requests.isEmpty());

    // A booking without a group is changed without a question; the one prompt reports the change
    // after it was made.
    scene.choose(0, 4, QStringLiteral("Garantiert"));
    QCOMPARE(scene.booking(scene.first).status, BookingStatus::Guaranteed);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Status geändert")});
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Status wurde von 'Bestätigt' zu 'Garantiert' geändert."));
}

void TestCalendarActions::statusChangeOfAGroupSaysSo()
{
    Scene scene;
    const QPair<int, int> group = scene.group();
    // No choice has been prepared for the recorder, so this first attempt ends as a cancelled one.
    scene.choose(2, 15, QStringLiteral("Vorläufig"));
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Status ändern")});
    QVERIFY2(scene.prompts.lastText().contains(QStringLiteral("alle 2 Buchungen der Gruppe")),
             qPrintable(scene.prompts.lastText()));
    // It names the bookings it changes, and cancelling is what it does unasked.
    for (int id : {group.first, group.second})
        QVERIFY(scene.prompts.lastText().contains(QStringLiteral("Buchung #%1: Berg, Anna, Zimmer 3").arg(id)));
    // A reference into the recorder's list, so it is used only until the next prompt is added.
    const MessagePrompt::Request &asked = scene.prompts.requests.first();
    QCOMPARE(asked.choices, (QStringList{QStringLiteral("Status ändern"), QStringLiteral("Abbrechen")}));
    // The value is an index into the choices: 1 is "Abbrechen", for the Enter key as well as for
    // Escape.
    QCOMPARE(asked.defaultChoice, 1);
    QCOMPARE(asked.escapeChoice, 1);
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Confirmed);

    // The main booking alone was guaranteed: undo gives each its own
    // status back, in one step.
    scene.bookings().setBookingStatus(group.first, BookingStatus::Guaranteed);
    // The two bookings now differ, Guaranteed and Confirmed. An undo that gave one status to the
    // whole group could not pass the checks below.
    scene.view->refreshBookings();
    // Index 0 is "Status ändern", the choice that carries it out.
    scene.prompts.choiceAnswers = {0};
    scene.choose(2, 15, QStringLiteral("Vorläufig"));
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Tentative);
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Tentative);
    // The booking outside the group must not be changed along with it.
    QCOMPARE(scene.booking(scene.first).status, BookingStatus::Confirmed);
    // A single undo() has to bring back both bookings. If each had its own step, one of them would
    // still be Tentative.
    QVERIFY(scene.bookings().undo().applied);
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Guaranteed);
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Confirmed);
    QVERIFY(scene.bookings().redo().applied);
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Tentative);
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Tentative);

    // The booking goes while the question is open: nothing changes.
    scene.prompts.choiceAnswers = {0};
    // Deletes the member after the menu was opened on it but before the answer takes effect.
    scene.prompts.whileOpen = [&](const MessagePrompt::Request &) { scene.bookings().deleteBooking(group.second); };
    scene.prompts.requests.clear();
    scene.choose(2, 15, QStringLiteral("Garantiert"));
    // No message follows the question. The main booking still exists but is left alone as well:
    // the change is dropped as a whole, although the answer was to go ahead.
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Status ändern")});
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Tentative);
}

void TestCalendarActions::checkInAndOut()
{
    Scene scene;
    const QPair<int, int> group = scene.group();
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    // Unlike the status sub-menu, checking in works on one booking, even in a group, and asks
    // nothing.
    scene.choose(2, 15, QStringLiteral("Einchecken"));
    QCOMPARE(scene.booking(group.second).status, BookingStatus::CheckedIn);
    // The guest of this room arrived; the rest of the group did not.
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Confirmed);
    // This entry is offered only once the booking is checked in, so the view must have taken up
    // the new status without a refresh from the test.
    scene.choose(2, 15, QStringLiteral("Auschecken"));
    QCOMPARE(scene.booking(group.second).status, BookingStatus::CheckedOut);
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Confirmed);
    QCOMPARE(changed.count(), 2);
    QVERIFY(scene.prompts.requests.isEmpty());
    // Without the setting no invoice comes with it.
    QVERIFY(scene.model.store.invoicing().invoicesForBooking(group.second).isEmpty());
}

void TestCalendarActions::checkOutInvoiceOnce()
{
    Scene scene;
    scene.model.store.setSettings(ModelData::InvoiceSettings,
                                  {{QStringLiteral("auto_invoice_checkout"), true},
                                   {QStringLiteral("bank_details"), QStringLiteral("IBAN: DE89 3704 0044 0532 0130 00")}});
    // Price and status are set in one copy and written back together. The price is in cents: 8000
    // a night for the three nights from the 3rd to the 6th.
    Booking priced = scene.booking(scene.first);
    priced.price_per_night = 8000;
    priced.status = BookingStatus::CheckedIn;
    scene.bookings().updateBooking(priced);
    scene.setStatus(scene.second, BookingStatus::CheckedIn);
    scene.view->refreshBookings();

    // One second is taken off so that an issue date cut to whole seconds still passes the lower
    // bound.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    scene.choose(0, 4, QStringLiteral("Auschecken"));
    QList<Invoice> invoices = scene.model.store.invoicing().invoicesForBooking(scene.first);
    QCOMPARE(invoices.size(), 1);
    // Copied out of the list, because "invoices" is filled anew for the second booking and this
    // number is compared again there.
    const Invoice invoice = invoices.first();
    QVERIFY(invoice.issue_date >= before && invoice.issue_date <= QDateTime::currentDateTime());
    QCOMPARE(invoice.due_date, invoice.issue_date.addDays(14)); // the house's payment term, never set here
    QVERIFY(!invoice.is_paid && !invoice.is_down_payment);
    QVERIFY2(invoice.invoice_number.contains(QString::number(QDate::currentDate().year())),
             qPrintable(invoice.invoice_number));
    // Three nights at 8000 cents.
    QCOMPARE(invoice.total_amount, 24000);
    // The stay as the invoice window bills it: the room, its nights and
    // the price of a night.
    QCOMPARE(invoice.positions.size(), 1);
    QCOMPARE(invoice.positions.first().label, QStringLiteral("Zimmer 1"));
    QCOMPARE(invoice.positions.first().amount, 3);
    QCOMPARE(invoice.positions.first().unit_price, 8000);

    // Checked out again after a mistake: the invoice it has is enough.
    scene.setStatus(scene.first, BookingStatus::CheckedIn);
    scene.view->refreshBookings();
    // Setting the status back left the invoice in place. The second check-out finds it and must
    // not add another.
    scene.choose(0, 4, QStringLiteral("Auschecken"));
    QCOMPARE(scene.model.store.invoicing().invoicesForBooking(scene.first).size(), 1);

    // Nothing open to bill: one line named after the room, at the stay's
    // price.
    scene.choose(1, 5, QStringLiteral("Auschecken"));
    invoices = scene.model.store.invoicing().invoicesForBooking(scene.second);
    QCOMPARE(invoices.size(), 1);
    QCOMPARE(invoices.first().positions.size(), 1);
    QCOMPARE(invoices.first().positions.first().label, QStringLiteral("Zimmer 2"));
    // No price was set for this stay, so the total is compared with what the booking itself
    // computes and not with a fixed number.
    QCOMPARE(invoices.first().total_amount, scene.booking(scene.second).totalPriceCents());
    QVERIFY(invoices.first().invoice_number != invoice.invoice_number);
    // Bank details are set in this test, so the question about missing ones must not appear at any
    // of the three check-outs.
    QVERIFY(scene.prompts.requests.isEmpty());
}

void TestCalendarActions::checkOutInvoiceWithoutBankDetailsAsks()
{
    // The answer is kept outside the Scene. One left from an earlier test could decide this one
    // before the question appears.
    BankDetailsCheck::forgetAnswer();
    Scene scene;
    // The automatic invoice is switched on but no bank details are given, which is the case that
    // leads to the question.
    scene.model.store.setSettings(ModelData::InvoiceSettings, {{QStringLiteral("auto_invoice_checkout"), true}});
    scene.setStatus(scene.first, BookingStatus::CheckedIn);
    scene.setStatus(scene.second, BookingStatus::CheckedIn);
    scene.view->refreshBookings();

    // "Nein": the guest is checked out, the invoice is left to be made later.
    scene.prompts.answers << QMessageBox::No;
    scene.choose(0, 4, QStringLiteral("Auschecken"));
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Keine Bankverbindung")});
    // The answer decides only about the invoice; the check-out goes through either way.
    QCOMPARE(scene.booking(scene.first).status, BookingStatus::CheckedOut);
    QVERIFY(scene.model.store.invoicing().invoicesForBooking(scene.first).isEmpty());

    scene.prompts.answers << QMessageBox::Yes;
    scene.choose(1, 5, QStringLiteral("Auschecken"));
    // The question came again for the second guest, so an earlier "Nein" does not settle it for
    // later check-outs.
    QCOMPARE(scene.prompts.requests.size(), 2);
    QCOMPARE(scene.model.store.invoicing().invoicesForBooking(scene.second).size(), 1);
    // The "Ja" given above must not reach the tests that run after this one.
    BankDetailsCheck::forgetAnswer();
}

void TestCalendarActions::cancel()
{
    Scene scene;
    // Without a prepared answer the question counts as refused, so the booking stays confirmed.
    scene.choose(0, 4, QStringLiteral("Stornieren"));
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Buchung stornieren")});
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Möchten Sie die Buchung wirklich stornieren?"));
    QCOMPARE(scene.booking(scene.first).status, BookingStatus::Confirmed);
    scene.prompts.answers = {QMessageBox::Yes};
    // The spy starts after the refused attempt and counts the real cancellation only.
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.choose(0, 4, QStringLiteral("Stornieren"));
    QCOMPARE(scene.booking(scene.first).status, BookingStatus::Cancelled);
    QCOMPARE(changed.count(), 1);
    // The bar is gone: a free cell's menu opens there now.
    QVERIFY(entry(scene.menu(0, 4).get(), QStringLiteral("Neue Buchung")));
    QVERIFY(!entry(scene.menu(0, 4).get(), QStringLiteral("Stornieren")));

    // In a group the question says that the whole group is cancelled.
    const QPair<int, int> group = scene.group();
    // The prompts from the single booking are dropped, so that the texts checked below come from
    // the group's question.
    scene.prompts.requests.clear();
    // Chosen on the main booking this time; the question must still name the other member.
    scene.choose(2, 10, QStringLiteral("Stornieren"));
    QVERIFY(scene.prompts.lastText().contains(QStringLiteral("alle 2 Buchungen der Gruppe")));
    QVERIFY(scene.prompts.lastText().contains(QStringLiteral("Buchung #%1:").arg(group.second)));
    // For a group the answers are named choices instead of Yes and No. The way out stands last,
    // and index 0 carries out the cancellation.
    QCOMPARE(scene.prompts.requests.last().choices.last(), QStringLiteral("Abbrechen"));
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Confirmed);
    scene.prompts.choiceAnswers = {0};
    scene.choose(2, 10, QStringLiteral("Stornieren"));
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Cancelled);
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Cancelled);
    // One step brings back the whole group, as with a change of status.
    QVERIFY(scene.bookings().undo().applied);
    QCOMPARE(scene.booking(group.first).status, BookingStatus::Confirmed);
    QCOMPARE(scene.booking(group.second).status, BookingStatus::Confirmed);
}

// A stay occupies its nights, so the departure day no longer counts as occupied. On the 4th rooms
// 1 and 2 are taken, 2 of 3 or 66,7 %, while room 3 only departs. On the 6th room 1 has left and 1
// of 3 remains, 33,3 %. With no active room the rate must be 0 and not a division by zero, and the
// stays in inactive rooms do not count.
void TestCalendarActions::dayStatistics_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("roomsActive");
    QTest::addColumn<QString>("text");
    // Room 1: 3rd-6th; room 2: 4th-7th; room 3: checked out 1st-4th.
    QTest::newRow("arrival") << QDate(2026, 3, 4) << true
                             << "Zimmer gesamt: 3\nBelegt: 2\nAuslastung: 66,7 %\nAnkünfte: 1\nAbreisen: 1";
    QTest::newRow("the last night") << QDate(2026, 3, 5) << true
                                    << "Zimmer gesamt: 3\nBelegt: 2\nAuslastung: 66,7 %\nAnkünfte: 0\nAbreisen: 0";
    QTest::newRow("departure day") << QDate(2026, 3, 6) << true
                                   << "Zimmer gesamt: 3\nBelegt: 1\nAuslastung: 33,3 %\nAnkünfte: 0\nAbreisen: 1";
    QTest::newRow("no active room") << QDate(2026, 3, 5) << false
                                    << "Zimmer gesamt: 0\nBelegt: 0\nAuslastung: 0 %\nAnkünfte: 0\nAbreisen: 0";
}

void TestCalendarActions::dayStatistics()
{
    QFETCH(QDate, day);
    QFETCH(bool, roomsActive);
    QFETCH(QString, text);
    Scene scene;
    // Already checked out, yet its departure on the 4th is expected in the figures.
    scene.model.addStay(2, QDate(2026, 3, 1), QDate(2026, 3, 4), BookingStatus::CheckedOut);
    // A cancelled stay must not count anywhere: otherwise the 4th would have two arrivals and
    // three occupied rooms.
    scene.model.addStay(2, QDate(2026, 3, 4), QDate(2026, 3, 8), BookingStatus::Cancelled);
    if (!roomsActive) {
        // Each room is a copy, so the changed flag takes effect only through updateRoom().
        for (Room room : scene.model.store.rooms()) {
            room.is_active = false;
            scene.model.store.reference().updateRoom(room);
        }
    }
    scene.view->showDayStatistics(day);
    QCOMPARE(scene.prompts.titles(),
             QStringList{QStringLiteral("Tagesauswertung: %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")))});
    QCOMPARE(scene.prompts.lastText(), text);
}

void TestCalendarActions::groupWithMainContact()
{
    Scene scene;
    // Without a guest and nothing else selected: no contact to offer.
    Booking guestless = scene.booking(scene.first);
    // A guest id of 0 means that the booking has no guest.
    guestless.guest_id = 0;
    scene.bookings().updateBooking(guestless);
    scene.view->refreshBookings();
    // Kept in a variable because the action found in it is used in the statements after this one.
    const auto contactMenu = scene.menu(0, 4);
    QAction *none = entry(contactMenu.get(), QStringLiteral("Kein Hauptkontakt"));
    QVERIFY(none && !none->isEnabled());
    // Called directly because the entry is disabled. The method has to refuse by itself, with a
    // message and without creating a group.
    scene.view->createGroupBookingWithMainContact(scene.first);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Gruppenbuchung")});
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Kein Hauptkontakt vorhanden."));
    QCOMPARE(scene.booking(scene.first).group_id, 0);

    // Selected together with a booking that has a guest, that guest leads
    // the group; the question names both first.
    const int other = scene.addGuest(QStringLiteral("Kurz"));
    Booking second = scene.booking(scene.second);
    second.guest_id = other;
    scene.bookings().updateBooking(second);
    scene.view->refreshBookings();
    // Ctrl adds to the selection. The booking without a guest is clicked second, and the menu is
    // opened on it, so the contact has to come from the other selected booking.
    QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, Qt::ControlModifier, scene.cell(1, 5));
    QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, Qt::ControlModifier, scene.cell(0, 4));
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.prompts.requests.clear();
    scene.prompts.choiceAnswers = {0};
    scene.choose(0, 4, QStringLiteral("Kurz, Eva"));
    QCOMPARE(scene.booking(scene.first).guest_id, other);
    // The group takes the id of the booking whose guest leads it, not of the one under the
    // pointer. The booking without a guest also receives that guest.
    QCOMPARE(scene.booking(scene.first).group_id, scene.second);
    QCOMPARE(scene.booking(scene.second).group_id, scene.second);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Gruppenbuchung")});
    QCOMPARE(scene.prompts.requests.first().choices,
             (QStringList{QStringLiteral("Gruppenbuchung erzeugen"), QStringLiteral("Abbrechen")}));

    // Already grouped: refused.
    scene.view->createGroupBookingWithMainContact(scene.first);
    // The refusal does not depend on the menu, which was not used for this call.
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Diese Buchung gehört bereits zu einer Gruppenbuchung."));
}

// Müller clicked (and left highlighted), Hofmann right-clicked: the group
// is Hofmann's alone. Several bookings only from a selection made with
// Ctrl that holds the booking under the pointer, after a question; one
// undo step takes all of it back.
void TestCalendarActions::groupTakesWhatThePointerAndTheSelectionHold()
{
    Scene scene;
    const int third = scene.model.addStay(2, QDate(2026, 3, 10), QDate(2026, 3, 12));
    const int mueller = scene.addGuest(QStringLiteral("Müller"));
    const int hofmann = scene.addGuest(QStringLiteral("Hofmann"));
    // Gives the two stays different guests, so that a wrong target shows up as a changed guest as
    // well as a changed group.
    for (const auto &[id, guest] : {std::pair{scene.first, mueller}, std::pair{scene.second, hofmann}}) {
        Booking changed = scene.booking(id);
        changed.guest_id = guest;
        scene.bookings().updateBooking(changed);
    }
    scene.view->refreshBookings();
    // The booking that was only highlighted must keep both its guest and its lack of a group.
    const auto muellerAsBefore = [&] {
        const Booking now = scene.booking(scene.first);
        return now.guest_id == mueller && now.group_id == 0;
    };
    // The real mouse event is sent before the menu is built, so whatever the right click does to
    // the selection has happened by then.
    const auto rightClick = [&](int row, int day) {
        QTest::mouseClick(scene.view->viewport(), Qt::RightButton, {}, scene.cell(row, day));
        return scene.menu(row, day);
    };

    QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, {}, scene.cell(0, 4));
    QCOMPARE(scene.view->selectedBookingId(), scene.first);
    auto menu = rightClick(1, 5);
    QVERIFY(entry(menu.get(), QStringLiteral("Hofmann, Eva")));
    entry(menu.get(), QStringLiteral("Hofmann, Eva"))->trigger();
    // Only one booking is affected, so no question is asked.
    QVERIFY(scene.prompts.requests.isEmpty());
    QCOMPARE(scene.booking(scene.second).group_id, scene.second);
    QVERIFY(muellerAsBefore());
    QVERIFY(scene.bookings().undo().applied);
    QCOMPARE(scene.booking(scene.second).group_id, 0);
    QVERIFY(!scene.model.store.records().bookingGroupById(scene.second));
    // undo() was called on the service and not through the view, so the view is refreshed before
    // the next clicks.
    scene.view->refreshBookings();

    // Ctrl on both; the right click on a booking outside them takes that one alone.
    QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, Qt::ControlModifier, scene.cell(1, 5));
    // One Ctrl click is enough: the first booking was still selected from the plain click and is
    // joined by the second.
    QCOMPARE(scene.view->selectedBookingIds(), (QSet<int>{scene.first, scene.second}));
    menu = rightClick(2, 11);
    // The booking under the pointer comes first in the list. The other selected ones follow only
    // if it is part of the selection itself, so the third gets only itself although two others are
    // selected.
    QCOMPARE(scene.view->menuTargets(third), QList<int>{third});
    QCOMPARE(scene.view->menuTargets(scene.second), (QList<int>{scene.second, scene.first}));

    // Within the selection: asked first, with each booking named; cancelled, nothing changes.
    menu = rightClick(1, 5);
    entry(menu.get(), QStringLiteral("Hofmann, Eva"))->trigger();
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Gruppenbuchung")});
    const QString asked = scene.prompts.lastText();
    QVERIFY2(asked.contains(QStringLiteral("Buchung #%1: Hofmann, Eva, Zimmer 2, 04.03.2026 - 07.03.2026").arg(scene.second))
                 && asked.contains(QStringLiteral("Buchung #%1: Müller, Eva, Zimmer 1").arg(scene.first)),
             qPrintable(asked));
    // No choice was prepared, so the question ended as cancelled. Neither booking may be in a
    // group now, and Müller's must still have its own guest.
    QCOMPARE(scene.booking(scene.second).group_id, 0);
    QVERIFY(muellerAsBefore());

    scene.prompts.choiceAnswers = {0};
    menu = rightClick(1, 5);
    entry(menu.get(), QStringLiteral("Hofmann, Eva"))->trigger();
    QCOMPARE(scene.booking(scene.first).group_id, scene.second);
    // The guest chosen as main contact replaces the guest of the other member.
    QCOMPARE(scene.booking(scene.first).guest_id, hofmann);
    QCOMPARE(scene.booking(scene.second).group_id, scene.second);
    QVERIFY(scene.model.store.records().bookingGroupById(scene.second));
    // The service holds one undo entry for the whole operation, named after the new group's id.
    QCOMPARE(scene.bookings().undoText(), QStringLiteral("Gruppenbuchung #%1 erzeugt").arg(scene.second));

    // One undo: membership, guest and group record as they were.
    QVERIFY(scene.bookings().undo().applied);
    QVERIFY(muellerAsBefore());
    QCOMPARE(scene.booking(scene.second).group_id, 0);
    // This booking had Hofmann as its guest before the group, so undo must leave that alone.
    QCOMPARE(scene.booking(scene.second).guest_id, hofmann);
    QVERIFY(!scene.model.store.records().bookingGroupById(scene.second));
    QVERIFY(scene.bookings().redo().applied);
    QCOMPARE(scene.booking(scene.first).group_id, scene.second);
    QCOMPARE(scene.booking(scene.first).guest_id, hofmann);
    // Redo has to bring back the group record with its contact, not just the group ids of the
    // bookings.
    QCOMPARE(scene.model.store.records().bookingGroupById(scene.second)->contact_guest_id, hofmann);

    // A booking of another group in the selection stays as it is: neither
    // moved nor given the new main contact.
    QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, Qt::ControlModifier, scene.cell(2, 11));
    // The targets still hold all three selected bookings. newGroupMembers() then leaves out those
    // that already belong to a group, so only the third remains.
    QCOMPARE(scene.view->menuTargets(third), (QList<int>{third, scene.first, scene.second}));
    QCOMPARE(scene.view->newGroupMembers(third), QList<int>{third});
    const int thirdGuest = scene.booking(third).guest_id;
    scene.prompts.requests.clear();
    menu = rightClick(2, 11);
    // The guest's entry is labelled "last name, first name", so the text is put together from the
    // record.
    const Guest *thirdContact = scene.model.store.guestService().guestById(thirdGuest);
    QVERIFY(thirdContact);
    entry(menu.get(), QStringLiteral("%1, %2").arg(thirdContact->last_name, thirdContact->first_name))->trigger();
    // Three bookings are selected but only one would be grouped, so there is nothing to confirm.
    QVERIFY(scene.prompts.requests.isEmpty());
    QCOMPARE(scene.booking(third).group_id, third);
    QCOMPARE(scene.booking(scene.first).group_id, scene.second);
    QCOMPARE(scene.booking(scene.first).guest_id, hofmann);
    QVERIFY(scene.bookings().undo().applied);
    QCOMPARE(scene.booking(third).group_id, 0);

    // A plain click on one of the selected keeps that one only.
    QTest::mouseClick(scene.view->viewport(), Qt::LeftButton, {}, scene.cell(1, 5));
    // Without Ctrl the click replaces the selection, even when the booking clicked was already
    // part of it.
    QCOMPARE(scene.view->selectedBookingIds(), QSet<int>{scene.second});
}

// The field starts at 5, the joining guest has the discount of the row, and the main booking's
// guest has 15. The numbers differ, so the result tells which source was used. The last row
// differs from a valid rule only in its first letter, so the comparison has to respect case.
void TestCalendarActions::groupDiscountRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<double>("guestDiscount");
    QTest::addColumn<double>("expected");
    QTest::newRow("own guest's card") << "Gruppenpaket" << 10.0 << 10.0;
    QTest::newRow("main booking's guest") << "Hauptbuchung" << 10.0 << 15.0;
    QTest::newRow("no change") << "Keine Änderung" << 10.0 << 5.0;
    QTest::newRow("a discount of 0 keeps the field") << "Gruppenpaket" << 0.0 << 5.0;
    QTest::newRow("unknown text") << "gruppenpaket" << 10.0 << 5.0;
}

void TestCalendarActions::groupDiscountRule()
{
    QFETCH(QString, rule);
    QFETCH(double, guestDiscount);
    QFETCH(double, expected);
    Scene scene;
    // A copy of the record, written back through updateGuest().
    Guest main = *scene.model.store.guestService().guestById(scene.model.guestId);
    main.discount = 15.0;
    scene.model.store.guestService().updateGuest(main);
    const QPair<int, int> group = scene.group();

    // This copy is never stored: applyGroupDiscount() changes the booking it is given, and the
    // checks read it directly.
    Booking joining = scene.booking(scene.first);
    joining.guest_id = scene.addGuest(QStringLiteral("Kurz"), guestDiscount);
    joining.child_discount_rate = 5.0;
    // Set by hand instead of joining the group through the service, so that the main booking can
    // be found from the group id while nothing else is changed.
    joining.group_id = scene.booking(group.first).group_id;
    scene.model.store.setSettings(ModelData::BookingSettings,
                                  {{QStringLiteral("discount_group_add_confirmed"), rule}});
    // The second argument tells joining, true, from leaving, false. Together with the booking's
    // status it picks the setting key.
    scene.view->applyGroupDiscount(joining, true);
    QCOMPARE(joining.child_discount_rate, expected);
    // The leaving rule has a key of its own; a status without a key is
    // never touched.
    joining.child_discount_rate = 5.0;
    // Only the rule for joining was set, so leaving must keep the 5 in every row.
    scene.view->applyGroupDiscount(joining, false);
    QCOMPARE(joining.child_discount_rate, 5.0);
    joining.status = BookingStatus::NoShow;
    scene.view->applyGroupDiscount(joining, true);
    QCOMPARE(joining.child_discount_rate, 5.0);
}

void TestCalendarActions::removeFromGroupAndMark()
{
    Scene scene;
    Guest main = *scene.model.store.guestService().guestById(scene.model.guestId);
    main.discount = 12.0;
    scene.model.store.guestService().updateGuest(main);
    const QPair<int, int> group = scene.group();
    // The rule for leaving takes the main booking's guest as its source, and that guest has the 12
    // set above.
    scene.model.store.setSettings(ModelData::BookingSettings,
                                  {{QStringLiteral("discount_group_remove_confirmed"), QStringLiteral("Hauptbuchung")}});

    // Marking drops the former selection and takes the whole group.
    scene.view->selectBooking(scene.bookings().bookingById(scene.first));
    QSignalSpy selected(scene.view.get(), &CalendarView::bookingSelected);
    scene.choose(2, 15, QStringLiteral("Buchungen der Gruppe markieren"));
    QCOMPARE(scene.view->selectedBookingIds(), (QSet<int>{group.first, group.second}));
    // Which of the two becomes the current booking is left open; it only has to be one of the
    // marked ones and the one last announced by the signal.
    QVERIFY(scene.view->selectedBookingIds().contains(scene.view->selectedBookingId()));
    QCOMPARE(selected.last().first().toInt(), scene.view->selectedBookingId());

    scene.choose(2, 15, QStringLiteral("Aus Gruppenbuchung entfernen"));
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Gruppenbuchung entfernen")});
    // The question was not answered with Yes, so the member still carries the group id, which is
    // the id of the main booking.
    QCOMPARE(scene.booking(group.second).group_id, group.first);
    scene.prompts.answers = {QMessageBox::Yes};
    // Created after the refused attempt, so it counts only the removal that took place.
    QSignalSpy changed(scene.view.get(), &CalendarView::bookingsChanged);
    scene.choose(2, 15, QStringLiteral("Aus Gruppenbuchung entfernen"));
    QCOMPARE(scene.booking(group.second).group_id, 0);
    // The discount came from the group it left, read before it left.
    QCOMPARE(scene.booking(group.second).child_discount_rate, 12.0);
    QCOMPARE(changed.count(), 1);
    // One undo step brings back both, and the group's days.
    const BookingGroup left = *scene.model.store.records().bookingGroupById(group.first);
    // The group record was copied just before, while the member was out. Redo is compared with
    // that copy, so the group's end date must return to the same day.
    QVERIFY(scene.bookings().undo().applied);
    QCOMPARE(scene.booking(group.second).group_id, group.first);
    // The stay had no discount before it left; undo must restore that along with the membership.
    QCOMPARE(scene.booking(group.second).child_discount_rate, 0.0);
    // With the member back, the group ends on that member's departure day again.
    QCOMPARE(scene.model.store.records().bookingGroupById(group.first)->end_date, QDate(2026, 3, 16));
    QVERIFY(scene.bookings().redo().applied);
    QCOMPARE(scene.booking(group.second).group_id, 0);
    QCOMPARE(scene.model.store.records().bookingGroupById(group.first)->end_date, left.end_date);
    scene.view->refreshBookings();
    // The booking still has its bar and its menu, but without a group the entry is gone.
    QVERIFY(!entry(scene.menu(2, 15).get(), QStringLiteral("Aus Gruppenbuchung entfernen")));

    // Removed by another path while the question is open: nothing happens.
    const int member = scene.model.addStay(2, QDate(2026, 3, 20), QDate(2026, 3, 22));
    scene.bookings().addBookingToGroup(member, group.first);
    scene.view->refreshBookings();
    scene.prompts.answers = {QMessageBox::Yes};
    // The member is deleted after the question has opened, so the Yes arrives for a booking that
    // no longer exists.
    scene.prompts.whileOpen = [&](const MessagePrompt::Request &) { scene.bookings().deleteBooking(member); };
    scene.choose(2, 21, QStringLiteral("Aus Gruppenbuchung entfernen"));
    QVERIFY(!scene.bookings().bookingById(member));
    QCOMPARE(scene.booking(group.first).group_id, group.first);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included below, after the
// class. Without it the meta-object code would be missing, and with it the list of test slots.
QUELMONT_TEST_MAIN(TestCalendarActions)
#include "TestCalendarActions.moc"
