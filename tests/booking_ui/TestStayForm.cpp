/*
 * Checks that a stay gets its arrival and departure times from the property of its room, and that
 * the stay windows share one form. Each data row gets a new store with a single room, which the
 * time test then attaches to a property. The same expected times must come out of newStay(), the
 * new-booking dialog and a form loaded with a midnight stay. The last test looks inside three
 * windows for the form and its amount fields.
 */
#include "booking_ui/stayform.h"

#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingdialog.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "support/testmain.h"
#include "ui/amountspinbox.h"

#include <QLocale>
#include <QTest>

#include <memory>

class TestStayForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newStayTakesTheHouseTimes_data();
    void newStayTakesTheHouseTimes();
    void everyStayWindowShowsTheOneForm();

private:
    std::unique_ptr<DataStore> store;
    int roomId = 0;
};

// The room belongs to no property yet; the time test links it to one later.
void TestStayForm::init()
{
    store = std::make_unique<DataStore>();
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    roomId = store->reference().addRoom(room);
}

void TestStayForm::newStayTakesTheHouseTimes_data()
{
    QTest::addColumn<QTime>("checkInFrom");
    QTest::addColumn<QTime>("checkOutUntil");
    QTest::addColumn<QTime>("expectedIn");
    QTest::addColumn<QTime>("expectedOut");
    // The given and expected times differ only where a time is missing. Each side falls back
    // alone: with 16:00 set for arrival and none for departure, the stay runs from 16:00 to 12:00.
    QTest::newRow("times set") << QTime(14, 0) << QTime(10, 30) << QTime(14, 0) << QTime(10, 30);
    // A time that did not parse is no time: a new property's defaults step in.
    QTest::newRow("times unset") << QTime() << QTime() << QTime(15, 0) << QTime(12, 0);
    QTest::newRow("one set") << QTime(16, 0) << QTime() << QTime(16, 0) << QTime(12, 0);
}

void TestStayForm::newStayTakesTheHouseTimes()
{
    QFETCH(QTime, checkInFrom);
    QFETCH(QTime, checkOutUntil);
    QFETCH(QTime, expectedIn);
    QFETCH(QTime, expectedOut);
    Property house;
    house.name = QStringLiteral("Haus am See");
    house.check_in_from = checkInFrom;
    house.check_out_until = checkOutUntil;
    const int propertyId = store->reference().addProperty(house);
    // Works on a copy of the stored room, so the property link takes effect only once updateRoom()
    // writes it back.
    Room room = *store->reference().roomById(roomId);
    room.property_id = propertyId;
    store->reference().updateRoom(room);

    const QDate from(2027, 4, 2);
    // The caller passes plain dates; newStay() adds the times. In the first row, 2 April becomes
    // 14:00 that day and the departure is 5 April at 10:30.
    const Booking stay = newStay(store.get(), roomId, from, from.addDays(3));
    QCOMPARE(stay.start_date, QDateTime(from, expectedIn));
    QCOMPARE(stay.end_date, QDateTime(from.addDays(3), expectedOut));
    QCOMPARE(stay.room_id, roomId);
    QCOMPARE(stay.status, BookingStatus::Tentative);

    // The new-booking form starts a stay in that room at the same times.
    BookingDialog dialog(store.get(), nullptr);
    dialog.setInitialValues(roomId, from, from.addDays(3));
    StayForm *shown = dialog.findChild<StayForm *>();
    QVERIFY(shown);
    QCOMPARE(shown->checkInEdit()->time(), expectedIn);
    QCOMPARE(shown->checkOutEdit()->time(), expectedOut);

    // A stay stored at midnight (drawn before it had times) shows them too.
    Booking midnight = Fixtures::stay(roomId, QDateTime(from, QTime(0, 0)), QDateTime(from.addDays(3), QTime(0, 0)));
    // The id must be set before load(), so that the form sees a stored booking and not a new one.
    midnight.id = store->bookingService().addBooking(midnight);
    StayForm form(store.get());
    form.load(midnight);
    QCOMPARE(form.checkInEdit()->time(), expectedIn);
    QCOMPARE(form.checkOutEdit()->time(), expectedOut);
}

void TestStayForm::everyStayWindowShowsTheOneForm()
{
    // The amount field writes the German form whatever the locale says.
    const QLocale previous;
    // The C locale would write 95.50 with a point. Seeing a comma later proves that the field does
    // not follow the default locale.
    QLocale::setDefault(QLocale::c());
    Booking booking = Fixtures::stay(roomId, QDate(2027, 5, 3), 2);
    booking.setPricePerNight(95.5);
    booking.id = store->bookingService().addBooking(booking);

    BookingDialog fresh(store.get(), nullptr);
    BookingDialog existing(store.get(), &booking);
    BookingDetailWindow detail(store.get(), booking);
    // The three cases are a dialog without a booking, a dialog editing a stored one and the detail
    // window; each must contain exactly one form.
    const QList<QWidget *> windows = {&fresh, &existing, &detail};
    for (QWidget *window : windows) {
        const QList<StayForm *> forms = window->findChildren<StayForm *>();
        QCOMPARE(forms.size(), 1);
        // Every amount input of the stay is the project's amount field.
        for (QDoubleSpinBox *amount : forms.first()->findChildren<QDoubleSpinBox *>())
            QVERIFY(qobject_cast<AmountSpinBox *>(amount));
    }
    // The fresh dialog is left out here because it has no booking whose price it could show.
    QCOMPARE(existing.findChild<StayForm *>()->priceEdit()->text(), QStringLiteral("95,50 €"));
    QCOMPARE(detail.findChild<StayForm *>()->priceEdit()->text(), QStringLiteral("95,50 €"));
    QLocale::setDefault(previous);
}

QUELMONT_TEST_MAIN(TestStayForm)
#include "TestStayForm.moc"
