/*
 * Drives the booking detail window against a real in-memory set of rooms, one guest and bookings,
 * and then checks the store, the emitted signals and the recorded message boxes. Before each test
 * a new store and prompt recorder are set up; a test puts its bookings in, opens the window on one
 * of them and presses its buttons. The window works on the same store as the test, so results are
 * read back by booking id. Modal dialogs are answered from a timer queued before the click that
 * opens them. Exported files are checked by outside tools, so Python with icalendar and pdfinfo
 * must be installed.
 */
#include "booking/bookingdetailwindow.h"
#include "booking/paymentdialog.h"
#include "booking/splitbookingdialog.h"
#include "exchange/icalexporter.h"
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include "icalcheck.h"
#include "promptrecorder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Needed before the enum can be a column of test data, which Qt Test stores by meta type.
Q_DECLARE_METATYPE(BookingStatus)

// The booking detail window: loading, saving with its checks, copy, split
// and the two exports.
class TestBookingDetailWindow : public QObject
{
    Q_OBJECT

private slots:
    // Sends the standard paths to test locations, so a run does not touch the user's own settings
    // and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void loadAndSaveKeepTheBooking_data();
    void loadAndSaveKeepTheBooking();
    void guestCountSplitsIntoAdultsAndChildren();
    void refusedSaveKeepsWindowOpen_data();
    void refusedSaveKeepsWindowOpen();
    void overbookingFollowsSettings();
    void copyWarnsAboutOverlap();
    void splitAtProposedDate();
    void icalHoldsThisBookingOnly();
    void pdfSummaryEscapesValues();
    void guestHistoryListsOtherStaysLatestFirst();
    void paymentsAreAddedAndDeleted();
    void checkInSavesAndCloses();

private:
    Booking stored(const Booking &booking);
    BookingDetailWindow *open(const Booking &booking);
    QPushButton *button(const char *name) const;
    void pressSave();

    std::unique_ptr<DataStore> store;
    std::unique_ptr<PromptRecorder> prompts;
    // Becomes null by itself when the window is destroyed, whoever destroys it, so deleting
    // through it again does nothing and a test can ask whether the window still exists.
    QPointer<BookingDetailWindow> window;
    int roomA = 0;
    int roomB = 0;
    int guestId = 0;
};

// The ids come from the store and are kept in members; tests refer to the rooms through them and
// not through fixed numbers.
void TestBookingDetailWindow::init()
{
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
    Room a;
    a.name = QStringLiteral("Zimmer 1");
    roomA = store->reference().addRoom(a);
    Room b;
    b.name = QStringLiteral("Zimmer 2");
    roomB = store->reference().addRoom(b);
    // The name holds an ampersand, tags and quotes on purpose: the PDF summary must show them as
    // text.
    Guest guest = Fixtures::namedGuest(QStringLiteral("Tom & <b>Jerry</b>"), QStringLiteral("\"Katz\""));
    guestId = store->guestService().addGuest(guest);
}

// The order matters: the window holds a plain pointer to the store, so it goes first and the store
// last. Qt Test also calls this after a failed test.
void TestBookingDetailWindow::cleanup()
{
    delete window;
    prompts.reset();
    store.reset();
}

// Stores a booking adapted to this run: room 1 stands for the first room and is replaced by its
// real id, other room ids pass through unchanged, and the guest and the VAT rate are set here. Use
// the returned copy afterwards, since that is the one with the id given by the store.
Booking TestBookingDetailWindow::stored(const Booking &booking)
{
    Booking copy = booking;
    if (copy.room_id == 1)
        copy.room_id = roomA;
    copy.guest_id = guestId;
    copy.vat_rate = 7.0;
    store->bookingService().addBooking(copy);
    return copy;
}

// Replaces a window left from an earlier call, so only one exists at a time and the lookups by
// name cannot hit an old one.
BookingDetailWindow *TestBookingDetailWindow::open(const Booking &booking)
{
    delete window;
    window = new BookingDetailWindow(store.get(), booking);
    window->show();
    return window;
}

// Searches by object name, so the tests do not depend on the button's text.
QPushButton *TestBookingDetailWindow::button(const char *name) const
{
    return window->findChild<QPushButton *>(QLatin1String(name));
}

