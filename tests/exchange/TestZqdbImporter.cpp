/*
 * Checks how ZqdbImporter reads legacy files and how its result is merged into a list of invoices.
 * read() turns an SQL script into a database file, runs the importer on it and makes sure the file
 * is untouched; the tests then look at the result's maps or hand it to countChangedInvoices() and
 * mergeInvoices(). Counting only reports how many invoices would change, while merging edits the
 * list in place and returns whether anything did. Invoices are matched by zq_key or, if that is
 * empty, by printed number.
 */
#include <QTest>

#include "exchange/zqdbimporter.h"
#include "legacyfixture.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

class TestZqdbImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsInvoicesAndPayments();
    void readsTheOldLayout();
    void failedRunsSayWhy_data();
    void failedRunsSayWhy();
    void mergeTakesOverLegacyState();
    void mergeRules_data();
    void mergeRules();
    void mergeKeepsLocalPaymentsAndIsIdempotent();
    void mergeGivesEachLegacyInvoiceToOne();

private:
    // Stops the program with qFatal() on a bad fixture, since QVERIFY returns without a value and
    // cannot be used in a function that returns a result.
    ZqdbImporter::Result read(const QString &script);
    // Shared by all tests. Several of them pass the same script to read(), so the fixture builder
    // has to cope with a file of that name already being there.
    QTemporaryDir m_dir;
};

void TestZqdbImporter::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions, which all need the directory for
    // their files.
    QVERIFY(m_dir.isValid());
}

ZqdbImporter::Result TestZqdbImporter::read(const QString &script)
{
    const QString file = m_dir.filePath(script + QStringLiteral(".zqdb"));
    const QString built = LegacyFixture::build(script, file);
    if (!built.isEmpty())
        qFatal("fixture: %s", qPrintable(built));
    // Taken after the build and before the import. An empty hash has to stop the run here: two
    // empty hashes would compare equal below and hide a changed file.
    const QString before = LegacyFixture::sha256(file);
    if (before.isEmpty())
        qFatal("sha256sum is missing");
    // The importer is a temporary and is gone at the end of this statement, before the checks for
    // leftovers.
    ZqdbImporter::Result result = ZqdbImporter().run(file);
    // Read only: the same bytes, no journal, no connection left behind.
    if (LegacyFixture::sha256(file) != before)
        qFatal("the reader changed %s", qPrintable(file));
    if (!LegacyFixture::sideFiles(file).isEmpty())
        qFatal("the reader left %s", qPrintable(LegacyFixture::sideFiles(file).join(QLatin1Char(' '))));
    if (!QSqlDatabase::connectionNames().isEmpty())
        qFatal("a connection was left open");
    return result;
}

void TestZqdbImporter::readsInvoicesAndPayments()
{
    const ZqdbImporter::Result result = read(QStringLiteral("zqdb_b_rechnung.sql"));
    QVERIFY(result.success);
    QVERIFY(result.errorMessage.isEmpty());
    QCOMPARE(result.invoicesByKey.size(), 6); // the row without a key is skipped

    const ZqdbImporter::InvoiceState first = result.invoicesByKey.value(QStringLiteral("1001"));
    // Invoice totals in the result are doubles in whole currency units, while payments count
    // cents: the 6000 below is 60.00.
    QCOMPARE(first.total, 100.0);
    QCOMPARE(first.status, 0);
    const ZqdbImporter::InvoiceState third = result.invoicesByKey.value(QStringLiteral("1003"));
    QCOMPARE(third.total, 1234.56);
    QVERIFY(third.paidComplete);
    QVERIFY(third.partialPayment);
    QCOMPARE(third.stornoDate, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));

    // Printed numbers: formatted text, counter in a format, else the key;
    // one that two invoices share is left out.
    QCOMPARE(result.keysByPrintedNumber.value(QStringLiteral("RE-2019-0042")), QStringLiteral("1001"));
    QCOMPARE(result.keysByPrintedNumber.value(QStringLiteral("RE-42")), QStringLiteral("1002"));
    QCOMPARE(result.keysByPrintedNumber.value(QStringLiteral("1003")), QStringLiteral("1003"));
    QVERIFY(!result.keysByPrintedNumber.contains(QStringLiteral("RE-X")));

    const QList<InvoicePayment> payments = result.paymentsByKey.value(QStringLiteral("1001"));
    QCOMPARE(payments.size(), 2);
    QCOMPARE(payments[0].id, 501);
    QCOMPARE(payments[0].amount_cents, 6000);
    QCOMPARE(payments[0].payment_date, QDateTime(QDate(2019, 3, 3), QTime(0, 0)));
    QCOMPARE(payments[0].payment_method_id, 2);
    QCOMPARE(payments[0].notes, QStringLiteral("anna"));
    QCOMPARE(payments[1].payment_date, QDateTime(QDate(2019, 3, 10), QTime(9, 30)));
}

