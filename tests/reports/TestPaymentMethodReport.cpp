/*
 * Loads payments into a DataStore, runs PaymentMethodReport::calculate for a year, a month or 0, a
 * grouping and a method id or 0, and checks counts and totals per method and period. Month 0 takes
 * the whole year and method 0 takes all methods. Payments reach the rows by two roads, as a text
 * on a booking payment and as an id on an invoice entry, and the tests make sure that neither road
 * loses a payment or counts one twice. The last test runs the full path from booking over cash
 * payment and invoice to settlement.
 */
#include "reports/paymentmethodreport.h"
#include "support/testmain.h"

#include "paymentfixture.h"

#include "fixtures/stays.h"
#include "model/bookingservice.h"

#include <QTest>

// Rows of the payment-method report: booking payments by method text,
// invoice entries by method id, the rest under "Ohne Zahlungsart".
class TestPaymentMethodReport : public QObject
{
    Q_OBJECT

private slots:
    void fixtureToTheCent();
    void filterAndPeriods();
    void methodMatching_data();
    void methodMatching();
    void switchedOffMethodKeepsItsPayments();
    void cashAtTheBookingAndBankOnTheInvoiceOnceEach();

private:
    // Returns the first row with this name, or null if there is none. The pointer leads into the
    // list passed in, so that list must outlive it; a temporary list will do only when the result
    // is used within the same expression.
    static const PaymentMethodRow *row(const QList<PaymentMethodRow> &rows, const QString &name)
    {
        for (const PaymentMethodRow &r : rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }
};

void TestPaymentMethodReport::fixtureToTheCent()
{
    DataStore store;
    PaymentFixture::load(store);
    const QList<PaymentMethodRow> rows = PaymentMethodReport::calculate(store, 2025, 0, PaymentMethodReport::Monthly, 0);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last().name, QStringLiteral("Ohne Zahlungsart"));
    QCOMPARE(rows.last().methodId, 0);
    // One payment is expected per row. The month counts from 1, so the period is found at month -
    // 1, and the names are UTF-8 literals that need fromUtf8 for the umlaut.
    const struct {
        const char *name;
        int month;
        double total;
    } expected[] = {{"Bar", 3, 100.0}, {"EC-Karte", 3, 50.0}, {"Überweisung", 4, 200.0}, {"Ohne Zahlungsart", 4, 30.0}};
    int count = 0;
    double total = 0.0;
    for (const auto &e : expected) {
        const PaymentMethodRow *r = row(rows, QString::fromUtf8(e.name));
        QVERIFY2(r, e.name);
        QCOMPARE(r->periods.size(), 12);
        QCOMPARE(r->periods.at(e.month - 1).count, 1);
        QCOMPARE(r->periods.at(e.month - 1).total, e.total);
        QCOMPARE(r->count, 1);
        QCOMPARE(r->total, e.total);
        count += r->count;
        total += r->total;
    }
    QCOMPARE(rows.at(0).periods.at(2).label, QStringLiteral("März 2025"));
    // 100 + 50 + 200 + 30 = 380: the four rows together hold each payment of the fixture once.
    QCOMPARE(count, 4);
    QCOMPARE(total, 380.0);

    // Another year: rows with zeros and no unknown row.
    const QList<PaymentMethodRow> empty = PaymentMethodReport::calculate(store, 2024, 0, PaymentMethodReport::Yearly, 0);
    // The three methods keep their rows without any payment, while the row for the rest appears
    // only when something falls into it.
    QCOMPARE(empty.size(), 3);
    QCOMPARE(empty.at(0).count, 0);
}

