// The bulk actions without the main window: the bar follows the calendar's
// multi-selection, and an action changes the qualifying bookings and saves
// once.

#include "app/appcontext.h"
#include "app/bulkactions.h"
#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"

#include <QAction>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>
#include <QWidget>

namespace {

// Member order matters for teardown: members die in reverse, so the bar and the calendar go before
// the window passed to them and before the context whose model they work on. A window that went
// first would delete its child widgets, and the unique_ptrs would then delete them again.
struct BulkFixture {
    AppContext context;
    QWidget window;
    std::unique_ptr<CalendarView> calendar;
    std::unique_ptr<BulkActions> actions;
    PromptRecorder prompts;
    QList<int> ids; // confirmed, confirmed, checked in
    int saves = 0;

    BulkFixture()
    {
        context.setModel(std::make_shared<DataStore>());
        DataStore &model = *context.model();
        const BookingStatus statuses[] = {BookingStatus::Confirmed, BookingStatus::Confirmed,
                                          BookingStatus::CheckedIn};
        // The dates handed over are today, today + 3 and today + 6, in the order of `statuses`, so
        // index 2 in `ids` is the booking already checked in.
        for (int i = 0; i < 3; ++i) {
            Booking booking = Fixtures::stay(0, QDate::currentDate().addDays(3 * i), 2, statuses[i]);
            ids << model.bookingService().addBooking(booking);
        }
        calendar = std::make_unique<CalendarView>(&model, &window);
        // The save callback counts its calls and returns true, so the action sees each save
        // succeed.
        actions = std::make_unique<BulkActions>(context, *calendar, [this] { return ++saves > 0; }, &window);
        prompts.attach(&window);
    }
    void select(const QList<int> &chosen)
    {
        // Adds to what is selected already; a second call widens the selection and does not
        // replace it.
        for (int id : chosen)
            calendar->addToMultiSelection(context.model()->bookingService().bookingById(id));
    }
    QAction *action(const QString &text) const
    {
        // Matches the whole label; the test triggers the result directly, so its texts must equal
        // those on the bar.
        for (QAction *action : actions->bar()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Looks the booking up again on each call, so it shows the model's state after an action.
    BookingStatus status(int id) const { return context.model()->bookingService().bookingById(id)->status; }
};

} // namespace

class TestBulkActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::clearAppData();
    }

    void barFollowsTheSelectionAndCheckInSavesOnce()
    {
        BulkFixture f;
        f.window.show();
        QVERIFY(!f.actions->bar()->isVisibleTo(&f.window));
        f.select({f.ids.at(0)});
        // One selected booking is not enough; the bar needs the second one.
        QVERIFY(!f.actions->bar()->isVisibleTo(&f.window));
        f.select({f.ids.at(2)});
        QVERIFY(f.actions->bar()->isVisibleTo(&f.window));
        QCOMPARE(f.actions->bar()->findChild<QLabel *>()->text(), QStringLiteral("2 Buchungen ausgewählt"));

        // Of the two selected, only the confirmed booking can change, hence one save and "1 von
        // 2".
        f.action(QStringLiteral("Einchecken"))->trigger();
        QCOMPARE(f.status(f.ids.at(0)), BookingStatus::CheckedIn);
        QCOMPARE(f.status(f.ids.at(1)), BookingStatus::Confirmed); // not selected
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.prompts.lastText(), QStringLiteral("1 von 2 Buchungen eingecheckt."));

        f.action(QStringLiteral("Auswahl aufheben"))->trigger();
        QVERIFY(f.calendar->selectedBookingIds().isEmpty());
        QVERIFY(!f.actions->bar()->isVisibleTo(&f.window));
    }
};

QUELMONT_TEST_MAIN(TestBulkActions)
#include "TestBulkActions.moc"