// Sends a real mouse click, so a disabled Save button would have no effect, as for a user.
void TestBookingDetailWindow::pressSave()
{
    auto *box = window->findChild<QDialogButtonBox *>();
    QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
}

// The last two rows carry a status and a price that, by their row names, the form's widgets cannot
// hold. An untouched save must write back the booking's own values, not the nearest ones the
// widgets can show.
void TestBookingDetailWindow::loadAndSaveKeepTheBooking_data()
{
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("children");
    QTest::addColumn<BookingStatus>("status");
    QTest::addColumn<double>("price");
    QTest::newRow("two adults") << 2 << 0 << BookingStatus::Confirmed << 85.5;
    QTest::newRow("family") << 2 << 3 << BookingStatus::Tentative << 120.0;
    QTest::newRow("status the box lacks") << 3 << 0 << BookingStatus::Waitlist << 60.0;
    QTest::newRow("price beyond the box") << 1 << 0 << BookingStatus::Confirmed << 12500.0;
}

// Opens a booking and saves it without an edit; the record must come out as it went in. 10 to 13
// June gives the 3 nights expected below.
void TestBookingDetailWindow::loadAndSaveKeepTheBooking()
{
    QFETCH(int, adults);
    QFETCH(int, children);
    QFETCH(BookingStatus, status);
    QFETCH(double, price);
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), QDate(2027, 6, 13), status);
    booking.adults = adults;
    booking.children = children;
    booking.setPricePerNight(price);
    booking.notes = QStringLiteral("Spät");
    // Replaced by the stored copy, because the id and the real room are needed for the
    // comparisons.
    booking = stored(booking);

    open(booking);
    QCOMPARE(window->m_adultSpin->value(), adults);
    QCOMPARE(window->m_childSpin->value(), children);
    QCOMPARE(window->m_guestCountSpin->value(), adults + children);
    QCOMPARE(window->m_nightsSpin->value(), 3);
    QCOMPARE(window->windowTitle(), QStringLiteral("Buchung #%1 - Details").arg(booking.id));

    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    pressSave();
    QCOMPARE(updated.count(), 1);
    QVERIFY(prompts->requests.isEmpty());
    // Looked up again after the save, so the checks see the stored record and not the window's
    // copy.
    const Booking *after = store->bookingService().bookingById(booking.id);
    QVERIFY(after);
    QCOMPARE(after->adults, adults);
    QCOMPARE(after->children, children);
    QCOMPARE(after->status, status);
    // Compared with the record's own field rather than with `price`, so that whatever the setter
    // stored is the measure.
    QCOMPARE(after->price_per_night, booking.price_per_night);
    QCOMPARE(after->start_date, booking.start_date);
    QCOMPARE(after->end_date, booking.end_date);
    QCOMPARE(after->room_id, booking.room_id);
    QCOMPARE(after->notes, booking.notes);
    QCOMPARE(after->vat_rate, 7.0);
}

// A total of 5 becomes 1 adult and 4 children. A total of 30 would need 29 children, but that box
// stops at 20, so the total itself falls back to 21 and the three numbers agree again.
void TestBookingDetailWindow::guestCountSplitsIntoAdultsAndChildren()
{
    open(stored(Fixtures::stay(1, QDate(2027, 6, 10), 2)));
    window->m_guestCountSpin->setValue(5);
    QCOMPARE(window->m_adultSpin->value(), 1);
    QCOMPARE(window->m_childSpin->value(), 4);
    window->m_guestCountSpin->setValue(30);
    QCOMPARE(window->m_adultSpin->value(), 1);
    QCOMPARE(window->m_childSpin->value(), 20);
    QCOMPARE(window->m_guestCountSpin->value(), 21);
}

// The shift is in days from the departure on 13 June: -5 gives 8 June, before the arrival on the
// 10th, and -3 gives the arrival day itself. `reason` is a fragment the message has to contain, so
// each row must fail for its own cause.
void TestBookingDetailWindow::refusedSaveKeepsWindowOpen_data()
{
    QTest::addColumn<int>("departureShift");
    QTest::addColumn<bool>("clearRooms");
    QTest::addColumn<bool>("removeBooking");
    QTest::addColumn<QString>("reason");
    QTest::newRow("departure before arrival") << -5 << false << false << QStringLiteral("Anreise");
    QTest::newRow("same moment") << -3 << false << false << QStringLiteral("Anreise");
    QTest::newRow("no room") << 0 << true << false << QStringLiteral("Mieteinheit");
    QTest::newRow("booking gone") << 0 << false << true << QStringLiteral("nicht mehr vorhanden");
}

