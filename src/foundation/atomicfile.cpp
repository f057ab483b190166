#include "foundation/atomicfile.h"

#include "foundation/fileerrortext.h"
#include "foundation/privatefiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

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
    QSaveFile file(path);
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
    errno = 0;
    if (!file.commit()) {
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
