/*
 * Runs the check-in and check-out commands against a real store and compares the outcome, the
 * stored status, the prompts shown and the audit entries. Each data row starts with a new store, a
 * parent window and a recorder that captures the prompts opened from that window and supplies the
 * answers. Stays are added through one helper that keeps them from overlapping. Further tests
 * cover undo and redo, bookings in a group, a booking deleted while a question is open, and the
 * decision whether an invoice is wanted after check-out.
 */
#include "booking_ui/staycommands.h"
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"
#include "users/auditlogger.h"

#include "promptrecorder.h"

#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <memory>

class TestStayCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    // Tears down in reverse order of init(): the recorder was built on the window, so it goes
    // first, and the store goes last.
    void cleanup()
    {
        prompts.reset();
        window.reset();
        store.reset();
    }
    void checkIn_data();
    void checkIn();
    void checkInLeavesTheGroupAlone();
    void undoRestoresTheStatusAlone_data();
    void undoRestoresTheStatusAlone();
    void checkOut_data();
    void checkOut();
    void bookingGoneDuringQuestion();
    void auditNamesTheGuest();
    void invoiceAfterCheckOut_data();
    void invoiceAfterCheckOut();

private:
    // Adds a two-night stay in room 1 and returns its id; guest 0 leaves the stay without a guest.
    int addStay(BookingStatus status, int guest = 0);

    std::unique_ptr<DataStore> store;
    std::unique_ptr<QWidget> window; // the window the commands run from
    std::unique_ptr<PromptRecorder> prompts;
    int guestId = 0;
};

// Qt Test calls this before every data row, not just once per test function, so no row sees the
// bookings or prompts of the one before.
void TestStayCommands::init()
{
    store = std::make_unique<DataStore>();
    window = std::make_unique<QWidget>();
    prompts = std::make_unique<PromptRecorder>(window.get());
    Guest guest = Fixtures::namedGuest(QStringLiteral("Lena"), QStringLiteral("Huber"));
    guestId = store->guestService().addGuest(guest);
}

int TestStayCommands::addStay(BookingStatus status, int guest)
{
    // The counter is static and runs on across tests and rows. Each stay begins three days after
    // the previous one and lasts two: the first covers 1 to 3 January, the second 4 to 6 January.
    // Stays in the same room therefore never overlap.
    static int day = 0;
    const QDateTime start(QDate(2027, 1, 1).addDays(3 * day++), QTime(12, 0));
    Booking stay = Fixtures::stay(1, start, start.addDays(2), status);
    stay.guest_id = guest;
    return store->bookingService().addBooking(stay);
}

// Statuses are given as raw enum values, where 3 is checked in and 4 is checked out. An empty
// message means the command must not prompt at all; otherwise the column holds the title and the
// text of the prompt, joined by a bar.
void TestStayCommands::checkIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("after");
    const int done = int(StayCommands::Outcome::Done), refused = int(StayCommands::Outcome::Refused);
    QTest::newRow("tentative") << 0 << done << QString() << 3;
    QTest::newRow("no-show") << 5 << done << QString() << 3;
    // Status 10 may still be checked in, unlike the plain cancellation with status 6 below, so the
    // two cancelled states must not be treated alike.
    QTest::newRow("cancelled online") << 10 << done << QString() << 3;
    QTest::newRow("checked in") << 3 << refused << "Info|Diese Buchung ist bereits eingecheckt." << 3;
    QTest::newRow("checked out") << 4 << refused
                                 << "Warnung|Diese Buchung kann nicht mehr eingecheckt werden." << 4;
    QTest::newRow("cancelled") << 6 << refused << "Warnung|Diese Buchung kann nicht mehr eingecheckt werden."
                               << 6;
}

void TestStayCommands::checkIn()
{
    QFETCH(int, status);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(int, after);
    // The cast lets a row reach any status directly, without first going through the commands that
    // would lead there.
    const int id = addStay(static_cast<BookingStatus>(status), guestId);
    QCOMPARE(int(StayCommands::checkIn(store.get(), id, window.get())), outcome);
    QCOMPARE(int(store->bookingService().bookingById(id)->status), after);
    if (message.isEmpty()) {
        QVERIFY(prompts->requests.isEmpty());
    } else {
        // A refusal shows exactly one prompt, and the stored status stays as it was.
        QCOMPARE(prompts->requests.size(), 1);
        QCOMPARE(prompts->requests.first().title + QLatin1Char('|') + prompts->lastText(), message);
    }
    // An id that was never added must be reported as NotFound. This comes after the prompt checks,
    // so a prompt from this call could not disturb them.
    QCOMPARE(int(StayCommands::checkIn(store.get(), 9999, window.get())), int(StayCommands::Outcome::NotFound));
}

