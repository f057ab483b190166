/*
 * Runs the importer against one legacy file that initTestCase() builds, first through its signals
 * and then through runZqdbImportBlocking(). The background tests start a read and learn its end
 * from finished(), either while waiting in the event loop or when the importer is destroyed. The
 * tests share only the directory and the file's path; importers and invoice lists are local to
 * each test.
 */
#include <QSignalSpy>
#include <QTest>

#include "exchange/parallelzqdbimporter.h"
#include "legacyfixture.h"
#include "support/testmain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

// The background read of an older native data file and its blocking form.
class TestParallelZqdbImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startWhileRunningIsIgnored();
    void blockingFormReportsSteps();
    void destroyedWhileRunningWaitsForTheTask();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void TestParallelZqdbImporter::initTestCase()
{
    m_file = m_dir.filePath(QStringLiteral("alt.zqdb"));
    QCOMPARE(LegacyFixture::build(QStringLiteral("zqdb_b_rechnung.sql"), m_file), QString());
}

void TestParallelZqdbImporter::startWhileRunningIsIgnored()
{
    ParallelZqdbImporter importer;
    // Both spies must exist before startImport(), because the first progress signal is already
    // counted before the test enters an event loop.
    QSignalSpy progress(&importer, &ParallelZqdbImporter::progressChanged);
    QSignalSpy finished(&importer, &ParallelZqdbImporter::finished);
    importer.startImport(m_file);
    QVERIFY(importer.isRunning());
    QCOMPARE(importer.progress().totalSteps, 3);
    importer.startImport(m_dir.filePath(QStringLiteral("andere.zqdb")));
    QCOMPARE(progress.count(), 1);
    // wait() succeeds only on a signal that arrives while it waits, so the end of the read must
    // not be delivered before this line.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.first().at(0).toBool());
    QVERIFY(importer.progress().finished);
    QCOMPARE(importer.result().invoicesByKey.size(), 6);

    // A file that is not there ends the read with its name.
    importer.startImport(m_dir.filePath(QStringLiteral("fehlt.zqdb")));
    // The same importer and spies serve a second run, which is why last() is read below: first()
    // still holds the successful one.
    QVERIFY(finished.wait(10000));
    QVERIFY(!finished.last().at(0).toBool());
    QVERIFY(finished.last().at(1).toString().contains(QStringLiteral("fehlt.zqdb")));
    QVERIFY(!importer.progress().success);
    QList<Invoice> invoices(1);
    QVERIFY(!importer.applyResults(invoices)); // nothing read, nothing merged
}

void TestParallelZqdbImporter::blockingFormReportsSteps()
{
    QList<Invoice> invoices(2);
    invoices[0].invoice_number = QStringLiteral("RE-2019-0042");
    invoices[1].invoice_number = QStringLiteral("FREMD");
    QList<int> steps;
    QStringList messages;
    QVERIFY(runZqdbImportBlocking(m_file, invoices, [&](const ParallelZqdbImporter::Progress &p) {
        steps << p.currentStep;
        messages << p.message;
    }));
    // Step 1 is not reported in the blocking form.
    QCOMPARE(steps, (QList<int>{0, 2, 3}));
    QCOMPARE(messages.last(), QStringLiteral("Fertig."));
    QCOMPARE(invoices[0].zq_key, QStringLiteral("1001"));
    QVERIFY(invoices[1].zq_key.isEmpty());
    // Up to date now; an empty progress function is never called.
    QVERIFY(!runZqdbImportBlocking(m_file, invoices, {}));
    // A failed read also gives false, so the return value alone does not tell it from a list that
    // is up to date.
    QVERIFY(!runZqdbImportBlocking(m_dir.filePath(QStringLiteral("fehlt.zqdb")), invoices, {}));
}

void TestParallelZqdbImporter::destroyedWhileRunningWaitsForTheTask()
{
    // Declared outside the block because the lambda writes to it while the importer is being
    // destroyed.
    QString reason;
    {
        ParallelZqdbImporter importer;
        connect(&importer, &ParallelZqdbImporter::finished, this,
                [&reason](bool ok, const QString &error) { reason = ok ? QStringLiteral("ok") : error; });
        importer.startImport(m_file);
    }
    QCOMPARE(reason, QStringLiteral("Import abgebrochen."));
    // Qt's list of connection names covers the whole process, so it is empty only once the
    // background read has removed its own.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

QUELMONT_TEST_GUILESS_MAIN(TestParallelZqdbImporter)
#include "TestParallelZqdbImporter.moc"
