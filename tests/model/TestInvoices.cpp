/*
 * Drives the services of a DataStore as a caller would and reads the results back: numbering,
 * payments, open invoices, documents shared within a booking group, payment plans and the refusal
 * of invoices without a recipient. Tests that need a store build a fresh one, so ids, counters and
 * settings do not carry over between them. Invoices with a given number enter through addInvoice,
 * while addNumberedInvoice assigns one and writes number and id back into the invoice passed in.
 * The paid state is derived from the payment entries, so the payment tests check entries, amount,
 * flag and date together. Two tests let several threads write to one store at once.
 */
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Invoice numbers, payment state, paying and unpaying, open invoices, the
// documents of a booking and its group, payment plans.
class TestInvoices : public QObject
{
    Q_OBJECT

private:
    // Takes the total in currency units, not cents. An empty number makes an invoice that
    // addNumberedInvoice can number or that stays unnumbered through addInvoice.
    static Invoice invoice(int bookingId, const QString &number, double total)
    {
        Invoice i;
        i.booking_id = bookingId;
        i.invoice_number = number;
        i.setTotalAmount(total);
        return i;
    }
    // Builds a payment entry at midnight of the date. Appending it to an invoice by hand bypasses
    // the checks that addInvoicePayment makes.
    static InvoicePayment entry(double amount, const QDate &date)
    {
        InvoicePayment p;
        p.setAmount(amount);
        p.payment_date = QDateTime(date, QTime(0, 0));
        return p;
    }
    // A fixed stay from 1 to 4 March 2025, so that just the ids matter. Group 0 means no group,
    // and id 0 leaves the choice of an id to addBooking.
    static Booking booking(int id, int groupId)
    {
        Booking b = Fixtures::stay(0, Fixtures::arrivalOn(QDate(2025, 3, 1)), QDateTime(QDate(2025, 3, 4), QTime(10, 0)));
        b.id = id;
        b.group_id = groupId;
        return b;
    }
    // Unnumbered invoices appear as # and their id, for example #5, so that two of them stay
    // distinguishable in a compared list.
    static QStringList numbersOf(const QList<Invoice> &invoices)
    {
        QStringList numbers;
        for (const Invoice &i : invoices)
            numbers << (i.invoice_number.isEmpty() ? QStringLiteral("#%1").arg(i.id)
                                                   : i.invoice_number);
        return numbers;
    }

private slots:
    // Test mode points the writable standard locations at separate test directories, which keeps
    // whatever is written there apart from the user's own data. It must be set before the first
    // store is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void nextInvoiceNumber_data();
    void nextInvoiceNumber();
    void deletedNumberIsNotGivenAgain();
    void concurrentInvoicesGetDistinctNumbers();
    void concurrentConfirmationsGetDistinctNumbers();
    void paymentState_data();
    void paymentState();
    void markPaidRecordsOnlyTheOpenRemainder();
    void markPaidAgainMovesTheEntry();
    void markPaidWithInvalidDateUsesToday();
    void removingTheLastEntryMakesUnpaid();
    void removingOneOfTwoEntriesLeavesPartlyPaid();
    void payingRefusesBadInput();
    void markUnpaidClearsEverything();
    void openInvoicesListsEveryUnsettledInvoice();
    void documentsOfBookingAndGroup();
    void paymentPlans();
    void linkedLegacyFileIsTakenOnce();
    void reconcileReportsMergeAndPaymentState();
    void invoiceNeedsARecipient();
};

