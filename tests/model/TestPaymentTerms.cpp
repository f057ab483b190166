/*
 * Checks which payment term the store yields, 14 days when none is set and 0 for a negative one,
 * and that a check-out invoice falls due that many days after its issue date. Guest, booking and
 * invoice are created in this order because each needs the id of the one before.
 */
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/paymentterms.h"
#include "support/testmain.h"

#include <QTest>

class TestPaymentTerms : public QObject
{
    Q_OBJECT

private slots:
    void checkOutInvoiceFallsDueAfterTheTerm_data()
    {
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<int>("expected");
        QTest::newRow("never set") << QVariant() << 14;
        QTest::newRow("30 days") << QVariant(30) << 30;
        QTest::newRow("due at once") << QVariant(0) << 0;
        QTest::newRow("below zero") << QVariant(-5) << 0;
    }
    void checkOutInvoiceFallsDueAfterTheTerm()
    {
        QFETCH(QVariant, days);
        QFETCH(int, expected);
        DataStore store;
        // An invalid QVariant marks the row where the setting is never written, which differs from
        // writing 0: the first gives 14 days, the second 0.
        if (days.isValid())
            store.setSettings(ModelData::InvoiceSettings, {{QStringLiteral("payment_due_days"), days}});
        QCOMPARE(PaymentTerms::dueDays(store), expected);

        Guest guest;
        guest.last_name = QStringLiteral("Kurz");
        store.guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2026, 12, 18), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
        booking.setPricePerNight(95.5);
        booking.vat_rate = 7.0;
        store.bookingService().addBooking(booking);
        const int id = CheckOutInvoice::create(store, booking.id);
        const Invoice *invoice = store.invoicing().invoiceById(id);
        QVERIFY(invoice);
        // Measured from the invoice's own issue date, so the result does not depend on the day of
        // the run.
        QCOMPARE(invoice->due_date, invoice->issue_date.addDays(expected));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestPaymentTerms)
#include "TestPaymentTerms.moc"
