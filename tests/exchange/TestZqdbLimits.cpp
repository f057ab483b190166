// Older native data files of less than 1 MB that would unpack into far more
// than they hold are refused under a cap of 512 MB of address space, the
// file named and the model as it was; the readers' shares of one key grow
// with the rows, not with their product.

#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"
#include "support/cappedchild.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>


namespace {

// "WITH RECURSIVE ..." giving x = 1 .. count as the table c.
QByteArray counting(int count)
{
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + QByteArray::number(count)
           + ") ";
}

// Builds `file` with the sqlite3 tool from `sql`; its complaint on failure.
QString buildFile(const QString &file, const QByteArray &sql)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file});
    if (!tool.waitForStarted(10000))
        return QStringLiteral("sqlite3 is not installed");
    tool.write(sql);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QString::fromUtf8(tool.readAllStandardError());
    return QString();
}

struct ChildRun : TestSupport::CappedRun {
    qint64 peakKiB = 0;
};

// The child under `capMegabytes` of address space.
ChildRun runChild(const QStringList &args, qint64 capMegabytes)
{
    // The cap also counts the address space each thread's heap reserves
    // (64 MB apiece, touched or not); with two heaps it measures the memory
    // used, however many threads the machine lets the import start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
    ChildRun run;
    static_cast<TestSupport::CappedRun &>(run)
        = TestSupport::runUnderAddressCap(QStringLiteral(ZQDB_LIMIT_CHILD), args, capMegabytes, environment);
    const qsizetype peak = run.errors.lastIndexOf(QStringLiteral("peak "));
    if (run.ended && peak >= 0)
        run.peakKiB = run.errors.mid(peak + 5).trimmed().toLongLong();
    return run;
}

// A companion of `count` invoices that all carry the legacy key K.
QString writeCompanion(const QString &path, int count)
{
    DataStore source;
    for (int i = 1; i <= count; ++i) {
        Invoice invoice;
        invoice.booking_id = i;
        invoice.invoice_number = QStringLiteral("R-%1").arg(i);
        invoice.zq_key = QStringLiteral("K");
        invoice.setTotalAmount(10.0);
        source.invoicing().addInvoice(invoice);
    }
    QString error;
    if (!JsonPersistence::saveToFile(source, path, &error))
        return error.isEmpty() ? QStringLiteral("companion not saved") : error;
    return QString();
}

const QString emptyEntries = QStringLiteral("Einträge ohne Inhalt und wird nicht geladen");
const QString cutShort = QStringLiteral("konnte nicht ganz gelesen werden und wird nicht importiert");
const QString madeUp = QStringLiteral("liefert beim Lesen weit mehr Daten, als sie enthält");

} // namespace

class TestZqdbLimits : public QObject
{
    Q_OBJECT

private slots:
    void hostileFileUnderMemoryCap_data();
    void hostileFileUnderMemoryCap();
};