void TestInvoices::nextInvoiceNumber_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("perYear");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << "R" << true << 1 << QStringList() << 2025 << "R1/2025";
    const QStringList two{"R3/2024", "R5/2025"};
    // R5/2025 is the highest number of 2025, so 6 follows; the row below counts R3/2024 by itself
    // and arrives at 4.
    QTest::newRow("same year") << "R" << true << 1 << two << 2025 << "R6/2025";
    QTest::newRow("earlier year") << "R" << true << 1 << two << 2024 << "R4/2024";
    QTest::newRow("new year") << "R" << true << 1 << two << 2026 << "R1/2026";
    QTest::newRow("number without year counts for every year")
        << "R" << true << 1 << QStringList{"12", "R3/2025"} << 2025 << "R13/2025";
    // The 7 belongs to prefix X and does not count for R, so counting begins at 1.
    QTest::newRow("other prefix reads as 0")
        << "R" << true << 1 << QStringList{"X7/2025"} << 2025 << "R1/2025";
    QTest::newRow("year off, number with year reads as 0")
        << "R" << false << 1 << QStringList{"R5/2025"} << 2025 << "R1";
    // The highest number counts, not the one added last: R5 comes before R2, and the next is still
    // R6.
    QTest::newRow("year off") << "R" << false << 1 << QStringList{"R5", "R2"} << 2025 << "R6";
    // The start value matters just while no number exists. Here 7 is taken, so 8 follows although
    // the start is 100.
    QTest::newRow("start is no lower bound")
        << "" << true << 100 << QStringList{"7/2025"} << 2025 << "8/2025";
    QTest::newRow("start when none") << "RE-" << true << 100 << QStringList() << 2025
                                     << "RE-100/2025";
}

void TestInvoices::nextInvoiceNumber()
{
    QFETCH(QString, prefix);
    QFETCH(bool, perYear);
    QFETCH(int, start);
    QFETCH(QStringList, existing);
    QFETCH(int, year);
    QFETCH(QString, expected);

    DataStore store;
    // The settings go in before the invoices, so the existing numbers are added under the same
    // prefix and year mode in which the next one is asked for.
    store.setSettings(ModelData::InvoiceSettings, {{"invoice_prefix", prefix},
                              {"invoice_year", perYear},
                              {"invoice_start", start}});
    for (const QString &number : existing)
        store.invoicing().addInvoice(invoice(1, number, 10));
    QCOMPARE(store.invoicing().nextInvoiceNumber(year), expected);
}

void TestInvoices::deletedNumberIsNotGivenAgain()
{
    DataStore store;
    store.setSettings(ModelData::InvoiceSettings, {{"invoice_prefix", "R"}, {"invoice_year", true}});
    Invoice first = invoice(1, QString(), 10);
    first.issue_date = QDateTime(QDate(2025, 5, 1), QTime(9, 0));
    // Copied before the first invoice is numbered, so the second still has an empty number and id
    // when it is added.
    Invoice second = first;
    QVERIFY(store.invoicing().addNumberedInvoice(first) > 0);
    QVERIFY(store.invoicing().addNumberedInvoice(second) > 0);
    QCOMPARE(first.invoice_number, QStringLiteral("R1/2025"));
    QCOMPARE(second.invoice_number, QStringLiteral("R2/2025"));

    // The newest is deleted: its number stays used, also in the saved settings.
    QVERIFY(store.invoicing().deleteInvoice(second.id));
    // Asking for the next number does not use it up: the third invoice below still gets R3/2025.
    QCOMPARE(store.invoicing().nextInvoiceNumber(2025), QStringLiteral("R3/2025"));
    // The counter has a key per year and holds the last number used, not the next free one. It
    // stays at 2 although just R1/2025 is left.
    QCOMPARE(store.settings(ModelData::InvoiceSettings).value("invoice_counter_2025").toInt(), 2);
    // This copy already carries R1/2025 and the id of the first invoice. Adding it assigns a fresh
    // number all the same.
    Invoice third = first;
    QVERIFY(store.invoicing().addNumberedInvoice(third) > 0);
    QCOMPARE(third.invoice_number, QStringLiteral("R3/2025"));
    // Another year counts on its own; a number given by hand raises the counter.
    QCOMPARE(store.invoicing().nextInvoiceNumber(2026), QStringLiteral("R1/2026"));
    store.invoicing().addInvoice(invoice(1, QStringLiteral("R9/2026"), 10));
    QVERIFY(store.invoicing().deleteInvoice(store.invoices().last().id));
    // No invoice of 2026 is left at this point, so the 10 can come from the remembered counter
    // alone.
    QCOMPARE(store.invoicing().nextInvoiceNumber(2026), QStringLiteral("R10/2026"));
}

