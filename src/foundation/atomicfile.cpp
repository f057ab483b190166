#include "foundation/atomicfile.h"

#include "foundation/fileerrortext.h"
#include "foundation/privatefiles.h"
#include "foundation/writebehind.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_LINUX
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// A save file that has the disk start on what it holds as it goes.
class WriteBackSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 written = QSaveFile::writeData(data, length);
        if (written > 0) {
            m_written += written;
            m_behind.written(handle(), m_written);
        }
        return written;
    }

private:
    qint64 m_written = 0;
    WriteBehind m_behind;
};

// The errors that mean the medium has no room for the bytes; only these
// are trusted from errno after a failed commit, which also syncs.
bool isSpaceError(int code)
{
    return code == ENOSPC || code == EFBIG
#ifdef EDQUOT
           || code == EDQUOT
#endif
        ;
}

// What QSaveFile writes into, held by a handle of its own: QSaveFile lets
// go of it before it gives it its name, so one that runs out of memory on
// the way leaves it behind under a name of its own. Found again by its
// inode beside the target and removed, unless it is the target.
class HeldTemporary
{
public:
    HeldTemporary(int handle, const QByteArray &target)
    {
#ifdef Q_OS_LINUX
        if (handle >= 0 && size_t(target.size()) < sizeof m_target) {
            std::memcpy(m_target, target.constData(), size_t(target.size()));
            m_held = ::dup(handle);
        }
#else
        Q_UNUSED(handle);
        Q_UNUSED(target);
#endif
    }
    ~HeldTemporary()
    {
#ifdef Q_OS_LINUX
        if (m_held >= 0)
            ::close(m_held);
#endif
    }
    HeldTemporary(const HeldTemporary &) = delete;
    HeldTemporary &operator=(const HeldTemporary &) = delete;

    void removeIfLeft() const
    {
#ifdef Q_OS_LINUX
        struct stat mine;
        struct stat other;
        if (m_held < 0 || ::fstat(m_held, &mine) != 0 || mine.st_nlink == 0)
            return; // no name: gone with the last handle
        if (::stat(m_target, &other) == 0 && other.st_dev == mine.st_dev && other.st_ino == mine.st_ino)
            return; // in place already
        // Given its name by a link, which the handle does not show: looked
        // for beside the target by its inode.
        char folder[PATH_MAX];
        std::memcpy(folder, m_target, sizeof folder);
        char *slash = std::strrchr(folder, '/');
        if (!slash)
            return;
        *(slash == folder ? slash + 1 : slash) = '\0';
        DIR *dir = ::opendir(folder);
        if (!dir)
            return;
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_ino != mine.st_ino)
                continue;
            if (::fstatat(::dirfd(dir), entry->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0
                && other.st_dev == mine.st_dev && other.st_ino == mine.st_ino) {
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
                break;
            }
        }
        ::closedir(dir);
#endif
    }

private:
#ifdef Q_OS_LINUX
    int m_held = -1;
    char m_target[PATH_MAX] = {};
#endif
};

} // namespace

QString AtomicFile::systemErrorText(int code)
{
    return FileErrorText::forCode(code);
}

namespace {

QString deviceReason(const QIODevice &device)
{
    if (const auto *file = qobject_cast<const QFileDevice *>(&device))
        return FileErrorText::of(*file);
    return device.errorString();
}

} // namespace

bool AtomicFile::writeAll(QIODevice &device, const QByteArray &data, QString *reason)
{
    // Qt reports a cut-off write as a success with fewer bytes and keeps
    // no error for it; writing the rest makes the system say why.
    qint64 done = 0;
    while (done < data.size()) {
        errno = 0;
        const qint64 written = device.write(data.constData() + done, data.size() - done);
        int code = errno;
#ifdef Q_OS_WIN
        // Windows reports a full disk through its own error numbers.
        const DWORD windowsError = GetLastError();
        if (written <= 0 && (windowsError == ERROR_DISK_FULL || windowsError == ERROR_HANDLE_DISK_FULL))
            code = ENOSPC;
#endif
        if (written <= 0) {
            if (reason)
                *reason = code != 0 ? systemErrorText(code) : deviceReason(device);
            return false;
        }
        done += written;
    }
    return true;
}

bool AtomicFile::write(const QString &path, const QByteArray &data, QString *error,
                       QIODevice::OpenMode extraMode)
{
    return writeStreamed(
        path, [&data](QIODevice &device, QString *reason) { return writeAll(device, data, reason); }, error,
        extraMode);
}

bool AtomicFile::writeStreamed(const QString &path, const Producer &produce, QString *error,
                               QIODevice::OpenMode extraMode)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    const bool isNew = !QFileInfo::exists(path);
    WriteBackSaveFile file(path);
    // Unbuffered, so that a write that fails (disk full, a size limit)
    // fails here with the system's reason, not later at a flush.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | extraMode)) {
        // QSaveFile words a folder in the way, and an existing file on a
        // read-only disk or without rights, with messages of its own that
        // carry no cause; the system's number still does.
        const int code = errno;
        return fail(QCoreApplication::translate("AtomicFile", "Datei konnte nicht zum Schreiben geöffnet werden: %1 (%2)")
                        .arg(path, QFileInfo(path).isDir() ? FileErrorText::forCode(EISDIR)
                                                           : FileErrorText::of(file, code)));
    }
    // QSaveFile gives a replaced file's permissions to the new copy; a new
    // file would get the process's defaults, often readable by everyone.
    // Set before any byte is written.
    if (isNew)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString reason;
    if (!produce(file, &reason) || !file.flush()) {
        if (reason.isEmpty())
            reason = FileErrorText::of(file);
        file.cancelWriting();
        return fail(QCoreApplication::translate("AtomicFile", "Datei konnte nicht geschrieben werden: %1 (%2)")
                        .arg(path, reason));
    }
    const HeldTemporary temporary(file.handle(), QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    bool committed = false;
    errno = 0;
    try {
        committed = file.commit();
    } catch (...) {
        temporary.removeIfLeft();
        throw;
    }
    if (!committed) {
        // Some file systems only find out at the final sync that the disk is full.
        const int code = errno;
        return fail(QCoreApplication::translate("AtomicFile", "Datei konnte nicht gespeichert werden: %1 (%2)")
                        .arg(path, FileErrorText::of(file, isSpaceError(code) ? code : 0)));
    }
    if (error)
        error->clear();
    return true;
}

QString AtomicFile::moveAside(const QString &path)
{
    if (!QFile::exists(path))
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // QFile::rename never replaces an existing file.
    return QFile::rename(path, target) ? target : QString();
}
