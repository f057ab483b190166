// The update download from a fake HTTPS server: a package that matches the
// signed size and checksum is unpacked, kept and recorded after a backup;
// every other outcome gives exactly one failure and records nothing.

#include "onboarding/firststartflags.h"
#include "onboarding/updatedownloader.h"
#include "fakeupdatefeed.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Runs the downloader against prepared packages and folders below one temporary folder: "program"
// is the installation to back up, "backups" and "updates" are where results go. initTestCase()
// builds the program folder and the server's answers once; init() clears the results and the
// recorded settings before each case. The cases then call setUp() and download() and look at the
// outcome, the folders and the settings.
class TestUpdateDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void progressLabel_data();
    void progressLabel();
    void installsAMatchingPackage();
    void failsOnce_data();
    void failsOnce();
    void cancelStopsTheDownload();

private:
    // What downloadFinished reported. finished counts the signals, so 0 means that none came and 2
    // that the rule of one result was broken.
    struct Outcome {
        int finished = 0;
        bool success = false;
        QString message;
    };
    // Downloads path as version 2.0.0 with the given checksum and size.
    Outcome download(UpdateDownloader &downloader, const QString &url, const QByteArray &sha256, qint64 size);
    void setUp(UpdateDownloader &downloader);
    QSettings settings() const;

    QTemporaryDir m_folder;
    std::unique_ptr<FakeUpdateFeed::Server> m_server;
    QByteArray m_package;
};

QSettings TestUpdateDownloader::settings() const
{
    // QSettings cannot be copied; returning it works because the object is built directly in the
    // caller. The names come from FirstStartFlags, so the tests read the store that the downloader
    // records in.
    return QSettings(FirstStartFlags::settingsOrganization(), FirstStartFlags::settingsApplication());
}

void TestUpdateDownloader::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_server = std::make_unique<FakeUpdateFeed::Server>(m_folder.path());
    // Each entry is written as "path=content".
    m_package = FakeUpdateFeed::zip(m_folder.path(), {"quelmont.exe=new program", "translations/de.qm=neu"});
    m_server->responses["/pkg.zip"] = {"200 OK", m_package, {}, false};
    // The entry's path climbs out of the folder it is unpacked into.
    m_server->responses["/evil.zip"] = {"200 OK", FakeUpdateFeed::zip(m_folder.path(), {"../evil=x"}), {}, false};
    // 4 MiB (4 << 20 is 4194304 bytes), the only answer with the last field set, so that
    // cancelling has a download to interrupt.
    m_server->responses["/slow.zip"] = {"200 OK", QByteArray(4 << 20, 'z'), {}, true};
    const auto write = [this](const QString &name, const QByteArray &content) {
        const QString path = m_folder.filePath(QStringLiteral("program/") + name);
        // The folders must exist first, since QFile::open() creates the file but not the path to
        // it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write(QStringLiteral("quelmont.exe"), "old program");
    write(QStringLiteral("plugins/platforms/qwindows.dll"), "old plugin");
}

void TestUpdateDownloader::init()
{
    QSettings store = settings();
    // Removes the whole "update" group, so pendingVersion or lastBackupPath from an earlier case
    // cannot satisfy or spoil a later one.
    store.remove(QStringLiteral("update"));
    QDir(m_folder.filePath(QStringLiteral("updates"))).removeRecursively();
    QDir(m_folder.filePath(QStringLiteral("backups"))).removeRecursively();
}

// Keeps all the downloader's work inside m_folder. Without it the real program, backup and update
// folders would be used.
void TestUpdateDownloader::setUp(UpdateDownloader &downloader)
{
    downloader.setTlsConfiguration(m_server->clientConfiguration());
    downloader.setProgramDir(m_folder.filePath(QStringLiteral("program")));
    downloader.setBackupRoot(m_folder.filePath(QStringLiteral("backups")));
    downloader.setUpdatesRoot(m_folder.filePath(QStringLiteral("updates")));
}