void TestPaymentMethodReport::filterAndPeriods()
{
    DataStore store;
    PaymentFixture::load(store);
    const int transfer = PaymentFixture::methodId(store, QStringLiteral("Überweisung"));
    const QList<PaymentMethodRow> one = PaymentMethodReport::calculate(store, 2025, 0, PaymentMethodReport::Quarterly, transfer);
    // With a method id given, the row for payments without a method is left out as well.
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.at(0).periods.size(), 4);
    QCOMPARE(one.at(0).periods.at(1).label, QStringLiteral("Q2 2025"));
    QCOMPARE(one.at(0).periods.at(1).count, 1);
    QCOMPARE(one.at(0).total, 200.0);

    // A month keeps its quarter's dates but only that month's payments.
    PaymentFixture::bookingPayment(store, QDate(2025, 5, 31), 12.5, QStringLiteral("Bar"));
    const QList<PaymentMethodRow> may = PaymentMethodReport::calculate(store, 2025, 5, PaymentMethodReport::Quarterly, 0);
    // The 30.00 without a method was paid in April, so May has no fourth row although both months
    // belong to Q2.
    QCOMPARE(may.size(), 3);
    QCOMPARE(may.at(0).periods.size(), 1);
    QCOMPARE(may.at(0).periods.at(0).label, QStringLiteral("Q2 2025"));
    QCOMPARE(may.at(0).periods.at(0).start, QDate(2025, 4, 1));
    QCOMPARE(may.at(0).total, 12.5);
    // The transfer of 200.00 from April lies within the quarter's dates shown on the row but
    // outside the chosen month.
    QCOMPARE(may.at(2).total, 0.0);

    const QList<PaymentMethodRow> year = PaymentMethodReport::calculate(store, 2025, 3, PaymentMethodReport::Yearly, 0);
    QCOMPARE(year.at(0).periods.size(), 1);
    QCOMPARE(year.at(0).periods.at(0).label, QStringLiteral("2025"));
    // Unlike the quarter above, a yearly period is cut to the chosen month, though its label still
    // names the whole year.
    QCOMPARE(year.at(0).periods.at(0).end, QDate(2025, 3, 31));
    QCOMPARE(year.at(1).total, 50.0);
}

void TestPaymentMethodReport::methodMatching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("firstInactive");
    QTest::addColumn<QString>("counted"); // row name, empty: nowhere
    QTest::newRow("abbreviation") << QStringLiteral("UEW") << false << QStringLiteral("Überweisung");
    // Names are matched with their letter case, so "bar" does not find "Bar" and lands in the row
    // for the rest.
    QTest::newRow("other letter case") << QStringLiteral("bar") << false << QStringLiteral("Ohne Zahlungsart");
    QTest::newRow("same name: earlier wins") << QStringLiteral("Gutschein") << false << QStringLiteral("Gutschein");
    // A method switched off later still counts its payments under its name.
    QTest::newRow("earlier inactive") << QStringLiteral("Gutschein") << true << QStringLiteral("Gutschein");
}

void TestPaymentMethodReport::methodMatching()
{
    QFETCH(QString, text);
    QFETCH(bool, firstInactive);
    QFETCH(QString, counted);
    DataStore store;
    PaymentMethod first;
    first.name = QStringLiteral("Gutschein");
    first.is_active = !firstInactive;
    // This one has to be added before its namesake below, since the order of adding decides which
    // of the two gets the payment.
    const int firstId = store.reference().addPaymentMethod(first);
    PaymentMethod second;
    second.name = QStringLiteral("Gutschein");
    second.abbreviation = QStringLiteral("GS");
    store.reference().addPaymentMethod(second);
    PaymentFixture::addMethods(store);
    PaymentFixture::bookingPayment(store, QDate(2025, 6, 1), 40.0, text);

    const QList<PaymentMethodRow> rows = PaymentMethodReport::calculate(store, 2025, 6, PaymentMethodReport::Yearly, 0);
    int count = 0;
    for (const PaymentMethodRow &r : rows) {
        count += r.count;
        // Rows with zeros are skipped: the second "Gutschein" may have one, and only the row that
        // took the payment is of interest.
        if (r.count > 0) {
            QCOMPARE(r.name, counted);
            // Both methods have the same name, so only the id shows that the earlier one was
            // chosen.
            if (counted == QStringLiteral("Gutschein"))
                QCOMPARE(r.methodId, firstId);
        }
    }
    // Summed over all rows, so a payment counted under two methods would fail here even if both
    // had the right name.
    QCOMPARE(count, counted.isEmpty() ? 0 : 1);
}

