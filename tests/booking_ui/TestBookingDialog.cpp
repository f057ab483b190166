/*
 * Opens the booking editor on a store of its own, works its inputs, buttons and pages, and checks
 * what it shows, what it asks and what ends up stored. The test object rebuilds the store, the
 * prompt recorder and the fake guest picker before a test runs, and the tests hand these to a
 * BookingDialog. Two states are compared throughout: the dialog's working copy, which changes with
 * the inputs, and the store's record, which follows on a save. Modal forms block their caller, so
 * a test queues the answer with a zero timer before it opens one. Expected texts are German, so
 * the catalogue has to be loaded before the first dialog is made.
 */
#include "booking_ui/bookingdialog.h"
#include "ui/lazypage.h"
#include "booking_ui/bookingcorrespondencelistmodel.h"
#include "booking_ui/bookingguestlistmodel.h"
#include "booking_ui/bookingpaymentlistmodel.h"
#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/extraservicesview.h"
#include "booking_ui/stayform.h"
#include "ui/amountspinbox.h"
#include "booking_ui/bookingdocuments.h"
#include "booking_ui/bookingwindowservices.h"
#include "booking_ui/celltext.h"
#include "booking_ui/guestchooser.h"
#include "documents/invoicelinebuilder.h"
#include "fixtures/stays.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/recordtablemodel.h"

#include "leaveeditor.h"
#include "promptrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>

#include <memory>

// The text a view shows in a cell.
static QString cellText(const QAbstractItemView *view, int row, int column)
{
    // Reads the display role through the model, so the checks compare the formatted text ("10,00")
    // and not the stored value (1000 cents). An invalid index gives an empty string instead of a
    // failure of its own.
    return view->model()->index(row, column).data().toString();
}

// Qt Test finds the private slots through the meta object and runs them in the order declared
// here. The tests read and set members of BookingDialog directly, such as booking, editMode and
// windowServices, so renaming one of those breaks this class even where the user sees no
// difference.
class TestBookingDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by their names: initTestCase once at the start, init and cleanup
    // around a test function and again around every one of its data rows. What one row stores is
    // therefore gone before the next row runs.
    void initTestCase();
    void init();
    void cleanup();

    void newFormDefaults();
    void serviceMadeElsewhereShowsAtOnce();
    // A slot ending in _data declares the columns and rows for the slot of the same name without
    // the suffix. The names and types in the QFETCH lines must agree with the addColumn lines, or
    // the run stops there.
    void recordChangedElsewhereKeepsTheView_data();
    void recordChangedElsewhereKeepsTheView();
    void placeholderPages();
    void periodWarningComesFirst();
    void noMainContactAnsweredNo();
    void noMainContactOpensPickerAndStops();
    void chosenContactThenMissingRoom();
    void savesNewBookingWithFormDefaults();
    void aNewStayOverASeasonChangeIsStoredNightByNight();
    void savedStatusFromCombo_data();
    void savedStatusFromCombo();
    void notesAndFurtherNotes_data();
    void notesAndFurtherNotes();
    void formInputsNobodyReads();
    void overlapQuestion_data();
    void overlapQuestion();
    void cancelAfterPickingStoresNothing();
    void leavingWithEditsAsks_data();
    void leavingWithEditsAsks();
    void initialValues_data();
    void initialValues();
    void contactFieldPressAndPlusButtonOpenPicker();
    void chosenGuestFillsContact();
    void listFillers();
    void groupAndPackageRefillKeepChoice();
    void agentAndPackageSlots();
    void newGroupAndPackageThroughTheirForms_data();
    void newGroupAndPackageThroughTheirForms();
    void guestLimitFollowsRoomType();
    void statusChipColours_data();
    void statusChipColours();
    void nightsOfThePeriod();
    void summaryOfNewBooking();
    void summaryAfterSaveCountsStoredRecords();
    void summaryOfGroupCountsEachInvoiceOnce();
    void refreshAllTabsKeepsPositions();
    void furtherPagesAreMadeWhenTurnedTo();
    void existingBookingHasNoSummary();
    void servicesPageWaitsForTheSave();
    void priceUpdateReadsTheRoomTypeBasePrice_data();
    void priceUpdateReadsTheRoomTypeBasePrice();

    // From here on most tests open a booking that is already stored. The dialog then starts in
    // edit mode, without the summary of a new booking, and a test can tell the working copy from
    // the stored record.
    void editFormShowsTheBooking();
    void editFormTitleAndMissingRecords();
    void editFormChoosesTheGuestOfAStayWithout();
    void choosingAGuestKeepsTheStayRows();
    void editSaveKeepsStatusAndUnsetTimes_data();
    void editSaveKeepsStatusAndUnsetTimes();
    void timeSetInTheFormIsStored();
    void unpricedBookingTakesTheRoomTypeRate();
    void resetAsksAndRestores();
    void accommodationAmountCells_data();
    void accommodationAmountCells();
    void accommodationDateCells();
    void extraServiceCells_data();
    void extraServiceCells();
    void ageDiscountCells_data();
    void ageDiscountCells();
    void priceUnitsOfStayAndServices();
    void vatAndCityTax();
    void servicesAndPaymentsThroughTheButtons();
    void pagesNeverVisitedKeepTheirData_data();
    void pagesNeverVisitedKeepTheirData();
    void newExtraProposesThePersons_data();
    void newExtraProposesThePersons();
    void saveHonoursTheMovePermission_data();
    void saveHonoursTheMovePermission();

    void guestsPageShowsMainAndFurtherGuests();
    void furtherGuestOnlyOnAnExplicitChoice();
    void furtherGuestEditAndRemove();
    void registrationFormEscapesAndPassesTidy();
    void registrationFormRefusals();
    void correspondenceListAndInvoiceMenu();
    void invoicePaidStateFromTheList();
    void invoiceStartRunsSaveChecks();
    void invoiceBeforeSavingTakesTheChosenGuest();
    void documentCommandsCallTheirEditor_data();
    void documentCommandsCallTheirEditor();
    void withoutDocumentEditorTheButtonsSaySo();
    void overviewOfTheStay_data();
    void overviewOfTheStay();

private:
    // A booking of Erika Muster in "Zimmer 1" from 15:00 on the arrival day
    // to 11:00 on the departure, stored; no check-in or check-out time.
    Booking storedStay(const QDate &arrival, int nights, double pricePerNight);
    // An extra service of the booking, stored.
    Service storedService(int bookingId, double unitPrice, const QString &category = QStringLiteral("extra"));
    // A dialog with room "Zimmer 1" and the main contact chosen.
    std::unique_ptr<BookingDialog> readyDialog();
    // As the user turns to each page: the further pages are made then.
    static void openEveryPage(BookingDialog &dialog);
    // Skips the picker and reports the guest straight to the dialog, so pickerOpened does not
    // change. The pointer from the store is dereferenced unchecked: the id must belong to a stored
    // guest.
    void choose(BookingDialog &dialog, int guestId) { dialog.onGuestChosen(*store->guestService().guestById(guestId)); }
    // Looks the room up by the id kept as item data, not by its name. findData gives -1 for a room
    // the list does not offer, and that would clear the combo's selection, so use it with active
    // rooms.
    static void selectRoom(BookingDialog &dialog, int roomId)
    {
        dialog.stayForm->roomCombo()->setCurrentIndex(dialog.stayForm->roomCombo()->findData(roomId));
    }

    // A further guest of the booking, stored; returns the entry's id.
    int storedFurtherGuest(int bookingId, int furtherGuestId, const QDate &in = {}, const QDate &out = {});
    // Finds a button by its visible text, so the German caption is part of what the tests rely on.
    static QPushButton *pageButton(QWidget *page, const QString &text);
    // An invoice of the booking, stored; returns its id.
    int storedInvoice(int bookingId, const QString &number, const QDateTime &issued, qint64 totalCents);
    // Answers the next paid-date question with `day` (cancels when invalid).
    void answerPaidDate(const QDate &day, QDate *preset);

    // The dialogs get this as a plain pointer and must be gone before it is reset. They are locals
    // of the test functions, so they end when the test returns, before cleanup runs.
    std::unique_ptr<DataStore> store;
    // Stands in for message boxes and file dialogs once attach was called for a dialog. A test
    // puts its replies into answers before it triggers the question, and afterwards reads
    // requests, titles() and lastText().
    std::unique_ptr<PromptRecorder> prompts;
    // What each dialog of a test is handed; init puts the guest picker in.
    BookingWindowServices services;
    // Counts the calls of the fake picker since init; tests compare it to tell "asked and opened"
    // from "asked and declined".
    int pickerOpened = 0;
    int pickerChoice = 0; // guest the fake picker hands back at once, 0 = none
    // Holds what the dialog last passed to the fake picker. init does not clear it, so read it
    // after pickerOpened has gone up in the same test.
    GuestChooser::Request lastRequest;
    // These ids are assigned by init from what the new store returns. Tests use them instead of
    // fixed numbers; ids such as 9999, 8888 and 777 are used on purpose for records that do not
    // exist.
    int roomTypeId = 0;
    int roomId = 0;
    int inactiveRoomId = 0;
    int guestId = 0;
};

// Runs once, before the first store or dialog exists. The writable standard locations are switched
// to Qt's test directories first, so the steps after it do not work in the user's own folders.
void TestBookingDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The German catalogue as the program loads it: it holds the plural forms.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    // The language setting has to be written before this call. The tests compare complete German
    // sentences, including singular and plural forms such as "1 offene Leistung" and "2 offene
    // Leistungen".
    LanguageManager::instance()->initialize(qApp);
}

// Builds the smallest world a booking can be saved in: a room type for two persons, an active room
// of that type and a guest. No base price is given to the type, so a new stay here costs 0 until a
// test sets a rate.
void TestBookingDialog::init()
{
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
    pickerOpened = 0;
    pickerChoice = 0;
    // The fake picker records the request and, if pickerChoice is set, hands the guest back before
    // the call returns. With pickerChoice at 0 it acts like a picker closed without a choice: the
    // opening is counted and the callback is not called. A dialog copes with both in the tests
    // below.
    services.guestChooser = [this](const GuestChooser::Request &request, const GuestChooser::Chosen &chosen) {
        ++pickerOpened;
        lastRequest = request;
        if (pickerChoice > 0)
            chosen(*store->guestService().guestById(pickerChoice));
    };

    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    type.max_capacity = 2;
    roomTypeId = store->reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    room.room_type_id = roomTypeId;
    roomId = store->reference().addRoom(room);
    // Exists to be left out: the room lists are expected to hold the placeholder and "Zimmer 1",
    // and setInitialValues with this id must fall back to the placeholder.
    Room inactive;
    inactive.name = QStringLiteral("Alt");
    inactive.is_active = false;
    inactiveRoomId = store->reference().addRoom(inactive);
    Guest guest = Fixtures::namedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    guestId = store->guestService().addGuest(guest);
}

// Drops the services first because a test may have put in a documentOpener that captures its
// locals by reference, and those locals have ended by now. The recorder goes next and the store
// last; the next init makes both anew.
void TestBookingDialog::cleanup()
{
    services = {};
    prompts.reset();
    store.reset();
}

void TestBookingDialog::openEveryPage(BookingDialog &dialog)
{
    // Counts down so that the walk ends on page 0, where a dialog starts. With five pages the
    // order is 4, 3, 2, 1, 0: the further pages are turned to once, and the first page is in view
    // again for the test. Counting up would leave the last page in front.
    for (int i = dialog.tabWidget->count() - 1; i >= 0; --i)
        dialog.tabWidget->setCurrentIndex(i);
}

// Gives a new booking that passes the save checks without a question, as long as nothing else
// occupies the room: it runs from today to tomorrow in "Zimmer 1" for Erika Muster. The recorder
// is attached before room and guest are set, so a message raised by those steps would be recorded
// too.
std::unique_ptr<BookingDialog> TestBookingDialog::readyDialog()
{
    auto dialog = std::make_unique<BookingDialog>(store.get(), nullptr, nullptr, services);
    prompts->attach(dialog.get());
    selectRoom(*dialog, roomId);
    choose(*dialog, guestId);
    return dialog;
}

// Pins what a new booking shows before anything is chosen. Many later tests build on these values,
// above all on the one night from today and on the unassigned room.
void TestBookingDialog::newFormDefaults()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Neue Buchung"));
    QCOMPARE(dialog.tabWidget->count(), 5);
    QCOMPARE(dialog.tabWidget->tabText(0), QStringLiteral("Allgemein"));
    QCOMPARE(dialog.tabWidget->tabText(2), QStringLiteral("Gäste / Gruppe"));
    QCOMPARE(dialog.stayForm->arrivalEdit()->date(), QDate::currentDate());
    QCOMPARE(dialog.stayForm->departureEdit()->date(), QDate::currentDate().addDays(1));
    // Without a room the house's times are those of a new property.
    QCOMPARE(dialog.stayForm->checkInEdit()->time(), QTime(15, 0));
    QCOMPARE(dialog.stayForm->checkOutEdit()->time(), QTime(12, 0));
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("1"));
    QCOMPARE(dialog.stayForm->adultsSpin()->value(), 1);
    QCOMPARE(dialog.stayForm->roomCombo()->currentText(), QStringLiteral("Nicht zugewiesen"));
    // The placeholder carries 0 as its data, the value a booking without a room has in room_id, so
    // reading the combo needs no special case for "no room".
    QCOMPARE(dialog.stayForm->roomCombo()->currentData().toInt(), 0);
    QCOMPARE(dialog.stayForm->statusCombo()->currentText(), QStringLiteral("Vorgemerkt"));
    QVERIFY(dialog.stayForm->statusChip()->styleSheet().contains(
        bookingStatusColor(BookingStatus::Tentative).name()));
    QVERIFY(dialog.mainContactEdit->isReadOnly());
    QCOMPARE(dialog.mainContactEdit->placeholderText(), QStringLiteral("Hauptkontakt hinzufügen"));
    QVERIFY(!dialog.stayForm->priceEdit()->isHidden());
    // This is the limit for typing at the start. accommodationAmountCells puts 12000 into a table
    // cell and expects this same input to show 12000 afterwards, so the limit must not cut off an
    // amount that arrives from elsewhere.
    QCOMPARE(dialog.stayForm->priceEdit()->maximum(), 10000.0);
}

// The tabs meant here lie inside the first page of a new booking, not in the dialog's outer tab
// widget.
void TestBookingDialog::placeholderPages()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    QCOMPARE(dialog.bookingTabs->count(), 3);
    const QStringList expected = {QStringLiteral("Beschriftung - In Entwicklung"),
                                  QStringLiteral("Schnittstellen - In Entwicklung")};
    // Page 0 holds the real form and is left out, hence the index shifted by one into expected.
    // One label per page is required, so a page that gains real content has to leave this test.
    for (int i = 1; i <= 2; ++i) {
        const QList<QLabel *> labels = dialog.bookingTabs->widget(i)->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), expected.at(i - 1));
    }
}

// Departure on the arrival day gives zero nights, and room and guest are missing as well. Just one
// message may come, about the period: this fixes the order of the save checks, and the picker must
// not open for a stay that is refused anyway.
void TestBookingDialog::periodWarningComesFirst()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    dialog.stayForm->departureEdit()->setDate(dialog.stayForm->arrivalEdit()->date());
    dialog.acceptBooking();
    QCOMPARE(prompts->requests.size(), 1);
    QCOMPARE(prompts->requests.first().title, QStringLiteral("Fehler"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Das Abreisedatum muss nach dem Anreisedatum liegen."));
    QCOMPARE(store->bookingCount(), 0);
    QCOMPARE(pickerOpened, 0);
}

// With a room and a valid period the missing contact is the first thing to object to. Answering No
// ends the save without opening the picker and leaves the editor as it was.
void TestBookingDialog::noMainContactAnsweredNo()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    selectRoom(dialog, roomId);
    prompts->answers = {QMessageBox::No};
    dialog.acceptBooking();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Kein Gast ausgewählt")});
    // Yes is preset, since the question offers help. The overlap question presets No instead,
    // because there Yes goes ahead with a double booking.
    QCOMPARE(prompts->requests.first().defaultButton, QMessageBox::Yes);
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Bitte fügen Sie einen Hauptkontakt hinzu.\n\nMöchten Sie jetzt einen Gast hinzufügen?"));
    QCOMPARE(pickerOpened, 0);
    QCOMPARE(store->bookingCount(), 0);
    // QDialog reports Rejected until it is finished, so this says that the save did not accept the
    // dialog. It does not say that the dialog was closed.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// The user says Yes, but the fake picker gives no guest back because pickerChoice is 0. The save
// has to stop there quietly: one question, no second message, nothing stored.
void TestBookingDialog::noMainContactOpensPickerAndStops()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    selectRoom(dialog, roomId);
    prompts->answers = {QMessageBox::Yes};
    dialog.acceptBooking();
    QCOMPARE(pickerOpened, 1);
    QCOMPARE(prompts->requests.size(), 1); // no further message
    QCOMPARE(store->bookingCount(), 0);
}

void TestBookingDialog::chosenContactThenMissingRoom()
{
    // Saved at once: first the contact question; a contact chosen in the
    // picker lets the save go on to refuse the missing room.
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    // The guest arrives while the picker call is still running, so acceptBooking finds a contact
    // when the call returns and can go on. No room is selected in this test, which is why the next
    // check in line gets its turn.
    pickerChoice = guestId;
    prompts->answers = {QMessageBox::Yes};
    dialog.acceptBooking();
    QCOMPARE(prompts->titles(), (QStringList{QStringLiteral("Kein Gast ausgewählt"), QStringLiteral("Fehler")}));
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie eine Mieteinheit aus."));
    QCOMPARE(dialog.mainGuest.id, guestId);
    QCOMPARE(store->bookingCount(), 0);
}

