// The local folder provider: copies in and out through a save file in
// pieces, lists the five kinds of backup files, deletes one, and refuses
// names that would reach outside its folder. Copies are checked with cmp;
// write failures come from a file where the folder should be and from a
// full tmpfs.

#include "backup/localfolderprovider.h"
#include "support/testmain.h"

#include "backuptesting.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace BackupTesting;

namespace {

// Drives a LocalFolderProvider against temporary folders and compares its signals, messages and
// resulting files with what is expected. The upload and download helpers gather the signals of one
// copy into an Outcome, while the tests for signing in, listing and deleting read theirs from a
// QSignalSpy. Both ways rely on the provider emitting before its call returns, since no test here
// runs an event loop. The settings store outlives a single test, so it is cleared before each one;
// a provider gets its folder from that store or from setFolderPath.
struct Outcome {
    bool success = false;
    QString message;
    // Counts the finish signals, so a test can tell exactly one answer from none or from two.
    int results = 0;
    QList<qint64> progress;
};

// Runs one upload to its end and returns what was signalled. The lambdas write straight into the
// local outcome, so a signal that came only after the call returned would be missing from the
// result.
Outcome upload(LocalFolderProvider &provider, const QString &localPath, const QString &remoteName)
{
    Outcome outcome;
    QObject::connect(&provider, &CloudBackupProvider::uploadProgress, &provider,
                     [&](qint64 done, qint64) { outcome.progress << done; });
    QObject::connect(&provider, &CloudBackupProvider::uploadFinished, &provider, [&](bool ok, const QString &text) {
        outcome.success = ok;
        outcome.message = text;
        ++outcome.results;
    });
    provider.upload(localPath, remoteName);
    // The lambdas hold references to the local outcome and must be gone before it goes out of
    // scope. Only connections with the provider itself as receiver are cut, so a QSignalSpy on the
    // same provider keeps listening.
    QObject::disconnect(&provider, nullptr, &provider, nullptr);
    return outcome;
}

// The counterpart of upload for the other direction. It listens to the download signals, and its
// arguments follow the provider's order: remote name first, then the local path.
Outcome download(LocalFolderProvider &provider, const QString &remoteName, const QString &localPath)
{
    Outcome outcome;
    QObject::connect(&provider, &CloudBackupProvider::downloadProgress, &provider,
                     [&](qint64 done, qint64) { outcome.progress << done; });
    QObject::connect(&provider, &CloudBackupProvider::downloadFinished, &provider, [&](bool ok, const QString &text) {
        outcome.success = ok;
        outcome.message = text;
        ++outcome.results;
    });
    provider.download(remoteName, localPath);
    QObject::disconnect(&provider, nullptr, &provider, nullptr);
    return outcome;
}

} // namespace