void TestZqdbImporter::readsTheOldLayout()
{
    const ZqdbImporter::Result result = read(QStringLiteral("zqdb_rechnungen.sql"));
    // The read succeeds although this layout has no payment table; a missing one just leaves
    // paymentsByKey empty.
    QVERIFY(result.success);
    QCOMPARE(result.invoicesByKey.size(), 2);
    QCOMPARE(result.invoicesByKey.value(QStringLiteral("1007")).total, 99.9);
    QCOMPARE(result.invoicesByKey.value(QStringLiteral("1008")).stornoDate,
             QDateTime(QDate(2018, 6, 20), QTime(0, 0)));
    QVERIFY(result.paymentsByKey.isEmpty()); // no payment table
}

void TestZqdbImporter::failedRunsSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty name: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("fehlt.zqdb") << QByteArray() << QStringLiteral("Datei nicht gefunden: ");
    QTest::newRow("no database") << QStringLiteral("brief.zqdb") << QByteArray("Sehr geehrte Damen und Herren")
                                 << QStringLiteral("Die Datei brief.zqdb ist keine lesbare ZQDB-Datei.");
}

void TestZqdbImporter::failedRunsSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = m_dir.filePath(name);
    // Empty content writes nothing, so the path leads to no file, as the "missing" case needs.
    // Otherwise the QFile closes at the end of this block, which puts the text on disk before the
    // importer opens it.
    if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const ZqdbImporter::Result result = ZqdbImporter().run(file);
    QVERIFY(!result.success);
    // Only the start is compared, because the message for a missing file goes on after the colon.
    QVERIFY2(result.errorMessage.startsWith(message), qPrintable(result.errorMessage));
    QVERIFY(result.invoicesByKey.isEmpty());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    QVERIFY(!ZqdbImporter().run(QString()).success);

    // A failed result changes nothing.
    QList<Invoice> invoices(1);
    // A key the good fixture does contain, so the invoice stays unchanged because the result
    // failed and not because the key is unknown there.
    invoices[0].zq_key = QStringLiteral("1001");
    QVERIFY(!ZqdbImporter::mergeInvoices(result, invoices));
    QCOMPARE(ZqdbImporter::countChangedInvoices(result, RecordList<Invoice>(invoices)), 0);
}

