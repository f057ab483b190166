#include "persistence/backuprotation.h"

#include "foundation/atomicfile.h"
#include "foundation/backgroundsync.h"
#include "foundation/fileerrortext.h"
#include "persistence/jsonoutline.h"
#include "persistence/jsonpersistence.h"
#include "persistence/readbehind.h"

#include "model/loadlimits.h"
#include "foundation/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const int kDefaultKeepCount = 10;
const qint64 kDefaultIntervalMs = 300000;

BackupRotation::ReadBackHook &readBackHook()
{
    static BackupRotation::ReadBackHook hook;
    return hook;
}

#ifdef Q_OS_LINUX
enum class Unnamed { Made, Refused, Unavailable };

// The copy made by the kernel into a file of the folder that has no name
// yet (as `cp` copies: the bytes never pass through here), read back
// once while the disk writes it, and named only when it holds what the
// writer wrote. A copy cut off by a crash or found wrong is never seen in
// the folder. Unavailable where the system or file system lacks a part of
// it; nothing is then left behind.
Unnamed copyUnnamed(QFile &source, const WrittenBytes &written, const QString &folder, const QDateTime &now,
                    QString *copyPath, QString *error)
{
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (!procFds || source.handle() < 0)
        return Unnamed::Unavailable;
    const QByteArray folderName = QFile::encodeName(folder);
    const int out = ::open(folderName.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (out < 0)
        return Unnamed::Unavailable;
    struct Close {
        int handle;
        ~Close() { ::close(handle); }
    } closeOut{out};
    // Owner-only whatever the process's mask.
    ::fchmod(out, 0600);
    const QString linked = QStringLiteral("/proc/self/fd/%1").arg(out);
    const QString sourcePath = source.fileName();

    QString name = QDir(folder).filePath(BackupRotation::backupFileName(now));
    const auto refuse = [&](int code) {
        *error = BackupRotation::tr("Backup-Kopie konnte nicht angelegt werden: %1 (%2)")
                     .arg(name, FileErrorText::forCode(code));
        return Unnamed::Refused;
    };
    loff_t from = 0;
    loff_t to = 0;
    // Synced on the way, so that the closing sync finds little left, and
    // read back on the way, so that only the last piece is read after it.
    BackgroundSync background(out);
    ReadBehind readBehind(out);
    for (;;) {
        const ssize_t copied = ::copy_file_range(source.handle(), &from, out, &to, size_t(WriteBehind::kPiece), 0);
        if (copied < 0) {
            const int code = errno;
            if (code == EINTR)
                continue;
            if (code == EXDEV || code == ENOSYS || code == EINVAL || code == EOPNOTSUPP || code == EBADF)
                return Unnamed::Unavailable;
            return refuse(code);
        }
        if (copied == 0)
            break;
        background.written(to);
        readBehind.written(to);
    }

    if (const BackupRotation::ReadBackHook &hook = readBackHook())
        hook(linked);
    // Read back while the disk still writes; the sync then waits for
    // little more than the last pieces.
    WrittenBytes readBack;
    const bool read = readBehind.finish(&readBack);
    if (!read || readBack != written) {
        // The source changed since its writer wrote it, or the copy reads
        // back otherwise: which of them is told apart only here.
        WrittenBytes source;
        if (WrittenBytes::ofFile(sourcePath, &source) && source != written)
            *error = BackupRotation::tr("Gespeicherte Datei hat sich seit dem Schreiben verändert: %1")
                         .arg(sourcePath);
        else
            *error = BackupRotation::tr("Backup-Kopie stimmt nicht mit der gespeicherten Datei überein: %1").arg(name);
        return Unnamed::Refused;
    }
    // A write-out that failed on the way is told only to the sync that saw it.
    if (!background.finish() || ::fsync(out) != 0)
        return refuse(errno);

    // Never over an existing copy: a copy of the same second gets the
    // next sequence number.
    const QByteArray linkedName = QFile::encodeName(linked);
    for (int sequence = 2;; ++sequence) {
        const QByteArray target = QFile::encodeName(name);
        if (::linkat(AT_FDCWD, linkedName.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST)
            return refuse(errno);
        name = QDir(folder).filePath(BackupRotation::backupFileName(now, sequence));
    }
    *copyPath = name;
    return Unnamed::Made;
}
#endif

bool newerFirst(const QFileInfo &a, const QFileInfo &b)
{
    return a.lastModified() > b.lastModified();
}

} // namespace

void BackupRotation::setBeforeReadBack(ReadBackHook hook)
{
    readBackHook() = std::move(hook);
}

QString BackupRotation::backupFileName(const QDateTime &when, int sequence)
{
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    return QStringLiteral("Quelmont_data_") + stamp
           + (sequence > 1 ? QLatin1Char('_') + QString::number(sequence) : QString()) + QStringLiteral(".json");
}

QString BackupRotation::namePattern()
{
    return QStringLiteral("Quelmont_data_*.json");
}

QFileInfoList BackupRotation::listBackups(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    // Not from an initializer list: its allocation goes unchecked.
    return dir.entryInfoList(QStringList(namePattern()), QDir::Files, QDir::Time);
}

QFileInfoList BackupRotation::listBackups(const QStringList &folders)
{
    QFileInfoList all;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        for (const QFileInfo &info : listBackups(folder)) {
            const QString key = info.canonicalFilePath();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            all << info;
        }
    }
    std::stable_sort(all.begin(), all.end(), newerFirst);
    return all;
}