void TestInvoices::concurrentInvoicesGetDistinctNumbers()
{
    DataStore store;
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    QList<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads << QThread::create([&store] {
            for (int i = 0; i < kEach; ++i) {
                Invoice made = invoice(1, QString(), 10);
                // The issue date decides the year of the number, so the run does not depend on
                // today's date.
                made.issue_date = QDateTime(QDate(2025, 6, 1), QTime(12, 0));
                store.invoicing().addNumberedInvoice(made);
            }
        });
    }
    // The threads start together after all of them have been created, so that their calls overlap
    // and compete for the next number.
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // The time limit turns a deadlock into a failed test. QThread::create hands ownership to
        // the caller, and a QThread may be deleted only once it has finished.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    QSet<QString> numbers;
    for (const Invoice &i : store.invoices())
        numbers.insert(i.invoice_number);
    QCOMPARE(store.invoiceCount(), kThreads * kEach);
    // The set drops duplicates, so two threads given the same number would make it smaller than
    // the 200 stored invoices.
    QCOMPARE(numbers.size(), kThreads * kEach);
    // No prefix is set, hence the bare number. 200 is the last of 4 * 50 when none is skipped.
    QVERIFY(numbers.contains(QStringLiteral("200/2025")));
}

void TestInvoices::concurrentConfirmationsGetDistinctNumbers()
{
    DataStore store;
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    QList<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads << QThread::create([&store] {
            for (int i = 0; i < kEach; ++i) {
                Confirmation made;
                made.booking_id = 7;
                // Each confirmation asks for the same number. One keeps it as it is and the rest
                // are told apart by a suffix; the plain one counts as the first, so 100
                // confirmations reach the suffix -100.
                made.confirmation_number = QStringLiteral("BE-7-20250601");
                store.documents().addConfirmation(made);
            }
        });
    }
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    // Booking 7 is not in the store, yet its confirmations are found by the booking id they carry.
    const QList<Confirmation> made = store.invoicing().confirmationsForBooking(7);
    QSet<QString> numbers;
    for (const Confirmation &c : made)
        numbers.insert(c.confirmation_number);
    QCOMPARE(made.size(), kThreads * kEach);
    QCOMPARE(numbers.size(), kThreads * kEach);
    QVERIFY(numbers.contains(QStringLiteral("BE-7-20250601")));
    QVERIFY(numbers.contains(QStringLiteral("BE-7-20250601-%1").arg(kThreads * kEach)));
}

void TestInvoices::paymentState_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("paid");
    QTest::addColumn<double>("paidAmount");

    QTest::newRow("two entries settle") << 100.0 << QList<double>{60, 40} << false << true
                                        << 100.0;
    QTest::newRow("half paid") << 100.0 << QList<double>{50} << false << false << 50.0;
    // One cent of shortfall is tolerated. The paid amount is then raised to the full total, 100.00
    // rather than 99.99, while two cents short leaves the invoice open at 99.98.
    QTest::newRow("a cent short counts as paid") << 100.0 << QList<double>{99.99} << false
                                                 << true << 100.0;
    QTest::newRow("two cents short") << 100.0 << QList<double>{99.98} << false << false
                                     << 99.98;
    // A cancelled invoice counts as settled in full without a single payment, so it does not ask
    // for money.
    QTest::newRow("cancelled") << 100.0 << QList<double>{} << true << true << 100.0;
    // With a total of zero the paid amount stays what was entered and is not cut down to the
    // total.
    QTest::newRow("zero total with entry") << 0.0 << QList<double>{5} << false << true << 5.0;
}

void TestInvoices::paymentState()
{
    QFETCH(double, total);
    QFETCH(QList<double>, amounts);
    QFETCH(bool, cancelled);
    QFETCH(bool, paid);
    QFETCH(double, paidAmount);

    Invoice i = invoice(1, "R1/2025", total);
    // The entries fall on 1 March, 2 March and so on, so the date of the last one equals the
    // number of entries. That date is what paid_date is expected to hold.
    int day = 1;
    for (double amount : amounts)
        i.payments << entry(amount, QDate(2025, 3, day++));
    if (cancelled)
        i.storno_date = QDateTime(QDate(2025, 3, 9), QTime(0, 0));

    InvoiceService::updateInvoicePaymentState(i);
    QCOMPARE(i.is_paid, paid);
    QCOMPARE(i.paidAmount(), paidAmount);
    // The cancelled row has no entries to take a date from, so its paid date is left unchecked.
    if (paid && !amounts.isEmpty())
        QCOMPARE(i.paid_date.date(), QDate(2025, 3, int(amounts.size())));
}