// Checking in one member of a group must change that booking alone; the second member stays
// Confirmed although both share the group and the guest.
void TestStayCommands::checkInLeavesTheGroupAlone()
{
    const int first = addStay(BookingStatus::Confirmed, guestId);
    const int second = addStay(BookingStatus::Confirmed, guestId);
    const int group = store->bookingService().createGroupBooking(first, guestId);
    QVERIFY(store->bookingService().addBookingToGroup(second, group));
    QCOMPARE(StayCommands::checkIn(store.get(), first, window.get()), StayCommands::Outcome::Done);
    QCOMPARE(store->bookingService().bookingById(first)->status, BookingStatus::CheckedIn);
    QCOMPARE(store->bookingService().bookingById(second)->status, BookingStatus::Confirmed);
}

// One row for each direction, so the same undo and redo steps are run on check-in and on
// check-out.
void TestStayCommands::undoRestoresTheStatusAlone_data()
{
    QTest::addColumn<bool>("checkOut");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("check-in") << false << int(BookingStatus::Confirmed) << int(BookingStatus::CheckedIn);
    QTest::newRow("check-out") << true << int(BookingStatus::CheckedIn) << int(BookingStatus::CheckedOut);
}

void TestStayCommands::undoRestoresTheStatusAlone()
{
    QFETCH(bool, checkOut);
    QFETCH(int, before);
    QFETCH(int, after);
    const int first = addStay(static_cast<BookingStatus>(before), guestId);
    // The partner gets a status that differs from both the before and the after value of either
    // row, so a change that spilled over to the group would show.
    const int second = addStay(BookingStatus::Guaranteed, guestId);
    const int group = store->bookingService().createGroupBooking(first, guestId);
    QVERIFY(store->bookingService().addBookingToGroup(second, group));
    const auto outcome = checkOut ? StayCommands::checkOut(store.get(), first, window.get())
                                  : StayCommands::checkIn(store.get(), first, window.get());
    QCOMPARE(outcome, StayCommands::Outcome::Done);
    QCOMPARE(int(store->bookingService().bookingById(first)->status), after);

    // Undo brings the old status back, and neither way touches the group.
    const BookingUndoResult undone = store->bookingService().undo();
    QVERIFY(undone.applied);
    // The undo result carries the booking as it was before the command, so its status must equal
    // the one the stay started with.
    QCOMPARE(int(undone.entry.before.status), before);
    QCOMPARE(int(store->bookingService().bookingById(first)->status), before);
    QCOMPARE(store->bookingService().bookingById(second)->status, BookingStatus::Guaranteed);
    // Redo must apply the command's effect again and, like undo, leave the partner at Guaranteed.
    QVERIFY(store->bookingService().redo().applied);
    QCOMPARE(int(store->bookingService().bookingById(first)->status), after);
    QCOMPARE(store->bookingService().bookingById(second)->status, BookingStatus::Guaranteed);
}

// The asked column tells whether the confirmation question must appear. Where it must not, the
// answer is 0, which is QMessageBox::NoButton.
void TestStayCommands::checkOut_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("after");
    const int done = int(StayCommands::Outcome::Done);
    QTest::newRow("checked in") << 3 << 0 << false << done << 4;
    // Even a cancelled stay can be checked out once the user says yes; with no, the next row
    // expects Declined and an unchanged status.
    QTest::newRow("cancelled, yes") << 6 << int(QMessageBox::Yes) << true << done << 4;
    QTest::newRow("confirmed, no") << 1 << int(QMessageBox::No) << true
                                   << int(StayCommands::Outcome::Declined) << 1;
    QTest::newRow("checked out") << 4 << 0 << false << int(StayCommands::Outcome::Refused) << 4;
}

void TestStayCommands::checkOut()
{
    QFETCH(int, status);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(int, outcome);
    QFETCH(int, after);
    const int id = addStay(static_cast<BookingStatus>(status), guestId);
    // The answer has to be queued before the command runs, because the command asks and continues
    // within the same call.
    prompts->answers = {static_cast<QMessageBox::StandardButton>(answer)};
    QCOMPARE(int(StayCommands::checkOut(store.get(), id, window.get())), outcome);
    QCOMPARE(int(store->bookingService().bookingById(id)->status), after);
    // Looks for the title of the question instead of counting prompts, because the refusal for a
    // stay already checked out also shows a prompt.
    const bool questionAsked = prompts->titles().contains(QStringLiteral("Bestätigen"));
    QCOMPARE(questionAsked, asked);
    if (asked) {
        QCOMPARE(prompts->lastText(), QStringLiteral("Diese Buchung ist noch nicht eingecheckt. Trotzdem auschecken?"));
        // The question is asked without naming a default button.
        QCOMPARE(prompts->requests.last().defaultButton, QMessageBox::NoButton);
    }
    if (status == 4)
        QCOMPARE(prompts->lastText(), QStringLiteral("Diese Buchung ist bereits ausgecheckt."));
}