// Follows a stay whose rate changes midway, from the form through the store to the invoice. It has
// five nights, three at 105 and two at 140: 315 + 280 = 595 euros, and 595 / 5 = 119 as the mean
// per night.
void TestBookingDialog::aNewStayOverASeasonChangeIsStoredNightByNight()
{
    store->reference().ensureDefaultVatRates();
    const int room = Fixtures::seasonChangeRoom(*store);
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    // Room and days are set as one step, as for a stay drawn on the calendar. The price input then
    // shows the mean of 119 while the total keeps the exact sum.
    dialog.setInitialValues(room, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);
    choose(dialog, guestId);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 119.0);
    QCOMPARE(dialog.totalLabel->text(), QStringLiteral("595,00 €"));
    QSignalSpy saved(&dialog, &BookingDialog::bookingSaved);
    dialog.acceptBooking();
    QCOMPARE(saved.size(), 1);
    const int id = saved.first().first().value<Booking>().id;
    const Booking *stored = store->bookingService().bookingById(id);
    QCOMPARE(stored->stayPriceCents(), qint64(59500));
    // The stored text holds runs of equal nights as count times price. stayPriceCents has to agree
    // with it: 3 x 10500 + 2 x 14000 = 59500.
    QCOMPARE(stored->night_prices, QStringLiteral("3x105.00 2x140.00"));
    // An empty Booking has no rate of its own, so vatRateForBooking gives the house's default
    // here, and the saved stay must have taken that one. It is why the default VAT rates are set
    // up at the top of the test.
    QCOMPARE(stored->vat_rate, store->reference().vatRateForBooking(Booking()));
    QCOMPARE(InvoiceLineBuilder::bookingTotal(store.get(), *stored), 595.0);
    // The invoice gets one line for each run of equal prices, two here, and not one line at the
    // mean of 119. The two line totals add up to the same 595.
    const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(store.get(), *stored);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).totalAmount(), 315.0);
    QCOMPARE(lines.at(1).totalAmount(), 280.0);

    // One night later in its form: priced again, 2 × 105 € and 3 × 140 €.
    BookingDialog edit(store.get(), stored, nullptr, services);
    prompts->attach(&edit);
    // Departure moves first, so the stay has six nights for a moment and then five again; the
    // period stays valid at both steps. The new sum is 210 + 420 = 630, and the runs stored by the
    // save change with it.
    edit.stayForm->departureEdit()->setDate(Fixtures::SeasonStayDeparture.addDays(1));
    edit.stayForm->arrivalEdit()->setDate(Fixtures::SeasonStayArrival.addDays(1));
    QCOMPARE(edit.stayForm->totalLabel()->text(), QStringLiteral("630,00 €"));
    edit.acceptBooking();
    QCOMPARE(store->bookingService().bookingById(id)->night_prices, QStringLiteral("2x105.00 3x140.00"));

    // A typed price is every night's and stays over a move.
    BookingDialog typed(store.get(), store->bookingService().bookingById(id), nullptr, services);
    prompts->attach(&typed);
    // Once a price is typed, the season no longer counts. The stay now ends one day later than at
    // first and starts two days later, so four nights at 100 euros remain: 4 x 10000 cents.
    typed.stayForm->priceEdit()->setValue(100.0);
    typed.stayForm->arrivalEdit()->setDate(Fixtures::SeasonStayArrival.addDays(2));
    typed.acceptBooking();
    QCOMPARE(store->bookingService().bookingById(id)->stayPriceCents(), qint64(4 * 10000));
}

// The plain path: a ready form is saved without a question, the dialog turns into an editor of the
// stored booking and tells the outside through bookingSaved.
void TestBookingDialog::savesNewBookingWithFormDefaults()
{
    auto dialog = readyDialog();
    QSignalSpy saved(dialog.get(), &BookingDialog::bookingSaved);
    dialog->acceptBooking();
    QVERIFY(prompts->requests.isEmpty());
    QCOMPARE(saved.size(), 1);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->isEditMode());

    // The signal carries the record as stored, with the id, the timestamps and the access code the
    // store assigned. The comparison of whole records below would fail if the dialog sent its copy
    // from before the save.
    const Booking sent = saved.first().first().value<Booking>();
    QVERIFY(sent.id > 0);
    const Booking *stored = store->bookingService().bookingById(sent.id);
    QVERIFY(stored);
    QCOMPARE(sent, *stored);
    QVERIFY(sent.created_at.isValid());
    QVERIFY(sent.updated_at.isValid());
    QVERIFY(!sent.portal_access_code.isEmpty());

    QCOMPARE(stored->room_id, roomId);
    QCOMPARE(stored->guest_id, guestId);
    QCOMPARE(stored->status, BookingStatus::Tentative);
    QCOMPARE(stored->adults, 1);
    QCOMPARE(stored->children, 0);
    // The stay runs at the house's times; it has no times of its own.
    QCOMPARE(stored->start_date, QDateTime(QDate::currentDate(), QTime(15, 0)));
    QCOMPARE(stored->end_date, QDateTime(QDate::currentDate().addDays(1), QTime(12, 0)));
    // The booking's own times stay invalid even though the start and end above carry 15:00 and
    // 12:00. That difference lets the form tell a time the user set from one taken over from the
    // house.
    QVERIFY(!stored->check_in_time.isValid());
    QVERIFY(!stored->check_out_time.isValid());
    // The room type has no rate in this test, so 0 is a valid price and does not stop the save.
    QCOMPARE(stored->price_per_night, 0);
    QCOMPARE(stored->price_unit, QStringLiteral("pro Nacht"));
    QCOMPARE(stored->currency_code, QStringLiteral("EUR"));
    QCOMPARE(stored->child_discount_rate, 0.0);
    QCOMPARE(stored->city_tax_per_night, 0);
    QCOMPARE(stored->commission_rate, 0.0);
    QCOMPARE(stored->group_id, 0);
    QCOMPARE(stored->package_id, 0);
    QCOMPARE(stored->agent_id, 0);
}

// The numbers are the stored values of the statuses. Six items have the indexes 0 to 5, so 6 for
// "Storniert" shows that the value comes from the item and not from its position in the list.
void TestBookingDialog::savedStatusFromCombo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::newRow("cancelled") << QStringLiteral("Storniert") << 6;
    QTest::newRow("guaranteed") << QStringLiteral("Garantiert") << 2;
}

// Selects by text as the user sees it, then reads the status from the working copy after the save.
void TestBookingDialog::savedStatusFromCombo()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    auto dialog = readyDialog();
    QCOMPARE(dialog->stayForm->statusCombo()->count(), 6);
    dialog->stayForm->statusCombo()->setCurrentText(text);
    dialog->acceptBooking();
    QCOMPARE(int(dialog->workingBooking().status), status);
}

// Both texts end up in the one notes field, with a marker line between them. "further only" keeps
// the two line breaks in front of the marker, because the marker block is appended to the notes
// even when these are empty.
void TestBookingDialog::notesAndFurtherNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("further");
    QTest::addColumn<QString>("stored");
    QTest::newRow("both") << "A" << "B" << "A\n\n--- Weitere Notizen ---\nB";
    QTest::newRow("notes only") << "A" << "" << "A";
    QTest::newRow("further only") << "" << "B" << "\n\n--- Weitere Notizen ---\nB";
}

// Reads the joined text from the working copy after the save. An empty second input must add no
// marker, or saving would leave a heading with nothing below it.
void TestBookingDialog::notesAndFurtherNotes()
{
    QFETCH(QString, notes);
    QFETCH(QString, further);
    QFETCH(QString, stored);
    auto dialog = readyDialog();
    dialog->notesEdit->setPlainText(notes);
    dialog->furtherNotesEdit->setPlainText(further);
    dialog->acceptBooking();
    QCOMPARE(dialog->workingBooking().notes, stored);
}

// Saves the same stay twice, the second time with several extra inputs changed, and expects equal
// records. It documents that those inputs have no effect on the booking; storing one of them in a
// compared field would make this test fail.
void TestBookingDialog::formInputsNobodyReads()
{
    auto plain = readyDialog();
    plain->acceptBooking();
    Booking expected = plain->workingBooking();
    prompts->fallback = QMessageBox::Yes; // the same stay again overlaps the first

    auto dialog = readyDialog();
    dialog->languageCombo->setCurrentIndex(2);
    dialog->commissionChoiceCombo->setCurrentIndex(3);
    dialog->selfGuestCheckBox->setChecked(true);
    dialog->fixPeriodCheckBox->setChecked(true);
    dialog->fixRoomCheckBox->setChecked(true);
    dialog->noteTemplateCombo->setCurrentIndex(2);
    dialog->acceptBooking();
    // Taken after the save, so it includes what the store filled in. Id, the two timestamps and
    // the access code differ between two bookings by nature and are levelled before the
    // comparison.
    Booking other = dialog->workingBooking();
    // Only what the model assigns differs.
    other.id = expected.id;
    other.created_at = expected.created_at;
    other.updated_at = expected.updated_at;
    other.portal_access_code = expected.portal_access_code;
    QCOMPARE(other, expected);
}

// The new stay runs from today 15:00 to tomorrow 12:00; the other one starts at 12:00 and lasts
// two days. With offset 0 they overlap, with offset 1 the other starts at the very minute the new
// one ends, which is no overlap. Statuses 6 and 4, cancelled and checked out, no longer occupy the
// room. Where no question is expected the answer is a 0 that must go unused.
void TestBookingDialog::overlapQuestion_data()
{
    QTest::addColumn<int>("otherStatus");
    QTest::addColumn<int>("otherStartOffset"); // days after today
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("otherHasGuest");
    QTest::newRow("overlap, no") << 1 << 0 << true << int(QMessageBox::No) << false << true;
    QTest::newRow("overlap, yes") << 1 << 0 << true << int(QMessageBox::Yes) << true << true;
    QTest::newRow("overlap without guest names the booking")
        << 1 << 0 << true << int(QMessageBox::No) << false << false;
    QTest::newRow("cancelled never asks") << 6 << 0 << false << 0 << true << true;
    QTest::newRow("checked out never asks") << 4 << 0 << false << 0 << true << true;
    QTest::newRow("starts on departure day") << 1 << 1 << false << 0 << true << true;
}

// Stores the other booking first, then saves a ready dialog over it. Whether the question came is
// read from its title, so an unexpected question fails the row as much as a missing one.
void TestBookingDialog::overlapQuestion()
{
    QFETCH(int, otherStatus);
    QFETCH(int, otherStartOffset);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, otherHasGuest);

    Booking other;
    other.room_id = roomId;
    other.status = static_cast<BookingStatus>(otherStatus);
    // Noon is the departure time of a house without settings of its own, which makes the row
    // "starts on departure day" touch exactly, without a gap that would hide a wrong comparison.
    other.start_date = QDateTime(QDate::currentDate().addDays(otherStartOffset), QTime(12, 0));
    other.end_date = other.start_date.addDays(2);
    if (otherHasGuest) {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Max"), QStringLiteral("Rand"));
        other.guest_id = store->guestService().addGuest(guest);
    }
    const int otherId = store->bookingService().addBooking(other);

    auto dialog = readyDialog();
    prompts->answers = {static_cast<QMessageBox::StandardButton>(answer)};
    dialog->acceptBooking();
    QCOMPARE(prompts->titles().contains(QStringLiteral("Zimmer belegt")), asked);
    if (asked) {
        // The question names the guest with the last name first. Without a guest it falls back to
        // the booking number, so the user can still find the other stay.
        const QString who = otherHasGuest ? QStringLiteral("Rand, Max") : QStringLiteral("Buchung #%1").arg(otherId);
        QCOMPARE(prompts->lastText(),
                 QStringLiteral("Das Zimmer ist in diesem Zeitraum bereits belegt: %1, %2 bis %3. Trotzdem fortfahren?")
                     .arg(who, other.start_date.toString("dd.MM.yyyy"), other.end_date.toString("dd.MM.yyyy")));
        QCOMPARE(prompts->requests.last().defaultButton, QMessageBox::No);
    }
    // The other booking counts as well: 2 means both are stored, 1 means that the new one was held
    // back.
    QCOMPARE(store->bookingCount(), saved ? 2 : 1);
}

// Choosing a room and a guest changes the dialog's own copy alone. Leaving through reject must
// neither store a booking nor announce one.
void TestBookingDialog::cancelAfterPickingStoresNothing()
{
    auto dialog = readyDialog();
    QSignalSpy saved(dialog.get(), &BookingDialog::bookingSaved);
    dialog->reject();
    QCOMPARE(saved.size(), 0);
    QCOMPARE(store->bookingCount(), 0);
}

// Three answers with three outcomes: Ja saves and closes, Nein closes without saving, Abbrechen
// keeps the editor open with the edits. The rows with an empty edit expect no question at all;
// their answer is just a filler. The ways out are Escape, the cancel button and closing the
// window, and they must behave alike.
void TestBookingDialog::leavingWithEditsAsks_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<bool>("saved");
    const int no = int(QMessageBox::No);
    const int cancel = int(QMessageBox::Cancel);
    const int yes = int(QMessageBox::Yes);
    QTest::newRow("new, untouched, Escape") << false << "" << "escape" << no << false << false;
    QTest::newRow("new, guest, Escape, Abbrechen") << false << "guest" << "escape" << cancel << true << false;
    QTest::newRow("new, guest, Escape, Nein") << false << "guest" << "escape" << no << false << false;
    QTest::newRow("new, guest, Abbrechen, Ja") << false << "guest" << "cancel" << yes << false << true;
    QTest::newRow("new, notes, closed, Abbrechen") << false << "notes" << "close" << cancel << true << false;
    QTest::newRow("stored, untouched, Escape") << true << "" << "escape" << no << false << false;
    QTest::newRow("stored, guest, Escape, Abbrechen") << true << "guest" << "escape" << cancel << true << false;
    QTest::newRow("stored, guest, Escape, Ja") << true << "guest" << "escape" << yes << false << true;
    QTest::newRow("stored, adults, Abbrechen, Nein") << true << "adults" << "cancel" << no << false << false;
}

// One body serves new and stored bookings. The copy named before is declared ahead of the dialog,
// since the dialog is given its address, and it later serves as the state to compare with.
void TestBookingDialog::leavingWithEditsAsks()
{
    QFETCH(bool, stored);
    QFETCH(QString, edit);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(bool, saved);
    const QDate arrival = QDate::currentDate().addDays(7);
    Guest other = Fixtures::namedGuest(QStringLiteral("Max"), QStringLiteral("Rand"));
    other.id = store->guestService().addGuest(other);
    const Booking before = stored ? storedStay(arrival, 2, 80.0) : Booking{};
    // A stay drawn on the calendar: room and days come preset.
    BookingDialog dialog(store.get(), stored ? &before : nullptr, nullptr, services);
    prompts->attach(&dialog);
    // The preset values must not count as edits of the user: the row "new, untouched, Escape" has
    // room and days filled in and still expects to leave without a question.
    if (!stored)
        dialog.setInitialValues(roomId, arrival, arrival.addDays(2));
    // The window has to be really on screen, because staysOpen is judged by isVisible after the
    // attempt to leave.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The number of adults is picked to differ from the stored one. Setting a spin box to the
    // value it has emits no change, and the row would then test an untouched form.
    if (edit == QLatin1String("guest"))
        choose(dialog, other.id);
    else if (edit == QLatin1String("notes"))
        dialog.notesEdit->setPlainText(QStringLiteral("Spätanreise"));
    else if (edit == QLatin1String("adults"))
        dialog.stayForm->adultsSpin()->setValue(before.adults == 1 ? 2 : 1);
    prompts->answers = {QMessageBox::StandardButton(answer)};
    // Made after the edits and before leaving, so it counts just the saves caused by the answer.
    QSignalSpy bookingSaved(&dialog, &BookingDialog::bookingSaved);

    leaveEditor(dialog, how);
    if (edit.isEmpty()) {
        QVERIFY(prompts->requests.isEmpty());
    } else {
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Ungespeicherte Änderungen")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie die Änderungen an der Buchung speichern?"));
        QCOMPARE(prompts->requests.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
    QCOMPARE(dialog.isVisible(), staysOpen);
    QCOMPARE(bookingSaved.size(), saved ? 1 : 0);
    // The guest changes in the store for the row that edits the guest and answers Ja. The adults
    // stay as they were in every row, as the one row that edits them answers Nein.
    if (stored) {
        const Booking *now = store->bookingService().bookingById(before.id);
        QCOMPARE(now->guest_id, saved && edit == QLatin1String("guest") ? other.id : before.guest_id);
        QCOMPARE(now->adults, before.adults);
    } else {
        QCOMPARE(store->bookingCount(), saved ? 1 : 0);
        // Searching by the chosen guest checks more than the count: the new booking has to belong
        // to that guest. The one row that saves a new booking is a row that chose one.
        QCOMPARE(store->bookingService().bookingsForGuest(other.id).size(), saved ? 1 : 0);
    }
}

// A departure that is missing, earlier than the arrival or on the same day becomes the day after
// the arrival, so a preset stay has at least one night. Without a valid arrival the stay falls
// back to today and tomorrow.
void TestBookingDialog::initialValues_data()
{
    const QDate day(2027, 3, 10);
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<QDate>("expectedArrival");
    QTest::addColumn<QDate>("expectedDeparture");
    QTest::newRow("as given") << day << day.addDays(3) << day << day.addDays(3);
    QTest::newRow("invalid departure") << day << QDate() << day << day.addDays(1);
    QTest::newRow("departure before arrival") << day << day.addDays(-2) << day << day.addDays(1);
    QTest::newRow("same day") << day << day << day << day.addDays(1);
    QTest::newRow("invalid arrival") << QDate() << QDate() << QDate::currentDate()
                                     << QDate::currentDate().addDays(1);
}

// Compares inputs and working copy, since both have to take the preset values; a copy left behind
// would store other days than the form shows.
void TestBookingDialog::initialValues()
{
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(QDate, expectedArrival);
    QFETCH(QDate, expectedDeparture);
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    dialog.setInitialValues(roomId, arrival, departure);
    QCOMPARE(dialog.stayForm->arrivalEdit()->date(), expectedArrival);
    QCOMPARE(dialog.stayForm->departureEdit()->date(), expectedDeparture);
    // The house's times of the room, as for a stay drawn on the calendar.
    const HouseTimes house = HouseTimes::forRoom(store.get(), roomId);
    // The days come from the caller and the times from the house, also when the days had to be
    // corrected. The same two times must stand in the time inputs.
    QCOMPARE(dialog.workingBooking().start_date, QDateTime(expectedArrival, house.checkIn));
    QCOMPARE(dialog.workingBooking().end_date, QDateTime(expectedDeparture, house.checkOut));
    QCOMPARE(dialog.stayForm->checkInEdit()->time(), house.checkIn);
    QCOMPARE(dialog.stayForm->checkOutEdit()->time(), house.checkOut);
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QString::number(expectedArrival.daysTo(expectedDeparture)));
    QCOMPARE(dialog.stayForm->roomCombo()->currentData().toInt(), roomId);

    // The inactive room is not in the list. The form then shows the placeholder instead of a room
    // the user could not have chosen.
    BookingDialog unknownRoom(store.get(), nullptr, nullptr, services);
    prompts->attach(&unknownRoom);
    unknownRoom.setInitialValues(inactiveRoomId, arrival, departure);
    QCOMPARE(unknownRoom.stayForm->roomCombo()->currentText(), QStringLiteral("Nicht zugewiesen"));
}

// The contact field is read only, so a click on it has nothing to edit and opens the picker
// instead. The plus button beside it has to do the same.
void TestBookingDialog::contactFieldPressAndPlusButtonOpenPicker()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    dialog.show();
    QTest::mouseClick(dialog.mainContactEdit, Qt::LeftButton);
    QCOMPARE(pickerOpened, 1);
    // Looked up by object name, which makes "mainContactButton" part of the contract between form
    // and test.
    auto *plus = dialog.bookingPage->findChild<QPushButton *>(QStringLiteral("mainContactButton"));
    QVERIFY(plus);
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(pickerOpened, 2);
    // A new booking asks for a guest on the dialog's model, labelled as new.
    QCOMPARE(lastRequest.store, store.get());
    QCOMPARE(lastRequest.editor, &dialog);
    QCOMPARE(lastRequest.bookingId, 0);
    QCOMPARE(lastRequest.bookingLabel, QStringLiteral("Neue Buchung"));
}

