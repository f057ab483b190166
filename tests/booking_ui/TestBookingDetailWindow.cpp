/*
 * Drives one booking detail window at a time against a store refilled for each test, and checks
 * what the window shows and what it leaves in the store. init() adds two rooms and a guest,
 * stored() puts a stay on them and open() builds the window; the tests then click, type or change
 * the store behind the window's back. Dialogs and popup menus block the click that opens them, so
 * onDialog() and onMenu() must be armed first. Message boxes and file questions go to the shared
 * PromptRecorder, while hooks in BookingWindowServices replace the guest chooser and the document
 * windows.
 */
#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingcorrespondencetreemodel.h"
#include "booking_ui/bookingpaymentlistmodel.h"
#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/extraservicesview.h"
#include "booking_ui/recordview.h"
#include "booking_ui/stayform.h"
#include "ui/amountspinbox.h"
#include "booking_ui/bookingdocuments.h"
#include "booking_ui/bookingwindowservices.h"
#include "booking_ui/guestchooser.h"
#include "booking_ui/splitbookingdialog.h"
#include "ui/languagemanager.h"
#include "documents/currencyformat.h"
#include "exchange/icalexporter.h"
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/iconfont.h"
#include "ui/paymentform.h"

#include "icalcheck.h"
#include "leaveeditor.h"
#include "promptrecorder.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QTreeView>
#include <QTableView>
#include <QTableWidget>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Needed for BookingStatus to travel through a QVariant, as the test data columns and QFETCH do
// with it.
Q_DECLARE_METATYPE(BookingStatus)

// The booking detail window: loading, saving with its checks, copy, split
// and the two exports.
// The text a view shows in a cell.
static QString cellText(const QAbstractItemView *view, int row, int column)
{
    // Reads a top-level cell through the view's own model, so the test sees the rows in the order
    // the view has them. An invalid index yields an empty text.
    return view->model()->index(row, column).data().toString();
}

// Qt Test runs the private slots as tests and feeds those with a _data twin once per row. The
// tests read and write the window's m_ members directly, so renaming one of these, or an object
// name passed to button() or findChild(), means changing the tests too.
class TestBookingDetailWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to come before anything that looks up a standard path, so that settings written by
        // the code under test stay away from the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // The account labels count in the catalogue's plural forms.
        LanguageManager::instance()->initialize(qApp);
    }
    // Qt Test calls init() and cleanup() around each test function and again around each data row,
    // so no row sees records of the one before.
    void init();
    void cleanup();

    void loadAndSaveKeepTheBooking_data();
    void loadAndSaveKeepTheBooking();
    void refusedSaveKeepsWindowOpen_data();
    void refusedSaveKeepsWindowOpen();
    void overbookingFollowsSettings();
    void copyWarnsAboutOverlap();
    void splitAtProposedDate();
    void icalHoldsThisBookingOnly();
    void pdfSummaryEscapesValues();
    void guestHistoryListsOtherStaysLatestFirst();
    void guestHistoryFollowsStaysMadeElsewhere();
    void paymentsAreAddedAndDeleted();
    void recordsMadeElsewhereShowAtOnce();
    void recordsMadeElsewhereKeepTheSelection();
    void serviceMadeElsewhereCountsAsOpen();
    void checkInSavesAndCloses();
    void mainContactChoiceAppliesDiscount_data();
    void mainContactChoiceAppliesDiscount();
    void leavingWithEditsAsks_data();
    void leavingWithEditsAsks();
    void accommodationRowEditsThePrice_data();
    void accommodationRowEditsThePrice();
    void priceUpdateUsesBasePriceAndDiscount();
    void stayEditsOfTheServicesTabReachTheSave();
    void extrasAreAddedEditedAndDeleted();
    void perPersonExtraCountsThePersons();
    void downPaymentsAreDeletedWithoutQuestion();
    void correspondenceTreeGroupsDocuments();
    void documentsMadeElsewhereFollowInTheTree_data();
    void documentsMadeElsewhereFollowInTheTree();
    void invoicePaidStateNeverPaysTwice();
    void correspondenceEntryIsEdited_data();
    void correspondenceEntryIsEdited();
    void documentButtonsOpenThroughTheHooks();
    void invoiceBeforeSavingTakesTheChosenGuest();

private:
    // Adds the booking with the test's room, guest and VAT rate and returns it as it then stands
    // in the store, id included.
    Booking stored(const Booking &booking);
    // Replaces the current window by one for this booking and shows it. The booking is handed over
    // as given, so after a change in the store it must be read from there again.
    BookingDetailWindow *open(const Booking &booking);
    QPushButton *button(const char *name) const;
    void pressSave();
    // Runs `fill` on the modal dialog of that object name once it is open.
    void onDialog(const QString &name, const std::function<void(QDialog *)> &fill);
    // Triggers the entry of the next popup menu that has this text.
    void onMenu(const QString &entry, QStringList *entries = nullptr);
    // Finds a button by its exact visible text, for buttons reached without an object name; null
    // if there is none.
    static QPushButton *buttonNamed(QWidget *parent, const QString &text);
    // The group row of the correspondence tree with that text; invalid for none.
    QModelIndex treeGroup(const QString &text) const;
    // The entry in that row under the group with that text. An index is good only until the tree
    // changes, so the tests look it up again after each step.
    QModelIndex treeEntry(const QString &group, int row) const;
    // The texts of the top-level rows from top to bottom, which lets a test compare presence and
    // order of the groups in one go.
    QStringList treeGroups() const;
    // Asks for the context menu of a tree entry. The call may not return before the menu is
    // closed, so onMenu() has to be called first.
    void openMenuOn(const QModelIndex &entry);

    // Windows get this store as a raw pointer, so it has to outlive them; cleanup() resets it
    // last.
    std::unique_ptr<DataStore> store;
    // Takes the message boxes of the window under test. Tests queue replies in `answers` before
    // the click that asks, and read `requests` afterwards.
    std::unique_ptr<PromptRecorder> prompts;
    // The window can delete itself after closing. The QPointer then turns null, which keeps the
    // later delete harmless and lets tests ask whether the window is still there.
    QPointer<BookingDetailWindow> window;
    // What the windows a test opens are handed.
    BookingWindowServices services;
    // Ids the store gave to "Zimmer 1", "Zimmer 2" and the guest whose name holds markup.
    int roomA = 0;
    int roomB = 0;
    int guestId = 0;
};

void TestBookingDetailWindow::init()
{
    // The recorder exists before any window does, so no message box can open unanswered and hold
    // up the run.
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
    Room a;
    a.name = QStringLiteral("Zimmer 1");
    roomA = store->reference().addRoom(a);
    Room b;
    b.name = QStringLiteral("Zimmer 2");
    roomB = store->reference().addRoom(b);
    // Ampersand, angle brackets and quotes are in the name on purpose: the PDF summary has to
    // escape them, while an invoice has to carry them unchanged as its recipient.
    Guest guest = Fixtures::namedGuest(QStringLiteral("Tom & <b>Jerry</b>"), QStringLiteral("\"Katz\""));
    guestId = store->guestService().addGuest(guest);
}

void TestBookingDetailWindow::cleanup()
{
    // The order matters: the window uses the store and the recorder, so it goes first. Deleting a
    // null QPointer does nothing, which covers windows that have already deleted themselves.
    delete window;
    // Hooks set by a test capture its locals by reference. Dropping them here keeps the next
    // test's window from calling into a finished one, also when a failed check left the test
    // early.
    services = {};
    prompts.reset();
    store.reset();
}

Booking TestBookingDetailWindow::stored(const Booking &booking)
{
    Booking copy = booking;
    // The tests write 1 for the first room, and that is swapped for its real id. Other ids pass
    // through unchanged, which lets a test name a room that does not exist, such as 999.
    if (copy.room_id == 1)
        copy.room_id = roomA;
    copy.guest_id = guestId;
    // A fixed rate, so that tests can tell the stay's 7 % from the 19 % they pick in the VAT box
    // or expect for breakfast.
    copy.vat_rate = 7.0;
    // The return value is not used: the tests look bookings up by the id in the returned copy, so
    // addBooking() has to write the new id into its argument.
    store->bookingService().addBooking(copy);
    return copy;
}

BookingDetailWindow *TestBookingDetailWindow::open(const Booking &booking)
{
    // A test may open several windows in turn; the old one goes first so that only one is ever
    // current.
    delete window;
    // The hooks are handed over here, so `services` must be filled before open(). Tests that need
    // a hook later set it on window->m_services instead.
    window = new BookingDetailWindow(store.get(), booking, nullptr, services);
    prompts->attach(window);
    window->show();
    return window;
}

QPushButton *TestBookingDetailWindow::button(const char *name) const
{
    // Looks the button up by object name, which unlike its text does not depend on the language.
    // The result is null for an unknown name.
    return window->findChild<QPushButton *>(QLatin1String(name));
}

void TestBookingDetailWindow::pressSave()
{
    // Goes through the real Save button, so the checks of the window run as they do for a user.
    auto *box = window->findChild<QDialogButtonBox *>();
    QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
}

void TestBookingDetailWindow::onDialog(const QString &name, const std::function<void(QDialog *)> &fill)
{
    // A modal dialog runs its own event loop inside the click that opens it, so code after the
    // click is too late to fill it in. The timer is served by that inner loop and finds the dialog
    // there, looking every 10 ms.
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [timer, name, fill] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Another modal widget, or none yet, means waiting for the next tick. An empty name
        // matches a dialog that has no object name, which is how the service dialog is found.
        if (!dialog || dialog->objectName() != name)
            return;
        // Stopped before `fill` runs: a click in there may start a further event loop, and a live
        // timer would then fill the same dialog a second time.
        timer->stop();
        timer->deleteLater();
        fill(dialog);
    });
    timer->start();
}

