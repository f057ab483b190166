/*
 * Stores payments, lets CashBook::compute pick those of a date range and checks the rows, the
 * totals in cents and the CSV made from the rows. A fixture supplies one guest with one booking;
 * the tests add payments to it first and compute afterwards. Booking payments and invoice payments
 * both feed the result, but only those made in cash. The CSV test also starts python3, so that a
 * foreign parser judges the output.
 */
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/cashbook.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "fixtures/stays.h"
#include "csvcheck.h"

#include <QTest>

// The payments of a range, their totals and their CSV.
class TestCashBook : public QObject
{
    Q_OBJECT

private slots:
    void range_data();
    void range();
    void rowsAndTotals();
    void csvKeepsItsColumns();
    void onlyCashIsCountedOnceFromEitherRecord();
};

namespace {

// The literal "15.06.2026" in rowsAndTotals depends on this date.
const QDate Day(2026, 6, 15);

struct CashBookFixture {
    DataStore store;
    int bookingId = 0;

    // The guest goes in first, because the booking needs the id that addGuest returns.
    CashBookFixture()
    {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Weber"));
        Booking booking = Fixtures::stay(0, Day, 2);
        booking.guest_id = store.guestService().addGuest(guest);
        bookingId = store.bookingService().addBooking(booking);
    }
    // A negative booking number stands for the fixture's own booking; other values are stored as
    // given, even if no such booking exists. A negative amount is a refund. The default method
    // "Bar" is the one that the cash book counts.
    void pay(qint64 cents, const QDateTime &when, const QString &notes = QString(), int booking = -1,
             const QString &method = QStringLiteral("Bar"))
    {
        Payment payment;
        payment.booking_id = booking < 0 ? bookingId : booking;
        payment.amount_cents = cents;
        payment.payment_date = when;
        payment.notes = notes;
        payment.method = method;
        store.records().addPayment(payment);
    }
};

} // namespace

void TestCashBook::range_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("rows");
    // Both ends of the range are inclusive. Of the four payments in range(), those at 00:00,
    // 23:59:59 and half a second later belong to the day.
    QTest::newRow("the day itself") << Day << Day << 3;
    // A reversed range gives an empty result, not an error and not swapped bounds.
    QTest::newRow("start after end") << Day.addDays(1) << Day << 0;
    QTest::newRow("the day after only") << Day.addDays(1) << Day.addDays(1) << 1;
}

void TestCashBook::range()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    CashBookFixture fixture;
    fixture.pay(1000, QDateTime(Day, QTime(0, 0)));
    fixture.pay(1000, QDateTime(Day, QTime(23, 59, 59)));
    // This payment would be lost if the range ended at 23:59:59 sharp.
    fixture.pay(1000, QDateTime(Day, QTime(23, 59, 59, 500)));
    // Midnight already belongs to the next day, so only this payment appears in the row "the day
    // after only".
    fixture.pay(1000, QDateTime(Day.addDays(1), QTime(0, 0)));
    const CashBook::Result result = CashBook::compute(fixture.store, from, to);
    // QTEST needs the same type as the data column, hence the cast of size() to int.
    QTEST(int(result.rows.size()), "rows");
    if (result.rows.isEmpty())
        QCOMPARE(result.incomeCents + result.expenseCents + result.balanceCents(), 0);
}

void TestCashBook::rowsAndTotals()
{
    CashBookFixture fixture;
    fixture.pay(0, QDateTime(Day, QTime(9, 0)), QStringLiteral("Null"));
    fixture.pay(-5000, QDateTime(Day, QTime(10, 0)), QStringLiteral("Erstattung"));
    fixture.pay(12345, QDateTime(Day, QTime(11, 0)), QStringLiteral("Anzahlung"));
    fixture.pay(700, QDateTime(Day, QTime(12, 0)), QStringLiteral("ohne Buchung"), 999);
    const CashBook::Result result = CashBook::compute(fixture.store, Day, Day);
    QCOMPARE(result.rows.size(), 4);
    // Income is 0 + 12345 + 700 = 13045. The refund of -5000 is kept as a positive expense, so the
    // balance is 13045 - 5000 = 8045.
    QCOMPARE(result.incomeCents, 13045);
    QCOMPARE(result.expenseCents, 5000);
    QCOMPARE(result.balanceCents(), 8045);
    QVERIFY(!result.rows.at(0).expense); // zero counts as income
    QVERIFY(result.rows.at(1).expense);
    // The cells are, in order, date, booking number, guest, room, purpose, amount and method. The
    // sign shows in the amount cell although expenseCents has none.
    QCOMPARE(result.rows.at(1).cells,
             (QStringList{"15.06.2026", QStringLiteral("#%1").arg(fixture.bookingId), "Weber, Anna", "-",
                          "Erstattung", "-50,00 €", "Bar"}));
    // Booking 999 does not exist. The payment still counts in the totals, with a dash for booking
    // number, guest and room.
    QCOMPARE(result.rows.at(3).cells.mid(1, 3), (QStringList{"-", "-", "-"}));
}

