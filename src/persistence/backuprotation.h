#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfoList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "persistence/writtenbytes.h"

class DataStore;
struct ModelData;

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
    // What the writer of the saved file knows of it.
    struct Saved {
        WrittenBytes bytes;
        bool holdsData = false;
    };
    // The same of a file no writer here gave an account of, from one read:
    // false with `error` when it cannot be read or is no whole JSON object.
    static bool describe(const QString &savedFile, Saved *saved, QString *error);
    // Content "holds data" when it has a room or a booking.
    static bool holdsData(const ModelData &content);

    // Copies the saved file byte for byte (owner-only) into the folder
    // (created when missing) under the name for `now`, never over an
    // existing copy (a sequence number follows), a piece at a time. The
    // bytes read must be the ones the writer wrote (`saved`: their size and
    // sum), else the copy is never put in place; the copy read back must
    // hold them too, else it is removed. Then deletes the oldest copies
    // beyond `limit`. When the saved file holds no data, a copy that holds
    // data is never pruned: an empty model must not push the last good
    // copies out. Runs on any thread; touches files only.
    static Result writeRotatingBackup(const QString &savedFile, const Saved &saved, const QString &folder,
                                      int limit, const QDateTime &now = QDateTime::currentDateTime());
    // The same for a saved file described first (see describe()).
    static Result writeRotatingBackup(const QString &savedFile, const QString &folder, int limit,
                                      const QDateTime &now = QDateTime::currentDateTime());

    // For tests: runs with the copy's path once it is written, before its
    // last piece is read back (a file of one piece: before any of it is),
    // so that a test can change what is read. Empty: none.
    using ReadBackHook = std::function<void(const QString &copyPath)>;
    static void setBeforeReadBack(ReadBackHook hook);

    // Loads the newest copy of the folders that reads and holds data into
    // the model. Returns its absolute path, or empty when none did (the
    // model is then unchanged).
    static QString restoreNewestReadable(DataStore &store, const QStringList &folders);

private:
    // `saved` null: the file is described first.
    static Result writeBackupCopy(const QString &savedFile, const Saved *saved, const QString &folder, int limit,
                                  const QDateTime &now);
};