void TestBookingDetailWindow::onMenu(const QString &entry, QStringList *entries)
{
    // A popup menu blocks its opener just as a modal dialog does, so it too is watched for by a
    // timer that was started beforehand.
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [timer, entry, entries] {
        // Takes whichever popup menu is open, as there is no name to tell menus apart. Tests
        // therefore arm this for one menu at a time.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // Records the whole menu, separators as "-", so a test can compare its entries and
            // their order besides choosing one.
            if (entries)
                entries->append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == entry)
                chosen = action;
        }
        // The menu is closed before the action is triggered, because the entry may lead to a
        // dialog that another timer is waiting for. If no entry has the text, the menu just closes
        // and the test's next check shows that nothing happened.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    timer->start();
}

QPushButton *TestBookingDetailWindow::buttonNamed(QWidget *parent, const QString &text)
{
    // Searches all levels below the parent and takes the first match, so the text should be unique
    // within it.
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QModelIndex TestBookingDetailWindow::treeGroup(const QString &text) const
{
    // Groups are the top-level rows. They come and go with their documents, so they are found by
    // text and not by a fixed row.
    const QAbstractItemModel *model = window->m_correspondenceTree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data().toString() == text)
            return model->index(i, 0);
    }
    return QModelIndex();
}

QModelIndex TestBookingDetailWindow::treeEntry(const QString &group, int row) const
{
    const QModelIndex parent = treeGroup(group);
    // Without this check a missing group would give the invalid parent, and index() would then
    // return a top-level group in place of an entry.
    return parent.isValid() ? parent.model()->index(row, 0, parent) : QModelIndex();
}

QStringList TestBookingDetailWindow::treeGroups() const
{
    const QAbstractItemModel *model = window->m_correspondenceTree->model();
    QStringList groups;
    for (int i = 0; i < model->rowCount(); ++i)
        groups << model->index(i, 0).data().toString();
    return groups;
}

void TestBookingDetailWindow::openMenuOn(const QModelIndex &entry)
{
    QTreeView *tree = window->m_correspondenceTree;
    // The tree sits on the fourth tab. It has to be the current page and scrolled to the entry,
    // since visualRect() is empty for an item that is not laid out in view.
    window->m_tabs->setCurrentIndex(3);
    tree->scrollTo(entry);
    // The signal is sent directly in place of a right click. Its position has to be in viewport
    // coordinates, as visualRect() gives it, for the window to find the entry again.
    emit tree->customContextMenuRequested(tree->visualRect(entry).center());
}

void TestBookingDetailWindow::loadAndSaveKeepTheBooking_data()
{
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("children");
    QTest::addColumn<BookingStatus>("status");
    QTest::addColumn<double>("price");
    QTest::newRow("two adults") << 2 << 0 << BookingStatus::Confirmed << 85.5;
    QTest::newRow("family") << 2 << 3 << BookingStatus::Tentative << 120.0;
    // The last two rows hold values the form cannot show: a status its box has no entry for, and a
    // price above its limit. Saving without an edit must not replace them by what the widgets
    // display.
    QTest::newRow("status the box lacks") << 3 << 0 << BookingStatus::Waitlist << 60.0;
    QTest::newRow("price beyond the box") << 1 << 0 << BookingStatus::Confirmed << 12500.0;
}

void TestBookingDetailWindow::loadAndSaveKeepTheBooking()
{
    QFETCH(int, adults);
    QFETCH(int, children);
    QFETCH(BookingStatus, status);
    QFETCH(double, price);
    // 10 to 13 June makes the three nights that the label has to show.
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), QDate(2027, 6, 13), status);
    booking.adults = adults;
    booking.children = children;
    booking.setPricePerNight(price);
    booking.notes = QStringLiteral("Spät");
    booking = stored(booking);

    open(booking);
    QCOMPARE(window->m_stay->adultsSpin()->value(), adults);
    QCOMPARE(window->m_stay->childrenSpin()->value(), children);
    QCOMPARE(window->m_stay->nightsLabel()->text(), QStringLiteral("3"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Buchung #%1 - Details").arg(booking.id));

    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    pressSave();
    QCOMPARE(updated.count(), 1);
    // An untouched booking is saved without any question or warning, also for the two rows the
    // form cannot fully display.
    QVERIFY(prompts->requests.isEmpty());
    const Booking *after = store->bookingService().bookingById(booking.id);
    QVERIFY(after);
    QCOMPARE(after->adults, adults);
    QCOMPARE(after->children, children);
    QCOMPARE(after->status, status);
    // Compares the stored field itself and not the converted amount, so a price clipped or rounded
    // on its way through the form would show.
    QCOMPARE(after->price_per_night, booking.price_per_night);
    QCOMPARE(after->start_date, booking.start_date);
    QCOMPARE(after->end_date, booking.end_date);
    QCOMPARE(after->room_id, booking.room_id);
    QCOMPARE(after->notes, booking.notes);
    QCOMPARE(after->vat_rate, 7.0);
}

void TestBookingDetailWindow::refusedSaveKeepsWindowOpen_data()
{
    QTest::addColumn<int>("departureShift");
    QTest::addColumn<bool>("clearRooms");
    QTest::addColumn<bool>("removeBooking");
    QTest::addColumn<QString>("reason");
    // The stay runs from 10 to 13 June. Five days off gives 8 June, before the arrival; three days
    // off gives 10 June, which with equal times is the very moment of arrival. Both must be
    // refused.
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
    // Arrival and departure share the time 15:00, so moving only the date can make the two moments
    // equal.
    const Booking booking = stored(Fixtures::stay(1, QDateTime(QDate(2027, 6, 10), QTime(15, 0)),
                                                  QDateTime(QDate(2027, 6, 13), QTime(15, 0))));
    open(booking);
    window->m_stay->departureEdit()->setDate(window->m_stay->departureEdit()->date().addDays(departureShift));
    if (clearRooms)
        window->m_stay->roomCombo()->clear();
    // The booking vanishes from the store while its window is open, as if deleted elsewhere; the
    // save has to notice this and not add it again.
    if (removeBooking)
        store->bookingService().deleteBooking(booking.id);

    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    pressSave();
    // The QPointer is checked first, since a window that wrongly closed may be gone already.
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(prompts->requests.size(), 1);
    QVERIFY2(prompts->lastText().contains(reason), qPrintable(prompts->lastText()));
    // The whole record is compared, so a refused save that had written even one field would be
    // caught.
    if (!removeBooking)
        QCOMPARE(*store->bookingService().bookingById(booking.id), booking);
}

void TestBookingDetailWindow::overbookingFollowsSettings()
{
    // 11 to 13 June in the same room, inside the 10 to 13 June of the booking that is opened. This
    // is the overlap that raises the label.
    stored(Fixtures::stay(1, QDate(2027, 6, 11), 2, BookingStatus::Confirmed));
    // Ends exactly when the form's stay begins: no overlap.
    stored(Fixtures::stay(1, QDateTime(QDate(2027, 6, 1), QTime(0, 0)), QDateTime(QDate(2027, 6, 10), QTime(15, 0)),
                          BookingStatus::Waitlist));
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(mine);
    // isVisibleTo() asks whether the label would show along with the window, whatever the state of
    // the window on the screen.
    QVERIFY(window->m_overbookingLabel->isVisibleTo(window));
    QCOMPARE(window->m_overbookingLabel->text(), QStringLiteral("Überbuchung"));

    // The settings are read, changed in one key and written back whole, so the other keys keep
    // their values. With confirmed stays no longer counted, no overlap is left to report.
    QVariantMap settings = store->settings(ModelData::BookingSettings);
    settings.insert(QStringLiteral("overbooking_confirmed"), false);
    store->setSettings(ModelData::BookingSettings, settings);
    // The window is told to look again, as the test does not rely on it following the settings by
    // itself.
    window->checkOverbooking();
    QVERIFY(!window->m_overbookingLabel->isVisibleTo(window));
}

void TestBookingDetailWindow::copyWarnsAboutOverlap()
{
    // The copy is placed one day later, 11 to 13 June in the same room. It thus overlaps its own
    // original, 10 to 12 June, which is what the window has to warn about.
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), QDate(2027, 6, 12)));
    open(booking);
    QSignalSpy copied(window.data(), &BookingDetailWindow::bookingCopied);

    // The first pass declines the warning: nothing is stored or signalled, and the window stays
    // open for another try.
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
    // The argument of the first signal is the new booking, which must carry an id of its own. It
    // starts as tentative whatever the original was, while room, guest and price are taken over.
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
    // Four nights, 1 to 5 June, whose middle is 3 June; that is the date the dialog has to
    // propose.
    const Booking booking = stored(Fixtures::stay(1, QDateTime(QDate(2027, 6, 1), QTime(15, 0)),
                                                  QDateTime(QDate(2027, 6, 5), QTime(11, 0))));
    open(booking);
    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    QDate proposed;
    // Fires as soon as an event loop runs, which is the one of the split dialog. The proposed date
    // is kept for a check after the click and accepted unchanged.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = window->findChild<SplitBookingDialog *>();
        QVERIFY(dialog);
        proposed = dialog->findChild<QDateEdit *>()->date();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("splitButton"), Qt::LeftButton);
    QCOMPARE(proposed, QDate(2027, 6, 3));
    // One signal for each part, the earlier part first; the checks below rely on that order.
    QCOMPARE(updated.count(), 2);
    const Booking first = updated.at(0).first().value<Booking>();
    const Booking second = updated.at(1).first().value<Booking>();
    // Both parts meet at midnight of the split day, so they neither overlap nor leave a gap. The
    // times 15:00 and 11:00 belong to the outer ends.
    QCOMPARE(first.end_date, QDateTime(QDate(2027, 6, 3), QTime(0, 0)));
    QCOMPARE(second.start_date, QDateTime(QDate(2027, 6, 3), QTime(0, 0)));
    QCOMPARE(store->bookings().size(), 2);
    QVERIFY(prompts->titles().contains(QStringLiteral("Erfolg")));
    QVERIFY(!window->isVisible());
}