QString BackupRotation::backupFolder(const QString &dataDir, const QVariantMap &backupSettings)
{
    const QString configured = backupSettings.value(QStringLiteral("backup_path")).toString();
    if (!configured.isEmpty())
        return configured;
    return dataDir + QStringLiteral("/backups");
}

QStringList BackupRotation::restoreFolders(const QString &dataDir, const QVariantMap &backupSettings)
{
    QStringList folders{dataDir + QStringLiteral("/backups")};
    const QString configured = backupSettings.value(QStringLiteral("backup_path")).toString();
    if (!configured.isEmpty()
        && QDir::cleanPath(QDir(configured).absolutePath()) != QDir::cleanPath(QDir(folders.first()).absolutePath()))
        folders << configured;
    return folders;
}

int BackupRotation::keepCount(const QVariantMap &backupSettings)
{
    const int limit = backupSettings.value(QStringLiteral("max_backups"), kDefaultKeepCount).toInt();
    return limit > 0 ? limit : kDefaultKeepCount;
}

int BackupRotation::autoSaveIntervalMs(const QVariantMap &backupSettings)
{
    if (!backupSettings.value(QStringLiteral("auto_backup"), true).toBool())
        return 0;
    const qint64 minutes = backupSettings.value(QStringLiteral("backup_interval"), 5).toLongLong();
    qint64 ms = minutes * 60000;
    if (minutes <= 0 || ms < 60000)
        ms = kDefaultIntervalMs;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

bool BackupRotation::fileHoldsData(const QString &path)
{
    JsonOutline outline;
    return JsonOutline::ofFile(path, &outline) && outline.isWholeObject() && outline.holdsData();
}

namespace {

// Deletes the oldest copies beyond `limit`, never the one just made.
bool pruneOldest(BackupRotation::Result &result, const QString &folder, int limit, bool savedHoldsData)
{
    const QString copyPath = result.copyPath;
    QFileInfoList copies = BackupRotation::listBackups(folder);
    std::reverse(copies.begin(), copies.end()); // oldest first
    int excess = int(copies.size()) - std::max(limit, 1);
    for (const QFileInfo &copy : copies) {
        if (excess <= 0)
            break;
        if (copy.absoluteFilePath() == QFileInfo(copyPath).absoluteFilePath())
            continue;
        if (!savedHoldsData && BackupRotation::fileHoldsData(copy.absoluteFilePath()))
            continue;
        // A copy that cannot be deleted stays; the next one is tried.
        if (QFile::remove(copy.absoluteFilePath()))
            result.removed << copy.absoluteFilePath();
        --excess;
    }
    return true;
}

} // namespace

bool BackupRotation::holdsData(const ModelData &content)
{
    return !content.rooms.isEmpty() || !content.bookings.isEmpty();
}

bool BackupRotation::describe(const QString &savedFile, Saved *saved, QString *error)
{
    QFile source(savedFile);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = tr("Gespeicherte Datei kann nicht gelesen werden: %1 (%2)").arg(savedFile, FileErrorText::of(source));
        return false;
    }
    JsonOutline outline;
    Saved read;
    QString reason;
    const auto take = [&](const char *data, qint64 length) {
        outline.feed(data, length);
        read.bytes.add(data, length);
        return true;
    };
    if (!WrittenBytes::readPieces(source, take, &reason)) {
        *error = tr("Gespeicherte Datei kann nicht gelesen werden: %1 (%2)").arg(savedFile, reason);
        return false;
    }
    if (!outline.isWholeObject()) {
        *error = tr("Gespeicherte Datei ist kein gültiges JSON: %1").arg(savedFile);
        return false;
    }
    read.holdsData = outline.holdsData();
    *saved = read;
    return true;
}

BackupRotation::Result BackupRotation::writeRotatingBackup(const QString &savedFile, const Saved &saved,
                                                           const QString &folder, int limit, const QDateTime &now)
{
    return LoadLimits::guarded([&] { return writeBackupCopy(savedFile, &saved, folder, limit, now); },
                               [&] {
                                   // A copy in the making was cancelled; the copies there stay as they were.
                                   Result result;
                                   result.error = LoadLimits::outOfMemoryForSave(folder);
                                   return result;
                               });
}

BackupRotation::Result BackupRotation::writeRotatingBackup(const QString &savedFile, const QString &folder,
                                                           int limit, const QDateTime &now)
{
    return LoadLimits::guarded([&] { return writeBackupCopy(savedFile, nullptr, folder, limit, now); },
                               [&] {
                                   Result result;
                                   result.error = LoadLimits::outOfMemoryForSave(folder);
                                   return result;
                               });
}

