#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DataStore;

// The timestamped copies of the data file that every auto-save leaves in
// the backup folder, and the rules around them: their names, the folder,
// the keep count, the auto-save interval, and the restore of the newest
// copy that holds data.
class BackupRotation
{
    Q_DECLARE_TR_FUNCTIONS(BackupRotation)

public:
    // "Quelmont_data_" + yyyy-MM-dd_hh-mm-ss + ".json"; from the second copy
    // of the same second on, "_2", "_3" … before ".json".
    static QString backupFileName(const QDateTime &when, int sequence = 1);
    // The pattern every reader lists the copies by.
    static QString namePattern();

    // The copies in one folder (plain files matching the pattern), newest
    // modification time first. A missing folder gives an empty list.
    static QFileInfoList listBackups(const QString &folder);
    // The copies of several folders merged (each file once), newest first.
    static QFileInfoList listBackups(const QStringList &folders);

    // The data folder's "backups", or "backup_path" of the backup settings
    // when that is not empty.
    static QString backupFolder(const QString &dataDir, const QVariantMap &backupSettings);
    // Every folder a restore looks in: the default one first, then a
    // configured "backup_path" (once, when it is another folder).
    static QStringList restoreFolders(const QString &dataDir, const QVariantMap &backupSettings);
    // "max_backups" when above 0, else 10.
    static int keepCount(const QVariantMap &backupSettings);
    // The auto-save interval in ms from "auto_backup" and "backup_interval";
    // 0 when auto-save is off. Less than a minute counts as five minutes, and
    // the interval never exceeds what a timer can hold.
    static int autoSaveIntervalMs(const QVariantMap &backupSettings);

    // A data file "holds data" when it has a room or a booking. Read in
    // pieces; false when it cannot be read, is no whole JSON object or
    // holds no data.
    static bool fileHoldsData(const QString &path);

    struct Result {
        bool ok = false;
        QString copyPath;      // the new copy, when made
        QStringList removed;   // copies pruned
        QString error;
    };
    // Copies the saved file byte for byte (owner-only) into the folder
    // (created when missing) under the name for `now`, never over an
    // existing copy (a sequence number follows), a piece at a time: on the
    // way it must prove one whole JSON object, and the copy read back must hold
    // its very bytes. Then deletes the oldest copies beyond `limit`. When
    // the saved file holds no data, a copy that holds data is never pruned:
    // an empty model must not push the last good copies out. Runs on any
    // thread; touches files only.
    static Result writeRotatingBackup(const QString &savedFile, const QString &folder, int limit,
                                      const QDateTime &now = QDateTime::currentDateTime());

    // For tests: runs with the copy's path once it is written, before it is
    // read back, so that a test can change what is read. Empty: none.
    using ReadBackHook = std::function<void(const QString &copyPath)>;
    static void setBeforeReadBack(ReadBackHook hook);

    // Loads the newest copy of the folders that reads and holds data into
    // the model. Returns its absolute path, or empty when none did (the
    // model is then unchanged).
    static QString restoreNewestReadable(DataStore &store, const QStringList &folders);

private:
    static Result writeBackupCopy(const QString &savedFile, const QString &folder, int limit, const QDateTime &now);
};