class TestLocalFolderProvider : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a folder
    // stored by one test is not picked up by the provider of the next.
    void init() { clearStore(); }

    void namesItselfAndTakesTheStoredFolder()
    {
        // The path is stored before the provider is built, and setFolderPath is not called, so the
        // folder reported below can only come from the store.
        CloudBackupKeys::openStore()->setValue(QLatin1String(CloudBackupKeys::localFolderPath), "/srv/backups");
        LocalFolderProvider provider;
        QCOMPARE(provider.providerId(), QStringLiteral("local_folder"));
        QCOMPARE(provider.displayName(), QStringLiteral("Lokaler Ordner / Netzwerk"));
        QCOMPARE(provider.folderPath(), QStringLiteral("/srv/backups"));
    }

    // One spy collects all three answers: index 0 is the attempt without a folder, 1 the attempt
    // with one, 2 the sign-out. An additional authFinished in between would shift the later
    // indexes and fail the test.
    void authenticateTestsTheFolderAndSignOutForgetsIt()
    {
        QTemporaryDir folder;
        LocalFolderProvider provider;
        QSignalSpy auth(&provider, &CloudBackupProvider::authFinished);
        // Counts as signed in with no folder; only authenticate tells.
        QVERIFY(provider.isAuthenticated());
        provider.authenticate();
        QCOMPARE(auth.count(), 1);
        QCOMPARE(auth.at(0).at(0).toBool(), false);
        QCOMPARE(auth.at(0).at(1).toString(), QStringLiteral("Kein Zielordner konfiguriert oder Ordner existiert nicht."));

        provider.setFolderPath(folder.path());
        provider.authenticate();
        QCOMPARE(auth.at(1).at(0).toBool(), true);
        QCOMPARE(auth.at(1).at(1).toString(), QStringLiteral("Lokaler Ordner bereit."));

        // Puts the key into the store explicitly, so that its absence after signOut proves a
        // removal and not merely that it was never written.
        CloudBackupKeys::openStore()->setValue(QLatin1String(CloudBackupKeys::localFolderPath), folder.path());
        provider.signOut();
        QCOMPARE(auth.at(2).at(0).toBool(), true);
        QCOMPARE(auth.at(2).at(1).toString(), QStringLiteral("Lokaler Ordner zurückgesetzt."));
        QVERIFY(provider.folderPath().isEmpty());
        QVERIFY(!CloudBackupKeys::openStore()->contains(QLatin1String(CloudBackupKeys::localFolderPath)));
        // A second provider starts from the store alone, which shows that the folder is forgotten
        // beyond the object that signed out.
        LocalFolderProvider fresh;
        QVERIFY(fresh.folderPath().isEmpty());
    }

    // The expected reports are running totals after each piece of 65536 bytes, not piece sizes.
    // For 300000 bytes, four full pieces reach 262144 and the remaining 37856 bytes bring the last
    // report to 300000. One byte over a full piece costs a second report, and an empty file gives
    // none but still has to succeed.
    void uploadCopiesByteForByteInPieces_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("reports");
        QTest::newRow("empty") << qint64(0) << QList<qint64>{};
        QTest::newRow("one piece") << qint64(65536) << QList<qint64>{65536};
        QTest::newRow("two pieces") << qint64(65537) << QList<qint64>{65536, 65537};
        QTest::newRow("several") << qint64(300000) << QList<qint64>{65536, 131072, 196608, 262144, 300000};
    }
    void uploadCopiesByteForByteInPieces()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, reports);
        QTemporaryDir folder;
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("quelmon_data.json"));
        QVERIFY(writeBytes(source, pattern(size)));
        LocalFolderProvider provider;
        provider.setFolderPath(folder.path());
        const Outcome outcome = upload(provider, source, QStringLiteral("b.json"));
        QCOMPARE(outcome.results, 1);
        QVERIFY2(outcome.success, qPrintable(outcome.message));
        QCOMPARE(outcome.message, QStringLiteral("Sicherung erfolgreich: %1").arg(folder.filePath("b.json")));
        // Progress must match in number, order and value, so a changed piece size in the provider
        // means new numbers in the data rows.
        QCOMPARE(outcome.progress, reports);
        QVERIFY(sameBytes(source, folder.filePath("b.json")));

        // Back out again, through the same loop.
        const QString restored = work.filePath(QStringLiteral("restored.json"));
        const Outcome back = download(provider, QStringLiteral("b.json"), restored);
        QVERIFY2(back.success, qPrintable(back.message));
        QCOMPARE(back.message, QStringLiteral("Wiederherstellung erfolgreich: %1").arg(restored));
        QCOMPARE(back.progress, reports);
        QVERIFY(sameBytes(source, restored));
    }

    void uploadReplacesAnEarlierFileOfTheSameName()
    {
        QTemporaryDir folder;
        QTemporaryDir work;
        // The old content differs in length from the new one, so appending to it or overwriting
        // only its start would show in the comparison below.
        QVERIFY(writeBytes(folder.filePath("b.json"), "old"));
        QVERIFY(writeBytes(work.filePath("new.json"), "new content"));
        LocalFolderProvider provider;
        provider.setFolderPath(folder.path());
        QVERIFY(upload(provider, work.filePath("new.json"), QStringLiteral("b.json")).success);
        QCOMPARE(readBytes(folder.filePath("b.json")), QByteArray("new content"));
    }

    // Walks through the failures from the folder to the source to the destination. Each step
    // repairs the cause of the one before, so the next message can only come from the later check.
    void uploadFailuresAreReportedInTheirOrder()
    {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("d.json"));
        QVERIFY(writeBytes(source, "{}"));
        // A file where the folder should be.
        const QString notAFolder = work.filePath(QStringLiteral("plain-file"));
        QVERIFY(writeBytes(notAFolder, "x"));
        LocalFolderProvider provider;

        // No folder has been set yet, so the message ends after the colon with an empty path.
        Outcome outcome = upload(provider, source, QStringLiteral("b.json"));
        QCOMPARE(outcome.results, 1);
        QVERIFY(!outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Zielordner nicht konfiguriert oder nicht erreichbar: "));

        // The path exists but is a regular file, so existence alone must not be enough for a
        // target folder.
        provider.setFolderPath(notAFolder);
        outcome = upload(provider, source, QStringLiteral("b.json"));
        QVERIFY(!outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Zielordner nicht konfiguriert oder nicht erreichbar: %1").arg(notAFolder));

        // From here on the folder is usable, and the missing source is the only thing left to
        // complain about.
        provider.setFolderPath(work.path());
        outcome = upload(provider, work.filePath("missing.json"), QStringLiteral("b.json"));
        QCOMPARE(outcome.message, QStringLiteral("Quelldatei nicht gefunden: %1").arg(work.filePath("missing.json")));

        // The destination lies below a file: it cannot be opened.
        outcome = upload(provider, source, QStringLiteral("plain-file/b.json"));
        QVERIFY(!outcome.success);
        QCOMPARE(outcome.message, QStringLiteral("Zieldatei kann nicht geschrieben werden: %1 (Ein Teil des Pfads ist kein Ordner)")
                                      .arg(work.filePath("plain-file/b.json")));
    }

    // Needs the right to mount a tmpfs; without it the test fails at the mount check instead of
    // being skipped.
    void aFullDiskFailsTheCopyAndKeepsTheOldFile()
    {
        FullDisk disk;
        QVERIFY2(disk.isMounted(), "mounting a tmpfs needs root");
        const QString old = disk.path() + QStringLiteral("/b.json");
        // Has to be written before the disk is filled, as there would be no room for it
        // afterwards.
        QVERIFY(writeBytes(old, "earlier backup"));
        disk.fill();
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("d.json"));
        // 200000 bytes are more than three pieces of 65536 (196608), so the copy takes a fourth,
        // shorter one.
        QVERIFY(writeBytes(source, pattern(200000)));
        LocalFolderProvider provider;
        provider.setFolderPath(disk.path());

        Outcome outcome = upload(provider, source, QStringLiteral("b.json"));
        QCOMPARE(outcome.results, 1);
        QVERIFY(!outcome.success);
        const QString full = QStringLiteral(" (Nicht genug Speicherplatz auf dem Datenträger)");
        // The lack of space may show when the destination is opened or only when the data is
        // written and saved, so either message is accepted as long as it ends with the disk-full
        // reason.
        QVERIFY2(outcome.message == QStringLiteral("Fehler beim Speichern der Sicherung: %1").arg(old) + full
                     || outcome.message == QStringLiteral("Zieldatei kann nicht geschrieben werden: %1").arg(old) + full,
                 qPrintable(outcome.message));
        QCOMPARE(readBytes(old), QByteArray("earlier backup"));
        // A name that does not exist yet: here a failed copy must leave nothing behind, whereas
        // above it had to leave the old content.
        outcome = upload(provider, source, QStringLiteral("c.json"));
        QVERIFY(!outcome.success);
        QVERIFY(!QFileInfo::exists(disk.path() + QStringLiteral("/c.json")));

        // A restore into the full disk fails too and leaves no partial file.
        QTemporaryDir folder;
        QVERIFY(writeBytes(folder.filePath("x.json"), pattern(200000)));
        // The source now lies in an ordinary folder and only the target is on the full disk, so
        // the failure comes from writing the restored file.
        provider.setFolderPath(folder.path());
        const QString target = disk.path() + QStringLiteral("/restored.json");
        outcome = download(provider, QStringLiteral("x.json"), target);
        QVERIFY(!outcome.success);
        QVERIFY(!QFileInfo::exists(target));
    }

    void listsTheBackupKindsNewestFirst()
    {
        QTemporaryDir folder;
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        // The number serves twice, as the minutes added to the base time and as the file size in
        // bytes. The files that must not be listed include the two newest, at 50 and 60 minutes,
        // so either would show up at the head of the list. Upper-case endings are included because
        // they must be recognised as well.
        const QList<std::pair<QString, int>> files = {
            {"a.json", 10}, {"b.vzip", 30}, {"c.json", 20}, {"d.vzip", 20}, {"E.BAK", 40},
            {"OLD.JSON", 5}, {"notes.txt", 50}, {".hidden.json", 60},
            // Database forms cannot be restored into the data file: not offered.
            {"c.sqlite", 20}, {"d.db", 20}};
        for (const auto &[name, minutes] : files) {
            const QString path = folder.filePath(name);
            QVERIFY(writeBytes(path, QByteArray(minutes, 'x')));
            QFile file(path);
            // ReadWrite keeps the content, where WriteOnly would truncate it and lose the size.
            // The time is set after the bytes are written, because writing would move it to the
            // present again.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime));
        }
        LocalFolderProvider provider;
        provider.setFolderPath(folder.path());
        QSignalSpy list(&provider, &CloudBackupProvider::listFinished);
        provider.listBackups();
        QCOMPARE(list.count(), 1);
        QVERIFY(list.at(0).at(0).toBool());
        const auto entries = list.at(0).at(1).value<QList<CloudBackupEntry>>();
        QStringList names;
        for (const CloudBackupEntry &entry : entries) {
            names << entry.id;
            QCOMPARE(entry.name, entry.id);
            QCOMPARE(entry.providerId, QStringLiteral("local_folder"));
            QVERIFY(entry.created.isValid());
        }
        // Equal times in the order of their names.
        QCOMPARE(names, (QStringList{"E.BAK", "b.vzip", "c.json", "d.vzip", "a.json", "OLD.JSON"}));
        // E.BAK was created with 40 bytes, the same number as its minutes.
        QCOMPARE(entries.at(0).size, 40);
        QCOMPARE(list.at(0).at(2).toString(), QStringLiteral("6 Sicherungen gefunden."));
    }

    // Keeps two cases apart that both yield no entries: without a usable folder the listing fails,
    // while an existing empty folder is a success with a count of 0.
    void listingAnUnusableOrEmptyFolder()
    {
        LocalFolderProvider provider;
        QSignalSpy list(&provider, &CloudBackupProvider::listFinished);
        provider.listBackups();
        QCOMPARE(list.at(0).at(0).toBool(), false);
        QVERIFY(list.at(0).at(1).value<QList<CloudBackupEntry>>().isEmpty());
        QCOMPARE(list.at(0).at(2).toString(), QStringLiteral("Zielordner nicht konfiguriert oder nicht erreichbar."));

        QTemporaryDir folder;
        provider.setFolderPath(folder.path());
        provider.listBackups();
        QCOMPARE(list.at(1).at(0).toBool(), true);
        QCOMPARE(list.at(1).at(2).toString(), QStringLiteral("0 Sicherungen gefunden."));
    }

    void deletesABackup()
    {
        QTemporaryDir folder;
        QVERIFY(writeBytes(folder.filePath("x.json"), "{}"));
        LocalFolderProvider provider;
        provider.setFolderPath(folder.path());
        QSignalSpy deleted(&provider, &CloudBackupProvider::deleteFinished);
        provider.deleteBackup(QStringLiteral("x.json"));
        QCOMPARE(deleted.count(), 1);
        QVERIFY(deleted.at(0).at(0).toBool());
        QCOMPARE(deleted.at(0).at(1).toString(), QStringLiteral("Sicherung gelöscht: %1").arg(folder.filePath("x.json")));
        QVERIFY(!QFileInfo::exists(folder.filePath("x.json")));

        // The same name again: the file is gone now, so a repeated deletion has to report failure
        // and not a silent success.
        provider.deleteBackup(QStringLiteral("x.json"));
        QCOMPARE(deleted.at(1).at(0).toBool(), false);
        QCOMPARE(deleted.at(1).at(1).toString(),
                 QStringLiteral("Sicherungsdatei nicht gefunden: %1").arg(folder.filePath("x.json")));
    }

    // Unlike upload, download does not complain about the folder itself. The path is never
    // created, and the answer is still the one for a missing file, with the full path in it.
    void missingBackupsAreNotFoundAlsoWithoutAFolder()
    {
        QTemporaryDir work;
        const QString gone = work.filePath(QStringLiteral("gone"));
        LocalFolderProvider provider;
        provider.setFolderPath(gone);
        const Outcome outcome = download(provider, QStringLiteral("x.json"), work.filePath("r.json"));
        QCOMPARE(outcome.message, QStringLiteral("Sicherungsdatei nicht gefunden: %1").arg(gone + "/x.json"));
        QVERIFY(!QFileInfo::exists(work.filePath("r.json")));
    }

    // A name from the list comes from outside: it must not lead to a file
    // beyond the folder, nor to a file that is no backup.
    void refusesNamesThatLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../outside.json";
        QTest::newRow("sub-folder") << "sub/inside.json";
        QTest::newRow("backslash") << "sub\\inside.json";
        // Stands for a path that is known only once the temporary folder exists; the test body
        // replaces it.
        QTest::newRow("absolute") << "ABSOLUTE";
        QTest::newRow("drive") << "C:outside.json";
        // This file lies directly in the folder, so only its ending can be the reason for refusing
        // it.
        QTest::newRow("other kind") << "notes.txt";
    }
    // Tries each name with download and with deleteBackup. The files outside, in the sub-folder
    // and of the other kind really exist, so those refusals cannot be explained by a file that is
    // simply absent.
    void refusesNamesThatLeaveTheFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        QVERIFY(writeBytes(root.filePath("outside.json"), "{\"secret\":1}"));
        QVERIFY(writeBytes(folder + QStringLiteral("/sub/inside.json"), "{}"));
        QVERIFY(writeBytes(folder + QStringLiteral("/notes.txt"), "notes"));
        if (name == QLatin1String("ABSOLUTE"))
            name = root.filePath("outside.json");
        LocalFolderProvider provider;
        provider.setFolderPath(folder);

        const QString target = root.filePath(QStringLiteral("restored.json"));
        const Outcome outcome = download(provider, name, target);
        QCOMPARE(outcome.results, 1);
        QVERIFY(!outcome.success);
        // The message carries the name as given. An acceptable name whose file is missing is
        // reported with its full path instead, so this comparison also shows that the name itself
        // was turned down.
        QCOMPARE(outcome.message, QStringLiteral("Sicherungsdatei nicht gefunden: %1").arg(name));
        QVERIFY(!QFileInfo::exists(target));

        QSignalSpy deleted(&provider, &CloudBackupProvider::deleteFinished);
        provider.deleteBackup(name);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toBool(), false);
        QCOMPARE(deleted.at(0).at(1).toString(), QStringLiteral("Sicherungsdatei nicht gefunden: %1").arg(name));
        // All three files are checked whichever name was tried, since a misread name might delete
        // a different one.
        QVERIFY(QFileInfo::exists(root.filePath("outside.json")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/sub/inside.json")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestLocalFolderProvider)
#include "TestLocalFolderProvider.moc"