// Runs the whole way from the command through the picker back to the field, and then reports a
// guest directly whose id the store does not hold. The earlier choice has to survive that: both
// the id and the shown name are checked.
void TestBookingDialog::chosenGuestFillsContact()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    pickerChoice = guestId;
    dialog.addNewGuest();
    QCOMPARE(dialog.mainContactEdit->text(), QStringLiteral("Erika Muster"));
    QCOMPARE(dialog.mainContact().id, guestId);

    // A guest the model does not know (any more) changes nothing.
    Guest stranger;
    stranger.id = 9999;
    stranger.first_name = QStringLiteral("X");
    dialog.onGuestChosen(stranger);
    QCOMPARE(dialog.mainContact().id, guestId);
    QCOMPARE(dialog.mainContactEdit->text(), QStringLiteral("Erika Muster"));
}

// The lists follow different rules. An inactive room and an inactive package are left out, while
// the inactive agent "Anna" is still offered, so 3 agent items are the placeholder and both
// agents.
void TestBookingDialog::listFillers()
{
    Agent plain;
    plain.name = QStringLiteral("Reisebüro");
    store->reference().saveAgent(plain);
    Agent withCompany;
    withCompany.name = QStringLiteral("Anna");
    withCompany.company = QStringLiteral("Tours GmbH");
    withCompany.is_active = false;
    store->reference().saveAgent(withCompany);
    Package inactive;
    inactive.name = QStringLiteral("Alt");
    inactive.is_active = false;
    store->records().addPackage(inactive);

    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    // The agent's company follows in brackets when there is one; "Reisebüro" has none and stands
    // alone.
    QCOMPARE(dialog.stayForm->roomCombo()->count(), 2); // placeholder and the active room
    QCOMPARE(dialog.stayForm->roomCombo()->itemText(1), QStringLiteral("Zimmer 1"));
    QCOMPARE(dialog.agentCombo->count(), 3);
    QCOMPARE(dialog.agentCombo->itemText(0), QStringLiteral("Kein Vermittler"));
    QCOMPARE(dialog.agentCombo->itemText(1), QStringLiteral("Reisebüro"));
    QCOMPARE(dialog.agentCombo->itemText(2), QStringLiteral("Anna (Tours GmbH)"));
    QCOMPARE(dialog.packageCombo->count(), 1);

    // A list that already holds items is not filled again.
    dialog.populateAgents();
    QCOMPARE(dialog.stayForm->roomCombo()->count(), 2);
    QCOMPARE(dialog.agentCombo->count(), 3);
}

// The commands are given by slot name because they are started through the meta object. Both forms
// are tried with OK and with Cancel, as Cancel must leave the list and the store as they were.
void TestBookingDialog::newGroupAndPackageThroughTheirForms_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("accept");
    QTest::newRow("group") << QByteArray("createNewGroup") << QStringLiteral("Neue Gruppe") << true;
    QTest::newRow("group cancelled") << QByteArray("createNewGroup") << QStringLiteral("Neue Gruppe") << false;
    QTest::newRow("package") << QByteArray("createNewPackage") << QStringLiteral("Neues Paket") << true;
    QTest::newRow("package cancelled") << QByteArray("createNewPackage") << QStringLiteral("Neues Paket") << false;
}

// One body covers both commands; the flag group decides which combo and which store list are
// looked at.
void TestBookingDialog::newGroupAndPackageThroughTheirForms()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, title);
    QFETCH(bool, accept);
    const bool group = slot == "createNewGroup";

    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    QComboBox *combo = group ? dialog.groupCombo : dialog.packageCombo;
    QCOMPARE(combo->count(), 1);
    QString seenTitle;
    QWidget *seenParent = nullptr;
    // The form runs an event loop of its own and blocks the call below, so the reply has to be
    // queued first; the timer fires inside that loop. The locals captured by reference are still
    // alive then, because the test waits in the same call.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(form);
        seenTitle = form->windowTitle();
        seenParent = form->parentWidget();
        form->findChild<QLineEdit *>()->setText(QStringLiteral("Chor"));
        form->findChild<QDialogButtonBox *>()
            ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
    // Returns once the form is closed. A slot name that does not exist makes invokeMethod return
    // false, so a renamed slot is reported here.
    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.constData()));
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenParent, &dialog);

    // After OK the new entry is stored, listed and already chosen, with its id as item data. After
    // Cancel the combo still shows its placeholder.
    const int stored = group ? int(store->bookingGroups().size()) : int(store->records().packages(true).size());
    QCOMPARE(stored, accept ? 1 : 0);
    QCOMPARE(combo->count(), accept ? 2 : 1);
    QCOMPARE(combo->currentText(), accept ? QStringLiteral("Chor") : combo->itemText(0));
    if (accept)
        QVERIFY(combo->currentData().toInt() > 0);
}

// Zulu is saved before Alpha and listed after it, so the order comes from the names. The ids used
// further down are those the save calls wrote into the passed objects.
void TestBookingDialog::groupAndPackageRefillKeepChoice()
{
    BookingGroup zulu;
    zulu.name = QStringLiteral("Zulu");
    store->records().saveBookingGroup(zulu);
    BookingGroup alpha;
    alpha.name = QStringLiteral("Alpha");
    store->records().saveBookingGroup(alpha);
    Package pack;
    pack.name = QStringLiteral("Wellness");
    store->records().addPackage(pack);

    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    QCOMPARE(dialog.groupCombo->itemText(0), QStringLiteral("Keine Gruppe"));
    QCOMPARE(dialog.groupCombo->itemText(1), QStringLiteral("Alpha"));
    QCOMPARE(dialog.groupCombo->itemText(2), QStringLiteral("Zulu"));

    dialog.groupCombo->setCurrentIndex(2);
    dialog.packageCombo->setCurrentIndex(1);
    BookingGroup beta;
    beta.name = QStringLiteral("Beta");
    store->records().saveBookingGroup(beta);
    dialog.populateGroups();
    // Beta moves in between and pushes Zulu from index 2 to index 3. The choice is kept by id; a
    // choice kept by index would now point to Beta.
    QCOMPARE(dialog.groupCombo->count(), 4);
    QCOMPARE(dialog.groupCombo->currentData().toInt(), zulu.id);

    store->records().deletePackage(pack.id);
    dialog.populatePackages();
    // The chosen package is gone, so there is no id left to restore and the list falls back to its
    // placeholder rather than to a neighbour.
    QCOMPARE(dialog.packageCombo->currentText(), QStringLiteral("Kein Paket"));
}

// Choosing an agent takes over its commission rate. Choosing a package fills the price as long as
// the price is 0; an amount the user entered wins.
void TestBookingDialog::agentAndPackageSlots()
{
    Agent agent;
    agent.name = QStringLiteral("Portal");
    agent.commission_rate = 12.5;
    store->reference().saveAgent(agent);
    Package pack;
    pack.name = QStringLiteral("Wellness");
    pack.setBasePrice(199.0);
    store->records().addPackage(pack);

    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    dialog.agentCombo->setCurrentIndex(1);
    QCOMPARE(dialog.commissionRateSpinBox->value(), 12.5);

    dialog.stayForm->priceEdit()->setValue(80.0);
    dialog.packageCombo->setCurrentIndex(1);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 80.0); // an entered price stays
    // The package has to be left and chosen again, because setting a combo to the index it has
    // already emits no change.
    dialog.packageCombo->setCurrentIndex(0);
    dialog.stayForm->priceEdit()->setValue(0.0);
    dialog.packageCombo->setCurrentIndex(1);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 199.0);
    dialog.packageCombo->setCurrentIndex(0); // "Kein Paket" changes nothing
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 199.0);
}

// The limit shown comes from the room's type. Without a room, or with a type id the store does not
// know, it is 4; a stored capacity of 0 is a value of its own and must not be mistaken for
// "unknown".
void TestBookingDialog::guestLimitFollowsRoomType()
{
    Room typeless;
    typeless.name = QStringLiteral("Ohne Typ");
    typeless.room_type_id = 777;
    const int typelessId = store->reference().addRoom(typeless);
    RoomType empty;
    empty.name = QStringLiteral("Lager");
    empty.max_capacity = 0;
    // Also writes the new id into the passed object, which the room below needs.
    store->reference().addRoomType(empty);
    Room storage;
    storage.name = QStringLiteral("Lager 1");
    storage.room_type_id = empty.id;
    const int storageId = store->reference().addRoom(storage);

    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    QCOMPARE(dialog.stayForm->capacityLabel()->text(), QStringLiteral("(max. 4)"));
    selectRoom(dialog, roomId);
    QCOMPARE(dialog.stayForm->capacityLabel()->text(), QStringLiteral("(max. 2)"));
    selectRoom(dialog, typelessId);
    QCOMPARE(dialog.stayForm->capacityLabel()->text(), QStringLiteral("(max. 4)"));
    selectRoom(dialog, storageId);
    QCOMPARE(dialog.stayForm->capacityLabel()->text(), QStringLiteral("(max. 0)"));
}

// The six statuses the list offers, with the text shown and the enumerator whose colour the chip
// must take.
void TestBookingDialog::statusChipColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::newRow("tentative") << "Vorgemerkt" << int(BookingStatus::Tentative);
    QTest::newRow("confirmed") << "Bestätigt" << int(BookingStatus::Confirmed);
    QTest::newRow("guaranteed") << "Garantiert" << int(BookingStatus::Guaranteed);
    QTest::newRow("checked in") << "Eingecheckt" << int(BookingStatus::CheckedIn);
    QTest::newRow("checked out") << "Ausgecheckt" << int(BookingStatus::CheckedOut);
    QTest::newRow("cancelled") << "Storniert" << int(BookingStatus::Cancelled);
}

// Compares the complete style sheet, so a change of the chip's shape shows up here as well as a
// wrong colour.
void TestBookingDialog::statusChipColours()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    // A detour through another status. A new booking starts as "Vorgemerkt", and choosing that
    // again would emit no change, so the first row would check just the initial colour.
    dialog.stayForm->statusCombo()->setCurrentText(QStringLiteral("Storniert"));
    dialog.stayForm->statusCombo()->setCurrentText(text);
    QCOMPARE(dialog.stayForm->statusChip()->styleSheet(),
             QStringLiteral("background-color: %1; border-radius: 4px;").arg(bookingStatusColor(status).name()));
}

// A departure three days before the arrival shows 0 nights, not -3. The form lets such a period
// stand while the user is still editing; the save is what refuses it.
void TestBookingDialog::nightsOfThePeriod()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    const QDate day(2027, 5, 1);
    dialog.stayForm->arrivalEdit()->setDate(day);
    dialog.stayForm->departureEdit()->setDate(day.addDays(5));
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("5"));
    dialog.stayForm->departureEdit()->setDate(day.addDays(-3));
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("0"));
}

// Three nights at 80 give 240. Nothing is paid and there is no invoice, so the open amount equals
// the total and both counters read zero.
void TestBookingDialog::summaryOfNewBooking()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    const QDate day(2027, 6, 1);
    dialog.stayForm->arrivalEdit()->setDate(day);
    dialog.stayForm->departureEdit()->setDate(day.addDays(3));
    dialog.stayForm->priceEdit()->setValue(80.0);
    QCOMPARE(dialog.totalLabel->text(), QStringLiteral("240,00 €"));
    QCOMPARE(dialog.openAmountLabel->text(), QStringLiteral("240,00 €"));
    QCOMPARE(dialog.invoicedLabel->text(), QStringLiteral("0,00 €"));
    QCOMPARE(dialog.openServicesLabel->text(), QStringLiteral("0 offene Leistungen vorhanden"));
    QCOMPARE(dialog.paidInvoicesLabel->text(), QStringLiteral("0 von 0 Rechnungen bezahlt"));

    // No thousands separator; an empty price unit is priced per night.
    dialog.booking.price_unit = QStringLiteral("  ");
    dialog.stayForm->departureEdit()->setDate(day.addDays(1));
    dialog.stayForm->priceEdit()->setValue(1234.5);
    QCOMPARE(dialog.totalLabel->text(), QStringLiteral("1.234,50 €"));
}

// The counters of the summary read the store, so records are added there directly and
// updateSummary is called after each batch.
void TestBookingDialog::summaryAfterSaveCountsStoredRecords()
{
    auto dialog = readyDialog();
    dialog->acceptBooking();
    const int id = dialog->workingBooking().id;
    QVERIFY(id > 0);

    // The saved booking costs nothing; give it services and payments.
    Service accommodation;
    accommodation.booking_id = id;
    accommodation.category = QStringLiteral("accommodation");
    accommodation.setUnitPrice(400.0);
    store->records().addService(accommodation);
    QVERIFY(store->records().servicesForBooking(id).size() == 1);
    dialog->updateSummary();
    // An accommodation line counts as an open service but adds nothing to the total: the stay
    // itself is already in there, and its price is 0 in this test.
    QCOMPARE(dialog->openServicesLabel->text(), QStringLiteral("1 offene Leistung vorhanden"));
    QCOMPARE(dialog->totalLabel->text(), QStringLiteral("0,00 €")); // accommodation is not an extra

    Service extra;
    extra.booking_id = id;
    extra.setUnitPrice(500.0);
    store->records().addService(extra);
    Payment payment;
    payment.booking_id = id;
    payment.setAmount(600.0);
    store->records().addPayment(payment);
    Invoice unpaid;
    unpaid.booking_id = id;
    unpaid.invoice_number = QStringLiteral("R1");
    store->invoicing().addInvoice(unpaid);
    dialog->updateSummary();
    QCOMPARE(dialog->openServicesLabel->text(), QStringLiteral("2 offene Leistungen vorhanden"));
    // The extra service gives the total of 500. The 600 come from the payment, as no amount is set
    // on invoice R1. Although 100 more was paid than due, the open amount stops at 0,00 here; the
    // overview page shows an overpayment as a negative amount instead.
    QCOMPARE(dialog->totalLabel->text(), QStringLiteral("500,00 €"));
    QCOMPARE(dialog->invoicedLabel->text(), QStringLiteral("600,00 €"));
    QCOMPARE(dialog->openAmountLabel->text(), QStringLiteral("0,00 €"));
    QCOMPARE(dialog->paidInvoicesLabel->text(), QStringLiteral("0 von 1 Rechnung bezahlt"));
    QCOMPARE(dialog->createdLabel->text(),
             dialog->workingBooking().created_at.toString(QStringLiteral("dd.MM.yyyy HH:mm")));

    // Two paid invoices next to the unpaid R1. The wording follows the number of invoices in all:
    // "0 von 1 Rechnung", but "2 von 3 Rechnungen".
    for (const QString &number : {QStringLiteral("R2"), QStringLiteral("R3")}) {
        Invoice paid;
        paid.booking_id = id;
        paid.invoice_number = number;
        paid.is_paid = true;
        store->invoicing().addInvoice(paid);
    }
    dialog->updateSummary();
    QCOMPARE(dialog->paidInvoicesLabel->text(), QStringLiteral("2 von 3 Rechnungen bezahlt"));
}

// Three bookings form one group, and two of them have an invoice. The summary of the third has to
// count both invoices of the group once each, although that booking has none itself.
void TestBookingDialog::summaryOfGroupCountsEachInvoiceOnce()
{
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        Booking member;
        member.room_id = roomId;
        // Start days 1, 4 and 7 with two nights each, so the stays follow one another in the same
        // room without an overlap.
        member.start_date = QDateTime(QDate(2027, 7, 1 + 3 * i), QTime(0, 0));
        member.end_date = member.start_date.addDays(2);
        member.price_per_night = 5000;
        ids << store->bookingService().addBooking(member);
    }
    // The group is made from the first booking, and the other two are then added to the group id
    // it returns.
    const int groupId = store->bookingService().createGroupBooking(ids.first(), guestId);
    QVERIFY(groupId > 0);
    for (int i = 1; i < 3; ++i)
        QVERIFY(store->bookingService().addBookingToGroup(ids.at(i), groupId));
    for (int i = 0; i < 2; ++i) {
        Invoice invoice;
        invoice.booking_id = ids.at(i);
        invoice.invoice_number = QStringLiteral("G%1").arg(i);
        invoice.is_paid = i == 0;
        store->invoicing().addInvoice(invoice);
    }

    auto dialog = readyDialog();
    // A dialog opened on a stored booking has no summary to look at. So a new one is turned into
    // an editor of the third member by hand before the summary is worked out.
    dialog->editMode = true;
    dialog->booking = *store->bookingService().bookingById(ids.at(2));
    dialog->updateSummary();
    QCOMPARE(dialog->paidInvoicesLabel->text(), QStringLiteral("1 von 2 Rechnungen bezahlt"));
    QCOMPARE(dialog->totalLabel->text(), QStringLiteral("300,00 €")); // 3 x 2 nights x 50
}

