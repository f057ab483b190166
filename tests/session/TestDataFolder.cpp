/*
 * Checks how the program picks its data folder and data file. chooseDataFolder and portableFolder
 * are tested on path strings alone, while the resolve tests lay out a small tree in a temporary
 * folder, call resolve once and look at both the returned paths and what is on disk afterwards.
 * Between them they fix the search order: the current file name in the chosen folder, then older
 * names there, then the app data folder. A file found under an older name is copied, not moved.
 */
#include "session/datafolder.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

} // namespace

// Qt Test runs the private slots one by one and pairs chooseFolder with the rows of
// chooseFolder_data. The resolve tests share no state, since each has a QTemporaryDir that is
// deleted when the test returns.
class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void chooseFolder_data();
    void chooseFolder();
    void portableFolderIsTwoLevelsUp();
    void portableTakesOverOlderName();
    void installedTakesOverInAppData();
    void currentFileWinsOverOlderOnes();
    void portableTakesOverFromAppData();
    void failedCopyWorksOnOlderFileInPlace();
    void missingPortableFolderIsNotCreated();
};

void TestDataFolder::chooseFolder_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<bool>("portableExists");
    // The expected result: true for the portable folder, false for app data.
    QTest::addColumn<bool>("portable");

    QTest::newRow("unpacked, data folder present") << "/opt/quelmont/bin" << true << true;
    QTest::newRow("unpacked, no data folder") << "/opt/quelmont/bin" << false << false;
    // The portable folder exists here and in the next three rows, so the program's path alone must
    // turn the choice to app data.
    QTest::newRow("Program Files") << "C:/Program Files/Quelmont/bin" << true << false;
    QTest::newRow("Program Files (x86)") << "C:/Program Files (x86)/Quelmont/bin" << true << false;
    QTest::newRow("lower case") << "/mnt/c/program files/Quelmont/bin" << true << false;
    QTest::newRow("upper case") << "/mnt/c/PROGRAM FILES/Quelmont/bin" << true << false;
    // Guards against too loose a match: "ProgramFiles" without the blank still counts as unpacked.
    QTest::newRow("without the blank") << "/home/anna/ProgramFiles/bin" << true << true;
}

void TestDataFolder::chooseFolder()
{
    QFETCH(QString, programDir);
    QFETCH(bool, portableExists);
    QFETCH(bool, portable);

    const QString appData = QStringLiteral("/home/anna/.local/share/Quelmont/Quelmont");
    const QString chosen = DataFolder::chooseDataFolder(programDir, appData, portableExists);
    // The expected path comes from portableFolder itself, so this proves the choice only;
    // portableFolderIsTwoLevelsUp pins down the path.
    QCOMPARE(chosen, portable ? DataFolder::portableFolder(programDir) : appData);
}

void TestDataFolder::portableFolderIsTwoLevelsUp()
{
    // From build/bin two steps up lead to /opt/quelmont, and "data" is added there.
    QCOMPARE(DataFolder::portableFolder(QStringLiteral("/opt/quelmont/build/bin")),
             QStringLiteral("/opt/quelmont/data"));
}

void TestDataFolder::portableTakesOverOlderName()
{
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("app/bin"));
    QDir().mkpath(programDir);
    // Two levels above app/bin is the root, so this is the folder resolve looks for.
    const QString portable = root.filePath(QStringLiteral("data"));
    writeFile(portable + QStringLiteral("/varnok_data.json"), "{\"rooms\":[]}");

    const auto location = DataFolder::resolve(programDir, root.filePath(QStringLiteral("appdata")));
    QCOMPARE(location.dataDir, QDir::cleanPath(portable));
    QCOMPARE(location.dataFilePath, QDir::cleanPath(portable) + QStringLiteral("/quelmon_data.json"));
    QCOMPARE(readFile(location.dataFilePath), QByteArray("{\"rooms\":[]}"));
    QCOMPARE(readFile(portable + QStringLiteral("/varnok_data.json")), QByteArray("{\"rooms\":[]}"));
    // The older file was readable by all; the copy is not.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Masks out the owner's and the execute bits; no read or write bit for group or others may
    // remain.
    QCOMPARE(QFile::permissions(location.dataFilePath) & others, QFileDevice::Permissions());
}

