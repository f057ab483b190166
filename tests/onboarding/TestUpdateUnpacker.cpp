// Unpacking of update packages made by python3's zipfile: a good package
// lands whole, every hostile one is refused before anything is written,
// and find shows nothing outside the destination.

#include "onboarding/updateunpacker.h"
#include "fakeupdatefeed.h"
#include "support/testmain.h"

#include <QTest>

// Each test builds its archive with FakeUpdateFeed::zip() and unpacks it from disk. The hostile
// cases share one test body, and each row brings its own entries and limits.
class TestUpdateUnpacker : public QObject
{
    Q_OBJECT

private slots:
    void unpacksAPackage();
    void refusesHostilePackages_data();
    void refusesHostilePackages();
};

void TestUpdateUnpacker::unpacksAPackage()
{
    QTemporaryDir folder;
    FakeUpdateFeed::zip(folder.path(), {"quelmont.exe=program", "translations/de.qm=de", "plugins/platforms/q.dll=dll"});
    // The archive's name holds a hash of its entries, so it is found by pattern; this folder holds
    // just the one.
    const QString zip = QDir(folder.path()).entryList({"*.zip"}).value(0);
    // Neither sandbox nor dest exists yet, so extract() has to make both levels itself.
    const QString destination = folder.filePath(QStringLiteral("sandbox/dest"));
    QString error;
    QVERIFY2(UpdateUnpacker().extract(folder.filePath(zip), destination, &error), qPrintable(error));
    const auto read = [&destination](const QString &name) {
        QFile file(destination + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };
    QCOMPARE(read("quelmont.exe"), QByteArray("program"));
    QCOMPARE(read("translations/de.qm"), QByteArray("de"));
    QCOMPARE(read("plugins/platforms/q.dll"), QByteArray("dll"));
}

void TestUpdateUnpacker::refusesHostilePackages_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<qint64>("maxBytes");
    const int entries = UpdateUnpacker::DefaultMaxEntries;
    const qint64 bytes = UpdateUnpacker::DefaultMaxBytes;
    // The harmless ok.txt comes first: an unpacker that checked entries while writing them would
    // leave it behind for find to show.
    QTest::newRow("../evil") << QStringList{"ok.txt=1", "../evil=x"} << entries << bytes;
    // Going into a, then up twice, ends one level above the destination, although the name does
    // not begin with "..".
    QTest::newRow("nested ..") << QStringList{"a/../../evil=x"} << entries << bytes;
    QTest::newRow("/abs") << QStringList{"/tmp/abs-evil=x"} << entries << bytes;
    QTest::newRow("drive letter") << QStringList{"C:\\x=x"} << entries << bytes;
    QTest::newRow("drive letter, slash") << QStringList{"C:/x=x"} << entries << bytes;
    QTest::newRow("backslash") << QStringList{"..\\..\\evil=x"} << entries << bytes;
    QTest::newRow("symlink") << QStringList{"ok.txt=1", "link:escape=/etc"} << entries << bytes;
    // A zip bomb, scaled down with the limit: 4 MiB of zeros, 1 MiB allowed.
    QTest::newRow("zip bomb") << QStringList{"zeros:big=4194304"} << entries << (qint64(1) << 20);
    // Four harmless entries against a limit of 3, so only the count can be the reason for refusal.
    QTest::newRow("too many entries") << QStringList{"a=1", "b=2", "c=3", "d=4"} << 3 << bytes;
}

void TestUpdateUnpacker::refusesHostilePackages()
{
    QFETCH(QStringList, entries);
    QFETCH(int, maxEntries);
    QFETCH(qint64, maxBytes);
    QTemporaryDir folder;
    // The archive lies outside the sandbox, otherwise find would report it as a written file.
    const QString archives = folder.filePath(QStringLiteral("archives"));
    QDir().mkpath(archives);
    FakeUpdateFeed::zip(archives, entries);
    const QString zip = archives + QLatin1Char('/') + QDir(archives).entryList({"*.zip"}).value(0);
    const QString sandbox = folder.filePath(QStringLiteral("sandbox"));
    // Two levels below the sandbox, so escapes still land where find looks: "../evil" would end in
    // sandbox/inner, and "..\..\evil", read as a path, in sandbox.
    const QString destination = sandbox + QStringLiteral("/inner/dest");
    // Only the sandbox is made; find would fail on a missing start folder, and run() would fail
    // the test with it.
    QDir().mkpath(sandbox);
    // A file left by an earlier run would make the last check fail.
    QFile::remove(QStringLiteral("/tmp/abs-evil"));

    UpdateUnpacker unpacker;
    unpacker.setLimits(maxEntries, maxBytes);
    QString error;
    QVERIFY(!unpacker.extract(zip, destination, &error));
    QVERIFY(!error.isEmpty());

    // Nothing at all was written, inside the destination or beside it.
    const QByteArray found = FakeUpdateFeed::run(QStringLiteral("find"), {sandbox, QStringLiteral("-type"), QStringLiteral("f")});
    QVERIFY2(found.trimmed().isEmpty(), found.constData());
    // A symbolic link does not match "-type f", so links need a search of their own.
    const QByteArray links = FakeUpdateFeed::run(QStringLiteral("find"), {folder.path(), QStringLiteral("-type"), QStringLiteral("l")});
    QVERIFY2(links.trimmed().isEmpty(), links.constData());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/abs-evil")));
}

QUELMONT_TEST_GUILESS_MAIN(TestUpdateUnpacker)
#include "TestUpdateUnpacker.moc"