// Rebuilding the further pages must put each one back where the user had it, and must not bring
// back a page that was taken out.
void TestBookingDialog::refreshAllTabsKeepsPositions()
{
    auto dialog = readyDialog();
    openEveryPage(*dialog);
    QTabWidget *tabs = dialog->tabWidget;
    // Move one page and take another out, as the further pages may be.
    tabs->tabBar()->moveTab(1, 3);
    tabs->removeTab(tabs->indexOf(dialog->overviewTab));
    // Kept to compare addresses and not to be used: after the rebuild the widget behind it may be
    // gone.
    QWidget *oldServices = dialog->servicesTab;
    const int servicesAt = tabs->indexOf(dialog->servicesTab);
    const int guestsAt = tabs->indexOf(dialog->guestsTab);
    const int correspondenceAt = tabs->indexOf(dialog->correspondenceTab);

    dialog->acceptBooking();
    QVERIFY(dialog->editMode);
    // The positions were noted after the move and the removal. Four pages must remain, since the
    // overview was out before the rebuild and stays out.
    dialog->refreshAllTabs(); // as after a letter is written
    QVERIFY(dialog->servicesTab != oldServices);
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->indexOf(dialog->servicesTab), servicesAt);
    QCOMPARE(tabs->indexOf(dialog->guestsTab), guestsAt);
    QCOMPARE(tabs->indexOf(dialog->correspondenceTab), correspondenceAt);
    QCOMPARE(tabs->indexOf(dialog->overviewTab), -1);
    QCOMPARE(tabs->tabText(servicesAt), QStringLiteral("Leistungen"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Allgemein"));
}

// The pages after the first are built when they come into view. Members such as accommodationTable
// are null until then, so code outside a page has to test them before use.
void TestBookingDialog::furtherPagesAreMadeWhenTurnedTo()
{
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    for (QWidget *page : {dialog.servicesTab, dialog.guestsTab, dialog.correspondenceTab, dialog.overviewTab}) {
        auto *lazy = qobject_cast<LazyPage *>(page);
        QVERIFY(lazy);
        QVERIFY(!lazy->isBuilt());
    }
    QVERIFY(!dialog.accommodationTable);

    // Turning to the page builds it and fills it from the booking within the same call; the
    // neighbouring guests page stays unbuilt.
    dialog.tabWidget->setCurrentWidget(dialog.servicesTab);
    QVERIFY(dialog.accommodationTable);
    QCOMPARE(dialog.accommodationTable->item(0, 2)->text(), QStringLiteral("50,00"));
    QVERIFY(!qobject_cast<LazyPage *>(dialog.guestsTab)->isBuilt());

    // Made anew after a document, the page the user is on stays in view.
    dialog.refreshAllTabs();
    // servicesTab points to a new widget after the rebuild. It has to be the current one and built
    // already, or the user would face an empty page.
    QCOMPARE(dialog.tabWidget->currentWidget(), dialog.servicesTab);
    QVERIFY(qobject_cast<LazyPage *>(dialog.servicesTab)->isBuilt());
    QVERIFY(dialog.accommodationTable);
}

// For a stored booking the summary and the inner tabs of a new booking are not made. updateSummary
// must get along with the missing labels, and setInitialValues must leave the stored period alone:
// the start is still 1 January 2027, not 2030.
void TestBookingDialog::existingBookingHasNoSummary()
{
    Booking existing;
    existing.room_id = roomId;
    existing.guest_id = guestId;
    existing.start_date = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
    existing.end_date = existing.start_date.addDays(1);
    store->bookingService().addBooking(existing);
    BookingDialog dialog(store.get(), &existing, nullptr, services);
    prompts->attach(&dialog);
    QVERIFY(dialog.isEditMode());
    QVERIFY(!dialog.totalLabel);
    QVERIFY(!dialog.bookingTabs);
    dialog.updateSummary();
    dialog.setInitialValues(roomId, QDate(2030, 1, 1), QDate(2030, 1, 2));
    QCOMPARE(dialog.workingBooking().start_date, existing.start_date);
    QCOMPARE(dialog.mainContact().id, guestId);
}

// A service needs the id of a stored booking. Until there is one, the page holds a single label
// and none of its inputs, and updatePriceButton stays null.
void TestBookingDialog::servicesPageWaitsForTheSave()
{
    BookingDialog dialog(store.get(), nullptr, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QVERIFY(!dialog.updatePriceButton);
    const QList<QLabel *> labels = dialog.servicesTab->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(),
             QStringLiteral("Bitte speichern Sie zuerst die Buchung, um Leistungen hinzuzufügen."));
}

// The reduction is 10 percent throughout and the stay is stored at 50. With a rate of 100 both
// clicks give 90, in the season at 150 both give 135. Without a rate the stored 50 is the base: 45
// after the first click and 45 again after the second, not 40.50.
void TestBookingDialog::priceUpdateReadsTheRoomTypeBasePrice_data()
{
    QTest::addColumn<double>("basePrice");
    QTest::addColumn<double>("seasonPrice"); // 0: no season
    QTest::addColumn<bool>("roomKnown");
    QTest::addColumn<double>("firstClick");
    QTest::addColumn<double>("secondClick");
    QTest::newRow("base price") << 100.0 << 0.0 << true << 90.0 << 90.0;
    QTest::newRow("season") << 100.0 << 150.0 << true << 135.0 << 135.0;
    // Without a rate the reduction falls on the price as loaded, once.
    QTest::newRow("no base price") << 0.0 << 0.0 << true << 45.0 << 45.0;
    QTest::newRow("no room") << 100.0 << 0.0 << false << 45.0 << 45.0;
}

// Prepares the type, an optional season and the stay from the row, then presses the button twice.
// The second press is the point of the test: the result must come from the base and not from the
// price just reduced.
void TestBookingDialog::priceUpdateReadsTheRoomTypeBasePrice()
{
    QFETCH(double, basePrice);
    QFETCH(double, seasonPrice);
    QFETCH(bool, roomKnown);
    QFETCH(double, firstClick);
    QFETCH(double, secondClick);
    RoomType type = *store->reference().roomTypeById(roomTypeId);
    type.setBasePrice(basePrice);
    store->reference().updateRoomType(type);
    // The season runs from 15 January to 28 February and covers the two nights from 1 February
    // completely, so no mixed prices come in here.
    if (seasonPrice > 0) {
        SeasonalPrice winter;
        winter.id = 1;
        winter.room_type_id = roomTypeId;
        winter.start_date = QDate(2027, 1, 15);
        winter.end_date = QDate(2027, 2, 28);
        winter.price = Money::fromEuros(seasonPrice);
        store->reference().setSeasonalPricesForRoomType(roomTypeId, {winter});
    }
    Booking existing;
    // A room id the store does not know leaves no type and so no rate, although the type itself
    // does have a base price in that row.
    existing.room_id = roomKnown ? roomId : 9999;
    existing.guest_id = guestId;
    existing.start_date = QDateTime(QDate(2027, 2, 1), QTime(0, 0));
    existing.end_date = existing.start_date.addDays(2);
    existing.setPricePerNight(50.0);
    existing.id = store->bookingService().addBooking(existing);

    BookingDialog dialog(store.get(), &existing, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.servicesTabs->tabText(0), QStringLiteral("Unterkunft"));
    QCOMPARE(dialog.priceBaseCombo->currentText(), QStringLiteral("Standardpreis"));
    QCOMPARE(dialog.discountModeCombo->currentText(), QStringLiteral("abzüglich"));
    QCOMPARE(dialog.discountPercentSpinBox->suffix(), QStringLiteral(" % Rabatt"));
    QCOMPARE(dialog.discountPercentSpinBox->maximum(), 100.0);
    dialog.discountPercentSpinBox->setValue(10.0);
    QCOMPARE(dialog.updatePriceButton->text(), QStringLiteral("Preis aktualisieren"));
    dialog.updatePriceButton->click();
    QCOMPARE(dialog.workingBooking().pricePerNight(), firstClick);
    dialog.updatePriceButton->click();
    QCOMPARE(dialog.workingBooking().pricePerNight(), secondClick);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), secondClick);
    // A price typed in the row is the base the next click reduces.
    dialog.accommodationTable->item(0, 2)->setText(QStringLiteral("60"));
    // Applies to the rows without a rate: the typed 60 replaces the loaded 50 as the base, and 60
    // less 10 percent is 54 after both clicks.
    if (basePrice == 0.0 || !roomKnown) {
        dialog.updatePriceButton->click();
        dialog.updatePriceButton->click();
        QCOMPARE(dialog.workingBooking().pricePerNight(), 54.0);
    }
    // The working copy only; the store keeps its price until the booking is saved.
    QCOMPARE(store->bookingService().bookingById(existing.id)->pricePerNight(), 50.0);
}

// Returns a copy of the record as the store holds it after adding, including what the store worked
// out itself, such as the night prices of an unpriced stay. Changing the copy does not touch the
// store: a test either calls updateBooking with it or hands it to the dialog as it is.
Booking TestBookingDialog::storedStay(const QDate &arrival, int nights, double pricePerNight)
{
    Booking stay = Fixtures::stay(roomId, arrival, nights);
    stay.guest_id = guestId;
    stay.setPricePerNight(pricePerNight);
    stay.id = store->bookingService().addBooking(stay);
    return *store->bookingService().bookingById(stay.id);
}

// The dates are fixed to 1 and 2 March 2027 whatever the booking's own days are, and the unit is a
// flat price, so the amount does not depend on nights. The category decides where the service
// counts: "extra" is listed on the page of extras, "accommodation" is not.
Service TestBookingDialog::storedService(int bookingId, double unitPrice, const QString &category)
{
    Service service;
    service.booking_id = bookingId;
    service.from_date = QDate(2027, 3, 1);
    service.to_date = QDate(2027, 3, 2);
    service.setUnitPrice(unitPrice);
    service.price_unit = QStringLiteral("Pauschale");
    service.description = QStringLiteral("Frühstück");
    service.category = category;
    service.id = store->records().addService(service);
    return service;
}

// Opens a stay with further data and reads all of it back from the inputs. The total is 4 x 98 =
// 392 plus the breakfast at 25, so 417; the stored lodging line of 392 would make it 809 if it
// were counted.
void TestBookingDialog::editFormShowsTheBooking()
{
    Guest guest = Fixtures::namedGuest(QStringLiteral("Max"), QStringLiteral("Rand"));
    guest.email = QStringLiteral("max@example.org");
    guest.city = QStringLiteral("Ulm");
    const int maxId = store->guestService().addGuest(guest);
    Booking stay = Fixtures::stay(roomId, QDate(2027, 3, 1), 4, BookingStatus::Guaranteed);
    stay.guest_id = maxId;
    stay.adults = 2;
    stay.children = 1;
    stay.check_in_time = QTime(15, 0);
    stay.setPricePerNight(98.0);
    stay.id = store->bookingService().addBooking(stay);
    // "Gesamtpreis" is the booking's one total: the breakfast counts, the
    // lodging line does not count a second time.
    storedService(stay.id, 25.0);
    storedService(stay.id, 392.0, QStringLiteral("accommodation"));

    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    const QString title = QStringLiteral("Nr. %1 / Zimmer 1 / Max Rand / TSE Status - TSE nicht verfügbar").arg(stay.id);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.headerLabel->text(), title);
    QCOMPARE(dialog.mainContact().id, maxId);
    // Gathers the texts of the page's labels without regard to their place. The dash stands for
    // details the guest record does not have.
    QStringList shown;
    for (const QLabel *label : dialog.generalTab->findChildren<QLabel *>())
        shown << label->text();
    for (const QString &line : {QStringLiteral("Max Rand"), QStringLiteral("max@example.org"), QStringLiteral("-"),
                                QStringLiteral("Ulm")})
        QVERIFY2(shown.contains(line), qPrintable(line));

    QCOMPARE(dialog.stayForm->roomCombo()->currentData().toInt(), roomId);
    QCOMPARE(dialog.stayForm->roomCombo()->count(), 2); // placeholder and room; the inactive room is not offered
    QCOMPARE(dialog.stayForm->arrivalEdit()->date(), QDate(2027, 3, 1));
    QCOMPARE(dialog.stayForm->departureEdit()->date(), QDate(2027, 3, 5));
    QCOMPARE(dialog.stayForm->checkInEdit()->time(), QTime(15, 0));
    QCOMPARE(dialog.stayForm->checkOutEdit()->time(), QTime(11, 0)); // unset shows the time of day of the stay
    QCOMPARE(dialog.stayForm->statusCombo()->count(), 6);
    QCOMPARE(dialog.stayForm->statusCombo()->currentText(), QStringLiteral("Garantiert"));
    QCOMPARE(dialog.stayForm->childrenSpin()->value(), 1);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 98.0);
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("4"));
    QCOMPARE(dialog.stayForm->totalLabel()->text(), QStringLiteral("417,00 €"));

    // Persons alone do not recompute the total; the dates and the price do.
    dialog.stayForm->adultsSpin()->setValue(3);
    QCOMPARE(dialog.stayForm->totalLabel()->text(), QStringLiteral("417,00 €"));
    // The price is multiplied anew, 4 x 100, and the 25 for the extra stay on top.
    dialog.stayForm->priceEdit()->setValue(100.0);
    QCOMPARE(dialog.stayForm->totalLabel()->text(), QStringLiteral("425,00 €"));
    // The departure now lies before the arrival. The label says 0 nights, but the price still
    // counts one: 100 + 25.
    dialog.stayForm->departureEdit()->setDate(QDate(2027, 2, 28));
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("0"));
    QCOMPARE(dialog.stayForm->totalLabel()->text(), QStringLiteral("125,00 €")); // counted as one night
}

// The title takes the group number in place of the booking number when there is one. Group 555 is
// set on the local copy and not in the store, so the title is built from the record passed in.
void TestBookingDialog::editFormTitleAndMissingRecords()
{
    Booking grouped = storedStay(QDate(2027, 3, 1), 2, 50.0);
    grouped.group_id = 555;
    {
        BookingDialog dialog(store.get(), &grouped, nullptr, services);
        prompts->attach(&dialog);
        QVERIFY(dialog.windowTitle().startsWith(QStringLiteral("Nr. 555 / Zimmer 1 / Erika Muster / ")));
    }
    // Room and guest point to records that do not exist. The dialog has to open all the same, with
    // fallback words in the title and no main contact.
    Booking orphan = grouped;
    orphan.group_id = 0;
    orphan.room_id = 9999;
    orphan.guest_id = 8888;
    BookingDialog dialog(store.get(), &orphan, nullptr, services);
    prompts->attach(&dialog);
    QCOMPARE(dialog.windowTitle(),
             QStringLiteral("Nr. %1 / Nicht zugewiesen / Unbekannt / TSE Status - TSE nicht verfügbar").arg(orphan.id));
    QCOMPARE(dialog.mainContact().id, 0);
    const auto *guestBox = dialog.generalTab->findChildren<QGroupBox *>().first();
    QCOMPARE(guestBox->title(), QStringLiteral("Gast-Informationen"));
    // The guest lines say there is no guest yet; the box offers the choice.
    QCOMPARE(dialog.guestLineLabels[0]->text(), QStringLiteral("Dieser Buchung ist noch kein Gast zugeordnet."));
    for (int line = 1; line < 4; ++line)
        QCOMPARE(dialog.guestLineLabels[line]->text(), QStringLiteral("-"));
    QVERIFY(guestBox->findChild<QPushButton *>(QStringLiteral("chooseGuestButton")));
}

// Opens a stay that has no guest, chooses one in the form and saves. Until the save the choice
// lives in the dialog alone, and it can still be changed.
void TestBookingDialog::editFormChoosesTheGuestOfAStayWithout()
{
    // A stay drawn on the calendar: stored without a guest.
    Booking drawn = Fixtures::stay(roomId, QDate(2027, 3, 4), QDate(2027, 3, 7), BookingStatus::Tentative);
    drawn.guest_id = 0;
    drawn.id = store->bookingService().addBooking(drawn);

    BookingDialog dialog(store.get(), &drawn, nullptr, services);
    prompts->attach(&dialog);
    QVERIFY(dialog.windowTitle().contains(QStringLiteral(" / Unbekannt / ")));
    auto *choose = dialog.generalTab->findChild<QPushButton *>(QStringLiteral("chooseGuestButton"));
    QVERIFY(choose);
    QCOMPARE(choose->text(), QStringLiteral("Gast auswählen..."));

    // The click reaches the fake picker, which answers at once, so title and guest box can be
    // checked right after it. The request carries the id of the stored booking, unlike that of a
    // new one, which carries 0.
    pickerChoice = guestId;
    QTest::mouseClick(choose, Qt::LeftButton);
    QCOMPARE(pickerOpened, 1);
    QCOMPARE(lastRequest.bookingId, drawn.id);
    QCOMPARE(dialog.mainContact().id, guestId);
    QVERIFY(dialog.windowTitle().contains(QStringLiteral(" / Erika Muster / ")));
    QStringList shown;
    for (const QLabel *label : dialog.guestInfoBox->findChildren<QLabel *>())
        shown << label->text();
    QVERIFY2(shown.contains(QStringLiteral("Erika Muster")), qPrintable(shown.join(QLatin1Char('|'))));
    // The box can still change the choice before it is stored.
    auto *again = dialog.guestInfoBox->findChild<QPushButton *>(QStringLiteral("chooseGuestButton"));
    QVERIFY(again);
    QCOMPARE(again->text(), QStringLiteral("Anderen Gast wählen..."));
    QCOMPARE(store->bookingService().bookingById(drawn.id)->guest_id, 0); // not before Save

    dialog.acceptBooking();
    QCOMPARE(prompts->requests.size(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The save adds the guest and leaves room and days as they were.
    const Booking *stored = store->bookingService().bookingById(drawn.id);
    QCOMPARE(stored->guest_id, guestId);
    QCOMPARE(stored->room_id, roomId);
    QCOMPARE(stored->start_date.date(), QDate(2027, 3, 4));
    QCOMPARE(stored->end_date.date(), QDate(2027, 3, 7));

    // A stay with its guest shows no such button.
    BookingDialog withGuest(store.get(), stored, nullptr, services);
    prompts->attach(&withGuest);
    QVERIFY(!withGuest.generalTab->findChild<QPushButton *>(QStringLiteral("chooseGuestButton")));
}

// Choosing a guest swaps texts and a button caption in the box beside the stay form. The test
// makes sure that this does not shift or squeeze the rows of the form.
void TestBookingDialog::choosingAGuestKeepsTheStayRows()
{
    // A stay drawn on the calendar, shown at a small screen's size under a
    // locale that would write "95.50".
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    Booking drawn = Fixtures::stay(roomId, QDate(2027, 3, 4), QDate(2027, 3, 7), BookingStatus::Tentative);
    drawn.guest_id = 0;
    drawn.setPricePerNight(95.5);
    drawn.id = store->bookingService().addBooking(drawn);
    BookingDialog dialog(store.get(), &drawn, nullptr, services);
    prompts->attach(&dialog);
    // The minimum size is lifted first, as it would otherwise win over the small size asked for in
    // the next call.
    dialog.setMinimumSize(0, 0);
    dialog.resize(1280, 680);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Collects the visible direct children with their place in the dialog's coordinates, so a
    // shift of the whole form shows up as well as a shift inside it.
    auto rows = [&] {
        QList<QRect> rects;
        for (QWidget *field : dialog.stayForm->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (field->isVisible())
                rects << QRect(field->mapTo(&dialog, QPoint(0, 0)), field->size());
        return rects;
    };
    const QList<QRect> before = rows();
    // Keeps the comparison from passing on an empty or nearly empty list.
    QVERIFY(before.size() > 10);

    pickerChoice = guestId;
    QTest::mouseClick(dialog.chooseGuestButton, Qt::LeftButton);
    QCOMPARE(dialog.mainContact().id, guestId);
    // Layout changes are handled through posted events, so these have to run before the places are
    // measured again.
    QApplication::processEvents();
    const QList<QRect> after = rows();
    QCOMPARE(after, before);
    // Compares each pair once, with j starting after i. Equal places before and after would not
    // reveal fields that already overlapped at the start.
    for (int i = 0; i < after.size(); ++i)
        for (int j = i + 1; j < after.size(); ++j)
            QVERIFY2(!after[i].intersects(after[j]), qPrintable(QStringLiteral("%1 / %2").arg(i).arg(j)));
    // The comma and the euro sign have to come from the amount input itself, as the default locale
    // set above writes a point.
    QCOMPARE(dialog.stayForm->priceEdit()->text(), QStringLiteral("95,50 €"));
    QLocale::setDefault(previous);
}

// "Eingecheckt" is among the six statuses offered; the other five rows are not. The form has to
// show those too, since a booking may have them already.
void TestBookingDialog::editSaveKeepsStatusAndUnsetTimes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("checked in") << 3 << "Eingecheckt";
    QTest::newRow("no-show") << 5 << "No-Show";
    QTest::newRow("waiting list") << 7 << "Warteliste";
    QTest::newRow("offer") << 8 << "Angebot";
    QTest::newRow("new online") << 9 << "Neu (Online)";
    QTest::newRow("cancelled online") << 10 << "Online storniert";
}

void TestBookingDialog::editSaveKeepsStatusAndUnsetTimes()
{
    // Statuses the list does not offer, and times the booking never had,
    // come back from a save as they were.
    QFETCH(int, status);
    QFETCH(QString, shown);
    Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    stay.status = static_cast<BookingStatus>(status);
    store->bookingService().updateBooking(stay);

    // Saves without a single change. A status missing from the list must not turn into one that is
    // in it, and times shown from the house must not be written as times of the booking.
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    QCOMPARE(dialog.stayForm->statusCombo()->currentText(), shown);
    dialog.acceptBooking();
    QVERIFY(prompts->requests.isEmpty());
    const Booking *saved = store->bookingService().bookingById(stay.id);
    QCOMPARE(int(saved->status), status);
    QVERIFY(!saved->check_in_time.isValid());
    QVERIFY(!saved->check_out_time.isValid());
    QCOMPARE(saved->start_date, stay.start_date); // 15:00 as before
    QCOMPARE(saved->end_date, stay.end_date);
}

// Setting one time stores that time and moves the start of the stay with it. The departure time
// was not touched and remains unset, so the two are judged apart.
void TestBookingDialog::timeSetInTheFormIsStored()
{
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    dialog.stayForm->checkInEdit()->setTime(QTime(14, 0));
    dialog.acceptBooking();
    const Booking *saved = store->bookingService().bookingById(stay.id);
    QCOMPARE(saved->check_in_time, QTime(14, 0));
    QCOMPARE(saved->start_date, QDateTime(QDate(2027, 3, 1), QTime(14, 0)));
    QVERIFY(!saved->check_out_time.isValid());
}

// The season starts on the third night: 2 x 80 + 2 x 120 = 400, a mean of 100 for four nights. The
// prices are set before the stay is stored, because the store itself prices a stay that comes in
// at 0.
void TestBookingDialog::unpricedBookingTakesTheRoomTypeRate()
{
    RoomType type = *store->reference().roomTypeById(roomTypeId);
    type.setBasePrice(80.0);
    store->reference().updateRoomType(type);
    SeasonalPrice summer;
    summer.id = 1;
    summer.room_type_id = roomTypeId;
    summer.start_date = QDate(2027, 7, 5);
    summer.end_date = QDate(2027, 7, 31);
    // Given in cents, so 12000 is 120 euros; setBasePrice above takes euros.
    summer.price = 12000;
    store->reference().setSeasonalPricesForRoomType(roomTypeId, {summer});

    // Sat, Sun at 80, Mon, Tue in the season at 120: stored so at once,
    // each night at its price, the mean for readers that know no runs.
    const Booking unpriced = storedStay(QDate(2027, 7, 3), 4, 0.0);
    QCOMPARE(store->bookingService().bookingById(unpriced.id)->price_per_night, 10000);
    QCOMPARE(store->bookingService().bookingById(unpriced.id)->night_prices, QStringLiteral("2x80.00 2x120.00"));
    BookingDialog dialog(store.get(), &unpriced, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 100.0);
    QCOMPARE(dialog.accommodationTable->item(0, 2)->text(), QStringLiteral("100,00"));
    // Saving an untouched form must leave the price as it was. Form and table show the mean of
    // 100, and the stay is still worth 40000 cents afterwards.
    dialog.acceptBooking();
    QCOMPARE(store->bookingService().bookingById(unpriced.id)->price_per_night, 10000);
    QCOMPARE(store->bookingService().bookingById(unpriced.id)->stayPriceCents(), 40000);

    // A booking with a price keeps it.
    const Booking priced = storedStay(QDate(2027, 8, 3), 2, 65.0);
    BookingDialog other(store.get(), &priced, nullptr, services);
    prompts->attach(&other);
    openEveryPage(other);
    // The type's rate of 80 is not applied, because the stay came with a price of its own.
    QCOMPARE(other.stayForm->priceEdit()->value(), 65.0);
}

// Changes price, departure and status, then asks to reset. No keeps the edits. Yes brings back
// what was loaded, in the inputs as well as in the working copy, and the count of nights follows
// the dates.
void TestBookingDialog::resetAsksAndRestores()
{
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    dialog.stayForm->priceEdit()->setValue(70.0);
    dialog.stayForm->departureEdit()->setDate(QDate(2027, 3, 6));
    dialog.stayForm->statusCombo()->setCurrentIndex(0);
    prompts->answers = {QMessageBox::No};
    dialog.resetForm();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Zurücksetzen")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie alle Änderungen verwerfen?"));
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 70.0);
    QCOMPARE(dialog.stayForm->departureEdit()->date(), QDate(2027, 3, 6));

    prompts->answers = {QMessageBox::Yes};
    dialog.resetForm();
    QCOMPARE(dialog.stayForm->priceEdit()->value(), 50.0);
    QCOMPARE(dialog.stayForm->departureEdit()->date(), QDate(2027, 3, 3));
    QCOMPARE(dialog.stayForm->statusCombo()->currentText(), QStringLiteral("Bestätigt"));
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("2"));
    QCOMPARE(dialog.workingBooking().pricePerNight(), 50.0);
}

