/*
 * Runs the backup import on real files in a temporary folder, both on the calling thread and in
 * its background form. A legacy ".zqdb" goes into "backups" and a JSON companion into "data"; the
 * tests pass only the path of the ".zqdb", and the import has to find the companion itself. The
 * companion supplies the model, and the ".zqdb" then adds keys, payments and states to its
 * invoices. A marker invoice placed in the store beforehand tells a replaced model from an
 * untouched one.
 */
#include <QTest>

#include "exchange/backupimport.h"
#include "exchange/parallelzqdbimporter.h"
#include "legacyfixture.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

// The backup import of JSON and ".zqdb" files, its background form with
// progress and cancel, and the re-sync from a linked ".zqdb".
class TestBackupImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void refusedPaths_data();
    void refusedPaths();
    void zqdbWithCompanionReconcilesInvoices_data();
    void zqdbWithCompanionReconcilesInvoices();
    void unreadableZqdbLeavesTheModel_data();
    void unreadableZqdbLeavesTheModel();
    void progressSteps();
    void fileWithoutInvoicesOnlyLoads();
    void cancelLeavesTheModel();
    void linkedFileIsSyncedOnce();
#ifdef IMPORT_THREAD_CHILD
    void importWhenNoThreadStarts();
#endif

private:
    QString legacyFile(const QString &script = QStringLiteral("zqdb_b_rechnung.sql"));
    void writeCompanion(const QString &name);
    static void addMarker(DataStore &store);

    // Held by pointer so that init() can swap in a new folder; the old one is deleted with its
    // files at that moment.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test function and again for every data row, so no row finds
// files left by another.
void TestBackupImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("backups")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
}

QString TestBackupImport::legacyFile(const QString &script)
{
    const QString file = m_dir->filePath(QStringLiteral("backups/alt.zqdb"));
    const QString built = LegacyFixture::build(script, file);
    // build() hands back an error text, empty on success. QVERIFY cannot be used here because it
    // returns without a value, so a broken fixture ends the whole program.
    if (!built.isEmpty())
        qFatal("fixture: %s", qPrintable(built));
    return file;
}

// The companion: two invoices the ".zqdb" knows, one it does not.
void TestBackupImport::writeCompanion(const QString &name)
{
    DataStore source;
    Invoice byNumber;
    byNumber.booking_id = 5;
    // Has no key, so the number is what ties it to the ".zqdb"; after the import it is expected to
    // carry the key 1001.
    byNumber.invoice_number = QStringLiteral("RE-2019-0042");
    byNumber.setTotalAmount(100.0);
    source.invoicing().addInvoice(byNumber);
    Invoice byKey;
    byKey.booking_id = 7;
    byKey.invoice_number = QStringLiteral("R-7");
    // The only one of the three that already carries a key when the companion is saved.
    byKey.zq_key = QStringLiteral("1003");
    byKey.setTotalAmount(1234.56);
    source.invoicing().addInvoice(byKey);
    Invoice unknown;
    unknown.booking_id = 8;
    // Stays without a key and unpaid after the import, but must not be dropped.
    unknown.invoice_number = QStringLiteral("R-NEU");
    unknown.setTotalAmount(10.0);
    source.invoicing().addInvoice(unknown);
    QString error;
    QVERIFY2(JsonPersistence::saveToFile(source, m_dir->filePath(name), &error), qPrintable(error));
}

// Something the model held before, to see that a failed import keeps it.
void TestBackupImport::addMarker(DataStore &store)
{
    Invoice marker;
    marker.booking_id = 1;
    marker.invoice_number = QStringLiteral("VORHER");
    store.invoicing().addInvoice(marker);
}

void TestBackupImport::refusedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QStringLiteral("Kein Dateipfad angegeben.");
    // This file is never created, so the message also shows that the ending is judged before the
    // file is looked for.
    QTest::newRow("csv") << QStringLiteral("gaeste.csv")
                         << QStringLiteral("Nur .json- oder .zqdb-Dateien werden unterstützt.");
    // The test does build this ".zqdb", so the companion is the only thing missing.
    QTest::newRow("zqdb without companion")
        << QStringLiteral("backups/alt.zqdb")
        << QStringLiteral("Für den ZQDB-Import wird eine JSON-Datei mit Zimmern und Buchungen benötigt\n"
                          "(z. B. data/quelmon_backup_import.json oder data/quelmon_data.json).\n\n"
                          "Die .zqdb wird danach für Rechnungen und Zahlungen verwendet.");
}

void TestBackupImport::refusedPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    // The empty path has to stay empty; joined to the folder it would name the folder itself and
    // test another case.
    const QString file = path.isEmpty() ? QString() : m_dir->filePath(path);
    if (file.endsWith(QLatin1String(".zqdb")))
        legacyFile();
    // The first pass takes the plain import, the second the background one. Both must refuse with
    // the same message and keep the marker.
    for (int parallel = 0; parallel < 2; ++parallel) {
        DataStore store;
        addMarker(store);
        int calls = 0;
        const bool ok = parallel ? BackupImport::importFromZqdbParallel(store, file, [&](int, int, const QString &) { ++calls; })
                                 : BackupImport::importBackup(store, file);
        QVERIFY(!ok);
        QCOMPARE(store.lastError(), message);
        // A refusal comes before the first progress step, so the background form never calls back,
        // not even with step 0.
        QCOMPARE(calls, 0);
        QCOMPARE(store.invoices().size(), 1);
    }
}

