/*
 * Keeps files and folders accessible to their owner only, through the process umask, the mode of
 * newly made folders, and the removal of group and other rights from existing paths. On Windows no
 * permissions are changed.
 */
#include "foundation/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace PrivateFiles {

void restrictProcessDefaults()
{
#ifndef Q_OS_WIN
    ::umask(077);
#endif
}

bool makeFolder(const QString &path)
{
    // The folders that are missing, from the innermost out.
    QStringList missing;
    // This has to run before mkpath, since afterwards new folders can't be told from old ones.
    // With only /a present, /a/b/c lists /a/b/c and then /a/b.
    for (QFileInfo info(QDir::cleanPath(QDir(path).absolutePath())); !info.exists();
         info = QFileInfo(info.absolutePath())) {
        missing << info.absoluteFilePath();
        if (info.isRoot() || info.absolutePath() == info.absoluteFilePath())
            break;
    }
    if (!QDir().mkpath(path))
        return false;
#ifdef Q_OS_WIN
    return true;
#else
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    bool ok = true;
    for (const QString &folder : missing)
        ok = QFile::setPermissions(folder, ownerOnly) && ok;
    return ok;
#endif
}

bool tighten(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // lstat looks at the link itself; chmod would follow it and change the target.
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    const mode_t mode = info.st_mode & 07777;
    if ((mode & 077) == 0)
        return true;
    // Owner bits stay as they were: 0644 becomes 0600, 0750 becomes 0700.
    return ::chmod(name.constData(), mode & 0700) == 0;
#endif
}

void tightenFolder(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    tighten(folder);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files)
        tighten(file.absoluteFilePath());
}

} // namespace PrivateFiles