void TestPaymentMethodReport::switchedOffMethodKeepsItsPayments()
{
    DataStore store;
    PaymentFixture::load(store);
    // A copy is changed and handed back through updatePaymentMethod; its id stays the same, and
    // the invoice entry below refers to it.
    PaymentMethod ec = *store.reference().paymentMethodById(PaymentFixture::methodId(store, QStringLiteral("EC-Karte")));
    ec.is_active = false;
    QVERIFY(store.reference().updatePaymentMethod(ec));
    PaymentFixture::invoiceEntry(store, QDate(2025, 7, 2), 19.99, ec.id);

    const QList<PaymentMethodRow> rows = PaymentMethodReport::calculate(store, 2025, 0, PaymentMethodReport::Yearly, 0);
    const PaymentMethodRow *switchedOff = row(rows, QStringLiteral("EC-Karte"));
    QVERIFY(switchedOff);
    QCOMPARE(switchedOff->count, 2);
    // 50.00 from the fixture and 19.99 from the invoice entry. Sums of such doubles are not exact,
    // so they are compared in whole cents.
    QCOMPARE(qRound64(switchedOff->total * 100), 6999);
    double total = 0.0;
    for (const PaymentMethodRow &r : rows)
        total += r.total;
    QCOMPARE(qRound64(total * 100), 39999); // every payment of the year

    // Without payments in the range it shows no empty row.
    QVERIFY(!row(PaymentMethodReport::calculate(store, 2024, 0, PaymentMethodReport::Yearly, 0), QStringLiteral("EC-Karte")));
}

// 220.00 cash taken at the booking, then its invoice of 230.00 (10.00
// Kurtaxe beside the stay) marked paid by transfer: only the 10.00 still
// open is recorded on the invoice. A copy of the invoice kept with the
// group's other booking brings its entry once.
void TestPaymentMethodReport::cashAtTheBookingAndBankOnTheInvoiceOnceEach()
{
    DataStore store;
    PaymentFixture::addMethods(store);
    Booking stay = Fixtures::stay(1, QDate(2026, 3, 2), 2);
    const int bookingId = store.bookingService().addBooking(stay);
    Payment cash;
    cash.booking_id = bookingId;
    cash.payment_date = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    cash.setAmount(220.0);
    cash.method = QStringLiteral("Bar");
    QVERIFY(store.records().addPayment(cash) > 0);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("1/2026");
    invoice.booking_id = bookingId;
    invoice.issue_date = QDateTime(QDate(2026, 3, 4), QTime(11, 0));
    invoice.setTotalAmount(230.0);
    const int invoiceId = store.invoicing().addInvoice(invoice);
    const int transfer = PaymentFixture::methodId(store, QStringLiteral("Überweisung"));
    // The booking already holds 220.00 in cash, so settling the 230.00 may add just 10.00 by
    // transfer. An entry of the full amount would bring the report to 450.00.
    QCOMPARE(store.invoicing().settleInvoice(invoiceId, QDate(2026, 3, 10), transfer), InvoiceAccount::Refusal::None);
    // Taken after the settlement, so that the copy carries the transfer entry along with the rest
    // of the invoice.
    Invoice copy = *store.invoicing().invoiceById(invoiceId);
    // With its id cleared the copy is stored as a second invoice and does not stand for the first;
    // the checks below confirm this.
    copy.id = 0;
    QVERIFY(store.invoicing().addInvoice(copy) != invoiceId);
    QCOMPARE(store.invoiceCount(), 2);

    const QList<PaymentMethodRow> rows = PaymentMethodReport::calculate(store, 2026, 3, PaymentMethodReport::Yearly, 0);
    const PaymentMethodRow *bar = row(rows, QStringLiteral("Bar"));
    const PaymentMethodRow *bank = row(rows, QStringLiteral("Überweisung"));
    QVERIFY(bar && bank);
    QCOMPARE(bar->count, 1);
    QCOMPARE(bar->total, 220.0);
    QCOMPARE(bank->count, 1);
    QCOMPARE(bank->total, 10.0);
    // The total over both methods equals the amount of the invoice, 220.00 + 10.00.
    const PaymentMethodRow sum = PaymentMethodReport::total(rows);
    QCOMPARE(sum.count, 2);
    QCOMPARE(sum.total, 230.0);
}

QUELMONT_TEST_GUILESS_MAIN(TestPaymentMethodReport)
#include "TestPaymentMethodReport.moc"
