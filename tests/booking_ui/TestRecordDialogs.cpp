/*
 * Checks the small record dialogs for rooms, payments, splitting, invoices and the fields they
 * have in common. A test prepares records in a fresh store, opens a dialog on them, fills its
 * widgets and calls its accept method. It then looks at the emitted signal, the dialog result and
 * the store. The dialogs differ in what they do on accept: payments and invoices are stored by the
 * dialog itself, while a split is merely requested. Where a refusal is expected, a prompt recorder
 * must be attached before accepting.
 */
#include "booking_ui/bookinggroupdialog.h"
#include "booking_ui/packagedialog.h"
#include "booking_ui/paymentdialog.h"
#include "booking_ui/roomdialog.h"
#include "booking_ui/simpleconfirmationdialog.h"
#include "booking_ui/simpleinvoicedialog.h"
#include "booking_ui/simpleofferdialog.h"
#include "booking_ui/splitbookingdialog.h"
#include "fixtures/stays.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/paymentform.h"

#include "promptrecorder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

// Room, payment and split dialogs.
class TestRecordDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // A new store for each test function and data row keeps counts such as the number of payments
    // exact. The payment methods are added here because the payment form offers the store's own
    // list.
    void init()
    {
        store = std::make_unique<DataStore>();
        store->reference().ensureDefaultPaymentMethods();
    }
    void cleanup() { store.reset(); }

    void newRoomAndEditedRoom();
    void paymentAmountRange_data();
    void paymentAmountRange();
    void paymentIsStoredWithShownMethod();
    void typedGermanAmountIsStoredAsTyped();
    void splitDate_data();
    void splitDate();
    void simpleInvoice_data();
    void simpleInvoice();
    void amountAndTextFields_data();
    void amountAndTextFields();

private:
    Booking stay(int nights, double pricePerNight, const QTime &arrivalTime = QTime(0, 0));
    std::unique_ptr<DataStore> store;
};

// Stores a stay that begins on 1 April 2027 and ends at midnight the given number of days later:
// five nights end on 6 April. The price is set before addBooking(), so the stored record has it
// too, and the returned booking carries the new id for payments and services to refer to.
Booking TestRecordDialogs::stay(int nights, double pricePerNight, const QTime &arrivalTime)
{
    const QDate arrival(2027, 4, 1);
    Booking booking =
        Fixtures::stay(1, QDateTime(arrival, arrivalTime), QDateTime(arrival.addDays(nights), QTime(0, 0)));
    booking.setPricePerNight(pricePerNight);
    store->bookingService().addBooking(booking);
    return booking;
}

