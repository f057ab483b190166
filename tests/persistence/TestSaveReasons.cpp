// Every way the data file is written (the save, the auto-save, the backup
// copy) names the file and the system's reason in German when the folder
// may not be written, and leaves what was there as it was. The tests run as
// root, which ignores folder rights, so a child saves as user 65534.

#include "foundation/fileerrortext.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <unistd.h>

namespace {

const QFileDevice::Permissions saveReasonReadAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

} // namespace

class TestSaveReasons : public QObject
{
    Q_OBJECT

private slots:
    void folderWithoutRights_data();
    void folderWithoutRights();
};

void TestSaveReasons::folderWithoutRights_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("save") << QStringLiteral("save");
    QTest::newRow("auto-save") << QStringLiteral("autosave");
    QTest::newRow("backup copy") << QStringLiteral("backup");
}

void TestSaveReasons::folderWithoutRights()
{
    QFETCH(QString, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("haus"));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkdir(folder) && QDir().mkdir(backups));
    const QString path = folder + QStringLiteral("/quelmon_data.json");
    const QByteArray old = "{\"rooms\": []}\n";
    TestSupport::writeFile(path, old);
    QVERIFY(QFile::setPermissions(path, saveReasonReadAndEnter & ~(QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                         | QFileDevice::ExeOther)));
    QVERIFY(QFile::setPermissions(folder, saveReasonReadAndEnter));
    QVERIFY(QFile::setPermissions(backups, saveReasonReadAndEnter));
    // The user may pass through to the folders, not write into them.
    QVERIFY(QFile::setPermissions(dir.path(), saveReasonReadAndEnter));

    QProcess child;
    QStringList args{mode, path};
    if (mode == QLatin1String("backup"))
        args << backups;
    child.start(QStringLiteral(SAVE_REASON_CHILD), args);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QVERIFY2(child.exitCode() != 3, "the child could not become an unprivileged user");
    QVERIFY2(child.exitCode() == 0, qPrintable(output));

    // The file that could not be written: the data file, or its copy.
    const QString named = mode == QLatin1String("backup") ? backups + QLatin1Char('/') : path;
    QVERIFY2(output.contains(QDir::toNativeSeparators(named)), qPrintable(output));
    // The system's reason in the one wording every file operation uses.
    QVERIFY2(output.contains(QLatin1Char('(') + FileErrorText::forCode(EACCES) + QLatin1Char(')')), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("(Keine Berechtigung für diesen Zugriff)")), qPrintable(output));
    QCOMPARE(TestSupport::readFile(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("quelmon_data.json")});
    QVERIFY(QDir(backups).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    QFile::setPermissions(dir.path(), saveReasonReadAndEnter | QFileDevice::WriteOwner);
    QFile::setPermissions(folder, saveReasonReadAndEnter | QFileDevice::WriteOwner);
    QFile::setPermissions(backups, saveReasonReadAndEnter | QFileDevice::WriteOwner);
}

QUELMONT_TEST_GUILESS_MAIN(TestSaveReasons)
#include "TestSaveReasons.moc"