// Column 2 is the amount and column 3 a discount taken off the price: 80 - 30 = 50, and 20 - 30
// ends at 0 rather than below. A text that is no number leaves the price alone, while a negative
// amount is taken as 0.
void TestBookingDialog::accommodationAmountCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("expected");
    QTest::newRow("amount, German form") << 2 << "12,50 €" << 80.0 << 12.5;
    QTest::newRow("amount below zero") << 2 << "-5" << 80.0 << 0.0;
    QTest::newRow("amount in letters") << 2 << "zwölf" << 80.0 << 80.0;
    QTest::newRow("amount beyond the input's range") << 2 << "12.000,00" << 80.0 << 12000.0;
    QTest::newRow("discount") << 3 << "30" << 80.0 << 50.0;
    QTest::newRow("discount above the price") << 3 << "30" << 20.0 << 0.0;
    QTest::newRow("discount in letters") << 3 << "viel" << 80.0 << 80.0;
}

// Types into a cell of the stay's one row and follows the value into the working copy, the price
// input, the cells themselves and, after the save, the store.
void TestBookingDialog::accommodationAmountCells()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(double, price);
    QFETCH(double, expected);
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, price);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.accommodationTable->rowCount(), 1);
    QCOMPARE(dialog.accommodationTable->item(0, 5)->text(), QStringLiteral("Zimmer 1"));

    // Setting the text emits the same change signal as typing. The dialog rewrites cells in
    // response, so its handler meets its own changes and must not treat them as new input.
    dialog.accommodationTable->item(0, column)->setText(typed);
    QCOMPARE(dialog.workingBooking().pricePerNight(), expected);
    QCOMPARE(dialog.stayForm->priceEdit()->value(), expected);
    // The cells show what was taken; a text not taken is replaced.
    QCOMPARE(dialog.accommodationTable->item(0, 2)->text(), CellText::amountText(expected));
    // The discount is worked into the price at once and the cell returns to zero. If it kept the
    // number, the next edit could take it off a second time.
    QCOMPARE(dialog.accommodationTable->item(0, 3)->text(), QStringLiteral("0,00"));
    QCOMPARE(store->bookingService().bookingById(stay.id)->pricePerNight(), price); // until saved
    dialog.acceptBooking();
    QCOMPARE(store->bookingService().bookingById(stay.id)->pricePerNight(), expected);
}

// The day 31.02. does not exist, so the cell goes back to the old date. A valid date may have
// spaces around it; it changes the day and keeps the time of 11:00.
void TestBookingDialog::accommodationDateCells()
{
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    dialog.accommodationTable->item(0, 0)->setText(QStringLiteral("31.02.2027"));
    QCOMPARE(dialog.workingBooking().start_date, stay.start_date);
    QCOMPARE(dialog.accommodationTable->item(0, 0)->text(), QStringLiteral("01.03.2027"));

    dialog.accommodationTable->item(0, 1)->setText(QStringLiteral(" 06.03.2027 "));
    QCOMPARE(dialog.workingBooking().end_date, QDateTime(QDate(2027, 3, 6), QTime(11, 0)));
    QCOMPARE(dialog.stayForm->departureEdit()->date(), QDate(2027, 3, 6));
    // From 1 to 6 March are five nights, and 5 x 50 = 250: an edit in the table has to reach the
    // nights and the total of the first page.
    QCOMPARE(dialog.stayForm->nightsLabel()->text(), QStringLiteral("5"));
    QCOMPARE(dialog.stayForm->totalLabel()->text(), QStringLiteral("250,00 €"));
}

// The service starts at 1000 cents without a discount. Here the discount is a field of its own and
// the unit price stays as it is, unlike in the table of the stay. A text that is refused leaves
// the record alone, and the cell shows the old value again.
void TestBookingDialog::extraServiceCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("unitPrice");
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("cell"); // what the cell shows once the edit is stored or refused

    const QDate from(2027, 3, 1);
    const QString breakfast = QStringLiteral("Frühstück");
    QTest::newRow("amount") << 2 << "7,50" << qint64(750) << qint64(0) << from << breakfast << "7,50";
    QTest::newRow("amount in letters") << 2 << "sieben" << qint64(1000) << qint64(0) << from << breakfast << "10,00";
    QTest::newRow("discount") << 3 << "2 €" << qint64(1000) << qint64(200) << from << breakfast << "2,00";
    QTest::newRow("discount in letters") << 3 << "x" << qint64(1000) << qint64(0) << from << breakfast << "0,00";
    QTest::newRow("from date") << 0 << "02.03.2027" << qint64(1000) << qint64(0) << QDate(2027, 3, 2) << breakfast
                               << "02.03.2027";
    QTest::newRow("day the calendar lacks") << 0 << "31.02.2027" << qint64(1000) << qint64(0) << from << breakfast
                                            << "01.03.2027";
    QTest::newRow("description") << 5 << " Sekt " << qint64(1000) << qint64(0) << from << "Sekt" << "Sekt";
}

// A service recorded in another window shows in an open edit form.
void TestBookingDialog::serviceMadeElsewhereShowsAtOnce()
{
    // The page is built and empty before the service is stored, so the row can come from nothing
    // but the notice of the change.
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.extrasModel->rowCount(), 0);
    const Service service = storedService(stay.id, 10.0);
    // Waits for the row, with the event loop running, until it appears or the time is up.
    QTRY_COMPARE(dialog.extrasModel->rowCount(), 1);
    QCOMPARE(dialog.extrasModel->idAt(0), service.id);
}

// The second row of the list is selected in all four cases. For payments the first one is then
// deleted; for the others the second one is changed.
void TestBookingDialog::recordChangedElsewhereKeepsTheView_data()
{
    QTest::addColumn<int>("list"); // 0 extra services, 1 payments, 2 letters and invoices, 3 further guests
    QTest::newRow("service changed") << 0;
    QTest::newRow("payment above removed") << 1;
    QTest::newRow("letter changed") << 2;
    QTest::newRow("further guest renamed") << 3;
}

// One record changed in another window moves or redraws its row only: the
// selection, the current row and the unit combos stay.
void TestBookingDialog::recordChangedElsewhereKeepsTheView()
{
    // Stores two records of the kind under test before the dialog opens. The letters get falling
    // dates because that list shows the newest first; so the record made second is in row 1 here
    // too.
    QFETCH(int, list);
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    QList<int> ids;
    for (int i = 0; i < 2; ++i) {
        if (list == 0) {
            ids << storedService(stay.id, 10.0 + i).id;
        } else if (list == 1) {
            Payment payment;
            payment.booking_id = stay.id;
            payment.setAmount(20.0 + i);
            ids << store->records().addPayment(payment);
        } else if (list == 3) {
            Guest further = Fixtures::namedGuest(QStringLiteral("Max"), QStringLiteral("Beispiel %1").arg(i));
            ids << storedFurtherGuest(stay.id, store->guestService().addGuest(further));
        } else {
            Correspondence letter;
            letter.booking_id = stay.id;
            letter.type = QStringLiteral("Brief");
            letter.date = QDateTime(QDate(2027, 2, 20 - i), QTime(9, 0)); // newest first
            ids << store->records().addCorrespondence(letter);
        }
    }
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    // The four lists share one check, as their models have RecordTableModel in common, which gives
    // the id of a row.
    QTableView *view = list == 0   ? dialog.extrasView()
                       : list == 1 ? dialog.paymentsView()
                       : list == 2 ? dialog.correspondenceTable
                                   : dialog.additionalGuestsTable;
    auto *model = qobject_cast<RecordTableModel *>(view->model());
    QCOMPARE(model->rowCount(), 2);
    view->selectRow(1);
    const int selectedId = model->idAt(1);
    // A QPointer turns null when its widget is deleted. The comparison at the end therefore
    // notices a combo that was thrown away and made again. It is of use for the services alone,
    // the list whose unit cells are checked.
    const QPointer<QWidget> unitCombo = view->indexWidget(model->index(1, 4));
    // Both spies start after the selection, so they see just what the change in the store causes.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);

    if (list == 0) {
        Service service = store->records().servicesForBooking(stay.id).at(1);
        service.description = QStringLiteral("Sekt");
        store->records().updateService(service);
    } else if (list == 1) {
        store->records().deletePayment(ids.first());
    } else if (list == 3) {
        // The entry of the booking stays the same and the guest behind it is renamed. The list has
        // to notice a change in a record it merely refers to.
        Guest guest = *store->guestService().guestById(store->guestService().bookingGuestById(ids.at(1))->guest_id);
        guest.first_name = QStringLiteral("Moritz");
        store->guestService().updateGuest(guest);
    } else {
        Correspondence letter = store->records().correspondencesForBooking(stay.id).at(1);
        letter.subject = QStringLiteral("Anreise");
        store->records().updateCorrespondence(letter);
    }

    // A reset would lose the selection and the unit combos, which is what this test is there to
    // rule out. None of the checks from here on wait, so the model has to be up to date when the
    // store call returns.
    QCOMPARE(resets.count(), 0);
    const int row = list == 1 ? 0 : 1;
    // The selected record is followed by id. After the first payment is gone it sits in row 0 and
    // must still be the current one.
    QCOMPARE(model->idAt(view->currentIndex().row()), selectedId);
    QCOMPARE(view->currentIndex().row(), row);
    QVERIFY(view->selectionModel()->isRowSelected(row, QModelIndex()));
    // Removing a row is no change of data, so the checks of dataChanged below do not apply to
    // payments.
    if (list == 1)
        return;
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    // Indexed by list; the entry for payments is empty because that case has returned already. The
    // column read below is the description, the subject or the name.
    const QStringList shown = {QStringLiteral("Sekt"), QString(), QStringLiteral("Anreise"),
                               QStringLiteral("Moritz Beispiel 1")};
    QCOMPARE(cellText(view, 1, list == 0 ? 5 : list == 2 ? 2 : 0), shown.at(list));
    if (list == 0)
        QCOMPARE(view->indexWidget(model->index(1, 4)), unitCombo.data());
}

void TestBookingDialog::extraServiceCells()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(qint64, unitPrice);
    QFETCH(qint64, discount);
    QFETCH(QDate, from);
    QFETCH(QString, description);
    QFETCH(QString, cell);
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    const Service service = storedService(stay.id, 10.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QVERIFY(dialog.extrasView()); // the cells are typed into the page's view
    QCOMPARE(dialog.extrasModel->rowCount(), 1);
    QCOMPARE(dialog.extrasModel->idAt(0), service.id);

    // Goes through the model as an editor in the cell would. Unlike the cells of the stay, a
    // service is written to the store at once, which is why the record is read back without a
    // save.
    dialog.extrasModel->setData(dialog.extrasModel->index(0, column), typed);
    const Service stored = store->records().servicesForBooking(stay.id).first();
    QCOMPARE(stored.unit_price, unitPrice);
    QCOMPARE(stored.discount_amount, discount);
    QCOMPARE(stored.from_date, from);
    QCOMPARE(stored.description, description);
    // The stored record is checked first, the cell after it: redrawing may take a turn of the
    // event loop.
    QTRY_COMPARE(cellText(dialog.extrasView(), 0, column), cell);
}

// The booking has one child and a rate of 5. Below zero becomes 0, but "2,5" children is refused
// and leaves the 1, so a number out of range and a text of the wrong form are handled differently.
void TestBookingDialog::ageDiscountCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("children");
    QTest::newRow("rate") << 1 << "12,5 %" << 12.5 << 1;
    QTest::newRow("rate in letters") << 1 << "halb" << 5.0 << 1;
    QTest::newRow("children below zero") << 2 << "-2" << 5.0 << 0;
    QTest::newRow("children not whole") << 2 << "2,5" << 5.0 << 1;
    QTest::newRow("children") << 2 << "3" << 5.0 << 3;
}

// The table, the working copy and the children input on the first page show the same numbers, so
// an edit in the table has to reach the other two.
void TestBookingDialog::ageDiscountCells()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(double, rate);
    QFETCH(int, children);
    Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    stay.children = 1;
    stay.child_discount_rate = 5.0;
    store->bookingService().updateBooking(stay);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.ageDiscountTable->item(0, 0)->text(), QStringLiteral("12"));
    QCOMPARE(dialog.ageDiscountTable->item(0, 1)->text(), QStringLiteral("5,0"));

    dialog.ageDiscountTable->item(0, column)->setText(typed);
    QCOMPARE(dialog.workingBooking().child_discount_rate, rate);
    QCOMPARE(dialog.workingBooking().children, children);
    QCOMPARE(dialog.stayForm->childrenSpin()->value(), children);
    QCOMPARE(dialog.ageDiscountTable->item(0, 1)->text(), CellText::percentText(rate));
    QCOMPARE(dialog.ageDiscountTable->item(0, 2)->text(), QString::number(children));
}

// Four services are stored and two appear: the plain extra and the one in the category "Tax". The
// categories "accommodation" and "tax" are left out by exact spelling, capitals included.
void TestBookingDialog::priceUnitsOfStayAndServices()
{
    Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    stay.price_unit = QStringLiteral("pro Stunde");
    store->bookingService().updateBooking(stay);
    storedService(stay.id, 10.0);
    storedService(stay.id, 99.0, QStringLiteral("accommodation"));
    storedService(stay.id, 2.0, QStringLiteral("tax"));
    storedService(stay.id, 5.0, QStringLiteral("Tax")); // not exactly "tax"
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.extrasModel->rowCount(), 2);

    // The unit "pro Stunde" is not among the 14 offered. The combo then shows "pro Nacht", but the
    // booking keeps its own text until the user picks a unit; filling the combo must not count as
    // a choice.
    auto *stayUnit = qobject_cast<QComboBox *>(dialog.accommodationTable->cellWidget(0, 4));
    QCOMPARE(stayUnit->count(), 14);
    QCOMPARE(stayUnit->currentText(), QStringLiteral("pro Nacht"));
    QCOMPARE(dialog.workingBooking().price_unit, QStringLiteral("pro Stunde"));
    stayUnit->setCurrentText(QStringLiteral("Pauschale"));
    QCOMPARE(dialog.workingBooking().price_unit, QStringLiteral("Pauschale"));

    // The unit of a service row right after its price was edited keeps
    // the edited price.
    dialog.extrasModel->setData(dialog.extrasModel->index(0, 2), QStringLiteral("12,00"));
    // Choosing a unit writes the record again. It must start from the price just stored, 1200
    // cents, and not from the 1000 the page was opened with.
    auto *serviceUnit = qobject_cast<QComboBox *>(dialog.extrasView()->indexWidget(dialog.extrasModel->index(0, 4)));
    QCOMPARE(serviceUnit->currentText(), QStringLiteral("Pauschale"));
    serviceUnit->setCurrentText(QStringLiteral("pro Nacht"));
    const Service stored = store->records().servicesForBooking(stay.id).first();
    QCOMPARE(stored.price_unit, QStringLiteral("pro Nacht"));
    QCOMPARE(stored.unit_price, 1200);
}