void TestCashBook::csvKeepsItsColumns()
{
    CashBookFixture fixture;
    // The separator, quotes and a line break in one note: without proper quoting, this row would
    // fall apart into extra fields or lines.
    fixture.pay(-5000, QDateTime(Day, QTime(10, 0)), QStringLiteral("Rück; \"zahlung\"\nzwei"));
    fixture.pay(100, QDateTime(Day, QTime(11, 0)), QStringLiteral("@SUM(A1)"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kasse.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CashBook::csv(CashBook::compute(fixture.store, Day, Day).rows));
    // Closing flushes the data to disk before other readers open the path.
    file.close();
    // Seven fields each for the header and the two payments. The line break inside the note must
    // not add a fourth record.
    const QString expected = QStringLiteral("7,7,7|Weber, Anna");
    QString error;
    QCOMPARE(CsvCheck::pythonFieldCounts(path, QLatin1Char(';'), &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(CsvCheck::csvParseFieldCounts(path, QLatin1Char(';'), &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("Datum;Buchungs-Nr;Gast;Zimmer;Zweck;Betrag;Methode\r\n"));
    // A spreadsheet could take a text starting with @ for a formula, so the CSV puts an apostrophe
    // in front.
    QVERIFY(data.contains(";'@SUM(A1);"));
    // Unlike the cell in rowsAndTotals, the CSV amount has no euro sign, and its leading minus
    // gets no apostrophe.
    QVERIFY(data.contains(";-50,00;Bar"));

    // Every amount is a plain number with a decimal comma, as a German
    // spreadsheet reads it: python's csv module finds no guard and no sign text.
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),delimiter=';'))[1:]\n"
        "print(' '.join('%.2f' % float(r[5].replace('.','').replace(',','.')) for r in rows))\n");
    // The script skips the header and turns the sixth field into a number: "-50,00" becomes
    // -50.00, and the 100 cents become 1.00. An apostrophe or currency sign would make float()
    // fail and the exit code differ from 0.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    QVERIFY2(python.waitForFinished(30000) && python.exitCode() == 0, python.readAllStandardError().constData());
    QCOMPARE(python.readAllStandardOutput().trimmed(), QByteArray("-50.00 1.00"));
}

void TestCashBook::onlyCashIsCountedOnceFromEitherRecord()
{
    CashBookFixture fixture;
    // The default methods must exist before their ids can be looked up by name below.
    fixture.store.reference().ensureDefaultPaymentMethods();
    int cash = 0, transfer = 0;
    for (const PaymentMethod &method : fixture.store.paymentMethods()) {
        if (method.name == QLatin1String("Bar"))
            cash = method.id;
        if (method.name == QStringLiteral("Überweisung"))
            transfer = method.id;
    }
    QVERIFY(cash > 0 && transfer > 0);
    // Cash at the booking, a transfer booked as a booking payment, one
    // without a method, and by abbreviation.
    fixture.pay(22000, QDateTime(Day, QTime(9, 0)), QStringLiteral("Aufenthalt"));
    // A transfer stays out of the cash book even when it is stored as a booking payment. So does
    // the next one, whose method is empty, while "BAR" further down counts despite its capitals.
    fixture.pay(18900, QDateTime(Day, QTime(9, 30)), QStringLiteral("Kontoauszug"), -1, QStringLiteral("Überweisung"));
    fixture.pay(500, QDateTime(Day, QTime(9, 45)), QString(), -1, QString());
    fixture.pay(300, QDateTime(Day, QTime(9, 50)), QStringLiteral("Kürzel"), -1, QStringLiteral("BAR"));
    Invoice invoice;
    invoice.booking_id = fixture.bookingId;
    invoice.invoice_number = QStringLiteral("1/2026");
    invoice.issue_date = QDateTime(Day, QTime(0, 0));
    invoice.total_amount = 50000;
    const int id = fixture.store.invoicing().addInvoice(invoice);
    // Invoice payments name their method by id, booking payments by text. Of these two, only the
    // 1000 in cash may reach the cash book.
    QCOMPARE(fixture.store.invoicing().recordInvoicePayment(id, 1000, Day, cash), InvoiceAccount::Refusal::None);
    QCOMPARE(fixture.store.invoicing().recordInvoicePayment(id, 5000, Day, transfer), InvoiceAccount::Refusal::None);

    const CashBook::Result result = CashBook::compute(fixture.store, Day, Day);
    QStringList purposes;
    for (const CashBook::Row &row : result.rows)
        purposes << row.cells.at(4);
    QCOMPARE(purposes, (QStringList{"Aufenthalt", "Kürzel", "Rechnung 1/2026"}));
    // 22000 + 300 + 1000 = 23300. The invoice total of 50000 plays no part, only what was paid on
    // it in cash.
    QCOMPARE(result.incomeCents, 23300);
    QCOMPARE(result.rows.last().cells.at(6), QStringLiteral("Bar"));
    QCOMPARE(result.rows.last().cells.at(1), QStringLiteral("#%1").arg(fixture.bookingId));
    // A set drops repeats, so equal sizes mean that no two rows share a key, although they come
    // from two kinds of record.
    QSet<QString> keys;
    for (const CashBook::Row &row : result.rows)
        keys.insert(row.key);
    QCOMPARE(keys.size(), result.rows.size());
}

QUELMONT_TEST_GUILESS_MAIN(TestCashBook)
#include "TestCashBook.moc"
