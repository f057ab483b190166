// The names of backups: how they are made, made unique, told apart from
// the user's own files, and which names from outside are let through.

#include "backup/backupnames.h"
#include "support/testmain.h"

#include <QTest>

// Feeds BackupNames fixed paths, names and times and compares the strings and verdicts that come
// back; the tests create no files. Qt Test first calls the slot ending in _data to fill a table,
// then the slot of the same name once per row, where QFETCH reads the columns by name. Names
// expected from forFile and unique also go through isWrittenByService, so a change to the naming
// pattern has to be made on both sides. isBareBackupName is a wider test: it also takes names
// without a time stamp, such as x.bak.
class TestBackupNames : public QObject
{
    Q_OBJECT

private slots:
    void namesAFileByItsStem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("data file") << "/data/quelmon_data.json" << "quelmon_data_backup_20261213_224803.json";
        // A path without a suffix gets .json, because isWrittenByService turns down a name that
        // has none.
        QTest::newRow("no suffix") << "/data/quelmon_data" << "quelmon_data_backup_20261213_224803.json";
        // Only the last dot splits off the suffix: the stem stays a.b and .vzip is carried over.
        QTest::newRow("two dots") << "C:/x/a.b.vzip" << "a.b_backup_20261213_224803.vzip";
    }
    void namesAFileByItsStem()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2026, 12, 13), QTime(22, 48, 3));
        QCOMPARE(BackupNames::forFile(path, when), expected);
        QVERIFY(BackupNames::isWrittenByService(expected));
    }

    void givesATakenNameASuffix()
    {
        const QString name = QStringLiteral("d_backup_20261025_023000.json");
        QCOMPARE(BackupNames::unique(name, {}), name);
        // The taken name differs only in case and still counts as taken, as it would on a file
        // system that ignores case.
        QCOMPARE(BackupNames::unique(name, {QStringLiteral("D_BACKUP_20261025_023000.JSON")}),
                 QStringLiteral("d_backup_20261025_023000_2.json"));
        // Numbering starts at 2 and goes on to the first free number: the plain name and _2 are
        // taken, so _3 comes out.
        QCOMPARE(BackupNames::unique(name, {name, QStringLiteral("d_backup_20261025_023000_2.json")}),
                 QStringLiteral("d_backup_20261025_023000_3.json"));
        QVERIFY(BackupNames::isWrittenByService(QStringLiteral("d_backup_20261025_023000_3.json")));
    }

    void tellsItsOwnBackupsFromOtherFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("ours") << "quelmon_data_backup_20261213_224803.json" << true;
        QTest::newRow("user's notes") << "notes.json" << false;
        // The date part has seven digits instead of eight.
        QTest::newRow("short stamp") << "x_backup_2026121_224803.json" << false;
        QTest::newRow("no stem") << "_backup_20261213_224803.json" << false;
        QTest::newRow("no suffix") << "x_backup_20261213_224803" << false;
        // A number may follow the stamp, as in _3 above, but a word may not.
        QTest::newRow("word suffix") << "x_backup_20261213_224803_old.json" << false;
    }
    void tellsItsOwnBackupsFromOtherFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(BackupNames::isWrittenByService(name), ours);
    }

    void acceptsOnlyBareBackupNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("backup") << "a_backup_20261213_224803.json" << true;
        QTest::newRow("capitals") << "OLD.JSON" << true;
        QTest::newRow("each kind") << "x.bak" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("other kind") << "notes.txt" << false;
        QTest::newRow("database form") << "a_backup_20261213_224803.sqlite" << false;
        QTest::newRow("database form, short") << "x.db" << false;
        QTest::newRow("parent") << "../x.json" << false;
        QTest::newRow("dots inside") << "a..json" << false;
        QTest::newRow("sub-folder") << "sub/x.json" << false;
        QTest::newRow("backslash") << "sub\\x.json" << false;
        QTest::newRow("absolute") << "/etc/x.json" << false;
        // There is no slash here, yet on Windows this names a file in the current folder of drive
        // C, so the colon alone must be enough to refuse it.
        QTest::newRow("drive") << "C:x.json" << false;
        QTest::newRow("drive path") << "C:/x.json" << false;
    }
    void acceptsOnlyBareBackupNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(BackupNames::isBareBackupName(name), accepted);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestBackupNames)
#include "TestBackupNames.moc"