// A unit with "/Person" proposes adults plus children, so 2 and 2 give 4. Other units keep a
// quantity of 1. In the last row the proposal would be 3, but the typed 5 wins.
void TestBookingDialog::newExtraProposesThePersons_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("typed"); // 0: the proposal is kept
    QTest::addColumn<int>("quantity");
    QTest::newRow("per night and person") << "pro Nacht/Person" << 2 << 0 << 0 << 2;
    QTest::newRow("children are persons") << "Pauschale/Person" << 2 << 2 << 0 << 4;
    QTest::newRow("no person in the unit") << "pro Nacht" << 2 << 1 << 0 << 1;
    QTest::newRow("a typed quantity stays") << "pro Tag/Person" << 2 << 1 << 5 << 5;
}

void TestBookingDialog::newExtraProposesThePersons()
{
    QFETCH(QString, unit);
    QFETCH(int, adults);
    QFETCH(int, children);
    QFETCH(int, typed);
    QFETCH(int, quantity);
    Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    stay.adults = adults;
    stay.children = children;
    store->bookingService().updateBooking(stay);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    // Queued before addService, which opens a modal form and does not return until it is closed.
    // The captured row values are still alive at that time.
    QTimer::singleShot(0, this, [&] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(form);
        form->findChild<QLineEdit *>(QStringLiteral("serviceName"))->setText(QStringLiteral("Frühstück"));
        // The quantity is typed before the unit is chosen. In that order the change of unit could
        // overwrite it, and the row with the typed 5 checks that it does not.
        if (typed > 0)
            form->findChild<QSpinBox *>(QStringLiteral("serviceQuantity"))->setValue(typed);
        form->findChild<QComboBox *>(QStringLiteral("serviceUnit"))->setCurrentText(unit);
        form->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    dialog.addService();
    QCOMPARE(store->records().servicesForBooking(stay.id).size(), 1);
    QCOMPARE(store->records().servicesForBooking(stay.id).first().quantity, quantity);
    QCOMPARE(cellText(dialog.extrasView(), 0, BookingServiceListModel::Quantity), QString::number(quantity));

    // The quantity cell stores a whole number of one or more.
    QVERIFY(dialog.extrasModel->setData(dialog.extrasModel->index(0, BookingServiceListModel::Quantity),
                                        QStringLiteral(" 7 ")));
    // Spaces around a whole number are accepted. Zero is refused with a false result, and the 7
    // stays both in the store and in the cell.
    QCOMPARE(store->records().servicesForBooking(stay.id).first().quantity, 7);
    QVERIFY(!dialog.extrasModel->setData(dialog.extrasModel->index(0, BookingServiceListModel::Quantity),
                                         QStringLiteral("0")));
    QCOMPARE(store->records().servicesForBooking(stay.id).first().quantity, 7);
    QTRY_COMPARE(cellText(dialog.extrasView(), 0, BookingServiceListModel::Quantity), QStringLiteral("7"));
}

// Two rates exist, with 19 as the default. The dialog gives the default to a stay without a rate
// when it loads, and a choice in the combo then replaces it.
void TestBookingDialog::vatAndCityTax()
{
    VatRate reduced;
    reduced.name = QStringLiteral("ermäßigt");
    reduced.rate = 7.0;
    store->reference().saveVatRate(reduced);
    VatRate full;
    full.name = QStringLiteral("voll");
    full.rate = 19.0;
    full.is_default = true;
    store->reference().saveVatRate(full);

    Booking stay = storedStay(QDate(2027, 3, 1), 3, 50.0);
    stay.adults = 2;
    stay.children = 1;
    store->bookingService().updateBooking(stay);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    // A booking without its own rate takes the default as it loads.
    QCOMPARE(dialog.workingBooking().vat_rate, 19.0);
    QCOMPARE(dialog.vatCombo->count(), 2);
    QCOMPARE(dialog.vatCombo->currentText(), QStringLiteral("19 %"));
    // The rate is looked up by its number kept as item data, so the caption may be worded freely.
    dialog.vatCombo->setCurrentIndex(dialog.vatCombo->findData(7.0));
    QCOMPARE(dialog.workingBooking().vat_rate, 7.0);

    QCOMPARE(dialog.cityTaxTotal()->text(), QStringLiteral("0,00 €"));
    // 2.50 x 3 nights x 3 persons = 22.50; the child counts like the adults. The booking keeps the
    // amount for one person and night, 250 cents, and not the product.
    dialog.cityTaxInput()->setValue(2.5);
    QCOMPARE(dialog.workingBooking().city_tax_per_night, 250);
    QCOMPARE(dialog.cityTaxTotal()->text(), QStringLiteral("22,50 €")); // 3 nights, 3 persons
    dialog.acceptBooking();
    const Booking *saved = store->bookingService().bookingById(stay.id);
    QCOMPARE(saved->vat_rate, 7.0);
    QCOMPARE(saved->city_tax_per_night, 250);
}

// From no page at all to every page. Saving must give the same record in all rows, since a page
// that was not built has no inputs to read from.
void TestBookingDialog::pagesNeverVisitedKeepTheirData_data()
{
    // The pages turned to before Save, by tab text; "Leistungen > ..." is
    // a page inside "Leistungen".
    QTest::addColumn<QStringList>("visited");
    const QString extras = QStringLiteral("Leistungen > Extraposten/Pakete");
    const QString payments = QStringLiteral("Leistungen > Anzahlungen");
    const QString cityTax = QStringLiteral("Leistungen > Übernachtungssteuer");
    QTest::newRow("none") << QStringList();
    QTest::newRow("Leistungen on its first page") << QStringList{QStringLiteral("Leistungen")};
    QTest::newRow("all but the city tax") << QStringList{QStringLiteral("Leistungen"), extras, payments};
    QTest::newRow("city tax alone") << QStringList{QStringLiteral("Leistungen"), cityTax};
    QTest::newRow("every page") << QStringList{QStringLiteral("Leistungen"), extras, payments, cityTax,
                                               QStringLiteral("Gäste / Gruppe"), QStringLiteral("Schriftverkehr"),
                                               QStringLiteral("Überblick")};
}

// Gives the stay values that differ from what an empty page would show: a VAT rate, a city tax, a
// child discount and the last unit of the list. If the save read defaults for a page never opened,
// one of these would change.
void TestBookingDialog::pagesNeverVisitedKeepTheirData()
{
    QFETCH(QStringList, visited);
    Booking stay = storedStay(QDate(2027, 3, 1), 3, 50.0);
    stay.adults = 2;
    stay.children = 1;
    stay.vat_rate = 7.0;
    stay.setCityTaxPerNight(2.5);
    stay.child_discount_rate = 15.0;
    stay.price_unit = Booking::priceUnits().last();
    QVERIFY(store->bookingService().updateBooking(stay));
    storedService(stay.id, 12.5);
    Payment payment;
    payment.booking_id = stay.id;
    payment.setAmount(40.0);
    payment.notes = QStringLiteral("Anzahlung bar");
    store->records().addPayment(payment);
    // Taken from the store after the update, so it includes what the store itself set. The two
    // lists below serve the same purpose for services and payments.
    const Booking before = *store->bookingService().bookingById(stay.id);
    const QList<Service> servicesBefore = store->records().servicesForBooking(stay.id);
    const QList<Payment> paymentsBefore = store->records().paymentsForBooking(stay.id);

    BookingDialog dialog(store.get(), &before, nullptr, services);
    prompts->attach(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Gives false if the tab is not found or there are no inner tabs yet. The caller then fails
    // with the name of the page instead of going on with the wrong one.
    const auto turnTo = [](QTabWidget *tabs, const QString &text) {
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i) == text) {
                tabs->setCurrentIndex(i);
                return true;
            }
        return false;
    };
    for (const QString &page : visited) {
        // The part after " > " is empty for an outer page. An inner page needs "Leistungen" turned
        // to before it, as servicesTabs is made together with that page; the rows are ordered
        // accordingly.
        const QString inner = page.section(QStringLiteral(" > "), 1);
        QVERIFY2(inner.isEmpty() ? turnTo(dialog.tabWidget, page) : turnTo(dialog.servicesTabs, inner),
                 qPrintable(page));
    }
    // Pages not turned to are not made.
    const std::pair<LazyPage *, QString> inside[] = {
        {dialog.extrasPage, QStringLiteral("Leistungen > Extraposten/Pakete")},
        {dialog.paymentsPage, QStringLiteral("Leistungen > Anzahlungen")},
        {dialog.cityTaxPage, QStringLiteral("Leistungen > Übernachtungssteuer")},
    };
    // The three pointers are null as long as "Leistungen" itself was not opened; then there is
    // nothing to check.
    for (const auto &[page, name] : inside)
        if (page)
            QCOMPARE(page->isBuilt(), visited.contains(name));

    dialog.acceptBooking();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Booking *saved = store->bookingService().bookingById(stay.id);
    QVERIFY(saved);
    QCOMPARE(saved->vat_rate, 7.0);
    QCOMPARE(saved->city_tax_per_night, 250);
    QCOMPARE(saved->child_discount_rate, 15.0);
    QCOMPARE(saved->price_unit, before.price_unit);
    QCOMPARE(saved->price_per_night, before.price_per_night);
    QCOMPARE(saved->adults, 2);
    QCOMPARE(saved->children, 1);
    Booking expected = before;
    // The time of the last change is the one field a save without edits may alter. It is taken
    // over before the records are compared as a whole.
    expected.updated_at = saved->updated_at;
    QVERIFY(*saved == expected);
    QVERIFY(store->records().servicesForBooking(stay.id) == servicesBefore);
    QVERIFY(store->records().paymentsForBooking(stay.id) == paymentsBefore);
}

// Goes the user's way through the buttons: a refused service, a stored one, a payment, and the
// removal of both.
void TestBookingDialog::servicesAndPaymentsThroughTheButtons()
{
    store->reference().ensureDefaultPaymentMethods();
    const Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    // The pages inside "Leistungen" that hold the buttons.
    dialog.extrasView();
    dialog.paymentsView();
    // Searches the page anew at each call by caption. The cast in the last line gives both returns
    // one type, which a lambda without a declared return type needs.
    auto button = [&dialog](const QString &text) {
        for (QPushButton *candidate : dialog.servicesTab->findChildren<QPushButton *>())
            if (candidate->text() == text)
                return candidate;
        return static_cast<QPushButton *>(nullptr);
    };
    // Fills the next modal form and presses its OK.
    auto answerNextForm = [this](const std::function<void(QDialog *)> &fill) {
        // Copies fill into the timer's lambda, since answerNextForm has returned by the time the
        // form opens. The outer parameter is a reference to a temporary and would be gone.
        QTimer::singleShot(0, this, [fill] {
            auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(form);
            fill(form);
            form->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    };

    // A service without a name is refused after the form closes.
    answerNextForm([](QDialog *form) { QCOMPARE(form->windowTitle(), QStringLiteral("Leistung hinzufügen")); });
    // The form is confirmed without a name. The message comes after the form has closed, and
    // nothing is stored.
    button(QStringLiteral("Leistung hinzufügen"))->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte geben Sie einen Namen für die Leistung ein."));
    QVERIFY(store->records().servicesForBooking(stay.id).isEmpty());

    answerNextForm([](QDialog *form) {
        form->findChild<QLineEdit *>(QStringLiteral("serviceName"))->setText(QStringLiteral("Parkplatz"));
        form->findChild<QTextEdit *>(QStringLiteral("serviceDescription"))->setPlainText(QStringLiteral("Tiefgarage"));
        form->findChild<QDoubleSpinBox *>(QStringLiteral("servicePrice"))->setValue(8.0);
        form->findChild<QDoubleSpinBox *>(QStringLiteral("serviceDiscount"))->setValue(1.0);
        form->findChild<QComboBox *>(QStringLiteral("serviceUnit"))->setCurrentText(QStringLiteral("pro Nacht"));
        form->findChild<QSpinBox *>(QStringLiteral("serviceQuantity"))->setValue(2);
        form->findChild<QDateEdit *>(QStringLiteral("serviceFrom"))->setDate(QDate(2027, 3, 1));
        form->findChild<QDateEdit *>(QStringLiteral("serviceTo"))->setDate(QDate(2027, 3, 3));
    });
    button(QStringLiteral("Leistung hinzufügen"))->click();
    // The name and the longer text are joined with a dash into one description. The discount comes
    // off the whole amount once, not per unit or night.
    const QList<Service> services = store->records().servicesForBooking(stay.id);
    QCOMPARE(services.size(), 1);
    QCOMPARE(services.first().description, QStringLiteral("Parkplatz - Tiefgarage"));
    QCOMPARE(services.first().category, QStringLiteral("extra"));
    QCOMPARE(services.first().totalPriceCents(), 3100); // 8 x 2 x 2 nights - 1
    // Its own rate, the full one unless chosen otherwise, not the stay's.
    QCOMPARE(services.first().vatRateFor(7.0), 19.0);
    QCOMPARE(dialog.extrasModel->rowCount(), 1);
    QCOMPARE(cellText(dialog.extrasView(), 0, 5), QStringLiteral("Parkplatz - Tiefgarage"));

    // The payment form offers what is open of stay and extras, and the
    // house's default method.
    answerNextForm([](QDialog *form) {
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("paymentForm")));
        auto *amount = form->findChild<QDoubleSpinBox *>();
        QCOMPARE(amount->value(), 131.0);
        amount->setValue(40.0);
    });
    // The amount proposed above is what is still open: 2 x 50 for the stay and 31 for the service
    // make 131. Just 40 are paid, and the method "Bar" comes from the default payment methods set
    // up at the top.
    button(QStringLiteral("Anzahlung hinzufügen"))->click();
    QCOMPARE(store->records().paymentsForBooking(stay.id).size(), 1);
    QCOMPARE(dialog.paymentsModel->rowCount(), 1);
    QCOMPARE(cellText(dialog.paymentsView(), 0, 1), QStringLiteral("40,00 €"));
    QCOMPARE(cellText(dialog.paymentsView(), 0, 2), QStringLiteral("Bar"));

    // Removing needs a current row.
    button(QStringLiteral("Anzahlung löschen"))->click();
    QCOMPARE(store->records().paymentsForBooking(stay.id).size(), 1);
    // The first click had no current row and removed nothing. Now the row is made current, and the
    // same button deletes the payment from the store and from the list.
    dialog.paymentsView()->setCurrentIndex(dialog.paymentsModel->index(0, 0));
    button(QStringLiteral("Anzahlung löschen"))->click();
    QVERIFY(store->records().paymentsForBooking(stay.id).isEmpty());
    QCOMPARE(dialog.paymentsModel->rowCount(), 0);
    dialog.extrasView()->setCurrentIndex(dialog.extrasModel->index(0, 5));
    button(QStringLiteral("Leistung löschen"))->click();
    QVERIFY(store->records().servicesForBooking(stay.id).isEmpty());
    QCOMPARE(dialog.extrasModel->rowCount(), 0);
}

// Refusing the move blocks a new departure day and a new room. A change of the time of day alone
// is no move and is saved even then.
void TestBookingDialog::saveHonoursTheMovePermission_data()
{
    QTest::addColumn<bool>("moveAllowed");
    QTest::addColumn<int>("change"); // 0 departure day, 1 room, 2 time of day only
    QTest::addColumn<bool>("saved");
    QTest::newRow("departure, allowed") << true << 0 << true;
    QTest::newRow("departure, refused") << false << 0 << false;
    QTest::newRow("room, refused") << false << 1 << false;
    QTest::newRow("time only, refused status") << false << 2 << true;
}

// The stay is checked in, and the permission is stored for that status under a key built from its
// name, so it does not speak for other statuses.
void TestBookingDialog::saveHonoursTheMovePermission()
{
    // The editor's save asks the same per-status rule as the calendar's
    // drags: a status that may not move keeps its room and days.
    QFETCH(bool, moveAllowed);
    QFETCH(int, change);
    QFETCH(bool, saved);
    Room second;
    second.name = QStringLiteral("Zimmer 2");
    second.room_type_id = roomTypeId;
    const int secondRoomId = store->reference().addRoom(second);
    Booking stay = storedStay(QDate(2027, 3, 1), 2, 50.0);
    stay.status = BookingStatus::CheckedIn;
    store->bookingService().updateBooking(stay);
    const QString key = QStringLiteral("action_%1_move").arg(bookingStatusSettingsKey(BookingStatus::CheckedIn));
    store->setSettings(ModelData::BookingSettings, {{key, moveAllowed}});

    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    if (change == 0)
        dialog.stayForm->departureEdit()->setDate(QDate(2027, 3, 5));
    else if (change == 1)
        dialog.stayForm->roomCombo()->setCurrentIndex(dialog.stayForm->roomCombo()->findData(secondRoomId));
    else
        dialog.stayForm->checkInEdit()->setTime(QTime(16, 0));
    dialog.acceptBooking();

    const Booking *after = store->bookingService().bookingById(stay.id);
    QVERIFY(after);
    // The message has to appear in exactly the rows that do not save. A refusal without a word
    // would leave the user believing the change was stored.
    QCOMPARE(prompts->titles().contains(QStringLiteral("Nicht erlaubt")), !saved);
    // A refused change leaves the stored record as it was: departure on 3 March, or the first
    // room.
    if (change == 0)
        QCOMPARE(after->end_date.date(), saved ? QDate(2027, 3, 5) : QDate(2027, 3, 3));
    else if (change == 1)
        QCOMPARE(after->room_id, saved ? secondRoomId : roomId);
    else
        QCOMPARE(after->check_in_time, QTime(16, 0));
}

// Returns the id of the entry, which is not the id of the guest: the same guest may be entered
// more than once. Dates left out stay invalid and are shown as a dash. The helper does not check
// the guest, so tests can store an entry for one that is gone.
int TestBookingDialog::storedFurtherGuest(int bookingId, int furtherGuestId, const QDate &in, const QDate &out)
{
    BookingGuest entry;
    entry.booking_id = bookingId;
    entry.guest_id = furtherGuestId;
    entry.check_in_date = in;
    entry.check_out_date = out;
    return store->guestService().addBookingGuest(entry);
}

