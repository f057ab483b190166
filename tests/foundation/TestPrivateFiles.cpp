// Owner-only folders and the tightening of files an older start left open.

#include "foundation/privatefiles.h"
#include "support/testfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Runs `write` under umask 000, the loosest a user can start the program with.
template<typename Write>
auto underOpenUmask(Write write)
{
    // The umask belongs to the whole process, so the old one is kept and put back before the
    // result is returned. Left at 0, it would loosen what later tests create.
    const mode_t previous = ::umask(0);
    const auto result = write();
    ::umask(previous);
    return result;
}

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    void newFoldersAreOwnerOnly();
    void tightenTakesOthersOff_data();
    void tightenTakesOthersOff();
    void tightenLeavesLinksAndMissingPaths();
    void processDefaultsAreOwnerOnly();
};

void TestPrivateFiles::newFoldersAreOwnerOnly()
{
    QTemporaryDir dir;
    // A folder the user made is not the program's to change.
    const QString existing = dir.filePath(QStringLiteral("shared"));
    QVERIFY(TestSupport::makeWithMode(existing, true, 0775));
    const QString deepest = existing + QStringLiteral("/data/backups");
    // Two levels are missing, data and backups, and both have to be made. With the umask at 0, the
    // 0700 found below can only come from makeFolder itself, not from a strict umask of whoever
    // runs the test.
    QVERIFY(underOpenUmask([&] { return PrivateFiles::makeFolder(deepest); }));
    QCOMPARE(TestSupport::fileMode(existing), 0775);
    QCOMPARE(TestSupport::fileMode(existing + QStringLiteral("/data")), 0700);
    QCOMPARE(TestSupport::fileMode(deepest), 0700);
    // Made already: it stays as it is, and saying so is a success.
    QVERIFY(underOpenUmask([&] { return PrivateFiles::makeFolder(existing); }));
    QCOMPARE(TestSupport::fileMode(existing), 0775);
}

void TestPrivateFiles::tightenTakesOthersOff_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("file open to all") << false << 0666 << 0600;
    QTest::newRow("file readable by all") << false << 0644 << 0600;
    QTest::newRow("file owner only stays") << false << 0600 << 0600;
    // Tightening takes bits away and never sets a fixed mode: 0444 keeps its owner part and
    // becomes 0400, without gaining the right to write.
    QTest::newRow("owner's own bits stay") << false << 0444 << 0400;
    QTest::newRow("folder open to all") << true << 0777 << 0700;
    // The sticky bit goes along with the rights of group and others, so 01777 ends as 0700.
    QTest::newRow("folder with sticky bit") << true << 01777 << 0700;
}

void TestPrivateFiles::tightenTakesOthersOff()
{
    QFETCH(bool, folder);
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entry"));
    QVERIFY(TestSupport::makeWithMode(path, folder, before));
    QVERIFY(PrivateFiles::tighten(path));
    QCOMPARE(TestSupport::fileMode(path), after);
}

void TestPrivateFiles::tightenLeavesLinksAndMissingPaths()
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.conf"));
    QVERIFY(TestSupport::makeWithMode(outside, false, 0644));
    const QString folder = dir.filePath(QStringLiteral("Quelmont"));
    QVERIFY(TestSupport::makeWithMode(folder, true, 0777));
    QVERIFY(TestSupport::makeWithMode(folder + QStringLiteral("/Quelmont.conf"), false, 0666));
    // The link lies inside the folder and its target outside. A plain chmod follows links, so
    // tightening every entry without looking would turn the target's 0644 into 0600.
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.conf")));

    // One call covers the folder itself and the files in it.
    PrivateFiles::tightenFolder(folder);
    QCOMPARE(TestSupport::fileMode(folder), 0700);
    QCOMPARE(TestSupport::fileMode(folder + QStringLiteral("/Quelmont.conf")), 0600);
    // A link may point anywhere: what it points at is left alone.
    QCOMPARE(TestSupport::fileMode(outside), 0644);
    // A path that is not there is reported as a failure, not passed over as already tight.
    QVERIFY(!PrivateFiles::tighten(dir.filePath(QStringLiteral("missing"))));
}

void TestPrivateFiles::processDefaultsAreOwnerOnly()
{
    // Starting from 0 makes sure that the mask read afterwards was set by restrictProcessDefaults
    // and not inherited.
    const mode_t previous = ::umask(0);
    PrivateFiles::restrictProcessDefaults();
    // The umask can only be read by setting another, so this one call fetches the new mask and
    // restores the old.
    const mode_t now = ::umask(previous);
    // 077 strips all rights of group and others from new entries: a file asked for with 0666 gets
    // 0600.
    QCOMPARE(int(now), 077);
}

QUELMONT_TEST_APPLESS_MAIN(TestPrivateFiles)
#include "TestPrivateFiles.moc"
