// A load, save, auto-save or backup that runs out of memory at any one
// allocation, on any thread, ends with a German message, the model, the
// file and its copies as they were, and the program running
// (allocfaultchild). So does a load, save or auto-save when a thread cannot
// be started, and it never waits for work that thread was to do.

#include "support/testmain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestAllocationFaults : public QObject
{
    Q_OBJECT

private slots:
    void everyAllocationMayFail_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("load") << QStringLiteral("load");
        QTest::newRow("save") << QStringLiteral("save");
        QTest::newRow("auto-save with backup") << QStringLiteral("autosave");
        QTest::newRow("backup") << QStringLiteral("backup");
    }

    void everyAllocationMayFail()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.json"));
        QVERIFY(QFile::copy(QStringLiteral(QUELMONT_TEST_DATA_DIR "/every_record_kind.json"), path));
        QProcess child;
        child.start(QStringLiteral(ALLOC_FAULT_CHILD), {mode, path});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForFinished(240000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("crashed: ") + QString::fromUtf8(child.readAllStandardError()).right(2000)));
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
        // The runs and their outcomes, for the record.
        qInfo().noquote() << output;
    }

    void everyThreadStartMayFail_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("load, thread creation fails") << QStringLiteral("load-threads");
        QTest::newRow("save, thread creation fails") << QStringLiteral("save-threads");
        QTest::newRow("auto-save with backup, thread creation fails") << QStringLiteral("autosave-threads");
    }

    // A run that waits for a thread that never came stops the child: the
    // time limit fails it.
    void everyThreadStartMayFail()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.json"));
        QVERIFY(QFile::copy(QStringLiteral(QUELMONT_TEST_DATA_DIR "/every_record_kind.json"), path));
        QProcess child;
        child.start(QStringLiteral(ALLOC_FAULT_CHILD), {mode, path});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(120000);
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(ended, qPrintable(QStringLiteral("no end within two minutes: ") + output));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("crashed: ") + QString::fromUtf8(child.readAllStandardError()).right(2000)));
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
        qInfo("%s: %s", qPrintable(mode), qPrintable(output));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestAllocationFaults)
#include "TestAllocationFaults.moc"