BackupRotation::Result BackupRotation::writeBackupCopy(const QString &savedFile, const Saved *given,
                                                       const QString &folder, int limit, const QDateTime &now)
{
    Result result;
    errno = 0;
    if (!PrivateFiles::makeFolder(folder)) {
        const QString reason = FileErrorText::forCode(errno);
        result.error = tr("Backup-Ordner konnte nicht angelegt werden: %1").arg(folder)
                       + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
        return result;
    }
    Saved described;
    if (!given && !describe(savedFile, &described, &result.error))
        return result;
    const Saved &saved = given ? *given : described;
    // The copy is made; pruning that runs out of memory stops, and the
    // next backup prunes again.
    const auto pruned = [&] {
        result.ok = true;
        LoadLimits::guarded([&] { return pruneOldest(result, folder, limit, saved.holdsData); }, [] { return false; });
        return result;
    };
    // Copied a piece at a time and summed on the way: a large house needs
    // no second document in memory, and no second parse. The writer's sum
    // stands for the whole object it wrote, so a saved file cut off or
    // changed since is never copied into place.
    QFile source(savedFile);
    if (!source.open(QIODevice::ReadOnly)) {
        result.error = tr("Gespeicherte Datei kann nicht gelesen werden: %1 (%2)")
                           .arg(savedFile, FileErrorText::of(source));
        return result;
    }

#ifdef Q_OS_LINUX
    switch (copyUnnamed(source, saved.bytes, folder, now, &result.copyPath, &result.error)) {
    case Unnamed::Made:
        return pruned();
    case Unnamed::Refused:
        return result;
    case Unnamed::Unavailable:
        result.error.clear();
        break;
    }
#endif
    // A copy made in the same second is never written over: the next one
    // gets a sequence number. The writer makes the copy owner-only and
    // names why it failed (a full disk, missing rights).
    int sequence = 1;
    QString copyPath = QDir(folder).filePath(backupFileName(now));
    while (QFileInfo::exists(copyPath))
        copyPath = QDir(folder).filePath(backupFileName(now, ++sequence));
    QString sourceError;
    const auto copyPieces = [&](QIODevice &out, QString *why) {
        WrittenBytes copied;
        bool written = true;
        const auto take = [&](const char *data, qint64 length) {
            copied.add(data, length);
            // The writer starts the disk on what it holds as it goes.
            written = AtomicFile::writeAll(out, QByteArray::fromRawData(data, length), why);
            return written;
        };
        QString reason;
        if (!WrittenBytes::readPieces(source, take, &reason)) {
            if (written)
                sourceError = tr("Gespeicherte Datei kann nicht gelesen werden: %1 (%2)").arg(savedFile, reason);
            return false;
        }
        if (copied != saved.bytes) {
            sourceError = tr("Gespeicherte Datei hat sich seit dem Schreiben verändert: %1").arg(savedFile);
            return false;
        }
        return true;
    };
    // The copy did not exist; should memory run out once it does, it goes
    // again, removed without allocating.
    const QByteArray copyName = QFile::encodeName(copyPath);
    try {
        QString reason;
        if (!AtomicFile::writeStreamed(copyPath, copyPieces, &reason)) {
            result.error = sourceError.isEmpty() ? tr("Backup-Kopie konnte nicht angelegt werden: %1").arg(reason)
                                                 : sourceError;
            return result;
        }
        if (const ReadBackHook &hook = readBackHook())
            hook(copyPath);
        // The copy as it lies in the folder, once, against what was written.
        WrittenBytes readBack;
        if (!WrittenBytes::ofFile(copyPath, &readBack) || readBack != saved.bytes) {
            QFile::remove(copyPath);
            result.error = tr("Backup-Kopie stimmt nicht mit der gespeicherten Datei überein: %1").arg(copyPath);
            return result;
        }
        result.copyPath = copyPath;
    } catch (...) {
        std::remove(copyName.constData());
        throw;
    }
    return pruned();
}

QString BackupRotation::restoreNewestReadable(DataStore &store, const QStringList &folders)
{
    for (const QFileInfo &copy : listBackups(folders)) {
        const QString path = copy.absoluteFilePath();
        // Parsed once, checked, then moved in: the model changes only for a
        // copy that holds data.
        ModelData content;
        QString error;
        if (!JsonPersistence::readContentFile(path, content, error, store.secretCodec().get()))
            continue;
        if (!holdsData(content) || !JsonPersistence::idRangeError(content).isEmpty())
            continue;
        const bool committed = LoadLimits::guarded(
            [&] {
                JsonPersistence::commit(store, std::move(content), path);
                return true;
            },
            [] { return false; });
        if (!committed) {
            // The model kept what it held; an older copy is no smaller.
            store.setLastError(LoadLimits::outOfMemory(path));
            return QString();
        }
        return path;
    }
    return QString();
}