// Gives the first button whose caption matches exactly, or null. Callers click on the result
// directly, so the page has to be built before and the caption spelled as shown.
QPushButton *TestBookingDialog::pageButton(QWidget *page, const QString &text)
{
    for (QPushButton *candidate : page->findChildren<QPushButton *>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// Covers a booking not yet saved, one with a main guest and three further entries, and one without
// any guest.
void TestBookingDialog::guestsPageShowsMainAndFurtherGuests()
{
    {
        BookingDialog fresh(store.get(), nullptr, nullptr, services);
        prompts->attach(&fresh);
        openEveryPage(fresh);
        const QList<QLabel *> labels = fresh.guestsTab->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("Bitte speichern Sie zuerst die Buchung."));
        QVERIFY(!fresh.additionalGuestsTable);
    }

    // Points to the store's own record, so the city is changed in place. This happens before the
    // dialog is made, which reads it when the page is built.
    Guest *main = store->guestService().guestById(guestId);
    main->city = QStringLiteral("Graz"); // city alone, no leading comma
    Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    Guest further = Fixtures::namedGuest(QStringLiteral("Max"), QStringLiteral("Beispiel"));
    const int furtherId = store->guestService().addGuest(further);
    const int datedEntry = storedFurtherGuest(stay.id, furtherId, QDate(2027, 5, 1), QDate(2027, 5, 3));
    storedFurtherGuest(stay.id, 9999); // guest gone: an empty row
    storedFurtherGuest(stay.id, furtherId); // no dates

    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    auto *mainBox = dialog.guestsTab->findChild<QGroupBox *>();
    QVERIFY(mainBox);
    QCOMPARE(mainBox->title(), QStringLiteral("Hauptgast"));
    auto *form = qobject_cast<QFormLayout *>(mainBox->layout());
    QVERIFY(form);
    QStringList shown;
    // Reads label and field in turn for each row, so the list holds caption, value, caption,
    // value. Missing details appear as a dash.
    for (int row = 0; row < form->rowCount(); ++row)
        for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole})
            shown << qobject_cast<QLabel *>(form->itemAt(row, role)->widget())->text();
    QCOMPARE(shown, (QStringList{QStringLiteral("Name:"), QStringLiteral("Erika Muster"), QStringLiteral("E-Mail:"),
                                 QStringLiteral("-"), QStringLiteral("Telefon:"), QStringLiteral("-"),
                                 QStringLiteral("Adresse:"), QStringLiteral("Graz")}));

    QAbstractItemModel *table = dialog.additionalGuestsTable->model();
    const auto text = [table](int row, int column) { return table->index(row, column).data(); };
    QCOMPARE(table->rowCount(), 3);
    const QStringList first = {QStringLiteral("Max Beispiel"), QStringLiteral("-"), QStringLiteral("-"),
                               QStringLiteral("01.05.2027"), QStringLiteral("03.05.2027")};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(text(0, column).toString(), first.at(column));
    QCOMPARE(dialog.guestsModel->idAt(0), datedEntry);
    // The entry whose guest is gone keeps its row, with no data in it. Dropping it would shift the
    // rows against the entries, and idAt would name the wrong one.
    QVERIFY(!text(1, 0).isValid());
    QCOMPARE(text(2, 3).toString(), QStringLiteral("-"));
    QCOMPARE(text(2, 4).toString(), QStringLiteral("-"));

    // A booking without any known guest has no main-guest group.
    Booking lonely = storedStay(QDate(2027, 6, 1), 1, 80.0);
    lonely.guest_id = 0;
    QVERIFY(store->bookingService().updateBooking(lonely));
    BookingDialog empty(store.get(), &lonely, nullptr, services);
    prompts->attach(&empty);
    openEveryPage(empty);
    // Looks for the title, as other group boxes may still be on the page.
    for (QGroupBox *box : empty.guestsTab->findChildren<QGroupBox *>())
        QVERIFY(box->title() != QStringLiteral("Hauptgast"));
    QCOMPARE(empty.additionalGuestsTable->model()->rowCount(), 0);
}

// The dialog already has its services, so the picker is exchanged in windowServices and not in the
// test's own copy. The first fake reports a guest without an id, which must not become an entry.
void TestBookingDialog::furtherGuestOnlyOnAnExplicitChoice()
{
    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    Guest further = Fixtures::namedGuest(QStringLiteral("Max"), QStringLiteral("Beispiel"));
    const int furtherId = store->guestService().addGuest(further);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);

    // A window that reports a guest without a stored id adds nothing.
    dialog.windowServices.guestChooser = [](const GuestChooser::Request &, const GuestChooser::Chosen &chosen) {
        chosen(Fixtures::namedGuest(QStringLiteral("Nie"), QStringLiteral("Gespeichert")));
    };
    pageButton(dialog.guestsTab, QStringLiteral("Gast hinzufügen"))->click();
    QVERIFY(store->guestService().bookingGuestsForBooking(stay.id).isEmpty());

    GuestChooser::Request seen;
    // This one reports a stored guest and keeps the request, to show that the picker is told the
    // booking and the editor it belongs to.
    dialog.windowServices.guestChooser = [&](const GuestChooser::Request &request, const GuestChooser::Chosen &chosen) {
        seen = request;
        chosen(*store->guestService().guestById(furtherId));
    };
    pageButton(dialog.guestsTab, QStringLiteral("Gast hinzufügen"))->click();
    QCOMPARE(seen.bookingId, stay.id);
    QCOMPARE(seen.editor, &dialog);
    const QList<BookingGuest> entries = store->guestService().bookingGuestsForBooking(stay.id);
    QCOMPARE(entries.size(), 1);
    // The entry takes over the days of the stay as its own, 1 to 3 May, and is not marked as the
    // main guest.
    QCOMPARE(entries.first().guest_id, furtherId);
    QVERIFY(!entries.first().is_main_guest);
    QCOMPARE(entries.first().check_in_date, QDate(2027, 5, 1));
    QCOMPARE(entries.first().check_out_date, QDate(2027, 5, 3));
    QCOMPARE(dialog.additionalGuestsTable->model()->rowCount(), 1);
}

// Edit and remove act on the current row of the table. Without one there is a hint; with one, edit
// opens a form and remove asks first.
void TestBookingDialog::furtherGuestEditAndRemove()
{
    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    const int entryId = storedFurtherGuest(stay.id, guestId);
    storedFurtherGuest(stay.id, 9999);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QTableView *table = dialog.additionalGuestsTable;
    const auto choose = [table](int row, int column) { table->setCurrentIndex(table->model()->index(row, column)); };

    // Takes away a current row the view may have, so that both buttons meet "nothing chosen".
    table->setCurrentIndex(QModelIndex());
    pageButton(dialog.guestsTab, QStringLiteral("Bearbeiten"))->click();
    pageButton(dialog.guestsTab, QStringLiteral("Entfernen"))->click();
    QCOMPARE(prompts->titles(), (QStringList{QStringLiteral("Info"), QStringLiteral("Info")}));
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie einen Gast aus."));

    // The row of a vanished guest does nothing, without a message.
    prompts->requests.clear();
    choose(1, 1);
    pageButton(dialog.guestsTab, QStringLiteral("Bearbeiten"))->click();
    pageButton(dialog.guestsTab, QStringLiteral("Entfernen"))->click();
    QVERIFY(prompts->requests.isEmpty());

    // Unset dates preset today and tomorrow; OK stores what was typed.
    choose(0, 0);
    // Queued before the button is pressed, because the form is modal. It checks the preset days
    // before it overwrites them: this entry was stored without dates.
    QTimer::singleShot(0, this, [] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Gast bearbeiten"));
        auto *arrival = form->findChild<QDateEdit *>(QStringLiteral("arrival"));
        auto *departure = form->findChild<QDateEdit *>(QStringLiteral("departure"));
        QCOMPARE(arrival->date(), QDate::currentDate());
        QCOMPARE(departure->date(), QDate::currentDate().addDays(1));
        arrival->setDate(QDate(2027, 5, 2));
        departure->setDate(QDate(2027, 5, 3));
        form->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Kinderbett"));
        form->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    pageButton(dialog.guestsTab, QStringLiteral("Bearbeiten"))->click();
    // The entry is read back by its id, and the table shows the new arrival without the page being
    // opened again.
    const BookingGuest *edited = store->guestService().bookingGuestById(entryId);
    QCOMPARE(edited->check_in_date, QDate(2027, 5, 2));
    QCOMPARE(edited->check_out_date, QDate(2027, 5, 3));
    QCOMPARE(edited->notes, QStringLiteral("Kinderbett"));
    QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("02.05.2027"));

    // No keeps the entry, Yes removes it and leaves the guest record.
    choose(0, 0);
    // The two replies are used in this order by the two presses that follow. The row is chosen
    // again before the second press, so that it does not depend on what the first one left
    // current.
    prompts->answers = {QMessageBox::No, QMessageBox::Yes};
    pageButton(dialog.guestsTab, QStringLiteral("Entfernen"))->click();
    QVERIFY(store->guestService().bookingGuestById(entryId));
    choose(0, 0);
    pageButton(dialog.guestsTab, QStringLiteral("Entfernen"))->click();
    QCOMPARE(prompts->requests.last().title, QStringLiteral("Gast entfernen"));
    // Just the link between booking and guest goes. The guest record belongs to the store and is
    // still there for other bookings; the entry of the vanished guest is the one row left.
    QVERIFY(!store->guestService().bookingGuestById(entryId));
    QVERIFY(store->guestService().guestById(guestId));
    QCOMPARE(table->model()->rowCount(), 1);
}

// Names, address and room carry HTML tags, quotes, an ampersand and markers such as "%2". The file
// must show them as plain text, and a marker inside a value must not be filled in as a placeholder
// of the template.
void TestBookingDialog::registrationFormEscapesAndPassesTidy()
{
    Guest *main = store->guestService().guestById(guestId);
    main->last_name = QStringLiteral("<b>X</b>");
    main->address = QStringLiteral("Weg 1 & \"2\"");
    main->city = QStringLiteral("%2");
    Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    storedFurtherGuest(stay.id, guestId); // main guest twice on the form
    storedFurtherGuest(stay.id, 9999); // left out
    // Changed in place in the store, like the guest above, and before the dialog reads it.
    Room *room = store->reference().roomById(roomId);
    room->name = QStringLiteral("<i>Suite</i> %3");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The recorder hands this path back when the dialog asks where to save, so a real file is
    // written into the temporary folder, which is removed at the end.
    prompts->savePath = folder.filePath(QStringLiteral("form.html"));
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    pageButton(dialog.guestsTab, QStringLiteral("Meldeschein drucken"))->click();

    QCOMPARE(prompts->fileRequests.size(), 1);
    QCOMPARE(prompts->fileRequests.first().title, QStringLiteral("Meldeschein speichern"));
    QCOMPARE(prompts->fileRequests.first().proposedName,
             QStringLiteral("Meldeschein_%1_%2.html").arg(stay.id).arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Erfolg")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Meldeschein wurde gespeichert: ") + prompts->savePath);

    QFile file(prompts->savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file must start with the document itself and not with a byte order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    const QString html = QString::fromUtf8(bytes);
    // Two rows: the main guest and the further entry for the same person. The entry of the unknown
    // guest adds none, and the next check makes sure that no tag got through unescaped.
    QCOMPARE(html.count(QStringLiteral("<td>&lt;b&gt;X&lt;/b&gt;</td><td>Erika</td>")), 2);
    QVERIFY(!html.contains(QStringLiteral("<b>X")));
    QVERIFY(html.contains(QStringLiteral("<td>Weg 1 &amp; &quot;2&quot;, %2</td>")));
    QVERIFY(html.contains(QStringLiteral("<p><strong>Zimmer:</strong> &lt;i&gt;Suite&lt;/i&gt; %3</p>")));
    QVERIFY(html.contains(QStringLiteral("<p><strong>Anreise:</strong> 01.05.2027</p>")));
    QVERIFY(html.contains(QStringLiteral("<p><strong>Abreise:</strong> 03.05.2027</p>")));
    // Details the guest record lacks are printed as dashes, so the row keeps its number of cells.
    QVERIFY(html.contains(QStringLiteral("<td>-</td><td>-</td><td>-</td><td>-</td>")));
    QVERIFY(html.contains(QStringLiteral("<strong>Unterschrift:</strong> _________________________</p>")));

    // The outside check: tidy finds neither errors nor warnings, and its
    // text rendering shows the name literally.
    QProcess tidy;
    tidy.start(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), prompts->savePath});
    // Also fails when the program cannot be started, hence the hint at the package. An exit code
    // of 0 means neither warnings nor errors; tidy uses 1 and 2 for those.
    QVERIFY2(tidy.waitForFinished(30000), "tidy (Debian package tidy) is needed for this test");
    QVERIFY2(tidy.exitStatus() == QProcess::NormalExit && tidy.exitCode() == 0,
             tidy.readAllStandardError().constData());
    // Renders the page with Qt as a second opinion: the tags have to reappear as visible text.
    QTextDocument rendered;
    rendered.setHtml(html);
    QVERIFY(rendered.toPlainText().contains(QStringLiteral("<b>X</b>")));
}

// Three ways not to get a form: no guest at all, the file dialog cancelled, and a target that
// cannot be written. The last step shows that the same booking does work with a proper path.
void TestBookingDialog::registrationFormRefusals()
{
    Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    stay.guest_id = 0;
    stay.room_id = 0;
    QVERIFY(store->bookingService().updateBooking(stay));
    QTemporaryDir folder;
    prompts->savePath = folder.filePath(QStringLiteral("form.html"));
    {
        BookingDialog dialog(store.get(), &stay, nullptr, services);
        prompts->attach(&dialog);
        openEveryPage(dialog);
        pageButton(dialog.guestsTab, QStringLiteral("Meldeschein drucken"))->click();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Warnung")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Keine Gäste für den Meldeschein gefunden."));
        // With no guest the warning comes before the question for a file name, so the user does
        // not pick a file for nothing.
        QVERIFY(prompts->fileRequests.isEmpty());
    }

    // One further guest is enough; the booking still has no main guest and no room.
    storedFurtherGuest(stay.id, guestId);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    prompts->requests.clear();
    prompts->savePath.clear(); // cancelled: silent
    pageButton(dialog.guestsTab, QStringLiteral("Meldeschein drucken"))->click();
    QVERIFY(prompts->requests.isEmpty());

    // A target that is a folder cannot be written.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken.html")));
    // The requests were empty after the cancelled attempt, so the title checked below belongs to
    // this attempt alone.
    prompts->savePath = folder.filePath(QStringLiteral("taken.html"));
    pageButton(dialog.guestsTab, QStringLiteral("Meldeschein drucken"))->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Die Datei konnte nicht gespeichert werden."));

    prompts->savePath = folder.filePath(QStringLiteral("form.html"));
    pageButton(dialog.guestsTab, QStringLiteral("Meldeschein drucken"))->click();
    QFile file(prompts->savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A booking without a room prints the same words the room list shows.
    QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("<strong>Zimmer:</strong> Nicht zugewiesen</p>")));
}

// The total is in cents. The paid flag and the payments are left at their defaults, so the invoice
// counts as open until markInvoicePaid is called.
int TestBookingDialog::storedInvoice(int bookingId, const QString &number, const QDateTime &issued, qint64 totalCents)
{
    Invoice invoice;
    invoice.booking_id = bookingId;
    invoice.invoice_number = number;
    invoice.issue_date = issued;
    invoice.total_amount = totalCents;
    return store->invoicing().addInvoice(invoice);
}

