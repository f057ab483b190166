// What the check after an import finds in a house: invoices without their
// booking, totals that differ, confirmed bookings without an invoice.

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "session/importcheck.h"
#include "support/testmain.h"

#include <QTest>
#include <QTranslator>

// One slot checks the report twice on the same store, first empty and then with three bookings and
// four invoices, so the expected counts depend on every row added in between.
class TestImportCheck : public QObject
{
    Q_OBJECT

private slots:
    // The report counts in the German catalogue's plural forms.
    void initTestCase()
    {
        // The report's texts are compared in German, singular forms included, so the catalogue has
        // to be in place before the slot runs.
        QVERIFY2(m_german.load(QStringLiteral(QUELMONT_GERMAN_CATALOGUE)), QUELMONT_GERMAN_CATALOGUE);
        QCoreApplication::installTranslator(&m_german);
    }
    void report();

private:
    // A member, because installTranslator takes no ownership and the translator must live as long
    // as texts are looked up.
    QTranslator m_german;
};

void TestImportCheck::report()
{
    DataStore model;
    DataStore *store = &model;
    QCOMPARE(ImportCheck::report(model), QStringLiteral("✓ Import-Validierung: Keine Probleme gefunden."));

    Booking tentative;
    tentative.start_date = QDateTime(QDate(2025, 1, 1), QTime(15, 0));
    tentative.end_date = tentative.start_date.addDays(2);
    tentative.status = BookingStatus::Tentative;
    store->bookingService().addBooking(tentative);
    Booking checkedOut = tentative;
    // The copy keeps the two-night stay; id goes back to 0 so that it is added as a booking of its
    // own.
    checkedOut.id = 0;
    checkedOut.status = BookingStatus::CheckedOut;
    checkedOut.price_per_night = 5000;
    const int checkedOutId = store->bookingService().addBooking(checkedOut);
    Booking billed = checkedOut;
    billed.id = 0;
    billed.status = BookingStatus::Confirmed;
    const int billedId = store->bookingService().addBooking(billed);

    Invoice matching;
    matching.booking_id = billedId;
    // The total is read back from the stored booking, so this invoice agrees with it without the
    // test repeating the price calculation.
    matching.total_amount = store->bookingService().bookingById(billedId)->totalPriceCents();
    store->invoicing().addInvoice(matching);
    Invoice orphan;
    orphan.booking_id = 9999;
    store->invoicing().addInvoice(orphan);
    Invoice deviating;
    // A second invoice for the same booking, 500 above its total, gives the one deviation.
    deviating.booking_id = billedId;
    deviating.total_amount = matching.total_amount + 500;
    store->invoicing().addInvoice(deviating);
    Invoice unbound; // booking id 0: neither orphaned nor compared
    store->invoicing().addInvoice(unbound);
    Q_UNUSED(checkedOutId);

    QCOMPARE(ImportCheck::report(model),
             QStringLiteral("Import-Validierung:\n\n⚠ 1 verwaiste Rechnung (ohne Buchung)\n"
                            "⚠ 1 Rechnung mit Summenabweichung\nℹ 1 bestätigte Buchung ohne Rechnung"));
}

QUELMONT_TEST_GUILESS_MAIN(TestImportCheck)
#include "TestImportCheck.moc"
