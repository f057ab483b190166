/*
 * Checks that a file store keeps its keys below a root folder, and that a second storage class
 * never claims success for an object it did not send. The tests share no state: each local one
 * works in a temporary folder that QTemporaryDir deletes when the test ends. A refusal shows in
 * the empty or false return value, in the warning logged through Qt, and in what is on disk
 * afterwards.
 */
#include "api/localfilestorage.h"
#include "api/s3compatiblestorage.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLocalFileStorage : public QObject
{
    Q_OBJECT

private:
    // Every file below the folder, as `find` sees it.
    static QStringList filesBelow(const QString &folder)
    {
        // A separate program reads the disk, so the check does not lean on the code under test.
        // `-type f` leaves out folders and links, which is why an empty root folder does not
        // count.
        QProcess find;
        find.start(QStringLiteral("find"), {folder, QStringLiteral("-type"), QStringLiteral("f")});
        // The marker entry makes a failed run differ from an empty folder; an empty list here
        // would let comparisons with QStringList() pass unseen.
        if (!find.waitForFinished(10000) || find.exitCode() != 0)
            return {QStringLiteral("find failed")};
        QStringList files = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        files.sort();
        return files;
    }

private slots:
    void storesUnderRootAndReplaces()
    {
        QTemporaryDir temp;
        const QString root = temp.path() + QStringLiteral("/uploads");
        LocalFileStorage storage(root);
        QVERIFY(QFileInfo(root).isDir());

        const QString key = QStringLiteral("guests/7/abc.jpg");
        const QString path = storage.store("first", key, QStringLiteral("image/jpeg"));
        QCOMPARE(path, root + QStringLiteral("/guests/7/abc.jpg"));
        QVERIFY(QFileInfo(path).isAbsolute());
        QCOMPARE(storage.retrieve(key), QByteArray("first"));
        QVERIFY(storage.exists(key));
        QCOMPARE(storage.pathOrUrl(key), path);

        QCOMPARE(storage.store("second", key, QString()), path);
        QCOMPARE(storage.retrieve(key), QByteArray("second"));
        // No save-file leftovers beside the file.
        QCOMPARE(QDir(root + QStringLiteral("/guests/7")).entryList(QDir::Files), QStringList{"abc.jpg"});

        // The second remove finds no file and returns false, so true means something was deleted.
        // The parent folder stays behind, which the last check relies on.
        QVERIFY(storage.remove(key));
        QVERIFY(!storage.exists(key));
        QVERIFY(!storage.remove(key));
        QCOMPARE(storage.retrieve(key), QByteArray());
        QVERIFY(storage.exists(QStringLiteral("guests"))); // a folder counts
    }

    void refusesKeysLeavingTheRoot_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("climbs") << QStringLiteral("../../x");
        // `guests/../../x` ends one level above the root, while `guests/..` and `.` end at the
        // root itself and are refused too.
        QTest::newRow("climbs inside") << QStringLiteral("guests/../../x");
        QTest::newRow("dotdot segment") << QStringLiteral("guests/..");
        QTest::newRow("absolute") << QStringLiteral("/tmp/x");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("drive letter") << QStringLiteral("C:x");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QTest::newRow("empty") << QString();
        QTest::newRow("root itself") << QStringLiteral(".");
    }

    void refusesKeysLeavingTheRoot()
    {
        QFETCH(QString, key);
        // `/tmp/x` may already exist on the machine, so its state is compared before and after
        // instead of expecting it to be absent.
        const bool tmpXBefore = QFileInfo::exists(QStringLiteral("/tmp/x"));
        QTemporaryDir temp;
        LocalFileStorage storage(temp.path() + QStringLiteral("/uploads"));
        // Has to be set before the call that warns, and fails the test if no such warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LocalFileStorage: refused key"));
        QCOMPARE(storage.store("data", key, QString()), QString());
        QCOMPARE(storage.retrieve(key), QByteArray());
        QCOMPARE(storage.pathOrUrl(key), QString());
        QVERIFY(!storage.exists(key));
        QVERIFY(!storage.remove(key));
        QCOMPARE(filesBelow(temp.path()), QStringList());
        QCOMPARE(QFileInfo::exists(QStringLiteral("/tmp/x")), tmpXBefore);
    }

    void dotsInsideNamesStayAllowed()
    {
        QTemporaryDir temp;
        LocalFileStorage storage(temp.path());
        // Only whole segments matter: `.` is dropped and `b...c` is an ordinary name, so a plain
        // search for two dots in the key would refuse too much.
        const QString path = storage.store("x", QStringLiteral("a/b...c/./d.jpg"), QString());
        QCOMPARE(path, temp.path() + QStringLiteral("/a/b...c/d.jpg"));
    }

    void linksCannotLeadOut()
    {
        QTemporaryDir temp;
        const QString root = temp.path() + QStringLiteral("/uploads");
        const QString outside = temp.path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outside));
        LocalFileStorage storage(root);
        // The root must exist before a link can be put in it, hence the storage is built first.
        // The key `guests/1/a.jpg` has no dots to climb with, yet it resolves to
        // `outside/1/a.jpg`.
        QVERIFY(QFile::link(outside, root + QStringLiteral("/guests")));
        QFile secret(outside + QStringLiteral("/secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LocalFileStorage: refused key"));
        QCOMPARE(storage.store("data", QStringLiteral("guests/1/a.jpg"), QString()), QString());
        QCOMPARE(storage.retrieve(QStringLiteral("guests/secret.txt")), QByteArray());
        QVERIFY(!storage.remove(QStringLiteral("guests/secret.txt")));
        // One listing proves both points: secret.txt was not removed and no a.jpg was written.
        QCOMPARE(filesBelow(outside), QStringList{outside + QStringLiteral("/secret.txt")});
    }

    void folderKeyCannotBeWritten()
    {
        QTemporaryDir temp;
        LocalFileStorage storage(temp.path());
        QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("guests/1")));
        // The key passes the root check here, so the warning is about writing and not about a
        // refused key.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LocalFileStorage: cannot write \".*/guests/1\"$"));
        QCOMPARE(storage.store("data", QStringLiteral("guests/1"), QString()), QString());
    }

    void unwritableRootIsReported()
    {
        QTemporaryDir temp;
        // A plain file stands where a parent folder is needed. Unlike permission bits, this also
        // stops a run as root.
        QFile blocker(temp.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LocalFileStorage: cannot create root folder"));
        LocalFileStorage storage(blocker.fileName() + QStringLiteral("/uploads"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^LocalFileStorage: cannot write"));
        QCOMPARE(storage.store("data", QStringLiteral("a.jpg"), QString()), QString());
    }

    void s3StubSendsNothingAndLogsNoSecret()
    {
        S3CompatibleStorage::Config config;
        config.bucket = QStringLiteral("bucket");
        config.accessKey = QStringLiteral("AKIDEXAMPLE");
        config.secretKey = QStringLiteral("wJalrXUtnFEMI");
        config.publicBaseUrl = QStringLiteral("https://cdn.example");
        S3CompatibleStorage storage(config);

        QStringList logged;
        // A message handler is a plain function pointer, so the lambda cannot capture and reaches
        // the list through a static pointer.
        static QStringList *sink = nullptr;
        sink = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { sink->append(message); });
        const QString stored = storage.store("data", QStringLiteral("guests/1/a.jpg"), QStringLiteral("image/jpeg"));
        const QByteArray read = storage.retrieve(QStringLiteral("guests/1/a.jpg"));
        const bool removed = storage.remove(QStringLiteral("guests/1/a.jpg"));
        const bool exists = storage.exists(QStringLiteral("guests/1/a.jpg"));
        const QString where = storage.pathOrUrl(QStringLiteral("guests/1/a.jpg"));
        // Restored before the first check, because a failing QCOMPARE returns at once and would
        // leave the handler pointing at a dead list.
        qInstallMessageHandler(previous);

        QCOMPARE(stored, QString()); // never a URL for an object that was not sent
        QCOMPARE(read, QByteArray());
        QVERIFY(!removed);
        QVERIFY(!exists);
        QCOMPARE(where, QString());
        // The whole log is compared, so a line with a configured key in it would fail. Five calls
        // give four lines: pathOrUrl() logs nothing.
        QCOMPARE(logged, (QStringList{
            QStringLiteral("S3CompatibleStorage::store is a stub — not implemented yet. Key: \"guests/1/a.jpg\""),
            QStringLiteral("S3CompatibleStorage::retrieve is a stub — not implemented yet."),
            QStringLiteral("S3CompatibleStorage::remove is a stub — not implemented yet."),
            QStringLiteral("S3CompatibleStorage::exists is a stub — not implemented yet.")}));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestLocalFileStorage)
#include "TestLocalFileStorage.moc"