void TestInvoices::markPaidRecordsOnlyTheOpenRemainder()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 100));
    QVERIFY(store.invoicing().addInvoicePayment(id, 30, QDate(2025, 3, 1), 0, "Anzahlung bar"));

    // Of 100, 30 are already entered, so marking the invoice paid adds one entry over the
    // remaining 70 with the payment method given here.
    QVERIFY(store.invoicing().markInvoicePaid(id, QDate(2025, 3, 5), 2));
    const Invoice *i = store.invoicing().invoiceById(id);
    QVERIFY(i);
    QCOMPARE(i->payments.size(), 2);
    QCOMPARE(i->payments.at(1).amount(), 70.0);
    QCOMPARE(i->payments.at(1).payment_method_id, 2);
    QCOMPARE(i->paidAmount(), 100.0);
    QVERIFY(i->is_paid);

    // Marking it paid a second time books nothing more.
    QVERIFY(store.invoicing().markInvoicePaid(id, QDate(2025, 3, 5), 2));
    // The pointer leads into the store, so it is fetched again after the call that may have
    // changed the invoice instead of being kept.
    i = store.invoicing().invoiceById(id);
    QCOMPARE(i->payments.size(), 2);
    // The stored invoice is const and the recomputation works in place, hence a copy. It must
    // arrive at the same 100, which shows that entries and stored amount agree.
    Invoice recomputed = *i;
    InvoiceService::updateInvoicePaymentState(recomputed);
    QCOMPARE(recomputed.paidAmount(), 100.0);
}

void TestInvoices::markPaidAgainMovesTheEntry()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 80));
    QVERIFY(store.invoicing().markInvoicePaid(id, QDate(2025, 4, 1), 0));
    // With nothing left to pay, a second call with another date corrects the date of the existing
    // entry and of the invoice. It does not book another 80.
    QVERIFY(store.invoicing().markInvoicePaid(id, QDate(2025, 4, 9), 0));

    const Invoice *i = store.invoicing().invoiceById(id);
    QCOMPARE(i->payments.size(), 1);
    QCOMPARE(i->payments.first().amount(), 80.0);
    QCOMPARE(i->payments.first().payment_date, QDateTime(QDate(2025, 4, 9), QTime(0, 0)));
    QCOMPARE(i->paid_date, QDateTime(QDate(2025, 4, 9), QTime(0, 0)));
}

void TestInvoices::markPaidWithInvalidDateUsesToday()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 50));
    // An invalid date means today here, whereas addInvoicePayment refuses one, as
    // payingRefusesBadInput shows.
    QVERIFY(store.invoicing().markInvoicePaid(id, QDate(), 0));
    const Invoice *i = store.invoicing().invoiceById(id);
    const QDateTime todayMidnight(QDate::currentDate(), QTime(0, 0));
    QCOMPARE(i->paid_date, todayMidnight);
    QCOMPARE(i->payments.size(), 1);
    QCOMPARE(i->payments.first().payment_date, todayMidnight);
    // The entry carries the number of its invoice without the caller passing it.
    QCOMPARE(i->payments.first().invoice_number, QStringLiteral("R1/2025"));
    QVERIFY(i->updated_at.isValid());
    QVERIFY(!store.invoicing().markInvoicePaid(id + 100, QDate(), 0));
}

