// The program-file backup before an update: what it copies, a folder of
// its own per run, and a loud failure.

#include "onboarding/programbackup.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QTest>

namespace {

using TestSupport::writeFile;

} // namespace

class TestProgramBackup : public QObject
{
    Q_OBJECT

private slots:
    void copiesProgramFilesAndAllSubFolders();
    void failsWhenTheBackupCannotBeMade();
};

void TestProgramBackup::copiesProgramFilesAndAllSubFolders()
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("program"));
    writeFile(program + "/quelmont.exe", "exe");
    writeFile(program + "/Qt6Core.dll", "dll");
    writeFile(program + "/notes.md", "not a program file");
    writeFile(program + "/translations/de.qm", "qm");
    writeFile(program + "/plugins/platforms/qwindows.dll", "deep");
    const QString root = folder.filePath(QStringLiteral("backups"));

    // Two runs within one second: two folders.
    QString first;
    QString second;
    QVERIFY(ProgramBackup::create(program, root, &first));
    QVERIFY(ProgramBackup::create(program, root, &second));
    QVERIFY(first != second);
    for (const QString &backup : {first, second}) {
        QVERIFY(QFileInfo(backup).fileName().startsWith(QStringLiteral("backup_")));
        for (const char *name : {"quelmont.exe", "Qt6Core.dll", "translations/de.qm", "plugins/platforms/qwindows.dll"})
            QVERIFY2(QFile::exists(backup + QLatin1Char('/') + QLatin1String(name)), name);
        QVERIFY(!QFile::exists(backup + "/notes.md"));
    }
}

void TestProgramBackup::failsWhenTheBackupCannotBeMade()
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("program"));
    writeFile(program + "/quelmont.exe", "exe");
    // The backup root is a file: no folder can be made under it.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    writeFile(blocked, "a file");
    QString path = QStringLiteral("untouched");
    QString error;
    QVERIFY(!ProgramBackup::create(program, blocked, &path, &error));
    QCOMPARE(path, QStringLiteral("untouched"));
    QVERIFY(!error.isEmpty());
}

QUELMONT_TEST_GUILESS_MAIN(TestProgramBackup)
#include "TestProgramBackup.moc"