void TestZqdbLimits::hostileFileUnderMemoryCap_data()
{
    QTest::addColumn<QString>("mode");       // how the child reads the file
    QTest::addColumn<QByteArray>("sql");     // builds the file
    QTest::addColumn<int>("companion");      // invoices of key K beside it
    QTest::addColumn<int>("exitCode");       // 0 refused, 1 imported
    QTest::addColumn<QString>("expected");   // in the refusal, or the summary

    const QByteArray oneInvoice = "CREATE TABLE b_rechnung(RE_NUMBER, RE_GESAMT); INSERT INTO b_rechnung VALUES('K', 10);";
    const QByteArray payments =
        "CREATE TABLE b_rechnung_bezahlt(invoice_number, id, paid_on, amount, payment_method_id, user_identifier);";

    // The import the window and the backup import run.
    QTest::newRow("import: payments of NULL") << QStringLiteral("import")
        << oneInvoice + payments + counting(60000)
               + "INSERT INTO b_rechnung_bezahlt SELECT NULL, NULL, NULL, NULL, NULL, NULL FROM c;"
        << 1 << 0 << emptyEntries;
    // A few are read as in the JSON data file.
    QTest::newRow("import: a few payments of NULL") << QStringLiteral("import")
        << oneInvoice + payments + counting(60)
               + "INSERT INTO b_rechnung_bezahlt SELECT NULL, NULL, NULL, NULL, NULL, NULL FROM c;"
        << 1 << 1 << QStringLiteral("imported invoices=1 payments=0 positions=0");
    QTest::newRow("import: payments of 0, 0.0 and empty text") << QStringLiteral("import")
        << oneInvoice + payments + counting(40000)
               + "INSERT INTO b_rechnung_bezahlt SELECT '', 0, '', 0.0, '0.0', '' FROM c;"
        << 1 << 0 << emptyEntries;
    QTest::newRow("import: invoices of NULL") << QStringLiteral("import")
        << "CREATE TABLE b_rechnung(RE_NUMBER, RE_GESAMT, RE_STATUS);" + counting(60000)
               + "INSERT INTO b_rechnung SELECT NULL, NULL, NULL FROM c;"
        << 1 << 0 << emptyEntries;
    // A computed column stores nothing and makes 200 MB for each row; the
    // import reads only the columns it names, and those never computed ones.
    QTest::newRow("import: computed payment text") << QStringLiteral("import")
        << oneInvoice
               + "CREATE TABLE b_rechnung_bezahlt(invoice_number, id,"
                 " user_identifier AS (printf('%.*c', 200000000, 'x')));"
               + counting(20) + "INSERT INTO b_rechnung_bezahlt(invoice_number, id) SELECT 'K', x FROM c;"
        << 1 << 1 << QStringLiteral("imported invoices=1 payments=20 positions=0");
    // A column added later: its default of 300 KB stands in for it in every
    // one of 40,000 older rows, 12 GB in all.
    QTest::newRow("import: default for older rows") << QStringLiteral("import")
        << oneInvoice + "CREATE TABLE b_rechnung_bezahlt(invoice_number, id);" + counting(40000)
               + "INSERT INTO b_rechnung_bezahlt SELECT 'K', x FROM c;"
                 "ALTER TABLE b_rechnung_bezahlt ADD COLUMN user_identifier DEFAULT '"
               + QByteArray(300000, 'x') + "';"
        << 1 << 0 << madeUp;
    // 2,000 invoices of one key and 50,000 payments of it: once, not
    // 100 million times.
    QTest::newRow("import: one key in many invoices") << QStringLiteral("import")
        << oneInvoice + "CREATE TABLE b_rechnung_bezahlt(invoice_number, id, amount);" + counting(50000)
               + "INSERT INTO b_rechnung_bezahlt SELECT 'K', x, 1 FROM c;"
        << 2000 << 1 << QStringLiteral("imported invoices=2000 payments=50000 positions=0");

    // The import of the documents.
    QTest::newRow("documents: positions of NULL") << QStringLiteral("documents")
        << oneInvoice + "CREATE TABLE b_rechnung_pos(RE_NUMBER, POS_ID, POS_LABEL);" + counting(60000)
               + "INSERT INTO b_rechnung_pos SELECT NULL, NULL, NULL FROM c;"
        << 0 << 0 << emptyEntries;
    QTest::newRow("documents: offers of 0.0") << QStringLiteral("documents")
        << "CREATE TABLE b_offering(id, AN_BOOKINGNUMBER, AN_SUMME);" + counting(30000)
               + "INSERT INTO b_offering SELECT 0.0, 0, 0.0 FROM c;"
        << 0 << 0 << emptyEntries;
    QTest::newRow("documents: computed invoice notes") << QStringLiteral("documents")
        << QByteArray("CREATE TABLE b_rechnung(id, RE_BOOKINGID, RE_NUMBER, RE_BEGINSTRING AS (zeroblob(300000000)));"
                      "INSERT INTO b_rechnung(id, RE_BOOKINGID, RE_NUMBER) VALUES (1, 1, 'K');")
        << 0 << 0 << cutShort;
    QTest::newRow("documents: default for older positions") << QStringLiteral("documents")
        << oneInvoice + "CREATE TABLE b_rechnung_pos(RE_NUMBER, POS_ID);" + counting(40000)
               + "INSERT INTO b_rechnung_pos SELECT 'K', x FROM c;"
                 "ALTER TABLE b_rechnung_pos ADD COLUMN POS_LABEL DEFAULT '"
               + QByteArray(300000, 'x') + "';"
        << 0 << 0 << madeUp;
    // 20,000 invoices without a number and 20,000 positions without one:
    // those positions belong to no invoice (each would have all of them).
    QTest::newRow("documents: numberless invoices and positions") << QStringLiteral("documents")
        << "CREATE TABLE b_rechnung(id, RE_BOOKINGID, RE_NUMBER);" + counting(20000)
               + "INSERT INTO b_rechnung SELECT x, x, NULL FROM c;"
                 "CREATE TABLE b_rechnung_pos(RE_NUMBER, POS_ID, POS_LABEL);"
               + counting(20000) + "INSERT INTO b_rechnung_pos SELECT NULL, x + 100000, 'Frühstück' FROM c;"
        << 0 << 1 << QStringLiteral("imported invoices=20001 payments=0 positions=0");
}

void TestZqdbLimits::hostileFileUnderMemoryCap()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, sql);
    QFETCH(int, companion);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hostile.zqdb"));
    const QString built = buildFile(path, sql);
    QVERIFY2(built.isEmpty(), qPrintable(built));
    QVERIFY2(QFileInfo(path).size() < (1 << 20), qPrintable(QString::number(QFileInfo(path).size())));
    if (companion > 0) {
        const QString written = writeCompanion(dir.filePath(QStringLiteral("quelmon_backup_import.json")), companion);
        QVERIFY2(written.isEmpty(), qPrintable(written));
    }

    QElapsedTimer timer;
    timer.start();
    const ChildRun run = runChild({mode, path}, 512);
    QVERIFY2(run.ended, qPrintable(run.output));
    QVERIFY2(run.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.output)));
    QVERIFY2(run.output.contains(expected), qPrintable(run.output));
    if (exitCode == 0)
        QVERIFY2(run.output.contains(QDir::toNativeSeparators(path)), qPrintable(run.output));
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    qInfo("%s: %lld ms, peak %lld MiB", QTest::currentDataTag(), timer.elapsed(), run.peakKiB / 1024);
}

QUELMONT_TEST_GUILESS_MAIN(TestZqdbLimits)
#include "TestZqdbLimits.moc"