void TestRecordDialogs::newRoomAndEditedRoom()
{
    {
        RoomDialog dialog(store.get(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Neues Zimmer"));
        QSignalSpy saved(&dialog, &RoomDialog::roomSaved);
        // A name of blanks only is refused, with a word why.
        PromptRecorder prompts(&dialog);
        dialog.m_nameEdit->setText(QStringLiteral("   "));
        dialog.acceptRoom();
        QCOMPARE(saved.count(), 0);
        // Rejected is also the result a QDialog starts with, so this shows that the dialog was not
        // accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Warnung")});
        QCOMPARE(prompts.lastText(), QStringLiteral("Bitte geben Sie einen Namen für das Zimmer ein."));
        dialog.m_nameEdit->setText(QStringLiteral(" 12 "));
        dialog.acceptRoom();
        // The first signal must come from the second attempt, as the refused one emitted nothing.
        const Room room = saved.first().first().value<Room>();
        QCOMPARE(room.id, 0);
        QCOMPARE(room.name, QStringLiteral(" 12 ")); // as typed
        QCOMPARE(room.room_type_id, 0);               // no room types
        QVERIFY(room.is_active);
    }
    RoomType first;
    first.name = QStringLiteral("Einzel");
    store->reference().addRoomType(first);
    RoomType second;
    second.name = QStringLiteral("Doppel");
    store->reference().addRoomType(second);
    Room existing;
    existing.name = QStringLiteral("101");
    existing.room_type_id = 4711; // a type that no longer exists
    existing.floor = QStringLiteral("1");
    existing.description = QStringLiteral("Blick auf den See");
    store->reference().addRoom(existing);

    RoomDialog dialog(store.get(), &existing);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zimmer bearbeiten"));
    QCOMPARE(dialog.m_typeCombo->count(), 2);
    QCOMPARE(dialog.m_floorEdit->text(), QStringLiteral("1"));
    QSignalSpy saved(&dialog, &RoomDialog::roomSaved);
    dialog.m_buildingEdit->setText(QStringLiteral("Nord"));
    dialog.acceptRoom();
    const Room room = saved.first().first().value<Room>();
    QCOMPARE(room.id, existing.id);
    // Type 4711 is not among the two entries, so the combo box stands on the first one, and that
    // is what gets saved.
    QCOMPARE(room.room_type_id, first.id);
    QCOMPARE(room.building, QStringLiteral("Nord"));
    // The description was not touched in the dialog and must come through from the given room; the
    // building is what was typed.
    QCOMPARE(room.description, QStringLiteral("Blick auf den See"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The expected value is two nights times the price, plus extras, minus what was paid, and not
// below zero. With extras that is 2 × 100 + 50 - 30 = 220; over-paid is 200 - 250, which becomes
// 0.
void TestRecordDialogs::paymentAmountRange_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("extras");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("value");
    QTest::newRow("open") << 100.0 << 0.0 << 30.0 << 170.0;
    // The full total counts the extra services too.
    QTest::newRow("open with extras") << 100.0 << 50.0 << 30.0 << 220.0;
    QTest::newRow("stay paid, extras open") << 100.0 << 50.0 << 200.0 << 50.0;
    // Nothing open: 0,00 €, not a minimum the field was pushed up to.
    QTest::newRow("paid up") << 100.0 << 0.0 << 200.0 << 0.0;
    QTest::newRow("over-paid") << 100.0 << 0.0 << 250.0 << 0.0;
    QTest::newRow("free stay") << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestRecordDialogs::paymentAmountRange()
{
    QFETCH(double, price);
    QFETCH(double, extras);
    QFETCH(double, paid);
    QFETCH(double, value);
    const Booking booking = stay(2, price);
    if (extras > 0) {
        Service extra;
        extra.booking_id = booking.id;
        extra.setUnitPrice(extras);
        store->records().addService(extra);
        // Items of the stay itself are not extras.
        Service accommodation = extra;
        // A copy of the extra that differs in its category alone. If it were counted, the row
        // "open with extras" would propose 270 instead of 220.
        accommodation.category = QStringLiteral("accommodation");
        store->records().addService(accommodation);
    }
    if (paid > 0) {
        Payment payment;
        payment.booking_id = booking.id;
        payment.setAmount(paid);
        store->records().addPayment(payment);
    }
    PaymentDialog dialog(store.get(), &booking);
    auto *amount = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("paymentAmount"));
    // Checks the pointer before the lines below use it, and that the field belongs to the embedded
    // payment form.
    QVERIFY(amount && amount->parentWidget() == dialog.m_form);
    QCOMPARE(amount->minimum(), 0.0);
    // What is open is proposed, not a cap: more is a credit, kept as typed.
    QCOMPARE(amount->maximum(), 999999.99);
    QCOMPARE(amount->value(), value);
    // stay() sets no guest, so the summary at the top of the dialog names the guest as unknown.
    QVERIFY(dialog.findChildren<QLabel *>().first()->text().startsWith(QStringLiteral("Buchung: Unbekannt\n")));
    QVERIFY(dialog.findChildren<QLabel *>().first()->text().contains(
        QStringLiteral("Gesamtbetrag: %1").arg(Money::displayText(2 * price + extras))));

    // A payment of nothing is refused with a word why, and the dialog stays.
    if (value == 0.0) {
        PromptRecorder prompts(&dialog);
        QSignalSpy saved(&dialog, &PaymentDialog::paymentSaved);
        dialog.acceptPayment();
        QCOMPARE(saved.count(), 0);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Ungültiger Betrag")});
        QCOMPARE(prompts.lastText(), QStringLiteral("Bitte einen Betrag größer 0 eingeben."));
        // The refused payment must not reach the store: the rows paid beforehand keep their one
        // payment, and the free stay keeps none.
        QCOMPARE(store->records().paymentsForBooking(booking.id).size(), paid > 0 ? 1 : 0);
    }
}

// Sets amount, method and date to something other than the proposals, so that a field the dialog
// ignored would show up in the stored payment.
void TestRecordDialogs::paymentIsStoredWithShownMethod()
{
    const Booking booking = stay(2, 100.0);
    PaymentDialog dialog(store.get(), &booking);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zahlung hinzufügen"));
    QSignalSpy saved(&dialog, &PaymentDialog::paymentSaved);
    // The house's methods, its default first chosen.
    auto *method = dialog.m_form->findChild<QComboBox *>(QStringLiteral("paymentMethod"));
    QCOMPARE(method->currentText(), QStringLiteral("Bar"));
    QCOMPARE(method->count(), int(store->paymentMethods().size()));
    dialog.m_form->findChild<QDoubleSpinBox *>(QStringLiteral("paymentAmount"))->setValue(50.25);
    method->setCurrentText(QStringLiteral("Überweisung"));
    dialog.m_form->findChild<QDateEdit *>()->setDate(QDate(2027, 4, 2));
    dialog.acceptPayment();
    // The signal tells that a payment was saved. Nothing in this test stores it, so the record
    // found below was written by the dialog.
    QCOMPARE(saved.size(), 1);
    const QList<Payment> stored = store->records().paymentsForBooking(booking.id);
    QCOMPARE(stored.size(), 1);
    // 50.25 € are kept as 5025 whole cents.
    QCOMPARE(stored.first().amount_cents, 5025);
    QCOMPARE(stored.first().method, QStringLiteral("Überweisung"));
    // The form has a date but no time, so the payment is stored at midnight.
    QCOMPARE(stored.first().payment_date, QDateTime(QDate(2027, 4, 2), QTime(0, 0)));
}

void TestRecordDialogs::typedGermanAmountIsStoredAsTyped()
{
    // "12,50" under the machine's C locale once became 1250,00 €.
    QLocale::setDefault(QLocale::c());
    const Booking booking = stay(2, 100.0);
    PaymentDialog dialog(store.get(), &booking);
    // The dialog is shown because this test sends key presses to the field, where the others set
    // the value directly.
    dialog.show();
    auto *amount = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("paymentAmount"));
    // The field already proposes the open 200,00 €. Selecting it lets the typed text replace the
    // proposal instead of being added to it.
    amount->selectAll();
    // Typing key by key sends the text through the field's own validation and parsing, which
    // setValue() would bypass.
    QTest::keyClicks(amount, QStringLiteral("12,50"));
    dialog.acceptPayment();
    const QList<Payment> stored = store->records().paymentsForBooking(booking.id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().amount_cents, 1250);
    // The total of 2 × 100 € must be written the German way as well, although the default locale
    // is C.
    QVERIFY(dialog.findChildren<QLabel *>().first()->text().contains(QStringLiteral("200,00 €")));
}

// The proposed date is the arrival plus half the nights, rounded down. Five nights give 1 April +
// 2 = 3 April. One night gives 1 April + 0, which is the arrival day itself and must be refused.
void TestRecordDialogs::splitDate_data()
{
    QTest::addColumn<int>("nights");
    QTest::addColumn<QTime>("arrivalTime");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("five nights") << 5 << QTime(0, 0) << QDate(2027, 4, 3) << true;
    QTest::newRow("one night") << 1 << QTime(0, 0) << QDate(2027, 4, 1) << false;
    // From 1 April 15:00 to midnight of 3 April is just 33 hours. Counting full days of 24 hours
    // would make this one night and propose 1 April, so the nights have to be counted by date.
    QTest::newRow("afternoon arrival") << 2 << QTime(15, 0) << QDate(2027, 4, 2) << true;
}

void TestRecordDialogs::splitDate()
{
    QFETCH(int, nights);
    QFETCH(QTime, arrivalTime);
    QFETCH(QDate, shown);
    QFETCH(bool, accepted);
    // Declared before the dialog, so the recorder outlives the dialog it is attached to.
    PromptRecorder prompts;
    const Booking booking = stay(nights, 80.0, arrivalTime);
    SplitBookingDialog dialog(store.get(), &booking);
    prompts.attach(&dialog);
    QCOMPARE(dialog.m_splitDateEdit->date(), shown);
    QSignalSpy requested(&dialog, &SplitBookingDialog::bookingSplitRequested);
    dialog.acceptSplit();
    // No date is edited: the dialog's own proposal is accepted or refused as it stands.
    QCOMPARE(requested.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(requested.first().at(0).toInt(), booking.id);
        // The split is requested for midnight of the chosen day, even if the guest arrived in the
        // afternoon.
        QCOMPARE(requested.first().at(1).toDateTime(), QDateTime(shown, QTime(0, 0)));
    } else {
        QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Ungültiges Datum")});
        QCOMPARE(prompts.lastText(), QStringLiteral("Das Teilungsdatum muss zwischen Anreise und Abreise liegen."));
    }
    QCOMPARE(store->bookingCount(), 1); // the dialog itself splits nothing
}

// The label of the single position is the room's name, or "Unterkunft" if the room cannot be
// found. A down payment is labelled "Anzahlung" instead, although its room is known.
void TestRecordDialogs::simpleInvoice_data()
{
    QTest::addColumn<bool>("downPayment");
    QTest::addColumn<bool>("roomKnown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::newRow("plain") << false << true << "Rechnung erstellen" << "Suite";
    QTest::newRow("room gone") << false << false << "Rechnung erstellen" << "Unterkunft";
    QTest::newRow("down payment") << true << true << "Anzahlungsrechnung erstellen" << "Anzahlung";
}

void TestRecordDialogs::simpleInvoice()
{
    QFETCH(bool, downPayment);
    QFETCH(bool, roomKnown);
    QFETCH(QString, title);
    QFETCH(QString, label);
    Room suite;
    suite.name = QStringLiteral("Suite");
    const int suiteId = store->reference().addRoom(suite);
    Booking booking = stay(2, 60.0);
    // Room and VAT rate are changed in the local copy that is passed to the dialog, not in the
    // stored booking. Id 999 belongs to no room.
    booking.room_id = roomKnown ? suiteId : 999;
    booking.vat_rate = 7.0;
    // An invoice is addressed to the stay's guest.
    Guest guest;
    guest.last_name = QStringLiteral("Kurz");
    store->guestService().addGuest(guest);
    // Written into the stored booking through the pointer from bookingById(). The local copy does
    // not get this guest.
    store->bookingService().bookingById(booking.id)->guest_id = guest.id;

    SimpleInvoiceDialog dialog(store.get(), booking, downPayment);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.minimumWidth(), 400);
    // The proposal is the whole stay, 2 × 60 €, for a down payment too; the user lowers it as
    // needed.
    QCOMPARE(dialog.m_totalSpin->value(), 120.0);
    QCOMPARE(dialog.m_dueDateEdit->date(), QDate::currentDate().addDays(14));
    QSignalSpy saved(&dialog, &SimpleInvoiceDialog::invoiceSaved);
    dialog.acceptInvoice();
    const Invoice sent = saved.first().first().value<Invoice>();
    // The number must already be there when the signal goes out, so that a receiver can use it at
    // once.
    QVERIFY(!sent.invoice_number.isEmpty());
    QCOMPARE(sent.is_down_payment, downPayment);
    // The 120.0 of the field becomes 12000 cents in the total and in the single position.
    QCOMPARE(sent.total_amount, 12000);
    QCOMPARE(sent.positions.size(), 1);
    QCOMPARE(sent.positions.first().label, label);
    QCOMPARE(sent.positions.first().unit_price, 12000);
    QCOMPARE(sent.positions.first().vat_rate, 7.0);
    // The dialog has stored the invoice itself. Comparing the numbers shows that the signal and
    // the store speak of the same invoice.
    const QList<Invoice> stored = store->invoicing().invoicesForBooking(booking.id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().invoice_number, sent.invoice_number);

    // With breakfast at 19 % the down payment is shared out per rate:
    // 40,00 € of a stay of 120,00 + 40,00 € gives 30,00 € and 10,00 €.
    if (downPayment) {
        Service breakfast;
        breakfast.booking_id = booking.id;
        breakfast.description = QStringLiteral("Frühstück");
        breakfast.setUnitPrice(40.0);
        breakfast.vat_rate = 19.0;
        store->records().addService(breakfast);
        // A second dialog is opened after the breakfast was added. The invoice stored above for
        // the same booking does not change the shares expected below.
        SimpleInvoiceDialog split(store.get(), booking, true);
        split.m_totalSpin->setValue(40.0);
        QSignalSpy splitSaved(&split, &SimpleInvoiceDialog::invoiceSaved);
        split.acceptInvoice();
        const Invoice shared = splitSaved.first().first().value<Invoice>();
        QCOMPARE(shared.positions.size(), 2);
        // The share of a rate is its part of the whole: 4000 × 12000 / 16000 = 3000 cents at 7 %,
        // and 4000 × 4000 / 16000 = 1000 cents at 19 %. Together they give the 4000 asked for.
        QCOMPARE(shared.positions.at(0).total_amount, qint64(3000));
        QCOMPARE(shared.positions.at(0).vat_rate, 7.0);
        QCOMPARE(shared.positions.at(1).total_amount, qint64(1000));
        QCOMPARE(shared.positions.at(1).vat_rate, 19.0);
        QCOMPARE(shared.positions.at(1).label, QStringLiteral("Anzahlung"));
    }
}

// The class is complete at this point, so two of its functions can still be defined below. The moc
// include stands at the very end.
QUELMONT_TEST_MAIN(TestRecordDialogs)
// The small dialogs' euro amount and their description and notes boxes.
void TestRecordDialogs::amountAndTextFields_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<double>("minimum"); // negative: no amount field
    // The maximum height of each text box, as many numbers as the dialog has boxes.
    QTest::addColumn<QList<int>>("textHeights");

    QTest::newRow("room") << QStringLiteral("room") << -1.0 << QList<int>{100};
    QTest::newRow("group") << QStringLiteral("group") << -1.0 << QList<int>{100, 100};
    // A package may cost nothing, so its minimum is 0, while offers and invoices start at one
    // cent.
    QTest::newRow("package") << QStringLiteral("package") << 0.0 << QList<int>{100};
    QTest::newRow("confirmation") << QStringLiteral("confirmation") << -1.0 << QList<int>{100};
    QTest::newRow("offer") << QStringLiteral("offer") << 0.01 << QList<int>{80};
    QTest::newRow("invoice") << QStringLiteral("invoice") << 0.01 << QList<int>{100};
}

void TestRecordDialogs::amountAndTextFields()
{
    QFETCH(QString, dialog);
    QFETCH(double, minimum);
    QFETCH(QList<int>, textHeights);

    const Booking booking = stay(3, 80.0);
    // Held as a plain QDialog, since the checks below look at child widgets alone and need nothing
    // from the separate dialog types.
    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("room"))
        shown = std::make_unique<RoomDialog>(store.get(), nullptr);
    else if (dialog == QLatin1String("group"))
        shown = std::make_unique<BookingGroupDialog>(store.get(), nullptr);
    else if (dialog == QLatin1String("package"))
        shown = std::make_unique<PackageDialog>(store.get(), nullptr);
    else if (dialog == QLatin1String("confirmation"))
        shown = std::make_unique<SimpleConfirmationDialog>(store.get(), booking);
    else if (dialog == QLatin1String("offer"))
        shown = std::make_unique<SimpleOfferDialog>(store.get(), booking);
    else
        shown = std::make_unique<SimpleInvoiceDialog>(store.get(), booking, false);

    // The last branch above takes any name not listed before it, so a row for a further dialog
    // needs its own branch or it would check the invoice dialog.
    const QList<QDoubleSpinBox *> amounts = shown->findChildren<QDoubleSpinBox *>();
    // A negative minimum means that no amount field may exist at all; otherwise there must be
    // exactly one.
    QCOMPARE(amounts.size(), minimum < 0 ? 0 : 1);
    if (minimum >= 0) {
        QCOMPARE(amounts.first()->minimum(), minimum);
        QCOMPARE(amounts.first()->maximum(), 100000.0);
        QCOMPARE(amounts.first()->decimals(), 2);
        QCOMPARE(amounts.first()->suffix(), QStringLiteral(" €"));
    }
    QList<int> heights;
    for (const QTextEdit *edit : shown->findChildren<QTextEdit *>())
        heights.append(edit->maximumHeight());
    // Comparing the lists checks the number of text boxes along with their heights, so a box added
    // to a dialog needs its height in the data row.
    QCOMPARE(heights, textHeights);
}

#include "TestRecordDialogs.moc"