void TestBookingDetailWindow::icalHoldsThisBookingOnly()
{
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    // A second stay at nearly the same time in the other room. An export that took more than the
    // opened booking would write two events.
    Booking other = Fixtures::stay(1, QDate(2027, 6, 11), 2);
    other.room_id = roomB;
    stored(other);
    open(mine);

    QTemporaryDir dir;
    // The recorder answers the file question with this path, so the export writes into the
    // temporary directory, which is removed at the end of the test.
    prompts->savePath = dir.filePath(QStringLiteral("stay.ics"));
    QTest::mouseClick(button("icalExportButton"), Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Export erfolgreich")});
    QVERIFY(prompts->fileRequests.first().proposedName.endsWith(QStringLiteral("/Buchung_%1.ics").arg(mine.id)));

    // The file is read back with Python's icalendar package, an independent parser. The script
    // takes the path and the expected UID as arguments and fails unless there is exactly one event
    // with that UID.
    const QString script = QStringLiteral(
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "events = [e for e in cal.walk('VEVENT')]\n"
        "assert len(events) == 1, len(events)\n"
        "assert str(events[0]['UID']) == sys.argv[2], events[0]['UID']\n");
    ICALCHECK_RUN(result, script, (QStringList{prompts->savePath, ICalExporter::makeUid(mine.id)}));

    // A cancelled file dialog writes and shows nothing.
    prompts->requests.clear();
    prompts->savePath.clear();
    QTest::mouseClick(button("icalExportButton"), Qt::LeftButton);
    QVERIFY(prompts->requests.isEmpty());
}

void TestBookingDetailWindow::pdfSummaryEscapesValues()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(booking);
    const QString html = window->summaryHtml();
    // The whole name is compared in escaped form, ampersand and quotes included. The next check
    // also forbids a raw <b> anywhere, so the summary itself must not use that tag.
    QVERIFY2(html.contains(QStringLiteral("Gast: Tom &amp; &lt;b&gt;Jerry&lt;/b&gt; &quot;Katz&quot;")), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("<b>")));

    QTemporaryDir dir;
    prompts->savePath = dir.filePath(QStringLiteral("summary.pdf"));
    QTest::mouseClick(button("pdfExportButton"), Qt::LeftButton);
    // A successful PDF export shows no message, unlike the iCal export, which reports its success.
    QVERIFY(prompts->requests.isEmpty());
    // Without pdfinfo the test fails rather than being skipped, so a machine lacking it does not
    // look as if the PDF had been checked.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "pdfinfo is not installed");
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {prompts->savePath});
    QVERIFY(pdfinfo.waitForFinished(60000));
    QCOMPARE(pdfinfo.exitCode(), 0);
    // pdfinfo prints a page count only for a file it could read as a PDF, which says more than the
    // file's mere existence.
    QVERIFY(pdfinfo.readAllStandardOutput().contains("Pages:"));
}

void TestBookingDetailWindow::guestHistoryListsOtherStaysLatestFirst()
{
    stored(Fixtures::stay(1, QDate(2026, 3, 1), 2));
    Booking lost = Fixtures::stay(1, QDate(2026, 8, 1), 1);
    // No room has this id, so the history has to show "Unbekannt" in place of a name and still
    // list the stay.
    lost.room_id = 999;
    lost = stored(lost);
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(mine);
    const QTableView *table = window->m_historyTable;
    // Three stays of this guest are stored, but the opened one is left out. The August stay comes
    // before the March stay although both were stored in date order.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("#%1").arg(lost.id));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Unbekannt"));
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Zimmer 1"));
    // Column 4 holds the nights, two for the stay in March.
    QCOMPARE(cellText(table, 1, 4), QStringLiteral("2"));
}

// A stay booked or moved elsewhere takes its place in the history; the
// chosen row stays chosen.
void TestBookingDetailWindow::guestHistoryFollowsStaysMadeElsewhere()
{
    const Booking earlier = stored(Fixtures::stay(1, QDate(2026, 3, 1), 2));
    const Booking mine = stored(Fixtures::stay(1, QDate(2027, 6, 10), 3));
    open(mine);
    QTableView *table = window->m_historyTable;
    // Chosen before the change, while the earlier stay is alone in row 0.
    table->selectRow(0);
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);

    // Room id 2 is passed on as it is and has to be that of "Zimmer 2". The stay in 2028 is the
    // latest, so it goes in above the chosen row.
    const Booking later = stored(Fixtures::stay(2, QDate(2028, 1, 5), 1));
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("#%1").arg(later.id));
    QCOMPARE(cellText(table, 0, 1), QStringLiteral("Zimmer 2"));
    // A renamed room has to show in rows already listed. The room is copied, changed and written
    // back, so its other fields stay as they were.
    Room renamed = *store->reference().roomById(roomA);
    renamed.name = QStringLiteral("Gartenzimmer");
    store->reference().updateRoom(renamed);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Gartenzimmer"));

    // A reset would clear the selection. The rows must therefore be inserted and changed in place,
    // and the chosen stay moves from row 0 to row 1 with its selection.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(RecordView::currentId(table), earlier.id);
    QVERIFY(table->selectionModel()->isRowSelected(1, QModelIndex()));
}

// A payment, a service and a letter recorded in another window (here
// straight in the model) show in the open window without its activation.
void TestBookingDetailWindow::recordsMadeElsewhereShowAtOnce()
{
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), 2);
    booking.setPricePerNight(100.0);
    booking = stored(booking);
    open(booking);
    // Active before the records come, as a window the user looks at.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Counts taken before the change, so the checks after it speak only of what was added.
    const int extras = window->m_extrasModel->rowCount();
    const int groups = window->m_correspondenceTree->model()->rowCount();

    // The amount is in cents: 3000 shows as 30,00. The service further down costs 1500, that is
    // 15,00.
    Payment payment;
    payment.booking_id = booking.id;
    payment.amount_cents = 3000;
    payment.payment_date = QDateTime(QDate(2027, 6, 1), QTime(0, 0));
    payment.method = QStringLiteral("Bar");
    store->records().addPayment(payment);
    Service service;
    service.booking_id = booking.id;
    service.description = QStringLiteral("Frühstück");
    service.unit_price = 1500;
    store->records().addService(service);
    Correspondence letter;
    letter.booking_id = booking.id;
    letter.type = QStringLiteral("Brief");
    letter.subject = QStringLiteral("Anreise");
    letter.date = QDateTime(QDate(2027, 6, 2), QTime(9, 0));
    store->records().addCorrespondence(letter);

    // The waiting checks let the event loop run, since the window may bring its tables and figures
    // up to date only after the store's calls have returned.
    QTRY_COMPARE(window->m_paymentsModel->rowCount(), 1);
    // The figures follow once the change notice is over.
    QTRY_VERIFY(window->m_paidLabel->text().startsWith(QStringLiteral("30,00 ")));
    QTRY_COMPARE(window->m_extrasModel->rowCount(), extras + 1);
    const QModelIndex letters = treeGroup(QStringLiteral("Briefe / E-Mails"));
    QVERIFY(letters.isValid());
    // The group for letters is there even while empty, so the letter adds an entry to it and no
    // new group.
    QCOMPARE(window->m_correspondenceTree->model()->rowCount(), groups);
    QCOMPARE(window->m_correspondenceTree->model()->rowCount(letters), 1);
}

// A payment and a service recorded elsewhere join their tables without a
// reset: the chosen payment stays chosen, the services keep their combos.
void TestBookingDetailWindow::recordsMadeElsewhereKeepTheSelection()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    Payment payment;
    payment.booking_id = booking.id;
    payment.setAmount(30.0);
    const int chosen = store->records().addPayment(payment);
    Service service;
    service.booking_id = booking.id;
    service.description = QStringLiteral("Frühstück");
    store->records().addService(service);
    open(booking);
    window->m_paymentsTable->selectRow(0);
    // Column 4 of a service row holds a combo box set as index widget. Such widgets die with a
    // model reset, so finding the same one later proves that the row was left alone.
    const QPointer<QWidget> unitCombo = window->m_extrasTable->indexWidget(window->m_extrasModel->index(0, 4));
    QVERIFY(unitCombo);
    QSignalSpy paymentResets(window->m_paymentsModel, &QAbstractItemModel::modelReset);
    QSignalSpy serviceResets(window->m_extrasModel, &QAbstractItemModel::modelReset);

    // The same struct is added once more with another amount; the store is expected to make a
    // second record of it.
    payment.setAmount(12.0);
    store->records().addPayment(payment);
    store->records().addService(service);

    QCOMPARE(window->m_paymentsModel->rowCount(), 2);
    QCOMPARE(window->m_extrasModel->rowCount(), 2);
    QCOMPARE(paymentResets.count() + serviceResets.count(), 0);
    // Checked by id and not by row alone, since a different payment could have slipped into the
    // chosen row.
    QCOMPARE(window->m_paymentsModel->idAt(window->m_paymentsTable->currentIndex().row()), chosen);
    QVERIFY(window->m_paymentsTable->selectionModel()->isRowSelected(0, QModelIndex()));
    QCOMPARE(window->m_extrasTable->indexWidget(window->m_extrasModel->index(0, 4)), unitCombo.data());
    // The new row needs a unit box of its own too, not just the rows that were there when the
    // window opened.
    QVERIFY(window->m_extrasTable->indexWidget(window->m_extrasModel->index(1, 4)));
}

// Extras count in what is still open on the payments tab.
void TestBookingDetailWindow::serviceMadeElsewhereCountsAsOpen()
{
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), 2);
    booking.setPricePerNight(100.0);
    booking = stored(booking);
    open(booking);
    const CurrencyFormat money = CurrencyFormat::fromDataStore(store.get());
    // Two nights at 100 make 200 open. The service at 15.00 below raises that to 215.
    QCOMPARE(window->m_paymentsOpenLabel->text(), QStringLiteral("Offen: %1").arg(money.format(200.0)));

    Service service;
    service.booking_id = booking.id;
    service.description = QStringLiteral("Frühstück");
    service.unit_price = 1500;
    store->records().addService(service);
    // Compared without waiting, so the label has to be up to date by the time addService()
    // returns.
    QCOMPARE(window->m_paymentsOpenLabel->text(), QStringLiteral("Offen: %1").arg(money.format(215.0)));
}