// Starts the download and waits in the event loop until it has reported. Each downloader goes
// through here once, since the handler connected below writes to this call's own outcome.
TestUpdateDownloader::Outcome TestUpdateDownloader::download(UpdateDownloader &downloader, const QString &url,
                                                             const QByteArray &sha256, qint64 size)
{
    Outcome outcome;
    connect(&downloader, &UpdateDownloader::downloadFinished, this, [&outcome](bool success, const QString &message) {
        // Counted rather than just noted, so that a second report is noticed.
        ++outcome.finished;
        outcome.success = success;
        outcome.message = message;
    });
    downloader.startDownload(url, QStringLiteral("2.0.0"), sha256, size);
    // The callers check outcome.finished: a download that never ends fails there.
    static_cast<void>(QTest::qWaitFor([&outcome] { return outcome.finished > 0; }, 20000));
    // Gives a wrong second report time to arrive before the count is returned.
    QTest::qWait(100);
    return outcome;
}

void TestUpdateDownloader::progressLabel_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("label");
    // A megabyte is 1048576 bytes: 1572864 is 1.5 of them and 3145728 is 3.0.
    QTest::newRow("half") << qint64(1572864) << qint64(3145728) << "Update wird heruntergeladen...\n1.5 / 3.0 MB";
    QTest::newRow("no size") << qint64(2097152) << qint64(0) << "Update wird heruntergeladen...\n2.0 MB heruntergeladen";
    // Bytes are first cut to whole kilobytes: 52430 / 1024 gives 51, and 51 / 1024 is just under
    // 0.05, so 0.0 is shown. Dividing the bytes directly would give slightly more than 0.05 and
    // show 0.1. A total of -1 counts as unknown, like 0.
    QTest::newRow("whole kilobytes") << qint64(52430) << qint64(-1) << "Update wird heruntergeladen...\n0.0 MB heruntergeladen";
}

void TestUpdateDownloader::progressLabel()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, label);
    QCOMPARE(UpdateDownloader::progressLabel(received, total), label);
}

void TestUpdateDownloader::installsAMatchingPackage()
{
    UpdateDownloader downloader;
    setUp(downloader);
    // Connected before the download starts, as a spy records only what is emitted after it was
    // made.
    QSignalSpy ready(&downloader, &UpdateDownloader::updateReady);
    QList<int> percents;
    connect(&downloader, &UpdateDownloader::progressChanged, this, [&percents](const QString &, int percent) { percents << percent; });
    const Outcome outcome = download(downloader, m_server->url("/pkg.zip"),
                                     QCryptographicHash::hash(m_package, QCryptographicHash::Sha256), m_package.size());
    QCOMPARE(outcome.finished, 1);
    QVERIFY2(outcome.success, qPrintable(outcome.message));
    QCOMPARE(percents.last(), 100);

    const FakeUpdateFeed::Server::Request &request = m_server->requests.last();
    QCOMPARE(request.headers.value("user-agent"), QByteArray("QuelmontOstrel/2.0.0 (Windows; UpdateDownloader)"));
    QCOMPARE(request.headers.value("accept"), QByteArray("application/octet-stream"));

    // Kept where it outlives the downloader, and recorded.
    const QString pending = downloader.pendingPath();
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first().first().toString(), pending);
    // The kept update lies in a folder named after its version.
    QCOMPARE(pending, m_folder.filePath(QStringLiteral("updates/2.0.0")));
    QFile program(pending + QStringLiteral("/quelmont.exe"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    // The new content, not the "old program" from the installation, so the unpacked package is
    // what was kept.
    QCOMPARE(program.readAll(), QByteArray("new program"));
    QCOMPARE(settings().value(QStringLiteral("update/pendingVersion")).toString(), QStringLiteral("2.0.0"));
    const QString backup = settings().value(QStringLiteral("update/lastBackupPath")).toString();
    QCOMPARE(backup, downloader.backupPath());
    // A file two folders down shows that the backup took in the subfolders too.
    QVERIFY(QFile::exists(backup + QStringLiteral("/plugins/platforms/qwindows.dll")));
    // The download folder went away with its work done; the kept update stays.
    QCOMPARE(QDir(m_folder.filePath(QStringLiteral("updates"))).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"2.0.0"});
}