// Has to be called before the command that asks, since the question blocks. It first writes the
// date the form proposes to preset, so that is known also when the answer is to cancel. day is
// copied into the timer, but preset is a pointer and must still be valid when the form opens.
void TestBookingDialog::answerPaidDate(const QDate &day, QDate *preset)
{
    QTimer::singleShot(0, this, [day, preset] {
        auto *form = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Zahlungsstatus"));
        auto *edit = form->findChild<QDateEdit *>();
        *preset = edit->date();
        auto *box = form->findChild<QDialogButtonBox *>();
        if (!day.isValid()) {
            box->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        edit->setDate(day);
        box->button(QDialogButtonBox::Ok)->click();
    });
}

// Letters and invoices share one list, newest first. By time of day the rows are the letter at
// 18:00, R1 at 12:00, the letter at 9:00 and R0 at 8:00.
void TestBookingDialog::correspondenceListAndInvoiceMenu()
{
    {
        BookingDialog fresh(store.get(), nullptr, nullptr, services);
        prompts->attach(&fresh);
        openEveryPage(fresh);
        QCOMPARE(fresh.correspondenceTab->findChild<QLabel *>()->text(),
                 QStringLiteral("Bitte speichern Sie zuerst die Buchung, um Schriftverkehr hinzuzufügen."));
        QCOMPARE(fresh.overviewTab->findChild<QLabel *>()->text(), QStringLiteral("Bitte speichern Sie zuerst die Buchung."));
    }
    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    const QDate day(2027, 5, 3);
    Correspondence morning;
    morning.booking_id = stay.id;
    morning.type = QStringLiteral("Brief");
    morning.subject = QStringLiteral("Anfrage");
    // Content of 100 characters is shown whole. The second letter has 101 and is cut to 100 with
    // three dots after it, so the two mark both sides of the limit.
    morning.content = QString(100, QLatin1Char('a'));
    morning.date = QDateTime(day, QTime(9, 0));
    store->records().addCorrespondence(morning);
    Correspondence evening = morning;
    evening.subject = QStringLiteral("Antwort");
    evening.content = QString(101, QLatin1Char('b'));
    evening.date = QDateTime(day, QTime(18, 0));
    store->records().addCorrespondence(evening);
    const int openId = storedInvoice(stay.id, QStringLiteral("R1"), QDateTime(day, QTime(12, 0)), 15000);
    const int zeroId = storedInvoice(stay.id, QStringLiteral("R0"), QDateTime(day, QTime(8, 0)), 0);

    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QTableView *table = dialog.correspondenceTable;
    BookingCorrespondenceListModel *entries = dialog.correspondenceModel;
    QCOMPARE(entries->rowCount(), 4);
    QCOMPARE(cellText(table, 0, 2), QStringLiteral("Antwort"));
    QCOMPARE(cellText(table, 0, 3), QString(100, QLatin1Char('b')) + QStringLiteral("..."));
    // 0 marks a row that is no invoice. The menu is expected to be empty for such a row.
    QCOMPARE(entries->invoiceIdAt(0), 0); // a letter
    QCOMPARE(cellText(table, 1, 0), QStringLiteral("03.05.2027 12:00"));
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Rechnung"));
    QCOMPARE(cellText(table, 1, 2), QStringLiteral("R1"));
    QCOMPARE(cellText(table, 1, 3), QStringLiteral("150,00 €"));
    QCOMPARE(cellText(table, 1, 4), QStringLiteral("Offen"));
    QCOMPARE(entries->index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(244, 67, 54));
    QCOMPARE(entries->invoiceIdAt(1), openId);
    QCOMPARE(cellText(table, 2, 3), QString(100, QLatin1Char('a')));
    QCOMPARE(entries->invoiceIdAt(3), zeroId);

    // Turns a row into a point two pixels below its upper edge, because the menu is asked for by
    // position as with the mouse.
    auto menuAt = [&](int row) {
        QStringList texts;
        const QPoint position(5, table->rowViewportPosition(row) + 2);
        for (const auto &entry : dialog.invoiceMenuActions(position))
            texts << entry.first;
        return texts;
    };
    QVERIFY(menuAt(0).isEmpty()); // a letter has no menu
    QCOMPARE(menuAt(1), QStringList{QStringLiteral("Als bezahlt markieren…")});
    QCOMPARE(menuAt(3), QStringList{QStringLiteral("Als bezahlt markieren…")}); // total 0, not flagged
    QVERIFY(dialog.invoiceMenuActions(QPoint(5, table->viewport()->height() + 50)).isEmpty());
    // The menu follows the paid flag, not the amount: R0 with a total of 0 still offered to be
    // marked as paid. Once R1 is paid, the menu offers to open it again or to change the date.
    QVERIFY(store->invoicing().markInvoicePaid(openId, QDate(2027, 5, 4)));
    QCOMPARE(menuAt(1), (QStringList{QStringLiteral("Als offen markieren"), QStringLiteral("Bezahlt am ändern…")}));

    // A letter written through the button joins the list at once.
    QList<BookingDocuments::Kind> kinds;
    dialog.windowServices.documentOpener = [&](BookingDocuments::Kind kind, DataStore *, const Booking &booking, QWidget *) {
        kinds << kind;
        Correspondence letter;
        letter.booking_id = booking.id;
        letter.type = QStringLiteral("Brief");
        letter.date = QDateTime(QDate(2027, 6, 1), QTime(8, 0));
        store->records().addCorrespondence(letter);
        return true;
    };
    pageButton(dialog.correspondenceTab, QStringLiteral("Eintrag hinzufügen"))->click();
    // The lambda refers to kinds, which is declared after the dialog and so ends before it. It is
    // taken out as soon as it has done its work.
    dialog.windowServices.documentOpener = {};
    QCOMPARE(kinds, QList<BookingDocuments::Kind>{BookingDocuments::Kind::Letter});
    QCOMPARE(entries->rowCount(), 5);
    QCOMPARE(cellText(table, 0, 0), QStringLiteral("01.06.2027 08:00"));
}

// Takes one invoice from open to paid, to another date and back to open. The payments are checked
// at each step, as the paid state and the booked money must agree.
void TestBookingDialog::invoicePaidStateFromTheList()
{
    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    const int invoiceId = storedInvoice(stay.id, QStringLiteral("R1"), QDateTime(QDate(2027, 5, 3), QTime(12, 0)), 15000);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QDate preset;

    // Cancelled: nothing changes.
    answerPaidDate(QDate(), &preset);
    dialog.setInvoicePaidState(invoiceId, QStringLiteral("paid"));
    QCOMPARE(preset, QDate::currentDate());
    QVERIFY(!store->invoicing().invoiceById(invoiceId)->is_paid);

    answerPaidDate(QDate(2027, 5, 4), &preset);
    dialog.setInvoicePaidState(invoiceId, QStringLiteral("paid"));
    // Marking as paid books a single payment along with the flag. The record is looked up again
    // after later changes instead of relying on this pointer.
    const Invoice *invoice = store->invoicing().invoiceById(invoiceId);
    QVERIFY(invoice->is_paid);
    QCOMPARE(invoice->payments.size(), 1);
    QCOMPARE(cellText(dialog.correspondenceTable, 0, 4), QStringLiteral("Bezahlt am: 04.05.2027"));

    // A new paid date moves the one payment; nothing more is booked.
    answerPaidDate(QDate(2027, 5, 9), &preset);
    dialog.setInvoicePaidState(invoiceId, QStringLiteral("change_date"));
    // The form proposes the date already stored, 4 May, and not today as it does for an open
    // invoice.
    QCOMPARE(preset, QDate(2027, 5, 4));
    invoice = store->invoicing().invoiceById(invoiceId);
    QCOMPARE(invoice->payments.size(), 1);
    QCOMPARE(invoice->payments.first().amount_cents, 15000);
    QCOMPARE(invoice->payments.first().payment_date.date(), QDate(2027, 5, 9));
    QCOMPARE(invoice->paid_date.date(), QDate(2027, 5, 9));
    QCOMPARE(cellText(dialog.correspondenceTable, 0, 4), QStringLiteral("Bezahlt am: 09.05.2027"));

    // Opening the invoice again takes its payment away as well; otherwise money would be booked on
    // an invoice shown as open.
    dialog.setInvoicePaidState(invoiceId, QStringLiteral("unpaid"));
    invoice = store->invoicing().invoiceById(invoiceId);
    QVERIFY(!invoice->is_paid);
    QVERIFY(invoice->payments.isEmpty());
    QCOMPARE(cellText(dialog.correspondenceTable, 0, 4), QStringLiteral("Offen"));

    // An open invoice's date cannot be changed into a payment.
    answerPaidDate(QDate(2027, 5, 10), &preset);
    dialog.setInvoicePaidState(invoiceId, QStringLiteral("change_date"));
    QVERIFY(store->invoicing().invoiceById(invoiceId)->payments.isEmpty());
}

// An invoice is written from the stored booking, so starting one saves the editor first. If a save
// check refuses, no invoice is opened and nothing is stored.
void TestBookingDialog::invoiceStartRunsSaveChecks()
{
    int opened = 0;
    services.documentOpener = [&](BookingDocuments::Kind kind, DataStore *, const Booking &, QWidget *) {
        if (kind == BookingDocuments::Kind::Invoice)
            ++opened;
        return true;
    };
    {
        BookingDialog fresh(store.get(), nullptr, nullptr, services);
        prompts->attach(&fresh);
        openEveryPage(fresh);
        fresh.createInvoice();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Info")});
        QCOMPARE(opened, 0);
    }

    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    dialog.tabWidget->setCurrentWidget(dialog.correspondenceTab);
    QPushButton *button = pageButton(dialog.correspondenceTab, QStringLiteral("Rechnung erstellen"));
    dialog.booking.vat_rate = 19.0; // changed on the services page, unsaved

    // A period Save refuses stops the invoice before anything is stored.
    prompts->requests.clear();
    // Zero nights, the case a save refuses first. The VAT rate of 19 changed in the working copy
    // must not have reached the store either.
    dialog.stayForm->departureEdit()->setDate(dialog.stayForm->arrivalEdit()->date());
    button->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Das Abreisedatum muss nach dem Anreisedatum liegen."));
    QCOMPARE(opened, 0);
    QCOMPARE(store->bookingService().bookingById(stay.id)->vat_rate, stay.vat_rate);

    dialog.stayForm->departureEdit()->setDate(QDate(2027, 5, 3));
    prompts->requests.clear();
    QWidget *openedOver = nullptr;
    double storedVat = 0.0; // as stored when the invoice editor opens
    // Replaces the opener with one that reads the stored VAT rate at the moment it is called. It
    // finds 19, which shows that the save came before the opening and not after it. It also stores
    // an invoice, which the last step of the test needs.
    dialog.windowServices.documentOpener = [&](BookingDocuments::Kind, DataStore *, const Booking &booking, QWidget *parent) {
        ++opened;
        openedOver = parent;
        storedVat = store->bookingService().bookingById(booking.id)->vat_rate;
        storedInvoice(booking.id, QStringLiteral("R1"), QDateTime::currentDateTime(), 16000);
        return true;
    };
    button->click();
    QCOMPARE(opened, 1);
    QCOMPARE(openedOver, &dialog);
    QCOMPARE(storedVat, 19.0);
    QVERIFY(prompts->requests.isEmpty());
    // The list has the new invoice as soon as the opener returns, without the page being turned to
    // again.
    QCOMPARE(dialog.correspondenceModel->rowCount(), 1);

    // With an invoice already there it asks; No opens nothing.
    prompts->answers = {QMessageBox::No};
    // The one invoice stored by the opener is enough to bring the question. The counter stays at
    // 1, so No really stopped before the opener.
    pageButton(dialog.correspondenceTab, QStringLiteral("Rechnung erstellen"))->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Rechnung existiert")});
    QCOMPARE(opened, 1);
    // The opener refers to locals declared after the dialog, which end before it does.
    dialog.windowServices.documentOpener = {};
}

// The invoice takes its recipient from the guest of the stored booking. A guest chosen in the
// editor must therefore be saved before the invoice is made.
void TestBookingDialog::invoiceBeforeSavingTakesTheChosenGuest()
{
    // A stay drawn on the calendar has no guest yet.
    Booking drawn = Fixtures::stay(roomId, QDate(2027, 6, 1), 2);
    drawn.setPricePerNight(90.0);
    drawn.id = store->bookingService().addBooking(drawn);
    QString recipient;
    int opened = 0;
    // Acts as the invoice editor: it stores a numbered invoice for the booking and notes the
    // recipient the store filled in. The dialog gets it with its services, so it is set before the
    // dialog is made.
    services.documentOpener = [&](BookingDocuments::Kind, DataStore *, const Booking &booking, QWidget *) {
        ++opened;
        Invoice invoice;
        invoice.booking_id = booking.id;
        invoice.setTotalAmount(180.0);
        if (store->invoicing().addNumberedInvoice(invoice) > 0)
            recipient = store->invoicing().invoiceById(invoice.id)->recipient_name;
        return true;
    };
    BookingDialog dialog(store.get(), store->bookingService().bookingById(drawn.id), nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QPushButton *button = pageButton(dialog.correspondenceTab, QStringLiteral("Rechnung erstellen"));

    // No guest chosen: the editor says so and nothing is made.
    prompts->answers = {QMessageBox::No};
    // The same question as on a save appears. Answered with No, neither the opener is called nor
    // an invoice stored.
    button->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Kein Gast ausgewählt")});
    QCOMPARE(opened, 0);
    QCOMPARE(store->invoiceCount(), 0);

    // The guest chosen but not saved: the booking is saved first, so the
    // invoice is addressed to that guest, and the editor has nothing left
    // to ask about on leaving.
    prompts->requests.clear();
    choose(dialog, guestId);
    QSignalSpy saved(&dialog, &BookingDialog::bookingSaved);
    // One press now does three things in order: it saves the booking with the guest, tells the
    // outside once, and opens the invoice.
    button->click();
    QCOMPARE(opened, 1);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(store->bookingService().bookingById(drawn.id)->guest_id, guestId);
    QCOMPARE(recipient, QStringLiteral("Erika Muster"));
    QVERIFY(prompts->requests.isEmpty());
    QVERIFY(!dialog.hasEdits());
}

// Each command by its slot name, the kind of document it has to ask for, and the hint for a
// booking that is not stored yet. The letter has a wording of its own.
void TestBookingDialog::documentCommandsCallTheirEditor_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("unsavedText");
    const QString saveFirst = QStringLiteral("Bitte speichern Sie zuerst die Buchung.");
    QTest::newRow("offer") << QByteArray("createOffer") << int(BookingDocuments::Kind::Offer) << saveFirst;
    QTest::newRow("confirmation") << QByteArray("createConfirmation") << int(BookingDocuments::Kind::Confirmation)
                                  << saveFirst;
    QTest::newRow("down payment") << QByteArray("createDownPaymentInvoice")
                                  << int(BookingDocuments::Kind::DownPaymentInvoice) << saveFirst;
    QTest::newRow("letter") << QByteArray("createCorrespondenceFromButton") << int(BookingDocuments::Kind::Letter)
                            << QStringLiteral("Bitte speichern Sie zuerst die Buchung, um Schriftverkehr hinzuzufügen.");
}

// First tries the command on an unsaved booking, where a hint has to come and the opener must not
// be called, then on a stored one.
void TestBookingDialog::documentCommandsCallTheirEditor()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, kind);
    QFETCH(QString, unsavedText);

    QList<int> kinds;
    int bookingSeen = 0;
    QWidget *parentSeen = nullptr;
    // Records what it was called with and stores an invoice, so that the refreshed list has
    // something to show.
    services.documentOpener = [&](BookingDocuments::Kind opened, DataStore *, const Booking &booking, QWidget *parent) {
        kinds << int(opened);
        bookingSeen = booking.id;
        parentSeen = parent;
        // What the editor saves shows in the list once it closes.
        storedInvoice(booking.id, QStringLiteral("D1"), QDateTime::currentDateTime(), 5000);
        return true;
    };

    {
        BookingDialog fresh(store.get(), nullptr, nullptr, services);
        prompts->attach(&fresh);
        openEveryPage(fresh);
        QVERIFY(QMetaObject::invokeMethod(&fresh, slot.constData()));
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Info")});
        QCOMPARE(prompts->lastText(), unsavedText);
        QVERIFY(kinds.isEmpty());
    }

    prompts->requests.clear();
    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    QCOMPARE(dialog.correspondenceModel->rowCount(), 0);
    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.constData()));
    dialog.windowServices.documentOpener = {};
    QCOMPARE(kinds, QList<int>{kind});
    QCOMPARE(bookingSeen, stay.id);
    QCOMPARE(parentSeen, &dialog);
    QVERIFY(prompts->requests.isEmpty());
    // The list was empty before the command and has the stored invoice now: the dialog reads the
    // records again when the opener returns.
    QCOMPARE(dialog.correspondenceModel->rowCount(), 1);
}

// The opener is empty here. Each way of making a document must then give the same message and must
// not call the empty function.
void TestBookingDialog::withoutDocumentEditorTheButtonsSaySo()
{
    services.documentOpener = {};
    const QString missing = QStringLiteral("Der Dokumenteditor ist nicht verfügbar. Das Dokument kann nicht erstellt werden.");
    const Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    dialog.tabWidget->setCurrentWidget(dialog.correspondenceTab);
    dialog.booking.vat_rate = 19.0; // unsaved, and stays so: nothing opens

    for (const QString &text : {QStringLiteral("Eintrag hinzufügen"), QStringLiteral("Rechnung erstellen")}) {
        prompts->requests.clear();
        pageButton(dialog.correspondenceTab, text)->click();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Info")});
        QCOMPARE(prompts->lastText(), missing);
    }
    // The rate set in the working copy is still not stored: without an editor to open, the save
    // that comes before an invoice is not made.
    QCOMPARE(store->bookingService().bookingById(stay.id)->vat_rate, stay.vat_rate);

    // The same commands through their slots, as they can be started without the button. The
    // requests are cleared each time, so an old message cannot pass for a new one.
    for (const char *slot : {"createOffer", "createConfirmation", "createDownPaymentInvoice",
                             "createCorrespondenceFromButton"}) {
        prompts->requests.clear();
        QVERIFY(QMetaObject::invokeMethod(&dialog, slot));
        QCOMPARE(prompts->lastText(), missing);
    }
}

void TestBookingDialog::overviewOfTheStay_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("paidCents");
    QTest::addColumn<bool>("invoicePaid");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("paidText");
    QTest::addColumn<QString>("openText");
    QTest::addColumn<QString>("openName");
    // Stay 2 x 80 plus a service of 10: 170.00 in all.
    QTest::newRow("open rest") << 1 << qint64(5000) << false << QStringLiteral("Bestätigt") << QStringLiteral("50,00 €")
                               << QStringLiteral("120,00 €") << QStringLiteral("error");
    // The status text comes from the overview's own wording: status 5 gives an empty text here,
    // though the status list of the form shows "No-Show" for it. The open amount may fall below
    // zero, 170 - 180 = -10. The name switches from "error" to "success" as soon as nothing is
    // left to pay.
    QTest::newRow("paid exactly") << 6 << qint64(17000) << false << QStringLiteral("Storniert")
                                  << QStringLiteral("170,00 €") << QStringLiteral("0,00 €") << QStringLiteral("success");
    QTest::newRow("overpaid") << 5 << qint64(18000) << false << QString() << QStringLiteral("180,00 €")
                              << QStringLiteral("-10,00 €") << QStringLiteral("success");
    // The deposit is part of what the paid invoice settles: counted once.
    QTest::newRow("deposit, then the invoice paid") << 1 << qint64(5000) << true << QStringLiteral("Bestätigt")
                                                    << QStringLiteral("170,00 €") << QStringLiteral("0,00 €")
                                                    << QStringLiteral("success");
}

// Builds the stay, its service, a payment and, for one row, a paid invoice, then reads the
// overview label by label.
void TestBookingDialog::overviewOfTheStay()
{
    QFETCH(int, status);
    QFETCH(qint64, paidCents);
    QFETCH(bool, invoicePaid);
    QFETCH(QString, statusText);
    QFETCH(QString, paidText);
    QFETCH(QString, openText);
    QFETCH(QString, openName);

    Booking stay = storedStay(QDate(2027, 5, 1), 2, 80.0);
    stay.status = static_cast<BookingStatus>(status);
    QVERIFY(store->bookingService().updateBooking(stay));
    storedService(stay.id, 10.0);
    Payment payment;
    payment.booking_id = stay.id;
    payment.payment_date = QDateTime(QDate(2027, 5, 1), QTime(10, 0));
    payment.amount_cents = paidCents;
    store->records().addPayment(payment);
    // The invoice covers the full 170, of which 50 were paid before. The paid sum has to read 170
    // and not 220.
    if (invoicePaid) {
        Invoice invoice;
        invoice.booking_id = stay.id;
        invoice.invoice_number = QStringLiteral("R1");
        invoice.total_amount = 17000;
        const int invoiceId = store->invoicing().addInvoice(invoice);
        QVERIFY(store->invoicing().markInvoicePaid(invoiceId, QDate(2027, 5, 3)));
    }

    BookingDialog dialog(store.get(), &stay, nullptr, services);
    prompts->attach(&dialog);
    openEveryPage(dialog);
    auto *grid = qobject_cast<QGridLayout *>(dialog.overviewTab->findChild<QGroupBox *>()->layout());
    QVERIFY(grid);
    // Column 1 holds the values, with the captions beside them. The row numbers below depend on
    // the order of the lines in the grid.
    auto value = [grid](int row) { return qobject_cast<QLabel *>(grid->itemAtPosition(row, 1)->widget()); };
    QCOMPARE(value(0)->text(), QStringLiteral("Erika Muster"));
    QCOMPARE(value(1)->text(), QStringLiteral("Zimmer 1"));
    QCOMPARE(value(2)->text(), QStringLiteral("01.05.2027 - 03.05.2027"));
    QCOMPARE(value(3)->text(), QStringLiteral("2"));
    QCOMPARE(value(4)->text(), statusText);
    QCOMPARE(value(5)->text(), QStringLiteral("170,00 €"));
    QCOMPARE(value(6)->text(), paidText);
    // The paid amount has the same name in every row; just the open amount changes its name with
    // the state.
    QCOMPARE(value(6)->objectName(), QStringLiteral("success"));
    QCOMPARE(value(7)->text(), openText);
    QCOMPARE(value(7)->objectName(), openName);
}

// The class is defined in this source file and has Q_OBJECT, so the output of moc has to be
// included after it, or its slots would have no meta object to be found through.
QUELMONT_TEST_MAIN(TestBookingDialog)
#include "TestBookingDialog.moc"