void TestBookingDetailWindow::paymentsAreAddedAndDeleted()
{
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), 2);
    booking.setPricePerNight(100.0);
    booking = stored(booking);
    // Puts the usual payment methods into the store; the dialog's list and its default "Bar" come
    // from there.
    store->reference().ensureDefaultPaymentMethods();
    open(booking);
    bool answered = false;
    onDialog(QStringLiteral("addPaymentDialog"), [&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Zahlung hinzufügen"));
        // "PDF Export" leaves the dialog open; the save question is cancelled.
        buttonNamed(dialog, "PDF Export")->click();
        QCOMPARE(prompts->fileRequests.size(), 1);
        // The shared form: what is open, the house's methods with its default.
        QVERIFY(dialog->findChild<PaymentForm *>(QStringLiteral("paymentForm")));
        auto *amount = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("paymentAmount"));
        // The dialog proposes what is still open: two nights at 100 with nothing paid yet.
        QCOMPARE(amount->value(), 200.0);
        auto *method = dialog->findChild<QComboBox *>(QStringLiteral("paymentMethod"));
        QCOMPARE(method->currentText(), QStringLiteral("Bar"));
        dialog->findChild<QDateEdit *>()->setDate(QDate(2027, 6, 9));
        amount->setValue(50.0);
        method->setCurrentText(QStringLiteral("EC-Karte"));
        dialog->findChild<QLineEdit *>(QStringLiteral("paymentNotes"))->setText(QStringLiteral("Anzahlung"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        answered = true;
    });
    QTest::mouseClick(button("addPaymentButton"), Qt::LeftButton);
    QCOMPARE(window->m_paymentsModel->rowCount(), 1);
    // Shows that the dialog code ran to its end. A failing check inside the lambda returns from
    // the lambda only, not from the test.
    QVERIFY(answered);
    QCOMPARE(store->records().totalPaidForBooking(booking.id), 50.0);
    const Payment payment = store->records().paymentsForBooking(booking.id).first();
    // The dialog asks for a day without a time, so the payment is stored at midnight.
    QCOMPARE(payment.payment_date, QDateTime(QDate(2027, 6, 9), QTime(0, 0)));
    QCOMPARE(payment.method, QStringLiteral("EC-Karte"));
    QCOMPARE(cellText(window->m_paymentsTable, 0, 2), QStringLiteral("EC-Karte"));
    QCOMPARE(payment.notes, QStringLiteral("Anzahlung"));
    QVERIFY(window->m_paidLabel->text().startsWith(QStringLiteral("50,00 ")));
    // Of the 200 for the stay 50 are paid, which leaves 150.
    QVERIFY(window->m_openLabel->text().startsWith(QStringLiteral("150,00 ")));

    window->m_paymentsTable->setCurrentIndex(window->m_paymentsModel->index(0, 0));
    // The first answer declines and must leave the payment in place. The row stays current, so the
    // second click concerns the same payment.
    prompts->answers = {QMessageBox::No};
    QTest::mouseClick(button("deletePaymentButton"), Qt::LeftButton);
    QCOMPARE(window->m_paymentsModel->rowCount(), 1);
    prompts->answers = {QMessageBox::Yes};
    QTest::mouseClick(button("deletePaymentButton"), Qt::LeftButton);
    QCOMPARE(window->m_paymentsModel->rowCount(), 0);
    QCOMPARE(store->records().totalPaidForBooking(booking.id), 0.0);
}

void TestBookingDetailWindow::checkInSavesAndCloses()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2, BookingStatus::Confirmed));
    open(booking);
    // A confirmed stay offers the check-in and not the check-out. After the check-in it is the
    // other way round.
    QVERIFY(button("checkInButton")->isVisibleTo(window));
    QVERIFY(!button("checkOutButton")->isVisibleTo(window));
    QTest::mouseClick(button("checkInButton"), Qt::LeftButton);
    QCOMPARE(store->bookingService().bookingById(booking.id)->status, BookingStatus::CheckedIn);
    QVERIFY(!window->isVisible());

    // Read from the store again, because the local booking still has the status from before the
    // check-in.
    open(*store->bookingService().bookingById(booking.id));
    QVERIFY(!button("checkInButton")->isVisibleTo(window));
    QTest::mouseClick(button("checkOutButton"), Qt::LeftButton);
    QCOMPARE(store->bookingService().bookingById(booking.id)->status, BookingStatus::CheckedOut);

    // Cancel leaves the store alone.
    open(*store->bookingService().bookingById(booking.id));
    window->m_stay->adultsSpin()->setValue(4);
    window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!window->isVisible());
    // The edit to four adults is dropped along with the window: the store keeps the number the
    // booking was created with.
    QCOMPARE(store->bookingService().bookingById(booking.id)->adults, booking.adults);
}

void TestBookingDetailWindow::mainContactChoiceAppliesDiscount_data()
{
    QTest::addColumn<BookingStatus>("status");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<double>("discount");
    // Each row sets both keys to the same value. The last one shows that a key for cancelled stays
    // has no effect: the setting is on and the discount still stays at 0.
    QTest::newRow("tentative with the setting") << BookingStatus::Tentative << true << 10.0;
    QTest::newRow("tentative without it") << BookingStatus::Tentative << false << 0.0;
    QTest::newRow("cancelled has no key") << BookingStatus::Cancelled << true << 0.0;
}

void TestBookingDetailWindow::mainContactChoiceAppliesDiscount()
{
    QFETCH(BookingStatus, status);
    QFETCH(bool, setting);
    QFETCH(double, discount);
    QVariantMap settings;
    settings.insert(QStringLiteral("discount_contact_tentative"), setting);
    settings.insert(QStringLiteral("discount_contact_cancelled"), setting);
    // Set before the window opens, so it holds whether the window reads the settings at the start
    // or at the choice.
    store->setSettings(ModelData::BookingSettings, settings);
    Guest regular = Fixtures::namedGuest(QStringLiteral("Ida"), QStringLiteral("Stamm"));
    regular.discount = 10.0;
    regular.id = store->guestService().addGuest(regular);
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2, status));
    open(booking);

    GuestChooser::Request asked;
    // Stands in for the chooser window: it notes what was asked for and hands the regular guest
    // back at once, inside the click.
    window->m_services.guestChooser = [&](const GuestChooser::Request &request, const GuestChooser::Chosen &chosen) {
        asked = request;
        chosen(regular);
    };
    QTest::mouseClick(button("mainContactButton"), Qt::LeftButton);
    // The hook refers to locals of this test, so it is taken off as soon as the click is done with
    // it.
    window->m_services.guestChooser = {};
    QCOMPARE(asked.store, store.get());
    QCOMPARE(asked.bookingId, booking.id);
    QCOMPARE(window->m_mainContactEdit->text(), QStringLiteral("Ida Stamm"));
    // The guest's own discount of 10 is taken over only where the status and its setting allow it;
    // otherwise the box stays at 0.
    QCOMPARE(window->m_discountSpin->value(), discount);
    // The choice reaches the store with the save only.
    QCOMPARE(store->bookingService().bookingById(booking.id)->guest_id, guestId);
    pressSave();
    QCOMPARE(store->bookingService().bookingById(booking.id)->guest_id, regular.id);
}

void TestBookingDetailWindow::leavingWithEditsAsks_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<bool>("contactStored");
    // NoButton is a filler here: an untouched window closes without a question, so no answer is
    // used up.
    QTest::newRow("untouched, Escape") << "" << "escape" << int(QMessageBox::NoButton) << false << false;
    QTest::newRow("contact, Escape, Abbrechen") << "contact" << "escape" << int(QMessageBox::Cancel) << true << false;
    QTest::newRow("contact, Escape, Nein") << "contact" << "escape" << int(QMessageBox::No) << false << false;
    // The only row that stores the change: Cancel is pressed, but the question whether to save is
    // answered with Yes.
    QTest::newRow("contact, Abbrechen, Ja") << "contact" << "cancel" << int(QMessageBox::Yes) << false << true;
    QTest::newRow("notes, closed, Abbrechen") << "notes" << "close" << int(QMessageBox::Cancel) << true << false;
}

void TestBookingDetailWindow::leavingWithEditsAsks()
{
    QFETCH(QString, edit);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(bool, contactStored);
    Guest other = Fixtures::namedGuest(QStringLiteral("Ida"), QStringLiteral("Stamm"));
    other.id = store->guestService().addGuest(other);
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2, BookingStatus::Confirmed));
    open(booking);
    if (edit == QLatin1String("contact"))
        window->setMainContact(other);
    else if (edit == QLatin1String("notes"))
        window->m_notesEdit->setPlainText(QStringLiteral("Spätanreise"));
    // The answer travels through the data table as a plain int and is turned back into a button
    // here.
    prompts->answers = {QMessageBox::StandardButton(answer)};

    leaveEditor(*window, how);
    if (edit.isEmpty()) {
        QVERIFY(prompts->requests.isEmpty());
    } else {
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Ungespeicherte Änderungen")});
        QCOMPARE(prompts->requests.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
    // The window may be deleted by now, so the pointer is tested before it is used; a deleted
    // window counts as not open.
    QCOMPARE(window && window->isVisible(), staysOpen);
    // The notes row leaves the contact alone, so it too expects the first guest.
    QCOMPARE(store->bookingService().bookingById(booking.id)->guest_id, contactStored ? other.id : guestId);
}

void TestBookingDetailWindow::accommodationRowEditsThePrice_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("price");
    QTest::newRow("German amount") << 2 << QStringLiteral("12,50 €") << 12.5;
    // The dot groups thousands and the comma marks the decimals, so the text has to give 1234.5
    // and not 1.2345.
    QTest::newRow("grouped, as shown") << 2 << QStringLiteral("1.234,50 €") << 1234.5;
    QTest::newRow("negative") << 2 << QStringLiteral("-5") << 0.0;
    // Text that holds no number keeps the old price of 80, while a negative amount becomes 0.
    QTest::newRow("no number") << 2 << QStringLiteral("viel") << 80.0;
    // A discount typed into column 3 is an amount per night and comes off the price: 80 less 20
    // gives 60. Taking 95 off 80 would be negative, so the price stops at 0.
    QTest::newRow("discount") << 3 << QStringLiteral("20") << 60.0;
    QTest::newRow("discount beyond the price") << 3 << QStringLiteral("95") << 0.0;
}