void TestInvoices::removingTheLastEntryMakesUnpaid()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 120));
    QVERIFY(store.invoicing().markInvoicePaid(id, QDate(2025, 5, 2), 0));
    QVERIFY(store.invoicing().invoiceById(id)->is_paid);

    // The second argument is the position in the payments list, not an id.
    QVERIFY(store.invoicing().removeInvoicePayment(id, 0));
    const Invoice *i = store.invoicing().invoiceById(id);
    QVERIFY(i->payments.isEmpty());
    QVERIFY(!i->is_paid);
    // The field counts cents, while paidAmount() gives currency units.
    QCOMPARE(i->paid_amount, 0);
    QVERIFY(!i->paid_date.isValid());
    QCOMPARE(numbersOf(store.invoicing().openInvoices()), QStringList{"R1/2025"});

    // The start-up recomputation does not bring the paid state back.
    store.invoicing().updateInvoicePaymentStates();
    QVERIFY(!store.invoicing().invoiceById(id)->is_paid);
}

void TestInvoices::removingOneOfTwoEntriesLeavesPartlyPaid()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 100));
    QVERIFY(store.invoicing().addInvoicePayment(id, 60, QDate(2025, 3, 1)));
    QVERIFY(store.invoicing().addInvoicePayment(id, 40, QDate(2025, 3, 8)));
    QVERIFY(store.invoicing().invoiceById(id)->is_paid);
    // 60 + 40 reach the total on 8 March, so the invoice counts as paid from the date of the
    // second entry.
    QCOMPARE(store.invoicing().invoiceById(id)->paid_date.date(), QDate(2025, 3, 8));

    // Two entries make 0 and 1 the valid positions. The refused calls change nothing, since
    // removing position 1 afterwards still leaves the 60.
    QVERIFY(!store.invoicing().removeInvoicePayment(id, 2));
    QVERIFY(!store.invoicing().removeInvoicePayment(id, -1));
    QVERIFY(store.invoicing().removeInvoicePayment(id, 1));
    const Invoice *i = store.invoicing().invoiceById(id);
    QVERIFY(!i->is_paid);
    QCOMPARE(i->paidAmount(), 60.0);
}

void TestInvoices::payingRefusesBadInput()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 100));
    QVERIFY(!store.invoicing().addInvoicePayment(id, 0, QDate(2025, 3, 1)));
    QVERIFY(!store.invoicing().addInvoicePayment(id, -5, QDate(2025, 3, 1)));
    QVERIFY(!store.invoicing().addInvoicePayment(id, 5, QDate()));
    QVERIFY(!store.invoicing().addInvoicePayment(id + 100, 5, QDate(2025, 3, 1)));
    QVERIFY(!store.invoicing().removeInvoicePayment(id + 100, 0));
    QVERIFY(!store.invoicing().markInvoiceUnpaid(id + 100));
    // None of the refused amounts, zero, negative or without a date, has left an entry behind.
    QVERIFY(store.invoicing().invoiceById(id)->payments.isEmpty());
}

void TestInvoices::markUnpaidClearsEverything()
{
    DataStore store;
    const int id = store.invoicing().addInvoice(invoice(1, "R1/2025", 100));
    QVERIFY(store.invoicing().addInvoicePayment(id, 100, QDate(2025, 3, 1)));
    QVERIFY(store.invoicing().markInvoiceUnpaid(id));
    const Invoice *i = store.invoicing().invoiceById(id);
    QVERIFY(!i->is_paid);
    QCOMPARE(i->paid_amount, 0);
    QVERIFY(!i->paid_date.isValid());
    // The entries have to go along with the flag: were the 100 still listed, the next
    // recomputation would settle the invoice again.
    QVERIFY(i->payments.isEmpty());
}

