#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The names under which backups are kept.
namespace BackupNames {

// "*.json", "*.vzip", "*.bak": what a backup folder lists, the forms a
// restore can put back as the data file. SQLite databases are not among
// them: the restore check reads only the data file's own forms.
QStringList filePatterns();

// "<base>_backup_<yyyyMMdd_HHmmss>.<suffix>"; a file without suffix gets json.
QString forFile(const QString &localPath, const QDateTime &when);

// `name` itself when it is not among `taken`, else "<stem>_2.<suffix>",
// "_3" and so on. Compared without regard to case, as on Windows.
QString unique(const QString &name, const QStringList &taken);

// Whether `name` is one that forFile or unique made: a backup this program
// wrote, not a file of the user's own.
bool isWrittenByService(const QString &name);

// A bare file name of one of the listed kinds: no folder part, no "..", no
// drive, not absolute. Names from outside are checked with it before they
// reach the file system.
bool isBareBackupName(const QString &name);

} // namespace BackupNames