void TestDataFolder::installedTakesOverInAppData()
{
    QTemporaryDir root;
    // Two levels up is "Program Files", so the file written below lies exactly where a portable
    // folder would be.
    const QString programDir = root.filePath(QStringLiteral("Program Files/Quelmont/bin"));
    QDir().mkpath(programDir);
    // A data folder beside the program is ignored once installed.
    writeFile(root.filePath(QStringLiteral("Program Files/data/quelmon_data.json")), "portable");
    const QString appData = root.filePath(QStringLiteral("appdata"));
    writeFile(appData + QStringLiteral("/Quelmont_data.json"), "older");

    const auto location = DataFolder::resolve(programDir, appData);
    QCOMPARE(location.dataDir, appData);
    QCOMPARE(location.dataFilePath, appData + QStringLiteral("/quelmon_data.json"));
    // "older" rather than "portable" shows which of the two files was the source.
    QCOMPARE(readFile(location.dataFilePath), QByteArray("older"));
    QVERIFY(QFile::exists(appData + QStringLiteral("/Quelmont_data.json")));
}

void TestDataFolder::currentFileWinsOverOlderOnes()
{
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("app/bin"));
    QDir().mkpath(programDir);
    const QString portable = QDir::cleanPath(root.filePath(QStringLiteral("data")));
    writeFile(portable + QStringLiteral("/quelmon_data.json"), "current");
    writeFile(portable + QStringLiteral("/Quelmont_data.json"), "older");

    const auto location = DataFolder::resolve(programDir, root.filePath(QStringLiteral("appdata")));
    QCOMPARE(location.dataFilePath, portable + QStringLiteral("/quelmon_data.json"));
    // An older file beside the current one must not overwrite it.
    QCOMPARE(readFile(location.dataFilePath), QByteArray("current"));
}

void TestDataFolder::portableTakesOverFromAppData()
{
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("app/bin"));
    QDir().mkpath(programDir);
    const QString portable = QDir::cleanPath(root.filePath(QStringLiteral("data")));
    // The empty folder is enough to make the program portable; without it resolve would settle on
    // app data.
    QDir().mkpath(portable);
    const QString appData = root.filePath(QStringLiteral("appdata"));
    writeFile(appData + QStringLiteral("/Quelmont_data.json"), "from appdata");

    const auto location = DataFolder::resolve(programDir, appData);
    QCOMPARE(location.dataFilePath, portable + QStringLiteral("/quelmon_data.json"));
    QCOMPARE(readFile(location.dataFilePath), QByteArray("from appdata"));
    QVERIFY(QFile::exists(appData + QStringLiteral("/Quelmont_data.json")));
}

void TestDataFolder::failedCopyWorksOnOlderFileInPlace()
{
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("Program Files/Quelmont"));
    QDir().mkpath(programDir);
    const QString appData = root.filePath(QStringLiteral("appdata"));
    // A folder under the older name cannot be copied; the search goes on,
    // finds nothing else, and the program works on the older name.
    QDir().mkpath(appData + QStringLiteral("/Quelmont_data.json"));

    const auto location = DataFolder::resolve(programDir, appData);
    QCOMPARE(location.dataFilePath, appData + QStringLiteral("/Quelmont_data.json"));
    // The failed copy must leave nothing under the current name, or the next start would prefer it
    // to the older data.
    QVERIFY(!QFile::exists(appData + QStringLiteral("/quelmon_data.json")));
}

void TestDataFolder::missingPortableFolderIsNotCreated()
{
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("app/bin"));
    QDir().mkpath(programDir);
    const QString appData = root.filePath(QStringLiteral("appdata/Quelmont/Quelmont"));

    const auto location = DataFolder::resolve(programDir, appData);
    QCOMPARE(location.dataDir, appData);
    // Nothing above made this nested path, so resolve has to create it with its parents.
    QVERIFY(QFileInfo(appData).isDir());
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("data"))));
    // On a first start the file path is only a name; resolve writes no empty file there.
    QVERIFY(!QFileInfo::exists(location.dataFilePath));
}

// The class is declared in a .cpp, so moc's output must be included below for Q_OBJECT to link.
QUELMONT_TEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