void TestInvoices::openInvoicesListsEveryUnsettledInvoice()
{
    DataStore store;
    // Takes the invoice by value, so the dates are set on a copy. Without a due date the field
    // stays invalid, and the sorting has to cope with that.
    const auto add = [&](Invoice i, const QDate &issue, const QDate &due = QDate()) {
        i.issue_date = QDateTime(issue, QTime(9, 0));
        if (due.isValid())
            i.due_date = QDateTime(due, QTime(9, 0));
        return store.invoicing().addInvoice(i);
    };
    // Booking 7 has two open invoices: both ask to be paid.
    add(invoice(7, "R1/2025", 100), QDate(2025, 3, 1));
    add(invoice(7, "R2/2025", 50), QDate(2025, 3, 3));
    // Held twice (the same number of the same booking): listed once.
    add(invoice(8, "R3/2025", 40), QDate(2025, 3, 2), QDate(2025, 3, 20));
    add(invoice(8, "R3/2025", 40), QDate(2025, 3, 2), QDate(2025, 3, 20));
    // Two invoices without number are two invoices.
    const int unnumberedA = add(invoice(9, QString(), 10), QDate(2025, 2, 1));
    const int unnumberedB = add(invoice(9, QString(), 20), QDate(2025, 2, 1));
    // Left out: down payment, cancelled, no total, settled, paid flag.
    Invoice down = invoice(7, "R4/2025", 30);
    down.is_down_payment = true;
    add(down, QDate(2025, 3, 1));
    Invoice cancelled = invoice(7, "R5/2025", 30);
    cancelled.storno_date = QDateTime(QDate(2025, 3, 4), QTime(0, 0));
    add(cancelled, QDate(2025, 3, 1));
    add(invoice(7, "R6/2025", 0), QDate(2025, 3, 1));
    // This one is settled by its entry and the next by its flag alone; either is enough to leave
    // the list.
    Invoice settled = invoice(7, "R7/2025", 30);
    settled.payments << entry(30, QDate(2025, 3, 2));
    add(settled, QDate(2025, 3, 1));
    Invoice flagged = invoice(7, "R8/2025", 30);
    flagged.is_paid = true;
    add(flagged, QDate(2025, 3, 1));
    // No booking: kept.
    add(invoice(0, "R9/2025", 15), QDate(2025, 1, 5));

    // R3/2025 was issued on 2 March, before R2/2025, but comes last because its due date of 20
    // March counts. The two unnumbered invoices share their date and keep the order in which they
    // were added.
    const QList<Invoice> open = store.invoicing().openInvoices();
    // Earliest due first; equal due dates: later issue first.
    QCOMPARE(numbersOf(open),
             (QStringList{"R9/2025", QStringLiteral("#%1").arg(unnumberedA),
                          QStringLiteral("#%1").arg(unnumberedB), "R1/2025", "R2/2025",
                          "R3/2025"}));
    // Copies are recomputed; the stored invoices are not touched.
    QCOMPARE(store.invoiceCount(), 12);
}

void TestInvoices::documentsOfBookingAndGroup()
{
    DataStore store;
    // The three bookings share group 11, so a question about one of them is answered for the whole
    // group. Booking 20 has no group and sees its own documents alone.
    for (int id : {10, 11, 12}) {
        Booking b = booking(id, 11);
        store.bookingService().addBooking(b);
    }
    Booking single = booking(20, 0);
    store.bookingService().addBooking(single);

    store.invoicing().addInvoice(invoice(10, "R1/2025", 100));
    store.invoicing().addInvoice(invoice(12, "R1/2025", 100)); // same number: one invoice
    Invoice down = invoice(12, "R1/2025", 30);
    down.is_down_payment = true;
    store.invoicing().addInvoice(down);                         // other kind: kept
    const int a = store.invoicing().addInvoice(invoice(11, QString(), 10));
    const int b = store.invoicing().addInvoice(invoice(12, QString(), 20));
    store.invoicing().addInvoice(invoice(20, "R2/2025", 60));

    // Five invoices were added to the group and four come back: the second R1/2025 is dropped, and
    // the one added first, of booking 10, is kept.
    const QList<Invoice> group = store.invoicing().invoicesForBooking(12);
    QCOMPARE(group.size(), 4);
    QCOMPARE(group.at(0).booking_id, 10);
    QVERIFY(group.at(1).is_down_payment);
    QCOMPARE(group.at(2).id, a);
    QCOMPARE(group.at(3).id, b);
    QCOMPARE(numbersOf(store.invoicing().invoicesForBooking(20)), QStringList{"R2/2025"});
    QCOMPARE(store.invoicing().invoicedTotalForBooking(10), 130.0);

    Offer first;
    first.booking_id = 10;
    first.offer_number = "AN-1";
    first.notes = "first";
    // The same offer number on another booking of the group counts as one offer, and the first one
    // added wins. The notes tell which was kept.
    Offer second = first;
    second.booking_id = 11;
    second.notes = "second";
    Offer blankA;
    blankA.booking_id = 10;
    Offer blankB = blankA;
    store.documents().addOffer(first);
    store.documents().addOffer(second);
    store.documents().addOffer(blankA);
    store.documents().addOffer(blankB);
    const QList<Offer> offers = store.invoicing().offersForBooking(11);
    // One offer numbered AN-1 and the two blank ones, which are not merged because an empty number
    // identifies nothing.
    QCOMPARE(offers.size(), 3);
    QCOMPARE(offers.first().notes, QStringLiteral("first"));

    Confirmation c;
    c.booking_id = 12;
    store.documents().addConfirmation(c);
    // Added twice without a number, and both are kept. They belong to booking 12 but are found
    // through booking 10 of the same group.
    store.documents().addConfirmation(c);
    QCOMPARE(store.invoicing().confirmationsForBooking(10).size(), 2);
    QVERIFY(store.invoicing().confirmationsForBooking(20).isEmpty());
}