void TestBookingDetailWindow::refusedSaveKeepsWindowOpen()
{
    QFETCH(int, departureShift);
    QFETCH(bool, clearRooms);
    QFETCH(bool, removeBooking);
    QFETCH(QString, reason);
    // Both times are 15:00 so that moving only the date by -3 days lands exactly on the arrival. A
    // stay of no length is refused like a negative one.
    const Booking booking = stored(Fixtures::stay(1, QDateTime(QDate(2027, 6, 10), QTime(15, 0)),
                                                  QDateTime(QDate(2027, 6, 13), QTime(15, 0))));
    open(booking);
    window->m_departureDate->setDate(window->m_departureDate->date().addDays(departureShift));
    if (clearRooms)
        window->m_roomCombo->clear();
    // Deleted behind the open window, which still holds its own copy of the booking.
    if (removeBooking)
        store->bookingService().deleteBooking(booking.id);

    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    pressSave();
    // Checks the pointer first: it would be null if the refused save had destroyed the window.
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(prompts->requests.size(), 1);
    QVERIFY2(prompts->lastText().contains(reason), qPrintable(prompts->lastText()));
    // Compares the whole record, so a partial write before the refusal would show. For the deleted
    // booking there is no record left to compare.
    if (!removeBooking)
        QCOMPARE(*store->bookingService().bookingById(booking.id), booking);
}

// Two other stays share the room, one overlapping and one only touching. The first raises the
// warning; the second matters after the setting is changed.
void TestBookingDetailWindow::overbookingFollowsSettings()
{
    stored(Fixtures::stay(1, QDate(2027, 6, 11), 2, BookingStatus::Confirmed));
    // Ends exactly when the form's stay begins: no overlap.
    stored(Fixtures::stay(1, QDateTime(QDate(2027, 6, 1), QTime(0, 0)), QDateTime(QDate(2027, 6, 10), QTime(15, 0)),
                          BookingStatus::Waitlist));
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(mine);
    // isVisibleTo asks whether the label would show inside its window, whatever the state of the
    // window itself.
    QVERIFY(window->m_overbookingLabel->isVisibleTo(window));
    QCOMPARE(window->m_overbookingLabel->text(), QStringLiteral("Überbuchung"));

    // The map is read, changed in one key and written back whole, so the other booking settings
    // keep their values.
    QVariantMap settings = store->settings(ModelData::BookingSettings);
    settings.insert(QStringLiteral("overbooking_confirmed"), false);
    store->setSettings(ModelData::BookingSettings, settings);
    window->checkOverbooking();
    // The confirmed stay no longer counts. If the waitlisted one, which ends on 10 June at 15:00,
    // were taken as an overlap, the label would still be there.
    QVERIFY(!window->m_overbookingLabel->isVisibleTo(window));
}

// The copy is moved by one day, so 10 to 12 June becomes 11 to 13 June and overlaps its own
// source; no second booking is needed to raise the question. No leaves the store and the window as
// they are, Yes adds the copy and closes.
void TestBookingDetailWindow::copyWarnsAboutOverlap()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), QDate(2027, 6, 12)));
    open(booking);
    QSignalSpy copied(window.data(), &BookingDetailWindow::bookingCopied);

    prompts->answers = {QMessageBox::No};
    QTest::mouseClick(button("copyButton"), Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Zimmer belegt")});
    QCOMPARE(store->bookings().size(), 1);
    QCOMPARE(copied.count(), 0);
    QVERIFY(window->isVisible());

    prompts->answers = {QMessageBox::Yes};
    QTest::mouseClick(button("copyButton"), Qt::LeftButton);
    QCOMPARE(store->bookings().size(), 2);
    QCOMPARE(copied.count(), 1);
    // The signal's argument is the new booking. It starts as tentative and has its own id; room,
    // guest and price are taken over.
    const Booking copy = copied.first().first().value<Booking>();
    QVERIFY(copy.id != booking.id && copy.id > 0);
    QCOMPARE(copy.status, BookingStatus::Tentative);
    QCOMPARE(copy.start_date, booking.start_date.addDays(1));
    QCOMPARE(copy.end_date, booking.end_date.addDays(1));
    QCOMPARE(copy.room_id, booking.room_id);
    QCOMPARE(copy.guest_id, booking.guest_id);
    QCOMPARE(copy.price_per_night, booking.price_per_night);
    QVERIFY(!window->isVisible());
}

