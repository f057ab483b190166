/*
 * Copies a program folder into a newly made backup folder. create() makes the target, copies the
 * selected top-level files itself and hands the sub-folders to copyTree(), which calls itself for
 * deeper levels. The first failure ends the run: the helpers return false upwards, and the error
 * text set where it happened reaches the caller.
 */
#include "onboarding/programbackup.h"
#include "foundation/privatefiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool failWith(QString *error, const QString &text)
{
    // Callers may pass null when they do not want the text; the constant false lets them fail in
    // one return statement.
    if (error)
        *error = text;
    return false;
}

bool copyFile(const QString &from, const QString &to, QString *error)
{
    // QFile::copy() does not overwrite, so an existing target counts as a failure.
    if (!QFile::copy(from, to))
        return failWith(error, QStringLiteral("cannot copy %1").arg(from));
    return true;
}

// Everything below folder, sub-folders included; links are not followed.
bool copyTree(const QString &from, const QString &to, QString *error)
{
    if (!PrivateFiles::makeFolder(to))
        return failWith(error, QStringLiteral("cannot create %1").arg(to));
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Tested before isDir(), which follows links: a link to a parent folder would otherwise
        // make the recursion run in circles.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target, error))
                return false;
        } else if (!copyFile(entry.filePath(), target, error)) {
            return false;
        }
    }
    return true;
}

} // namespace

QString ProgramBackup::defaultBackupRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups");
}

bool ProgramBackup::create(const QString &programDir, const QString &backupRoot, QString *backupPath, QString *error)
{
    if (!PrivateFiles::makeFolder(backupRoot))
        return failWith(error, QStringLiteral("cannot create %1").arg(backupRoot));
    // Its own folder every time, also for two runs within one second.
    const QString base = backupRoot + QStringLiteral("/backup_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString folder = base;
    // mkdir() fails on an existing folder, so it tests and claims the name in one step. If
    // "backup_20250102_030405" is taken, "_2" is tried, then "_3", up to "_999". A failure without
    // an existing folder, such as missing rights, ends the loop at once.
    for (int n = 2; !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); ++n) {
        if (QFileInfo::exists(folder) && n < 1000)
            folder = base + QStringLiteral("_%1").arg(n);
        else
            return failWith(error, QStringLiteral("cannot create %1").arg(folder));
    }

    // The program file is matched by its own name as well, since it has no ".exe" suffix on Linux
    // or macOS.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QDir source(programDir);
    const QStringList patterns{QStringLiteral("*.exe"), QStringLiteral("*.dll"), QStringLiteral("*.qm"),
                               QStringLiteral("*.json"), QStringLiteral("*.txt")};
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink() || (!QDir::match(patterns, entry.fileName()) && entry.fileName() != program))
            continue;
        if (!copyFile(entry.filePath(), folder + QLatin1Char('/') + entry.fileName(), error))
            return false;
    }
    for (const QFileInfo &entry : source.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue;
        if (!copyTree(entry.filePath(), folder + QLatin1Char('/') + entry.fileName(), error))
            return false;
    }
    // Set last, so the caller does not receive the path of an incomplete backup.
    if (backupPath)
        *backupPath = folder;
    return true;
}