void TestInvoices::paymentPlans()
{
    DataStore store;
    const int invoiceId = store.invoicing().addInvoice(invoice(1, "R1/2025", 300));
    PaymentPlan plan;
    plan.name = "3-Raten-Zahlung";
    plan.total_installments = 3;
    for (int i = 0; i < 3; ++i) {
        PaymentPlanEntry e;
        // All entries come in with the same id on purpose. The store has to renumber them 1, 2, 3,
        // as checked below.
        e.id = 99;
        e.setAmount(100);
        e.due_date = QDate(2025, 4 + i, 1);
        plan.entries << e;
    }
    const int planId = store.invoicing().addPaymentPlan(invoiceId, plan);
    // In a fresh store the plan gets the id right after the invoice's, so a plan id does not
    // repeat the id of its invoice.
    QCOMPARE(planId, invoiceId + 1);
    const PaymentPlan *stored = store.invoicing().paymentPlanById(planId);
    QVERIFY(stored);
    QCOMPARE(stored->invoice_id, invoiceId);
    QVERIFY(stored->created_at.isValid());
    QCOMPARE(stored->updated_at, stored->created_at);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(stored->entries.at(i).id, i + 1);
        QCOMPARE(stored->entries.at(i).invoice_id, invoiceId);
        QCOMPARE(stored->entries.at(i).created_at, stored->created_at);
    }
    // This compares pointers: the active plan is the stored object itself, not an equal copy.
    QCOMPARE(store.invoicing().activePaymentPlanForInvoice(invoiceId), stored);

    // Changes go through a copy and updatePaymentPlan, because the lookup returns a const plan.
    PaymentPlan inactive = *stored;
    inactive.is_active = false;
    QVERIFY(store.invoicing().updatePaymentPlan(inactive));
    // A deactivated plan is no longer offered for the invoice but remains stored, which is why
    // deleting it below still succeeds once.
    QCOMPARE(store.invoicing().activePaymentPlanForInvoice(invoiceId), nullptr);
    PaymentPlan unknown;
    unknown.id = 4711;
    // Updating a plan with an unknown id is refused and does not add it.
    QVERIFY(!store.invoicing().updatePaymentPlan(unknown));
    QVERIFY(store.invoicing().deletePaymentPlan(planId));
    QVERIFY(!store.invoicing().deletePaymentPlan(planId));
    QCOMPARE(store.invoicing().paymentPlanById(planId), nullptr);
}

void TestInvoices::linkedLegacyFileIsTakenOnce()
{
    DataStore store;
    QVERIFY(store.invoicing().takeLinkedZqdbPath().isEmpty());
    store.setLinkedZqdbPath(QStringLiteral("/data/backups/alt.zqdb"));
    // Taking the path returns it and clears it in one step, so a second caller gets an empty
    // string and the linked file is not handled twice.
    QCOMPARE(store.invoicing().takeLinkedZqdbPath(), QStringLiteral("/data/backups/alt.zqdb"));
    QVERIFY(store.invoicing().takeLinkedZqdbPath().isEmpty());
    QVERIFY(store.linkedZqdbPath().isEmpty());
}