void TestZqdbImporter::mergeTakesOverLegacyState()
{
    const ZqdbImporter::Result result = read(QStringLiteral("zqdb_b_rechnung.sql"));
    QList<Invoice> invoices(3);
    invoices[0].invoice_number = QStringLiteral("RE-2019-0042"); // by printed number
    invoices[0].setTotalAmount(100.0);
    invoices[1].zq_key = QStringLiteral("1003");                 // by key
    invoices[1].setTotalAmount(1234.56);
    invoices[2].invoice_number = QStringLiteral("RE-X");         // shared number: no match

    // The first invoice matches by number and the second by key; the third has only the number
    // that two legacy invoices share, which the reader left out.
    QCOMPARE(ZqdbImporter::countChangedInvoices(result, RecordList<Invoice>(invoices)), 2);
    QVERIFY(invoices[0].zq_key.isEmpty()); // counting leaves the list alone
    QVERIFY(ZqdbImporter::mergeInvoices(result, invoices));

    QCOMPARE(invoices[0].zq_key, QStringLiteral("1001"));
    QCOMPARE(invoices[0].payments.size(), 2);
    QVERIFY(!invoices[0].is_paid); // the merge sets no paid state from payments ...
    // Works from the payments just merged: they cover the total of 100.00 set above, and the paid
    // date becomes that of the later one, 10 March 2019.
    InvoiceService::updateInvoicePaymentState(invoices[0]);
    QVERIFY(invoices[0].is_paid); // ... the pass after it does
    QCOMPARE(invoices[0].paid_date, QDateTime(QDate(2019, 3, 10), QTime(9, 30)));

    // Comes from the legacy partialPayment flag, which the reading test shows set for 1003.
    QVERIFY(invoices[1].is_down_payment);
    QCOMPARE(invoices[1].storno_date, QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    // Unlike the first invoice, this one is paid straight after the merge: 1003 is marked
    // paidComplete in the legacy file, and the paid amount becomes the full 1234.56, kept as
    // 123456 cents.
    QVERIFY(invoices[1].is_paid);
    QCOMPARE(invoices[1].paid_amount, 123456);

    QVERIFY(invoices[2].zq_key.isEmpty());
    QVERIFY(invoices[2].payments.isEmpty());
}

void TestZqdbImporter::mergeRules_data()
{
    QTest::addColumn<QString>("zqKey");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("downPayment");
    QTest::addColumn<double>("paidBefore");
    QTest::addColumn<QDateTime>("stornoBefore");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("paidAfter");
    // In cents, while paidBefore is in whole units: 30.0 goes in and 10000 comes out. A value must
    // have exactly its column's type, hence the qint64(...) in the rows.
    QTest::addColumn<qint64>("paidCentsAfter");
    QTest::addColumn<bool>("downPaymentAfter");
    QTest::addColumn<QDateTime>("stornoAfter");

    const QDateTime storno(QDate(2020, 1, 1), QTime(0, 0));
    // 1002: status 1, total 100, not a partial payment.
    QTest::newRow("status 1 marks paid, raises to total")
        << "1002" << "" << false << 30.0 << QDateTime() << true << true << qint64(10000) << false << QDateTime();
    // The paid amount is raised to the total but not lowered to it: 120.00 against a total of
    // 100.00 stays 12000 cents.
    QTest::newRow("paid more than total stays")
        << "1002" << "" << false << 120.0 << QDateTime() << true << true << qint64(12000) << false << QDateTime();
    // The flag follows the legacy state both ways: 1003 sets it in mergeTakesOverLegacyState(),
    // 1002 clears it here.
    QTest::newRow("down-payment flag cleared")
        << "1002" << "" << true << 0.0 << QDateTime() << true << true << qint64(10000) << false << QDateTime();
    // 1002 has no valid storno date, and an invalid one must not wipe the date already stored.
    QTest::newRow("invalid legacy storno keeps ours")
        << "1002" << "" << false << 0.0 << storno << true << true << qint64(10000) << false << storno;
    QTest::newRow("by printed number RE-42")
        << "" << "RE-42" << false << 0.0 << QDateTime() << true << true << qint64(10000) << false << QDateTime();
    // A key that is set is the only way to match.
    QTest::newRow("key set elsewhere, number ignored")
        << "9999" << "RE-42" << false << 0.0 << QDateTime() << false << false << qint64(0) << false << QDateTime();
    // Starts with the down-payment flag set, to show that an invoice without a match keeps even
    // what a merge with 1002 would clear.
    QTest::newRow("no match") << "" << "RE-NIX" << true << 0.0 << QDateTime() << false << false << qint64(0) << true
                              << QDateTime();
}

void TestZqdbImporter::mergeRules()
{
    QFETCH(QString, zqKey);
    QFETCH(QString, number);
    QFETCH(bool, downPayment);
    QFETCH(double, paidBefore);
    QFETCH(QDateTime, stornoBefore);
    // Static, so the file is built and read once for all rows; being const, it reaches each row
    // unchanged.
    static const ZqdbImporter::Result result = read(QStringLiteral("zqdb_b_rechnung.sql"));

    QList<Invoice> invoices(1);
    // Refers into the list so that the checks below see the merged values. It holds only while the
    // list keeps its storage, so nothing may be appended after this.
    Invoice &invoice = invoices[0];
    invoice.zq_key = zqKey;
    invoice.invoice_number = number;
    invoice.is_down_payment = downPayment;
    invoice.setPaidAmount(paidBefore);
    invoice.storno_date = stornoBefore;
    invoice.setTotalAmount(100.0);
    // 1002's one payment is taken over as well.
    QTEST(ZqdbImporter::mergeInvoices(result, invoices), "changed");
    QTEST(invoice.is_paid, "paidAfter");
    QTEST(invoice.paid_amount, "paidCentsAfter");
    QTEST(invoice.is_down_payment, "downPaymentAfter");
    QTEST(invoice.storno_date, "stornoAfter");
}

void TestZqdbImporter::mergeKeepsLocalPaymentsAndIsIdempotent()
{
    const ZqdbImporter::Result result = read(QStringLiteral("zqdb_b_rechnung.sql"));
    QList<Invoice> invoices(1);
    invoices[0].zq_key = QStringLiteral("1001");
    invoices[0].setTotalAmount(100.0);
    // Gets no id and has an amount and date of its own, so it must not be taken for a legacy
    // payment.
    InvoicePayment local; // recorded only in this program
    local.setAmount(5.0);
    local.payment_date = QDateTime(QDate(2019, 3, 2), QTime(0, 0));
    InvoicePayment known;
    // Same id, amount and date as the legacy payment 501, so the merge has to recognise it instead
    // of adding it again.
    known.id = 501;
    known.setAmount(60.0);
    known.payment_date = QDateTime(QDate(2019, 3, 3), QTime(0, 0));
    invoices[0].payments = {local, known};

    QVERIFY(ZqdbImporter::mergeInvoices(result, invoices));
    // Two payments here and two in the file, one of them common to both: 2 + 2 - 1 = 3, with only
    // 502 new.
    QCOMPARE(invoices[0].payments.size(), 3);
    QCOMPARE(invoices[0].payments[0].amount_cents, 500);
    QCOMPARE(invoices[0].payments[1].id, 501);
    QCOMPARE(invoices[0].payments[2].id, 502);

    // A second run finds everything in place.
    const QList<Invoice> before = invoices;
    // False means nothing changed, so the payments added by the first run must be recognised on
    // the second.
    QVERIFY(!ZqdbImporter::mergeInvoices(result, invoices));
    QCOMPARE(ZqdbImporter::countChangedInvoices(result, RecordList<Invoice>(invoices)), 0);
    QCOMPARE(invoices[0].payments.size(), before[0].payments.size());
}

// Payments taken over by several invoices would count once for each: the
// legacy invoice goes to the first that holds its key, and only without one
// to the first its printed number leads to.
void TestZqdbImporter::mergeGivesEachLegacyInvoiceToOne()
{
    const ZqdbImporter::Result result = read(QStringLiteral("zqdb_b_rechnung.sql"));
    QList<Invoice> invoices(4);
    invoices[0].invoice_number = QStringLiteral("RE-2019-0042"); // 1001's printed number, but not its key
    invoices[1].zq_key = QStringLiteral("1001");
    invoices[2].zq_key = QStringLiteral("1001");
    invoices[3].invoice_number = QStringLiteral("RE-42"); // 1002's, held by no invoice
    for (Invoice &invoice : invoices)
        invoice.setTotalAmount(100.0);

    // Only invoices[1], the first holder of key 1001, and invoices[3], by number, would change.
    QCOMPARE(ZqdbImporter::countChangedInvoices(result, RecordList<Invoice>(invoices)), 2);
    QVERIFY(ZqdbImporter::mergeInvoices(result, invoices));
    // This invoice stands before the key's holder, so a single pass from the front would give it
    // 1001. Keys have to be settled for the whole list before printed numbers are tried.
    QVERIFY(invoices[0].zq_key.isEmpty());
    QVERIFY(invoices[0].payments.isEmpty());
    QCOMPARE(invoices[1].payments.size(), 2);
    // Holds the same key as invoices[1] but comes later, so it gets no payments; otherwise both
    // would count the same money.
    QVERIFY(invoices[2].payments.isEmpty());
    QCOMPARE(invoices[3].zq_key, QStringLiteral("1002"));

    // The model's list merges alike.
    RecordList<Invoice> stored(QList<Invoice>(4));
    // Two holders of one key again, this time through the overload for RecordList, which must also
    // favour the first.
    stored[1].zq_key = QStringLiteral("1001");
    stored[2].zq_key = QStringLiteral("1001");
    QVERIFY(ZqdbImporter::mergeInvoices(result, stored));
    QCOMPARE(stored.at(1).payments.size(), 2);
    QVERIFY(stored.at(2).payments.isEmpty());
}

QUELMONT_TEST_GUILESS_MAIN(TestZqdbImporter)
#include "TestZqdbImporter.moc"