void TestBackupImport::zqdbWithCompanionReconcilesInvoices_data()
{
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("on the calling thread") << false << QStringLiteral(".zqdb");
    // The capital ending shows that the file type is recognised whatever its case.
    QTest::newRow("in the background, capital ending") << true << QStringLiteral(".ZQDB");
}

void TestBackupImport::zqdbWithCompanionReconcilesInvoices()
{
    QFETCH(bool, parallel);
    QFETCH(QString, suffix);
    const QString built = legacyFile();
    const QString file = m_dir->filePath(QStringLiteral("backups/alt") + suffix);
    // In the row with the small ending both names are equal, and QFile::rename refuses a target
    // that exists.
    if (file != built)
        QVERIFY(QFile::rename(built, file));
    // The backup-import file in the data folder wins over the data file.
    writeCompanion(QStringLiteral("data/quelmon_data.json"));
    writeCompanion(QStringLiteral("data/quelmon_backup_import.json"));
    // Taken before the import so that the file can be compared byte for byte afterwards.
    const QString digest = LegacyFixture::sha256(file);
    QVERIFY(!digest.isEmpty());

    DataStore store;
    addMarker(store);
    bool changed = false;
    const bool ok = parallel ? BackupImport::importFromZqdbParallel(store, file, {}, {}, &changed)
                             : BackupImport::importBackup(store, file);
    QVERIFY2(ok, qPrintable(store.lastError()));
    QVERIFY(store.lastError().isEmpty());
    // Only the background form is given the flag, so it stays false in the other row and equals
    // the parallel column in both.
    QCOMPARE(changed, parallel);

    const RecordList<Invoice> invoices = store.invoices();
    QCOMPARE(invoices.size(), 3); // the companion's, not the marker
    // The invoices keep the companion's order: first the one found by number, then the one with a
    // key, last the unknown one. The first was saved without a key or payments, so what is checked
    // here came from the ".zqdb".
    QCOMPARE(invoices[0].zq_key, QStringLiteral("1001"));
    QCOMPARE(invoices[0].payments.size(), 2);
    QVERIFY(invoices[0].is_paid);
    QCOMPARE(invoices[0].paid_date, QDateTime(QDate(2019, 3, 10), QTime(9, 30)));
    QVERIFY(invoices[1].is_down_payment);
    QVERIFY(invoices[1].storno_date.isValid());
    QVERIFY(invoices[1].is_paid);
    QVERIFY(invoices[2].zq_key.isEmpty());
    QVERIFY(!invoices[2].is_paid);

    // The import must only read the ".zqdb": its bytes are unchanged, no side files lie next to it
    // and no database connection stays registered.
    QCOMPARE(LegacyFixture::sha256(file), digest);
    QCOMPARE(LegacyFixture::sideFiles(file), QStringList());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestBackupImport::unreadableZqdbLeavesTheModel_data()
{
    QTest::addColumn<bool>("parallel");
    QTest::newRow("on the calling thread") << false;
    QTest::newRow("in the background") << true;
}

void TestBackupImport::unreadableZqdbLeavesTheModel()
{
    QFETCH(bool, parallel);
    const QString file = m_dir->filePath(QStringLiteral("backups/alt.zqdb"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The name and place are right but the content is no database, so the failure shows only once
    // the file is read.
    out.write("keine Datenbank");
    out.close();
    writeCompanion(QStringLiteral("data/quelmon_data.json"));

    DataStore store;
    addMarker(store);
    const bool ok = parallel ? BackupImport::importFromZqdbParallel(store, file, {})
                             : BackupImport::importBackup(store, file);
    QVERIFY(!ok);
    QVERIFY2(store.lastError().contains(QStringLiteral("alt.zqdb")), qPrintable(store.lastError()));
    // The companion is valid and would bring three invoices. One invoice means that nothing of it
    // reaches the store when the ".zqdb" part fails.
    QCOMPARE(store.invoices().size(), 1);
    QCOMPARE(store.invoices().first().invoice_number, QStringLiteral("VORHER"));

    // A companion that is no JSON fails before the ".zqdb" is read.
    QFile broken(m_dir->filePath(QStringLiteral("data/quelmon_backup_import.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{ kaputt");
    broken.close();
    // The readable quelmon_data.json from above still lies beside the broken file, so the failure
    // also shows that the import does not fall back to it.
    QVERIFY(!BackupImport::importBackup(store, file));
    QVERIFY(!store.lastError().isEmpty());
    QCOMPARE(store.invoices().size(), 1);
}

void TestBackupImport::progressSteps()
{
    const QString file = legacyFile();
    writeCompanion(QStringLiteral("data/quelmon_data.json"));
    DataStore store;
    QStringList seen;
    QVERIFY(BackupImport::importFromZqdbParallel(store, file, [&](int step, int total, const QString &message) {
        seen << QStringLiteral("%1/%2 %3").arg(step).arg(total).arg(message);
    }));
    // The whole list is compared, so order and wording count. No step 1 is reported: the count
    // goes from 0 straight to 2 of 3.
    QCOMPARE(seen, (QStringList{QStringLiteral("0/3 ZQDB wird geladen..."),
                                QStringLiteral("2/3 Rechnungen werden abgeglichen..."),
                                QStringLiteral("3/3 Fertig.")}));
}

void TestBackupImport::fileWithoutInvoicesOnlyLoads()
{
    const QString file = m_dir->filePath(QStringLiteral("backups/alt.zqdb"));
    // A proper database that has a guest table but no invoices. The helper returns an error text,
    // so an empty result means it was built.
    QCOMPARE(LegacyFixture::sqlite(file, QStringLiteral("CREATE TABLE gaeste (id INTEGER);")), QString());
    writeCompanion(QStringLiteral("data/quelmon_data.json"));
    DataStore store;
    QList<int> steps;
    // Starts as true so that the check below proves the import itself set it to false.
    bool changed = true;
    QVERIFY(BackupImport::importFromZqdbParallel(store, file, [&](int step, int, const QString &) { steps << step; },
                                                 {}, &changed));
    // With nothing to reconcile, the import reports neither step 2 nor step 3, yet it succeeds and
    // the companion's three invoices are loaded.
    QCOMPARE(steps, QList<int>{0});
    QVERIFY(!changed);
    QCOMPARE(store.invoices().size(), 3);
}

void TestBackupImport::cancelLeavesTheModel()
{
    const QString file = legacyFile();
    writeCompanion(QStringLiteral("data/quelmon_data.json"));
    DataStore store;
    addMarker(store);
    // The cancel callback says yes the first time it is asked. The import then counts as failed
    // and the marker stays.
    QVERIFY(!BackupImport::importFromZqdbParallel(store, file, {}, [] { return true; }));
    QVERIFY2(store.lastError().contains(QStringLiteral("Import abgebrochen.")), qPrintable(store.lastError()));
    QCOMPARE(store.invoices().size(), 1);
    // Polls instead of checking once, since the background work may still be closing its
    // connection when the cancelled import returns.
    QTRY_VERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestBackupImport::linkedFileIsSyncedOnce()
{
    const QString file = legacyFile();
    writeCompanion(QStringLiteral("data/quelmon_data.json"));
    DataStore store;
    QString error;
    // Loading a data file links the newest ".zqdb" in "../backups".
    QVERIFY(JsonPersistence::loadFromFileWithError(store, m_dir->filePath(QStringLiteral("data/quelmon_data.json")),
                                                   error));
    // Both paths are made canonical first, because a link found through ".." can spell the same
    // file differently.
    QCOMPARE(QFileInfo(store.linkedZqdbPath()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    // The result tells whether invoices changed. A sync also clears the link, which is why the
    // same call returns false a moment later.
    QVERIFY(BackupImport::syncInvoicesFromLinkedZqdb(store));
    QVERIFY(store.linkedZqdbPath().isEmpty());
    QVERIFY(store.invoices().first().is_paid);
    QVERIFY(!BackupImport::syncInvoicesFromLinkedZqdb(store)); // used once
    QVERIFY(!BackupImport::syncInvoicesFromZqdbFile(store, file)); // nothing left to change
    // A missing file gives the same false as a file that changes nothing, so the result alone does
    // not tell the two apart.
    QVERIFY(!BackupImport::syncInvoicesFromZqdbFile(store, m_dir->filePath(QStringLiteral("fehlt.zqdb"))));
}

#ifdef IMPORT_THREAD_CHILD
// Every thread creation of the background import failing in turn, once or
// from then on (importthreadchild); one that waits for a thread that never
// came stops the child, and the time limit fails it.
void TestBackupImport::importWhenNoThreadStarts()
{
    const QString file = legacyFile();
    writeCompanion(QStringLiteral("data/quelmon_backup_import.json"));
    QProcess child;
    // The import runs in a program of its own, so that a hang or a crash there becomes a failed
    // check here instead of stopping this test.
    child.start(QStringLiteral(IMPORT_THREAD_CHILD), {file});
    QVERIFY(child.waitForStarted());
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        // After the kill a second, shorter wait lets the process really end before its output is
        // read and the QProcess is destroyed.
        child.kill();
        child.waitForFinished(10000);
    }
    // Read before any check so that each failure message can show how far the child came.
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QVERIFY2(ended, qPrintable(QStringLiteral("no end within a minute: ") + output));
    // Checked before the exit code, which means something only after a normal exit. The last 2000
    // characters of the error output go into the message.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("crashed: ") + QString::fromUtf8(child.readAllStandardError()).right(2000)));
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    qInfo("%s", qPrintable(output));
}
#endif

QUELMONT_TEST_GUILESS_MAIN(TestBackupImport)
#include "TestBackupImport.moc"