void TestUpdateDownloader::failsOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    const QString mismatch = QStringLiteral("Das heruntergeladene Update stimmt nicht mit der signierten Prüfsumme überein.");
    QTest::newRow("other checksum") << "/pkg.zip" << "checksum" << mismatch;
    // The size handed over is 10 bytes below the real one, with the right checksum, so only the
    // size can give it away.
    QTest::newRow("larger than signed") << "/pkg.zip" << "smaller size" << mismatch;
    QTest::newRow("smaller than signed") << "/pkg.zip" << "larger size" << mismatch;
    // Checksum and size fit this package, so it gets past those checks and has to fail while being
    // unpacked.
    QTest::newRow("hostile package") << "/evil.zip" << "" << "ZIP-Datei konnte nicht entpackt werden.";
    QTest::newRow("backup impossible") << "/pkg.zip" << "backup" << "Backup konnte nicht erstellt werden. Update abgebrochen.";
    QTest::newRow("plain http") << "/pkg.zip" << "http" << "Die Download-Adresse muss https verwenden.";
    // The message is left open; the case only requires that there is one.
    QTest::newRow("not found") << "/missing.zip" << "" << "";
}

void TestUpdateDownloader::failsOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, how);
    QFETCH(QString, message);
    UpdateDownloader downloader;
    setUp(downloader);
    // A path the server does not know, such as /missing.zip, yields an empty body and so a size of
    // 0 here.
    const QByteArray body = m_server->responses.value(path.toLatin1()).body;
    QByteArray sha = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    qint64 size = body.size();
    QString url = m_server->url(path);
    if (how == QLatin1String("checksum"))
        sha[0] = char(sha[0] ^ 1);
    else if (how == QLatin1String("smaller size"))
        size -= 10;
    else if (how == QLatin1String("larger size"))
        size += 10;
    else if (how == QLatin1String("http"))
        url.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    else if (how == QLatin1String("backup")) {
        // An empty file where the backup folder should be: no folder can be made under it, so the
        // backup fails.
        QFile blocker(m_folder.filePath(QStringLiteral("backups")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const int connections = m_server->connections;
    // The unknown path has size 0; 1 is passed instead, so that the row fails because of the
    // server's answer and not because of the size.
    const Outcome outcome = download(downloader, url, sha, size == 0 ? 1 : size);
    // Takes the blocking file away again, since init() clears "backups" as a directory. Where the
    // row made no such file, this does nothing that matters.
    QFile::remove(m_folder.filePath(QStringLiteral("backups")));

    QCOMPARE(outcome.finished, 1);
    QVERIFY(!outcome.success);
    if (message.isEmpty())
        QVERIFY(!outcome.message.isEmpty());
    else
        QCOMPARE(outcome.message, message);
    // The http address is refused before a connection is made; all other rows reach the server.
    QCOMPARE(m_server->connections > connections, how != QLatin1String("http"));
    // Nothing recorded, nothing kept, nothing unpacked beside the updates folder.
    QVERIFY(!settings().contains(QStringLiteral("update/pendingVersion")));
    // Holds even for rows that fail late: a path is recorded only together with a complete update.
    QVERIFY(!settings().contains(QStringLiteral("update/lastBackupPath")));
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("updates/2.0.0"))));
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("evil"))));
}

void TestUpdateDownloader::cancelStopsTheDownload()
{
    UpdateDownloader downloader;
    setUp(downloader);
    // Cancels from inside the progress signal as soon as the first bytes are in, which makes sure
    // the transfer is under way.
    connect(&downloader, &UpdateDownloader::downloadProgress, &downloader, [&downloader](qint64 received) {
        if (received > 0)
            downloader.cancel();
    });
    // The size is the true one and the checksum a filler of the right length, 32 bytes. Were the
    // download to run to its end, the message would be a different one from that expected below.
    const Outcome outcome = download(downloader, m_server->url("/slow.zip"), QByteArray(32, 'x'), 4 << 20);
    QCOMPARE(outcome.finished, 1);
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.message, QStringLiteral("Download wurde abgebrochen."));
    QVERIFY(!settings().contains(QStringLiteral("update/pendingVersion")));
}

QUELMONT_TEST_GUILESS_MAIN(TestUpdateDownloader)
#include "TestUpdateDownloader.moc"