void TestBookingDetailWindow::splitAtProposedDate()
{
    const Booking booking = stored(Fixtures::stay(1, QDateTime(QDate(2027, 6, 1), QTime(15, 0)),
                                                  QDateTime(QDate(2027, 6, 5), QTime(11, 0))));
    open(booking);
    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    QDate proposed;
    // Queued before the click, because the split dialog blocks inside it: the timer fires in the
    // dialog's own event loop, reads the date and presses OK. Queued after the click, it would
    // come too late and the test would hang.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = window->findChild<SplitBookingDialog *>();
        QVERIFY(dialog);
        proposed = dialog->findChild<QDateEdit *>()->date();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("splitButton"), Qt::LeftButton);
    // 1 to 5 June is four nights, and the proposal is the middle: two nights on, 3 June.
    QCOMPARE(proposed, QDate(2027, 6, 3));
    // One signal for each half, the shortened booking first and the new one second.
    QCOMPARE(updated.count(), 2);
    const Booking first = updated.at(0).first().value<Booking>();
    const Booking second = updated.at(1).first().value<Booking>();
    // Both halves meet at midnight of the split day, with neither a gap nor an overlap, whatever
    // times the booking had.
    QCOMPARE(first.end_date, QDateTime(QDate(2027, 6, 3), QTime(0, 0)));
    QCOMPARE(second.start_date, QDateTime(QDate(2027, 6, 3), QTime(0, 0)));
    QCOMPARE(store->bookings().size(), 2);
    QVERIFY(prompts->titles().contains(QStringLiteral("Erfolg")));
    QVERIFY(!window->isVisible());
}

// The second booking lies in the same days but in the other room. It is there to be left out of
// the file.
void TestBookingDetailWindow::icalHoldsThisBookingOnly()
{
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    Booking other = Fixtures::stay(1, QDate(2027, 6, 11), 2);
    other.room_id = roomB;
    stored(other);
    open(mine);

    QTemporaryDir dir;
    prompts->savePath = dir.filePath(QStringLiteral("stay.ics"));
    QTest::mouseClick(button("icalExportButton"), Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Export erfolgreich")});
    QVERIFY(prompts->fileRequests.first().proposedName.endsWith(QStringLiteral("/Buchung_%1.ics").arg(mine.id)));

    // Parsed by the Python icalendar library instead of our own code. The script gets the file and
    // the expected UID as arguments, and a failed assert ends it with an error.
    const QString script = QStringLiteral(
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "events = [e for e in cal.walk('VEVENT')]\n"
        "assert len(events) == 1, len(events)\n"
        "assert str(events[0]['UID']) == sys.argv[2], events[0]['UID']\n");
    ICALCHECK_RUN(result, script, (QStringList{prompts->savePath, ICalExporter::makeUid(mine.id)}));

    // A cancelled file dialog writes and shows nothing.
    prompts->requests.clear();
    // An empty path is how the recorder cancels the file dialog. The requests are cleared first so
    // that the check sees only this second press.
    prompts->savePath.clear();
    QTest::mouseClick(button("icalExportButton"), Qt::LeftButton);
    QVERIFY(prompts->requests.isEmpty());
}

// First checks the HTML the PDF is made from, then that a readable PDF comes out.
void TestBookingDetailWindow::pdfSummaryEscapesValues()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(booking);
    const QString html = window->summaryHtml();
    QVERIFY2(html.contains(QStringLiteral("Gast: Tom &amp; &lt;b&gt;Jerry&lt;/b&gt; &quot;Katz&quot;")), qPrintable(html));
    // Also means that the summary's own markup must do without this tag.
    QVERIFY(!html.contains(QStringLiteral("<b>")));

    QTemporaryDir dir;
    prompts->savePath = dir.filePath(QStringLiteral("summary.pdf"));
    QTest::mouseClick(button("pdfExportButton"), Qt::LeftButton);
    // Unlike the iCal export, a successful PDF export shows no box, so a recorded request here
    // would mean a failure.
    QVERIFY(prompts->requests.isEmpty());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "pdfinfo is not installed");
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {prompts->savePath});
    QVERIFY(pdfinfo.waitForFinished(60000));
    // pdfinfo has to open the file to succeed, so a wrong or cut-off file shows here.
    QCOMPARE(pdfinfo.exitCode(), 0);
    QVERIFY(pdfinfo.readAllStandardOutput().contains("Pages:"));
}