void TestBookingDetailWindow::accommodationRowEditsThePrice()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(double, price);
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), 3);
    booking.setPricePerNight(80.0);
    open(stored(booking));
    QTableWidget *table = window->m_accommodationTable;
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("80,00 €"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("Zimmer 1"));
    table->item(0, column)->setText(text);
    // The row is filled anew from the working copy.
    QTRY_COMPARE(table->item(0, 2)->text(), CurrencyFormat().format(price));
    // The discount is worked into the price and its cell goes back to zero. Were it kept, the next
    // edit would take it off again.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("0,00 €"));
    QCOMPARE(window->workingBooking().pricePerNight(), price);
    // Table, stay form and working copy show one price, so an edit in the table has to reach the
    // form as well.
    QCOMPARE(window->m_stay->priceEdit()->value(), price);
    // Text that cannot be used is dropped without a message box.
    QVERIFY(prompts->requests.isEmpty());
}

void TestBookingDetailWindow::priceUpdateUsesBasePriceAndDiscount()
{
    RoomType type;
    type.name = QStringLiteral("Suite");
    // The base price belongs to the room type, which the room refers to by id. The booking's own
    // price of 80 differs from it, so the result tells which of the two was used.
    type.setBasePrice(100.0);
    Room suite;
    suite.name = QStringLiteral("Suite 1");
    suite.room_type_id = store->reference().addRoomType(type);
    Booking booking = Fixtures::stay(store->reference().addRoom(suite), QDate(2027, 6, 10), 3);
    booking.setPricePerNight(80.0);
    open(stored(booking));
    window->m_discountSpin->setValue(10.0);
    QTest::mouseClick(window->m_updatePriceButton, Qt::LeftButton);
    // 100 less 10 % is 90. The second press gives 90 again, because it starts from the base price
    // and not from the result of the first.
    QCOMPARE(window->workingBooking().pricePerNight(), 90.0);
    QTest::mouseClick(window->m_updatePriceButton, Qt::LeftButton);
    QCOMPARE(window->workingBooking().pricePerNight(), 90.0);

    // Without a base price each press takes the discount off again.
    Booking plain = Fixtures::stay(1, QDate(2027, 7, 10), 3);
    plain.setPricePerNight(80.0);
    plain = stored(plain);
    open(plain);
    window->m_discountSpin->setValue(10.0);
    QTest::mouseClick(window->m_updatePriceButton, Qt::LeftButton);
    // The discount is a percentage: 80 less 10 % is 72, and the second press makes it 64.80.
    QCOMPARE(window->workingBooking().pricePerNight(), 72.0);
    QTest::mouseClick(window->m_updatePriceButton, Qt::LeftButton);
    QCOMPARE(window->workingBooking().pricePerNight(), 64.8);
    pressSave();
    QCOMPARE(store->bookingService().bookingById(plain.id)->pricePerNight(), 64.8);
}

void TestBookingDetailWindow::stayEditsOfTheServicesTabReachTheSave()
{
    VatRate reduced;
    reduced.rate = 7.0;
    // Both rates go into the store before the window opens, since the VAT box is searched for 19.0
    // further down.
    store->reference().saveVatRate(reduced);
    VatRate full;
    full.rate = 19.0;
    store->reference().saveVatRate(full);
    Booking booking = Fixtures::stay(1, QDate(2027, 6, 10), 3);
    // A unit that the box does not offer, to see whether opening the window replaces it.
    booking.price_unit = QStringLiteral("pro Stück");
    booking.adults = 2;
    booking.children = 1;
    booking = stored(booking);
    open(booking);

    // A unit the list lacks shows the first entry and stays until one is picked.
    auto *unit = qobject_cast<QComboBox *>(window->m_accommodationTable->cellWidget(0, 4));
    QVERIFY(unit);
    QCOMPARE(unit->currentText(), QStringLiteral("pro Nacht"));
    // Showing the first entry must not count as a choice, or a mere save would change the unit of
    // an old booking.
    QCOMPARE(window->workingBooking().price_unit, QStringLiteral("pro Stück"));
    unit->setCurrentText(QStringLiteral("Pauschale"));

    window->m_cityTaxSpin->setValue(2.5);
    // The tax is charged per person and night: 2.50 for two adults and one child over three nights
    // makes 22.50.
    QCOMPARE(window->m_cityTaxTotalLabel->text(), QStringLiteral("22,50 €"));

    QTableWidget *ages = window->m_ageDiscountTable;
    // Column 1 is the discount for children and column 2 their number. The percent sign and the
    // decimal comma have to be understood, and a negative number counts as none.
    ages->item(0, 1)->setText(QStringLiteral("12,5 %"));
    ages->item(0, 2)->setText(QStringLiteral("-3"));
    QCOMPARE(window->m_stay->childrenSpin()->value(), 0);
    QCOMPARE(window->m_stay->adultsSpin()->value(), 2);

    window->m_vatCombo->setCurrentIndex(window->m_vatCombo->findData(19.0));
    QCOMPARE(window->workingBooking().vat_rate, 19.0);

    // Column 1 of the stay's row is the departure. Moving it to 15 June has to carry over into the
    // form and gives five nights from 10 June.
    window->m_accommodationTable->item(0, 1)->setText(QStringLiteral("15.06.2027"));
    QCOMPARE(window->m_stay->departureEdit()->date(), QDate(2027, 6, 15));
    QCOMPARE(window->m_stay->nightsLabel()->text(), QStringLiteral("5"));

    pressSave();
    // Every edit above was made in a different widget; one save has to bring them all to the
    // store.
    const Booking *saved = store->bookingService().bookingById(booking.id);
    QCOMPARE(saved->price_unit, QStringLiteral("Pauschale"));
    QCOMPARE(saved->cityTaxPerNight(), 2.5);
    QCOMPARE(saved->child_discount_rate, 12.5);
    QCOMPARE(saved->children, 0);
    QCOMPARE(saved->vat_rate, 19.0);
    QCOMPARE(saved->end_date.date(), QDate(2027, 6, 15));
}

