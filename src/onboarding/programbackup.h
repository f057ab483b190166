#pragma once

#include <QString>

// Copies the program's own files into a folder of their own under the
// backup root before an update: top-level program files by name pattern
// and the program file itself, every sub-folder with all it holds. Any
// file that cannot be copied fails the whole backup.
class ProgramBackup
{
public:
    // The per-user application data folder + "/backups".
    static QString defaultBackupRoot();

    // A new folder "backup_yyyyMMdd_hhmmss" (with "_2", "_3"... when that
    // name is taken) under backupRoot. On success *backupPath names it.
    static bool create(const QString &programDir, const QString &backupRoot, QString *backupPath,
                       QString *error = nullptr);
};