// Three stays of one guest are stored and two are listed: the one open in the window is left out.
// August 2026 comes before March 2026.
void TestBookingDetailWindow::guestHistoryListsOtherStaysLatestFirst()
{
    stored(Fixtures::stay(1, QDate(2026, 3, 1), 2));
    Booking lost = Fixtures::stay(1, QDate(2026, 8, 1), 1);
    // No room has this id, and stored() passes it through because it replaces only 1. The history
    // must still list the stay and show "Unbekannt" for the room.
    lost.room_id = 999;
    lost = stored(lost);
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(mine);
    QTableWidget *table = window->m_historyTable;
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("#%1").arg(lost.id));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Unbekannt"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Zimmer 1"));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("2"));
}

// Two nights at 100 make 200; a payment of 50 leaves 150 open. The window's labels and the store's
// total have to follow each change.
void TestBookingDetailWindow::paymentsAreAddedAndDeleted()
{
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), 2);
    booking.setPricePerNight(100.0);
    booking = stored(booking);
    open(booking);
    // Answers the blocking payment dialog from within, as in the split test. A failed QVERIFY here
    // leaves only the lambda, so the dialog would stay open.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = window->findChild<PaymentDialog *>();
        QVERIFY(dialog);
        dialog->findChild<QDoubleSpinBox *>()->setValue(50.0);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("addPaymentButton"), Qt::LeftButton);
    QCOMPARE(window->m_paymentsTable->rowCount(), 1);
    QCOMPARE(store->records().totalPaidForBooking(booking.id), 50.0);
    QVERIFY(window->m_paidLabel->text().startsWith(QStringLiteral("50.00 ")));
    QVERIFY(window->m_openLabel->text().startsWith(QStringLiteral("150.00 ")));

    // Deleting works on the selected row, so one has to be made current first.
    window->m_paymentsTable->setCurrentCell(0, 0);
    prompts->answers = {QMessageBox::No};
    QTest::mouseClick(button("deletePaymentButton"), Qt::LeftButton);
    QCOMPARE(window->m_paymentsTable->rowCount(), 1);
    prompts->answers = {QMessageBox::Yes};
    QTest::mouseClick(button("deletePaymentButton"), Qt::LeftButton);
    QCOMPARE(window->m_paymentsTable->rowCount(), 0);
    QCOMPARE(store->records().totalPaidForBooking(booking.id), 0.0);
}

// Takes one booking from confirmed through checked in to checked out. The check-in and check-out
// buttons follow the status the window was opened with.
void TestBookingDetailWindow::checkInSavesAndCloses()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2, BookingStatus::Confirmed));
    open(booking);
    QVERIFY(button("checkInButton")->isVisibleTo(window));
    QVERIFY(!button("checkOutButton")->isVisibleTo(window));
    QTest::mouseClick(button("checkInButton"), Qt::LeftButton);
    QCOMPARE(store->bookingService().bookingById(booking.id)->status, BookingStatus::CheckedIn);
    QVERIFY(!window->isVisible());

    // Opened with the record from the store, because the local `booking` still has the old status.
    open(*store->bookingService().bookingById(booking.id));
    QVERIFY(!button("checkInButton")->isVisibleTo(window));
    QTest::mouseClick(button("checkOutButton"), Qt::LeftButton);
    QCOMPARE(store->bookingService().bookingById(booking.id)->status, BookingStatus::CheckedOut);

    // Cancel leaves the store alone.
    open(*store->bookingService().bookingById(booking.id));
    window->m_adultSpin->setValue(4);
    window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!window->isVisible());
    // Check-in and check-out did not touch the adults either, so the number from the start still
    // holds.
    QCOMPARE(store->bookingService().bookingById(booking.id)->adults, booking.adults);
}

// The .moc file below belongs to the class in this .cpp and has to come after its declaration.
QTEST_MAIN(TestBookingDetailWindow)
#include "TestBookingDetailWindow.moc"