void TestBookingDetailWindow::extrasAreAddedEditedAndDeleted()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    // Three services are stored, but the stay itself and the tax have rows elsewhere, so only the
    // package counts as an extra.
    for (const char *category : {"accommodation", "tax", "package"}) {
        Service service;
        service.booking_id = booking.id;
        service.category = QLatin1String(category);
        service.description = QLatin1String(category);
        store->records().addService(service);
    }
    open(booking);
    ExtraServicesView *extras = window->m_extrasTable;
    BookingServiceListModel *extrasModel = window->m_extrasModel;
    QCOMPARE(extrasModel->rowCount(), 1);
    QCOMPARE(cellText(extras, 0, 5), QStringLiteral("package"));

    // The dialog is matched by its empty object name. Its title is checked first to make sure that
    // it is the right one.
    onDialog(QString(), [](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Leistung hinzufügen"));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("servicePrice"))->setValue(15.0);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("serviceDiscount"))->setValue(2.0);
        dialog->findChild<QComboBox *>()->setCurrentText(QStringLiteral("pro Tag"));
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Frühstück"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("addServiceButton"), Qt::LeftButton);
    QCOMPARE(extrasModel->rowCount(), 2);
    // The new service is the last one in the store and, as it comes after the package, row 1 of
    // the table.
    const Service added = store->records().servicesForBooking(booking.id).last();
    QCOMPARE(added.description, QStringLiteral("Frühstück"));
    QCOMPARE(added.unitPrice(), 15.0);
    QCOMPARE(added.discountAmount(), 2.0);
    QCOMPARE(added.price_unit, QStringLiteral("pro Tag"));
    // The dialog does not ask for the category; it must not be one of those the extras list leaves
    // out.
    QCOMPARE(added.category, QStringLiteral("extra"));
    // Breakfast is taxed at the full rate of its own, not the stay's 7 %.
    QCOMPARE(added.vat_rate, 19.0);
    QCOMPARE(added.quantity, 1);

    // A new amount survives a following change of the unit.
    extrasModel->setData(extrasModel->index(1, 2), QStringLiteral("18,40"));
    // The unit is changed in the combo box inside the row. Writing it back must not bring along
    // the price the row had before the edit.
    qobject_cast<QComboBox *>(extras->indexWidget(extrasModel->index(1, 4)))->setCurrentText(QStringLiteral("Pauschale"));
    Service edited = store->records().servicesForBooking(booking.id).last();
    QCOMPARE(edited.unitPrice(), 18.4);
    QCOMPARE(edited.price_unit, QStringLiteral("Pauschale"));
    // A text that is no date is not stored, so the service stays without a start date.
    extrasModel->setData(extrasModel->index(1, 0), QStringLiteral("kein Datum"));
    QVERIFY(!store->records().servicesForBooking(booking.id).last().from_date.isValid());

    // The button works on the current row, here the added service. Four are stored until the
    // question is answered with Yes; then the first three are left.
    extras->setCurrentIndex(extrasModel->index(1, 5));
    prompts->answers = {QMessageBox::No};
    QTest::mouseClick(button("deleteServiceButton"), Qt::LeftButton);
    QCOMPARE(store->records().servicesForBooking(booking.id).size(), 4);
    extras->setCurrentIndex(extrasModel->index(1, 5));
    prompts->answers = {QMessageBox::Yes};
    QTest::mouseClick(button("deleteServiceButton"), Qt::LeftButton);
    QCOMPARE(store->records().servicesForBooking(booking.id).size(), 3);
    QCOMPARE(prompts->titles(), (QStringList{"Leistung löschen", "Leistung löschen"}));
}

void TestBookingDetailWindow::perPersonExtraCountsThePersons()
{
    // Breakfast for two adults over two nights, the stay itself unpriced.
    Booking stay = Fixtures::stay(1, QDate(2027, 6, 10), 2);
    stay.adults = 2;
    const Booking booking = stored(stay);
    open(booking);
    onDialog(QString(), [](QDialog *dialog) {
        auto *quantity = dialog->findChild<QSpinBox *>(QStringLiteral("serviceQuantity"));
        // The quantity starts at 1 and follows the choice of a unit per person: with two adults it
        // becomes 2.
        QCOMPARE(quantity->value(), 1);
        dialog->findChild<QComboBox *>()->setCurrentText(QStringLiteral("pro Nacht/Person"));
        QCOMPARE(quantity->value(), 2);
        // The date edits are told apart by their order, the start first and the end second. 10 to
        // 12 June makes two nights.
        const QList<QDateEdit *> days = dialog->findChildren<QDateEdit *>();
        days.at(0)->setDate(QDate(2027, 6, 10));
        days.at(1)->setDate(QDate(2027, 6, 12));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("servicePrice"))->setValue(12.5);
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Frühstück"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("addServiceButton"), Qt::LeftButton);
    const Service breakfast = store->records().servicesForBooking(booking.id).last();
    QCOMPARE(breakfast.quantity, 2);
    // 12.50 for two persons over two nights is 50.00, held as 5000 cents.
    QCOMPARE(breakfast.totalPriceCents(), 5000);

    const CurrencyFormat money = CurrencyFormat::fromDataStore(store.get());
    ExtraServicesView *extras = window->m_extrasTable;
    BookingServiceListModel *extrasModel = window->m_extrasModel;
    QCOMPARE(extrasModel->headerData(BookingServiceListModel::Quantity, Qt::Horizontal).toString(), QStringLiteral("Menge"));
    QCOMPARE(cellText(extras, 0, BookingServiceListModel::Quantity), QStringLiteral("2"));
    QCOMPARE(cellText(extras, 0, BookingServiceListModel::Total), money.format(50.0));
    // The total is worked out from the other columns, so it must not accept typing.
    QVERIFY(!(extrasModel->flags(extrasModel->index(0, BookingServiceListModel::Total)) & Qt::ItemIsEditable));
    // The stay has no price, so the total of the window is that of the breakfast alone.
    QCOMPARE(window->m_totalLabel->text(), money.formatWithCode(50.0, QStringLiteral("EUR")));

    // The invoice made at check-out bills what the list shows.
    const int invoiceId = CheckOutInvoice::create(*store, booking.id);
    const Invoice *invoice = store->invoicing().invoiceById(invoiceId);
    QVERIFY(invoice);
    // The unpriced stay gives no position of its own, which leaves the breakfast as the only one.
    QCOMPARE(invoice->positions.size(), 1);
    QCOMPARE(invoice->positions.first().label, QStringLiteral("Frühstück"));
    QCOMPARE(invoice->positions.first().total_amount, 5000);

    // The quantity is typed into its cell; less than one is refused.
    QVERIFY(extrasModel->setData(extrasModel->index(0, BookingServiceListModel::Quantity), QStringLiteral("3")));
    // Three persons at 12.50 over two nights make 75.00. The cell, the store and the total of the
    // window have to follow the new quantity together.
    QCOMPARE(store->records().servicesForBooking(booking.id).last().totalPriceCents(), 7500);
    QCOMPARE(cellText(extras, 0, BookingServiceListModel::Total), money.format(75.0));
    QCOMPARE(window->m_totalLabel->text(), money.formatWithCode(75.0, QStringLiteral("EUR")));
    for (const char *refused : {"0", "zwei", "-1"}) {
        // Each refused text must make setData() return false and leave the cell at 3, whether it
        // is too small or no number at all.
        QVERIFY(!extrasModel->setData(extrasModel->index(0, BookingServiceListModel::Quantity), QLatin1String(refused)));
        QCOMPARE(cellText(extras, 0, BookingServiceListModel::Quantity), QStringLiteral("3"));
    }
}

void TestBookingDetailWindow::downPaymentsAreDeletedWithoutQuestion()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    Payment payment;
    // Recorded before the window opens, so the table has to be filled from the store at the start.
    payment.booking_id = booking.id;
    payment.payment_date = QDateTime(QDate(2027, 5, 1), QTime(0, 0));
    payment.setAmount(40.0);
    payment.method = QStringLiteral("Überweisung");
    store->records().addPayment(payment);
    open(booking);
    QTableView *down = window->m_downPaymentTable;
    BookingPaymentListModel *downModel = window->m_downPaymentsModel;
    QCOMPARE(downModel->rowCount(), 1);
    QCOMPARE(cellText(down, 0, 1), QStringLiteral("40,00 €"));
    QCOMPARE(cellText(down, 0, 2), QStringLiteral("Überweisung"));

    onDialog(QStringLiteral("addPaymentDialog"), [this](QDialog *dialog) {
        // OK on nothing says why and keeps the dialog open.
        auto *amount = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("paymentAmount"));
        // An amount of 0 is refused with a message, and the dialog stays usable: a corrected
        // amount is accepted afterwards.
        amount->setValue(0.0);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(prompts->lastText(), QStringLiteral("Bitte einen Betrag größer 0 eingeben."));
        // The message was expected. It is cleared so that the check at the end sees only what the
        // deletion would have asked.
        prompts->requests.clear();
        amount->setValue(10.0);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(button("addDownPaymentButton"), Qt::LeftButton);
    QCOMPARE(store->records().paymentsForBooking(booking.id).size(), 2);

    window->refreshServicesTable();
    // Row 0 is the payment of 40. With it gone, the 10 from the dialog are left, which proves that
    // the right one was deleted.
    down->setCurrentIndex(downModel->index(0, 0));
    QTest::mouseClick(button("deleteDownPaymentButton"), Qt::LeftButton);
    QCOMPARE(store->records().totalPaidForBooking(booking.id), 10.0);
    QCOMPARE(downModel->rowCount(), 1);
    // Deleting here asks nothing, unlike the delete button for payments, which wants a Yes first.
    QVERIFY(prompts->requests.isEmpty());
}

void TestBookingDetailWindow::correspondenceTreeGroupsDocuments()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    open(booking);
    QTreeView *tree = window->m_correspondenceTree;
    // Without any documents two groups are already there. The others appear with their first
    // entry.
    QCOMPARE(treeGroups(), (QStringList{"Korrekturrechnung", "Briefe / E-Mails"}));

    Offer offer;
    offer.booking_id = booking.id;
    offer.offer_number = QStringLiteral("AN-1");
    offer.issue_date = QDateTime(QDate(2027, 5, 2), QTime(9, 0));
    offer.valid_until = QDateTime(QDate(2027, 5, 20), QTime(0, 0));
    store->documents().addOffer(offer);
    Confirmation confirmation;
    confirmation.booking_id = booking.id;
    confirmation.confirmation_number = QStringLiteral("BE-1");
    confirmation.issue_date = offer.issue_date;
    store->documents().addConfirmation(confirmation);
    Invoice invoice;
    invoice.booking_id = booking.id;
    invoice.invoice_number = QStringLiteral("RE-1");
    invoice.issue_date = offer.issue_date;
    invoice.setTotalAmount(100.0);
    store->invoicing().addInvoice(invoice);
    // A copy with a negative total is what makes an invoice a correction. It has no number, so its
    // text has to do without one.
    Invoice correction = invoice;
    correction.invoice_number.clear();
    correction.setTotalAmount(-25.0);
    store->invoicing().addInvoice(correction);
    // "mail" in lower case still counts as a letter or e-mail, while "Notiz" is not listed at all;
    // hence two entries out of three.
    for (const char *type : {"Brief", "mail", "Notiz"}) {
        Correspondence entry;
        entry.booking_id = booking.id;
        entry.type = QLatin1String(type);
        entry.date = offer.issue_date;
        store->records().addCorrespondence(entry);
    }

    // The documents join the open tree, each group showing with its first.
    QCOMPARE(treeGroups(), (QStringList{"Angebote", "Bestätigungen", "Rechnungen", "Korrekturrechnung",
                                        "Briefe / E-Mails"}));
    // Group rows are headings: they cannot be selected, and they open by themselves so that a new
    // document is in sight.
    QVERIFY(!(treeGroup(QStringLiteral("Angebote")).flags() & Qt::ItemIsSelectable));
    QVERIFY(tree->isExpanded(treeGroup(QStringLiteral("Angebote"))));
    QCOMPARE(treeEntry(QStringLiteral("Angebote"), 0).data().toString(),
             IconFont::glyph(IconFont::Icon::Document)
                 + QStringLiteral("  Nr. AN-1 vom 02.05.2027 | Gültig bis: 20.05.2027 | Offen"));
    QCOMPARE(treeEntry(QStringLiteral("Bestätigungen"), 0).data(BookingCorrespondenceTreeModel::KindRole).toString(),
             QStringLiteral("bestätigung"));
    const QAbstractItemModel *model = tree->model();
    const QModelIndex invoices = treeGroup(QStringLiteral("Rechnungen"));
    QCOMPARE(model->rowCount(invoices), 2);
    QCOMPARE(model->index(0, 0, invoices).data().toString(),
             IconFont::glyph(IconFont::Icon::InvoicesPaid) + QStringLiteral("  Nr. RE-1 vom 02.05.2027 | Offen"));
    // The colour of an invoice that is still open.
    QCOMPARE(model->index(0, 0, invoices).data(Qt::ForegroundRole).value<QColor>(), QColor(244, 67, 54));
    const QModelIndex corrections = treeGroup(QStringLiteral("Korrekturrechnung"));
    QCOMPARE(model->rowCount(corrections), 1);
    // The amount of a correction is shown without its sign: a total of -25 reads 25,00 €.
    QCOMPARE(model->index(0, 0, corrections).data().toString(),
             IconFont::glyph(IconFont::Icon::ArrowBack) + QStringLiteral("  Rechnung vom 02.05.2027 (Korrektur: 25,00 €)"));
    // The correction is the second invoice, listed under both groups.
    const int correctionId = model->index(0, 0, corrections).data(BookingCorrespondenceTreeModel::IdRole).toInt();
    QCOMPARE(model->index(1, 0, invoices).data(BookingCorrespondenceTreeModel::IdRole).toInt(), correctionId);
    const QModelIndex letters = treeGroup(QStringLiteral("Briefe / E-Mails"));
    QCOMPARE(model->rowCount(letters), 2);
    QCOMPARE(model->index(1, 0, letters).data().toString(), IconFont::glyph(IconFont::Icon::Mail) + QStringLiteral("  mail vom 02.05.2027"));

    // Double-clicks open the viewers through the program's hook.
    QList<QPair<BookingDocuments::Stored, int>> viewed;
    // Set on the open window, because `services` was handed over when it was built. The hook notes
    // kind and id in place of opening a viewer.
    window->m_services.documentViewer = [&](BookingDocuments::Stored kind, DataStore *, int id, QWidget *) {
        viewed.append({kind, id});
    };
    // The signals are sent one by one, so the recorded calls come in the same order as the entries
    // named here.
    for (const QModelIndex &entry : {model->index(0, 0, invoices), model->index(0, 0, corrections),
                                     treeEntry(QStringLiteral("Angebote"), 0),
                                     treeEntry(QStringLiteral("Bestätigungen"), 0)})
        emit tree->doubleClicked(entry);
    QCOMPARE(viewed.size(), 4);
    QCOMPARE(viewed.at(0).first, BookingDocuments::Stored::Invoice);
    QCOMPARE(viewed.at(1).second, correctionId);
    QCOMPARE(viewed.at(2).first, BookingDocuments::Stored::Offer);
    QCOMPARE(viewed.at(3).first, BookingDocuments::Stored::Confirmation);
    // Its menu offers the viewer too, not the letter form.
    const QList<QPair<QString, QString>> menu =
        window->correspondenceMenuEntries(treeEntry(QStringLiteral("Bestätigungen"), 0));
    // Each menu entry is a pair of its text and the key of its action; the key is compared, as it
    // does not depend on the language.
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.first().second, QStringLiteral("show_confirmation"));
    // Taken off before the test ends, since the hook refers to the local list.
    window->m_services.documentViewer = {};
}