void TestInvoices::reconcileReportsMergeAndPaymentState()
{
    DataStore store;
    // This local variable hides the static helper of the same name, so the fields are set by hand
    // in this test.
    Invoice invoice;
    invoice.booking_id = 1;
    invoice.invoice_number = QStringLiteral("R1");
    invoice.setTotalAmount(100.0);
    const int id = store.invoicing().addInvoice(invoice);

    // The spy is created after the invoice was added, so it counts just the signals of the
    // reconciliation.
    QSignalSpy changes(&store, &DataStore::changed);
    // Nothing merged and nothing to derive: no change, no signal.
    QVERIFY(!store.invoicing().reconcileInvoices([](RecordList<Invoice> &) { return false; }));
    QCOMPARE(changes.count(), 0);

    // A merge that only adds a payment: the pass derives the paid state.
    QVERIFY(store.invoicing().reconcileInvoices([](RecordList<Invoice> &list) {
        InvoicePayment payment;
        payment.setAmount(100.0);
        payment.payment_date = QDateTime(QDate(2024, 3, 10), QTime(0, 0));
        list[0].payments.append(payment);
        return false;
    }));
    // Entry, flag, amount and date change together and are announced by one signal.
    QCOMPARE(changes.count(), 1);
    const Invoice *stored = store.invoicing().invoiceById(id);
    QVERIFY(stored->is_paid);
    // In cents: 100.00 is held as 10000.
    QCOMPARE(stored->paid_amount, 10000);
    QCOMPARE(stored->paid_date.date(), QDate(2024, 3, 10));
}

void TestInvoices::invoiceNeedsARecipient()
{
    DataStore store;
    Guest anna = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berger"));
    const int guestId = store.guestService().addGuest(anna);
    Booking withGuest = booking(0, 0);
    withGuest.guest_id = guestId;
    Booking without = booking(0, 0);
    const int guestStay = store.bookingService().addBooking(withGuest);
    const int emptyStay = store.bookingService().addBooking(without);
    QVERIFY(guestStay > 0 && emptyStay > 0);
    // Created after guest and bookings are in place, so a count of zero below means that the
    // refused invoices changed nothing.
    QSignalSpy changes(&store, &DataStore::changed);

    // Without a guest and a typed name there is no one to address: refused,
    // with the reason the invoice window shows.
    Invoice nobody = invoice(emptyStay, QString(), 100);
    const QString why = store.invoicing().refusal(nobody);
    QVERIFY2(why.contains(QStringLiteral("keinen Empfänger")), qPrintable(why));
    // The same reason can be asked for by booking id, before an invoice has been made.
    QCOMPARE(store.invoicing().refusalForBooking(emptyStay), why);
    // 0 stands for a refusal, while a stored invoice has an id above 0.
    QCOMPARE(store.invoicing().addNumberedInvoice(nobody), 0);
    // A name made of spaces is treated like no name.
    nobody.recipient_name = QStringLiteral("  ");
    QCOMPARE(store.invoicing().addNumberedInvoice(nobody), 0);
    QCOMPARE(store.invoiceCount(), 0);
    QCOMPARE(changes.size(), 0);
    // One of a stay the store does not hold keeps what it came with.
    QVERIFY(store.invoicing().refusal(invoice(emptyStay + 100, QString(), 10)).isEmpty());

    // The guest of the booking, or a name given, is a recipient.
    Invoice toGuest = invoice(guestStay, QString(), 100);
    QVERIFY(store.invoicing().refusalForBooking(guestStay).isEmpty());
    QVERIFY(store.invoicing().addNumberedInvoice(toGuest) > 0);
    // The name is filled in from the guest of the booking, although the invoice came without one.
    QCOMPARE(store.invoicing().invoiceById(toGuest.id)->recipient_name, QStringLiteral("Anna Berger"));
    Invoice named = invoice(emptyStay, QString(), 100);
    // This booking has no guest, so the typed name alone makes the invoice acceptable.
    named.recipient_name = QStringLiteral("Firma Kurz");
    QVERIFY(store.invoicing().refusal(named).isEmpty());
    QVERIFY(store.invoicing().addNumberedInvoice(named) > 0);
}

QUELMONT_TEST_GUILESS_MAIN(TestInvoices)
#include "TestInvoices.moc"
