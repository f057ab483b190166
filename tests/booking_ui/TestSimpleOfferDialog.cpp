/*
 * Checks the offer dialog from the number it proposes to the record it leaves in the store. Each
 * test run gets its own DataStore; the form tests put a booking in it, open the dialog on it and
 * press a button of the button box. Ok must both announce the offer through offerSaved and store
 * it, Cancel must do neither. The summary label, the preset fields and the limits of the total are
 * compared before anything is edited.
 */
#include "booking_ui/simpleofferdialog.h"
#include "documents/invoicelinebuilder.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/modeldata.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <memory>

class TestSimpleOfferDialog : public QObject
{
    Q_OBJECT

private slots:
    // Test mode redirects QStandardPaths to separate locations, so whatever is written through it
    // stays out of the user's real data. It has to be on before init() creates the first store.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { store = std::make_unique<DataStore>(); }
    void cleanup() { store.reset(); }

    void proposedNumber_data();
    void proposedNumber();
    void formShowsTheBookingAndStoresTheOffer();
    void unknownGuestAndRoomAndCancel();

private:
    // Takes the first QLabel among the dialog's children, so the summary must stay ahead of the
    // other labels in child order.
    static QString summary(SimpleOfferDialog &dialog)
    {
        return dialog.findChildren<QLabel *>().first()->text();
    }
    static void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox *>()->button(which)->click();
    }
    std::unique_ptr<DataStore> store;
};

void TestSimpleOfferDialog::proposedNumber_data()
{
    QTest::addColumn<int>("bookingId");
    QTest::addColumn<QString>("number");
    // The booking id is padded with zeros to at least four digits and never cut: 42 gives 0042,
    // 12345 keeps its five digits, and the unsaved id 0 gives 0000. The date part comes from the
    // argument, here 2027-05-01.
    QTest::newRow("short id") << 42 << QStringLiteral("OFF-20270501-0042");
    QTest::newRow("long id") << 12345 << QStringLiteral("OFF-20270501-12345");
    QTest::newRow("unsaved") << 0 << QStringLiteral("OFF-20270501-0000");
}

void TestSimpleOfferDialog::proposedNumber()
{
    QFETCH(int, bookingId);
    QFETCH(QString, number);
    QCOMPARE(SimpleOfferDialog::proposedNumber(bookingId, QDate(2027, 5, 1)), number);
}

void TestSimpleOfferDialog::formShowsTheBookingAndStoresTheOffer()
{
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    const int roomId = store->reference().addRoom(room);
    Guest guest = Fixtures::namedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    const int guestId = store->guestService().addGuest(guest);
    // Five hours within one day, from 15:00 to 20:00, is the shortest period the summary has to
    // print.
    Booking booking = Fixtures::stay(roomId, QDateTime(QDate(2027, 5, 1), QTime(15, 0)),
                                     QDateTime(QDate(2027, 5, 1), QTime(20, 0)));
    booking.guest_id = guestId;
    booking.setPricePerNight(80.0);
    store->bookingService().addBooking(booking);

    SimpleOfferDialog dialog(store.get(), booking);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Angebot erstellen"));
    QCOMPARE(dialog.minimumWidth(), 500);
    // Arrival and departure on one day show the same date twice.
    QCOMPARE(summary(dialog), QStringLiteral("Buchung: Erika Muster\nZimmer: Zimmer 1\nZeitraum: 01.05.2027 - 01.05.2027"));
    QCOMPARE(dialog.m_numberEdit->text(), SimpleOfferDialog::proposedNumber(booking.id, QDate::currentDate()));
    QCOMPARE(dialog.m_validUntilEdit->date(), QDate::currentDate().addDays(14));
    // The expected total comes from the same builder that prices invoices, then is clamped to 0.01
    // to 100000, the range the field must keep. A booking total of 0 would therefore show as 0.01.
    const double expected = qBound(0.01, InvoiceLineBuilder::bookingTotal(store.get(), booking), 100000.0);
    QCOMPARE(dialog.m_totalSpin->value(), expected);

    dialog.m_numberEdit->setText(QStringLiteral("A-1"));
    dialog.m_totalSpin->setValue(123.45);
    dialog.m_notesEdit->setPlainText(QStringLiteral("Mit Frühstück"));
    QSignalSpy saved(&dialog, &SimpleOfferDialog::offerSaved);
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(saved.count(), 1);
    const Offer announced = saved.first().first().value<Offer>();
    // The announced offer still has id 0, while the stored copy checked below has a real one. A
    // receiver of the signal can't use this id to look the offer up.
    QCOMPARE(announced.id, 0);
    QCOMPARE(announced.offer_number, QStringLiteral("A-1"));
    // Amounts are kept as whole cents: the 123.45 typed into the spin box becomes 12345.
    QCOMPARE(announced.total_amount, qint64(12345));
    QCOMPARE(announced.valid_until, QDateTime(QDate::currentDate().addDays(14), QTime(0, 0)));

    const RecordList<Offer> stored = store->snapshot().offers;
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.first().id > 0);
    QCOMPARE(stored.first().offer_number, QStringLiteral("A-1"));
    QCOMPARE(stored.first().notes, QStringLiteral("Mit Frühstück"));
    QCOMPARE(stored.first().currency_code, QStringLiteral("EUR"));
}

void TestSimpleOfferDialog::unknownGuestAndRoomAndCancel()
{
    // Neither room 77 nor guest 88 exists in the fresh store, so both names must fall back to the
    // placeholder text instead of failing.
    Booking booking = Fixtures::stay(77, QDate(2027, 5, 1), QDate(2027, 5, 3));
    booking.guest_id = 88;
    store->bookingService().addBooking(booking);
    SimpleOfferDialog dialog(store.get(), booking);
    QCOMPARE(summary(dialog), QStringLiteral("Buchung: Unbekannt\nZimmer: Unbekannt\nZeitraum: 01.05.2027 - 03.05.2027"));
    QCOMPARE(dialog.m_totalSpin->value(), 0.01); // nothing to charge
    QSignalSpy saved(&dialog, &SimpleOfferDialog::offerSaved);
    press(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(saved.count(), 0);
    QVERIFY(store->snapshot().offers.isEmpty());
}

QUELMONT_TEST_MAIN(TestSimpleOfferDialog)
#include "TestSimpleOfferDialog.moc"