void TestBookingDetailWindow::documentsMadeElsewhereFollowInTheTree_data()
{
    // Each row names a change, the groups expected after it, one group to look into with its
    // number of entries, and how the text of the chosen invoice has to end.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("chosenEnds");

    const QStringList mine{"Angebote", "Rechnungen", "Korrekturrechnung", "Briefe / E-Mails"};
    const QString open = QStringLiteral("| Offen");
    QTest::newRow("letter added") << "add letter" << mine << "Briefe / E-Mails" << 2 << open;
    // A note is not listed, so retyping the letter removes it from the tree, while the group
    // stays, now empty.
    QTest::newRow("letter retyped as a note") << "retype letter" << mine << "Briefe / E-Mails" << 0 << open;
    QTest::newRow("correction added") << "add correction" << mine << "Korrekturrechnung" << 1 << open;
    // The chosen invoice itself changes here: its text has to be updated in place without losing
    // the selection.
    QTest::newRow("invoice paid") << "pay invoice" << mine << "Rechnungen" << 1
                                  << QStringLiteral("Bezahlt am: 20.06.2027");
    // A group above the chosen entry comes and goes.
    QTest::newRow("confirmation added") << "add confirmation"
                                        << QStringList{"Angebote", "Bestätigungen", "Rechnungen",
                                                       "Korrekturrechnung", "Briefe / E-Mails"}
                                        << "Bestätigungen" << 1 << open;
    // The group of offers goes with its only entry, and the groups below move up by one, the one
    // with the chosen invoice among them.
    QTest::newRow("last offer removed") << "remove offer"
                                        << QStringList{"Rechnungen", "Korrekturrechnung", "Briefe / E-Mails"}
                                        << "Rechnungen" << 1 << open;
}