// The stay is not checked in, so check-out has to ask first, and the handler deletes the booking
// before answering yes. The command must notice that the booking has gone and return NotFound,
// without bringing it back or touching another one.
void TestStayCommands::bookingGoneDuringQuestion()
{
    const int id = addStay(BookingStatus::Confirmed, guestId);
    const int other = addStay(BookingStatus::Confirmed, guestId);
    // While the question is open, something else deletes the booking.
    PromptAnswers::attach(window.get())->message = [&](const MessagePrompt::Request &) {
        store->bookingService().deleteBooking(id);
        return QMessageBox::Yes;
    };
    QCOMPARE(StayCommands::checkOut(store.get(), id, window.get()), StayCommands::Outcome::NotFound);
    QVERIFY(!store->bookingService().bookingById(id));
    QCOMPARE(store->bookingService().bookingById(other)->status, BookingStatus::Confirmed);
}

void TestStayCommands::auditNamesTheGuest()
{
    const int known = addStay(BookingStatus::Confirmed, guestId);
    // No guest has id 4242 in this store, so the audit entry must fall back to a placeholder name
    // while the command itself still succeeds.
    const int orphan = addStay(BookingStatus::Confirmed, 4242);
    QCOMPARE(StayCommands::checkIn(store.get(), known, window.get()), StayCommands::Outcome::Done);
    QCOMPARE(StayCommands::checkIn(store.get(), orphan, window.get()), StayCommands::Outcome::Done);
    QCOMPARE(StayCommands::checkOut(store.get(), orphan, window.get()), StayCommands::Outcome::Done);
    const QList<AuditLogEntry> entries = AuditLogger::instance().allEntries();
    auto find = [&](int id, const QString &description) -> QString {
        for (const AuditLogEntry &entry : entries)
            if (entry.entityId == id && entry.description == description)
                return entry.entityName;
        return QStringLiteral("<none>");
    };
    QCOMPARE(find(known, QStringLiteral("Eingecheckt")), QStringLiteral("Huber, Lena"));
    QCOMPARE(find(orphan, QStringLiteral("Eingecheckt")), QStringLiteral("(unbekannt)"));
    QCOMPARE(find(orphan, QStringLiteral("Ausgecheckt")), QStringLiteral("(unbekannt)"));
}

// With the setting on, only a regular invoice on the booking or on a member of its group makes
// another one unnecessary; a down payment does not count.
void TestStayCommands::invoiceAfterCheckOut_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("invoices"); // d = down payment, r = regular, g = regular on a grouped booking
    QTest::addColumn<bool>("wanted");
    QTest::newRow("setting off") << false << "" << false;
    QTest::newRow("no invoice") << true << "" << true;
    QTest::newRow("down payment only") << true << "d" << true;
    QTest::newRow("regular") << true << "dr" << false;
    QTest::newRow("regular in the group") << true << "g" << false;
}

void TestStayCommands::invoiceAfterCheckOut()
{
    QFETCH(bool, setting);
    QFETCH(QString, invoices);
    QFETCH(bool, wanted);
    // When the setting is off nothing is written, so that row also covers a store in which the key
    // was never set.
    if (setting)
        store->setSettings(ModelData::InvoiceSettings, {{QStringLiteral("auto_invoice_checkout"), true}});
    const int id = addStay(BookingStatus::CheckedIn, guestId);
    // The partner shares the group with the tested booking and receives the invoice of the "g"
    // row, which must still count for the first booking.
    const int partner = addStay(BookingStatus::CheckedIn, guestId);
    const int group = store->bookingService().createGroupBooking(id, guestId);
    QVERIFY(store->bookingService().addBookingToGroup(partner, group));
    int number = 0;
    // One invoice per letter, numbered in order: "dr" creates R1 as a down payment and R2 as a
    // regular invoice, both on the tested booking.
    for (QChar kind : invoices) {
        Invoice invoice;
        invoice.booking_id = kind == QLatin1Char('g') ? partner : id;
        invoice.invoice_number = QStringLiteral("R%1").arg(++number);
        invoice.is_down_payment = kind == QLatin1Char('d');
        store->invoicing().addInvoice(invoice);
    }
    // This asks only for the decision: no check-out has run, and the stay is still checked in.
    QCOMPARE(CheckOutInvoice::wanted(*store, id), wanted);
}

QUELMONT_TEST_MAIN(TestStayCommands)
#include "TestStayCommands.moc"