// A document made, changed or removed in another window shows in its group
// at once, with no reset of the tree: the chosen invoice stays chosen.
void TestBookingDetailWindow::documentsMadeElsewhereFollowInTheTree()
{
    QFETCH(QString, change);
    QFETCH(QStringList, groups);
    QFETCH(QString, group);
    QFETCH(int, entries);
    QFETCH(QString, chosenEnds);
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    const QDateTime issued(QDate(2027, 5, 2), QTime(9, 0));
    Offer offer;
    offer.booking_id = booking.id;
    offer.offer_number = QStringLiteral("AN-1");
    offer.issue_date = issued;
    const int offerId = store->documents().addOffer(offer);
    Invoice invoice;
    invoice.booking_id = booking.id;
    invoice.invoice_number = QStringLiteral("RE-1");
    invoice.issue_date = issued;
    invoice.setTotalAmount(100.0);
    const int invoiceId = store->invoicing().addInvoice(invoice);
    Correspondence letter;
    letter.booking_id = booking.id;
    letter.type = QStringLiteral("Brief");
    letter.date = issued;
    // The id is kept because the retyping updates this very record; without it the store could not
    // tell which letter is meant.
    letter.id = store->records().addCorrespondence(letter);
    open(booking);
    QTreeView *tree = window->m_correspondenceTree;
    const QAbstractItemModel *model = tree->model();
    // The invoice is chosen before the change. Everything at the end checks that this same entry
    // is still the chosen one.
    tree->setCurrentIndex(treeEntry(QStringLiteral("Rechnungen"), 0));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // Rows and parents must agree through every signal.
    QAbstractItemModelTester tester(window->m_correspondenceModel, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Each branch changes the store directly, as another window would, and leaves the open window
    // to find out by itself.
    if (change == QLatin1String("add letter")) {
        store->records().addCorrespondence(letter);
    } else if (change == QLatin1String("retype letter")) {
        letter.type = QStringLiteral("Notiz");
        store->records().updateCorrespondence(letter);
    } else if (change == QLatin1String("add correction")) {
        Invoice correction = invoice;
        correction.invoice_number = QStringLiteral("KR-1");
        correction.setTotalAmount(-20.0);
        store->invoicing().addInvoice(correction);
    } else if (change == QLatin1String("pay invoice")) {
        store->invoicing().markInvoicePaid(invoiceId, QDate(2027, 6, 20));
    } else if (change == QLatin1String("add confirmation")) {
        Confirmation confirmation;
        confirmation.booking_id = booking.id;
        confirmation.confirmation_number = QStringLiteral("BE-1");
        confirmation.issue_date = issued;
        store->documents().addConfirmation(confirmation);
    } else if (change == QLatin1String("remove offer")) {
        store->documents().deleteOffer(offerId);
    }

    QCOMPARE(treeGroups(), groups);
    QCOMPARE(model->rowCount(treeGroup(group)), entries);
    QVERIFY(tree->isExpanded(treeGroup(group)));
    // A reset would drop the selection and the open groups, so inserting, changing and removing
    // have to be signalled row by row.
    QCOMPARE(resets.count(), 0);
    const QModelIndex chosen = tree->currentIndex();
    // The parent is compared with the group as it is now, since its row may have shifted by the
    // change above it.
    QCOMPARE(chosen.parent(), treeGroup(QStringLiteral("Rechnungen")));
    QCOMPARE(chosen.data(BookingCorrespondenceTreeModel::IdRole).toInt(), invoiceId);
    QVERIFY(tree->selectionModel()->isSelected(chosen));
    QVERIFY2(chosen.data().toString().endsWith(chosenEnds), qPrintable(chosen.data().toString()));
}

void TestBookingDetailWindow::invoicePaidStateNeverPaysTwice()
{
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    Invoice invoice;
    invoice.booking_id = booking.id;
    invoice.invoice_number = QStringLiteral("RE-7");
    invoice.issue_date = QDateTime(QDate(2027, 6, 1), QTime(0, 0));
    invoice.setTotalAmount(200.0);
    const int id = store->invoicing().addInvoice(invoice);
    open(booking);
    // Looks the entry up afresh on every call, because marking the invoice changes the tree and
    // may outdate an index.
    auto invoiceEntry = [this] { return treeEntry(QStringLiteral("Rechnungen"), 0); };
    // Arms an answer to the date question. An invalid day stands for cancelling it.
    auto answerDate = [this](const QDate &day) {
        onDialog(QStringLiteral("paidDateDialog"), [day](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Zahlungsstatus"));
            if (!day.isValid()) {
                dialog->reject();
                return;
            }
            dialog->findChild<QDateEdit *>()->setDate(day);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    };

    QStringList entries;
    // Both helpers are armed before the menu opens: the menu comes first and its entry then leads
    // to the date dialog, each blocking in turn.
    answerDate(QDate(2027, 6, 20));
    onMenu(QStringLiteral("Als bezahlt markieren…"), &entries);
    openMenuOn(invoiceEntry());
    // An open invoice can be marked as paid but offers no change of a paid date. A paid one,
    // below, offers that and the way back.
    QCOMPARE(entries, (QStringList{"Als bezahlt markieren…", "-", "Rechnung anzeigen"}));
    // Marking as paid records one payment along with the date.
    QCOMPARE(store->invoicing().invoiceById(id)->payments.size(), 1);
    QVERIFY(invoiceEntry().data().toString().endsWith(QStringLiteral("Bezahlt am: 20.06.2027")));
    QCOMPARE(window->m_invoicesLabel->text(), QStringLiteral("1 von 1 Rechnung bezahlt"));

    // A new paid date moves the entry that settled the invoice.
    entries.clear();
    answerDate(QDate(2027, 6, 25));
    onMenu(QStringLiteral("Bezahlt am ändern."), &entries);
    openMenuOn(invoiceEntry());
    QCOMPARE(entries, (QStringList{"Als offen markieren", "Bezahlt am ändern.", "-", "Rechnung anzeigen"}));
    const Invoice *paid = store->invoicing().invoiceById(id);
    // The count is the point here: a changed date must move the existing payment. A second one
    // would book another 200 for the same invoice.
    QCOMPARE(paid->payments.size(), 1);
    QCOMPARE(paid->payments.first().amount(), 200.0);
    QCOMPARE(paid->paid_date.date(), QDate(2027, 6, 25));

    // Cancelling the date question changes nothing.
    answerDate(QDate());
    onMenu(QStringLiteral("Bezahlt am ändern."));
    openMenuOn(invoiceEntry());
    QCOMPARE(store->invoicing().invoiceById(id)->paid_date.date(), QDate(2027, 6, 25));

    onMenu(QStringLiteral("Als offen markieren"));
    openMenuOn(invoiceEntry());
    QVERIFY(invoiceEntry().data().toString().endsWith(QStringLiteral("| Offen")));
    // Marking as open takes back the payment as well, so that paying again later starts from zero.
    QVERIFY(store->invoicing().invoiceById(id)->payments.isEmpty());
    QCOMPARE(window->m_invoicesLabel->text(), QStringLiteral("0 von 1 Rechnung bezahlt"));

    // Paid up to the last cent counts as paid without the flag.
    Invoice almost = *store->invoicing().invoiceById(id);
    // One cent short of the total and without any payment entry. The menu offers "Als offen
    // markieren" first, so the invoice is treated as paid.
    almost.paid_amount = almost.total_amount - 1;
    store->invoicing().updateInvoice(almost);
    entries.clear();
    int shown = 0;
    window->m_services.documentViewer = [&](BookingDocuments::Stored, DataStore *, int viewedId, QWidget *) {
        shown = viewedId;
    };
    onMenu(QStringLiteral("Rechnung anzeigen"), &entries);
    openMenuOn(invoiceEntry());
    window->m_services.documentViewer = {};
    QCOMPARE(entries.first(), QStringLiteral("Als offen markieren"));
    // The viewer has to be asked for this invoice by its id.
    QCOMPARE(shown, id);
}

void TestBookingDetailWindow::correspondenceEntryIsEdited_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("status");
    // An amount without a status is stored as open. Without an amount the status stays empty.
    QTest::newRow("amount without status") << 12.0 << QStringLiteral("Offen");
    QTest::newRow("no amount") << 0.0 << QString();
}

void TestBookingDetailWindow::correspondenceEntryIsEdited()
{
    QFETCH(double, amount);
    QFETCH(QString, status);
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    Correspondence letter;
    letter.booking_id = booking.id;
    letter.type = QStringLiteral("Brief");
    letter.subject = QStringLiteral("Anreise");
    // The time of 9:30 is there to be lost: the dialog edits the day only, and saving stores
    // midnight.
    letter.date = QDateTime(QDate(2027, 5, 2), QTime(9, 30));
    const int id = store->records().addCorrespondence(letter);
    open(booking);
    const QModelIndex entry = treeEntry(QStringLiteral("Briefe / E-Mails"), 0);

    onDialog(QStringLiteral("correspondenceDialog"), [amount](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Schriftverkehr bearbeiten"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("typeCombo"))->currentText(), QStringLiteral("Brief"));
        dialog->findChild<QComboBox *>(QStringLiteral("typeCombo"))->setCurrentText(QStringLiteral("E-Mail"));
        // The blanks around the subject have to be cut off before it is stored.
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("  Ihre Anreise  "));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("amountSpin"))->setValue(amount);
        dialog->findChild<QTextEdit *>()->setPlainText(QStringLiteral("Guten Tag"));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    onMenu(QStringLiteral("Bearbeiten"));
    openMenuOn(entry);
    Correspondence saved = store->records().correspondencesForBooking(booking.id).first();
    // The same id as before means that the entry was changed and not replaced by a new one.
    QCOMPARE(saved.id, id);
    QCOMPARE(saved.type, QStringLiteral("E-Mail"));
    QCOMPARE(saved.subject, QStringLiteral("Ihre Anreise"));
    QCOMPARE(saved.status, status);
    QCOMPARE(saved.content, QStringLiteral("Guten Tag"));
    QCOMPARE(saved.date, QDateTime(QDate(2027, 5, 2), QTime(0, 0)));
    // The tree text follows the new type, and with it the icon.
    QCOMPARE(treeEntry(QStringLiteral("Briefe / E-Mails"), 0).data().toString(),
             IconFont::glyph(IconFont::Icon::Mail) + QStringLiteral("  E-Mail vom 02.05.2027"));

    // A double-click opens the same dialog; Cancel keeps the entry.
    onDialog(QStringLiteral("correspondenceDialog"), [](QDialog *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("verworfen"));
        dialog->reject();
    });
    emit window->m_correspondenceTree->doubleClicked(treeEntry(QStringLiteral("Briefe / E-Mails"), 0));
    // The text typed before cancelling must not reach the store, so the subject from the first
    // edit remains.
    QCOMPARE(store->records().correspondencesForBooking(booking.id).first().subject, QStringLiteral("Ihre Anreise"));
}

void TestBookingDetailWindow::documentButtonsOpenThroughTheHooks()
{
    VatRate full;
    full.rate = 19.0;
    store->reference().saveVatRate(full);
    const Booking booking = stored(Fixtures::stay(1, QDate(2027, 6, 10), 2));
    QStringList opened;
    // Set before open(), as the window takes its hooks when it is built. The hook notes the kind,
    // and for a letter it also adds a record, as a real letter window would on saving.
    services.documentOpener = [&](BookingDocuments::Kind kind, DataStore *, const Booking &, QWidget *) {
        const QMap<BookingDocuments::Kind, QString> names = {
            {BookingDocuments::Kind::Invoice, QStringLiteral("invoice")},
            {BookingDocuments::Kind::Letter, QStringLiteral("letter")},
            {BookingDocuments::Kind::Offer, QStringLiteral("offer")},
            {BookingDocuments::Kind::Confirmation, QStringLiteral("confirmation")},
        };
        opened << names.value(kind);
        if (kind == BookingDocuments::Kind::Letter) {
            Correspondence letter;
            letter.booking_id = booking.id;
            letter.type = QStringLiteral("Brief");
            letter.date = QDateTime(QDate(2027, 5, 2), QTime(0, 0));
            store->records().addCorrespondence(letter);
        }
        // Tells the window that a document was made. The automatic saving further down depends on
        // this answer.
        return true;
    };

    // Default settings: every document leaves the window open.
    open(booking);
    for (const char *name : {"createOfferButton", "createConfirmationButton", "createLetterButton"})
        QTest::mouseClick(button(name), Qt::LeftButton);
    QVERIFY(window->isVisible());
    // The letter stored by the hook has to show in the tree without the window being opened anew.
    QCOMPARE(window->m_correspondenceTree->model()->rowCount(treeGroup(QStringLiteral("Briefe / E-Mails"))), 1);
    // The invoice is made from the stored booking with the VAT box's rate.
    window->m_vatCombo->setCurrentIndex(window->m_vatCombo->findData(19.0));
    QTest::mouseClick(button("createInvoiceButton"), Qt::LeftButton);
    // The stay was stored with 7 %. Nobody pressed Save, so making the invoice must have written
    // the chosen rate to the store first.
    QCOMPARE(store->bookingService().bookingById(booking.id)->vat_rate, 19.0);
    QCOMPARE(button("createInvoiceButton")->property("variant").toString(), QStringLiteral("primary"));

    // With the setting a saved offer saves and closes, a confirmation never.
    store->setSettings(ModelData::BookingSettings, {{QStringLiteral("auto_save_on_correspondence"), true}});
    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    // The confirmation comes first, because the offer closes the window and nothing could be
    // clicked after it. The single signal belongs to the offer.
    QTest::mouseClick(button("createConfirmationButton"), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QTest::mouseClick(button("createOfferButton"), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(updated.size(), 1);
    services.documentOpener = {};
    // The full order of calls: three documents and the invoice with default settings, then the two
    // made with the setting on.
    QCOMPARE(opened, (QStringList{"offer", "confirmation", "letter", "invoice", "confirmation", "offer"}));
}

void TestBookingDetailWindow::invoiceBeforeSavingTakesTheChosenGuest()
{
    // A stay drawn on the calendar has no guest yet.
    Booking drawn = Fixtures::stay(roomA, QDate(2027, 6, 10), 2);
    drawn.id = store->bookingService().addBooking(drawn);
    QString recipient;
    int opened = 0;
    // Creates a real numbered invoice from what the store holds at that moment, so the recipient
    // shows whether the booking was saved before the hook was called.
    services.documentOpener = [&](BookingDocuments::Kind, DataStore *, const Booking &booking, QWidget *) {
        ++opened;
        Invoice invoice;
        invoice.booking_id = booking.id;
        // A result of 0 or less means that no invoice was made; the recipient then stays empty and
        // the comparison at the end fails.
        if (store->invoicing().addNumberedInvoice(invoice) > 0)
            recipient = store->invoicing().invoiceById(invoice.id)->recipient_name;
        return true;
    };
    open(*store->bookingService().bookingById(drawn.id));

    // No guest: the window says why and opens nothing.
    QTest::mouseClick(button("createInvoiceButton"), Qt::LeftButton);
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Keine Rechnung möglich")});
    QVERIFY(prompts->lastText().contains(QStringLiteral("keinen Empfänger")));
    QCOMPARE(opened, 0);

    // The guest chosen, not saved: the window saves first, so the invoice
    // is addressed to that guest.
    prompts->requests.clear();
    // Watched from here on, so the single signal counted below is the save made for the invoice.
    QSignalSpy updated(window.data(), &BookingDetailWindow::bookingUpdated);
    // Changes the working copy only. Without a save in between, the stored booking would still
    // have no guest and the invoice no recipient.
    window->setMainContact(*store->guestService().guestById(guestId));
    QTest::mouseClick(button("createInvoiceButton"), Qt::LeftButton);
    QCOMPARE(opened, 1);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(store->bookingService().bookingById(drawn.id)->guest_id, guestId);
    // The name is stored as it was entered, with its markup characters. Escaping belongs to the
    // places that write HTML.
    QCOMPARE(recipient, QStringLiteral("Tom & <b>Jerry</b> \"Katz\""));
    QVERIFY(prompts->requests.isEmpty());
    // After the save for the invoice nothing is left unsaved, so closing the window would not ask.
    QVERIFY(!window->hasEdits());
}

QUELMONT_TEST_MAIN(TestBookingDetailWindow)
#include "TestBookingDetailWindow.moc"
