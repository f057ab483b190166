/*
 * Stores, fetches, lists and deletes backups as plain files in one folder. Both directions of a
 * transfer run through transfer(), which lets copyFile() do the work and outcome() word the
 * result, so they differ only in their texts. Copies run within the call: progress and finished
 * signals are emitted before upload() or download() returns. Fetching and deleting find their file
 * through existingBackup(), which accepts bare backup names only. The folder is checked at use,
 * not when it is set.
 */
#include "backup/localfolderprovider.h"

#include "foundation/backgroundsync.h"
#include "backup/backupnames.h"
#include "backup/chunkedcopy.h"
#include "foundation/fileerrortext.h"
#include "settings/cloudbackupkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace {

// Looks the text up in the service's translation context, where the texts of all providers are
// kept together; tr() would search under this class instead.
QString message(const char *text)
{
    return QCoreApplication::translate("CloudBackupService", text);
}

// Tells outcome() which text to use and which of the two paths to name.
enum class CopyResult { Copied, DestinationNotWritable, SourceNotReadable, Failed };

// Through a save file: the destination is replaced only by a complete copy.
// `reason` names what the system reported, in German.
CopyResult copyFile(const QString &sourcePath, const QString &destinationPath,
                    const ChunkedCopy::Progress &progress, QString &reason)
{
    // Unbuffered: the pieces are large already, a second copy through Qt's
    // buffers only costs time.
    QSaveFile destination(destinationPath);
    if (!destination.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // The destination is opened before the source, so when neither can be opened the
        // destination is the one reported.
        reason = FileErrorText::of(destination);
        return CopyResult::DestinationNotWritable;
    }
    // A copy of the data file: a new one is the owner's alone.
    if (!QFileInfo::exists(destinationPath))
        destination.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        reason = FileErrorText::of(source);
        // Drops the temporary file; a file already at the destination stays as it was.
        destination.cancelWriting();
        return CopyResult::SourceNotReadable;
    }
    // Every few dozen megabytes are synced while the next are copied, so
    // the save file's sync at the end has little left to do.
    BackgroundSync background(destination.handle());
    // Each step feeds the background sync first and then the caller, who may have passed no
    // progress function.
    const auto copiedSoFar = [&](qint64 done, qint64 total) {
        background.written(done);
        if (progress)
            progress(done, total);
    };
    // Cleared so that a code left by an earlier call is not taken for the reason of this copy.
    errno = 0;
    const bool copied = ChunkedCopy::copyFiles(source, destination, source.size(), copiedSoFar);
    // Saved at once, since close() and finish() below may change errno.
    const int code = errno;
    source.close();
    // Finished even after a failed copy and before the destination is committed or cancelled,
    // because it works on the destination's open handle.
    const bool synced = background.finish();
    const int syncCode = errno;
    if (!copied) {
        if (destination.error() != QFileDevice::NoError)
            reason = FileErrorText::of(destination, code);
        else if (source.error() != QFileDevice::NoError)
            reason = FileErrorText::of(source, code);
        else
            reason = message("Die Quelldatei endete vorzeitig");
        destination.cancelWriting();
        return CopyResult::Failed;
    }
    // The closing sync would not hear of a write-out that failed before.
    if (!synced) {
        reason = FileErrorText::forCode(syncCode);
        destination.cancelWriting();
        return CopyResult::Failed;
    }
    // Cleared again, so that only a code set during the commit can be passed on.
    errno = 0;
    if (destination.commit())
        return CopyResult::Copied;
    // Only a full disk (ENOSPC) or a file too large (EFBIG) is handed on as a code; for anything
    // else of() gets 0.
    reason = FileErrorText::of(destination, errno == ENOSPC || errno == EFBIG ? errno : 0);
    return CopyResult::Failed;
}

// "<text>: <path> (<reason>)"
QString failure(const char *text, const QString &path, const QString &reason)
{
    // The path goes in first and the reason is added as a separate piece: a path that itself
    // contains "%1" would otherwise swallow the reason.
    const QString named = message(text).arg(path);
    return reason.isEmpty() ? named : named + QStringLiteral(" (%1)").arg(reason);
}

// The texts in which saving a backup and restoring one differ.
struct CopyTexts
{
    const char *copied;
    const char *failed;
};

// Names the source only when that could not be read; the other results name the destination.
QString outcome(CopyResult result, const CopyTexts &texts, const QString &source, const QString &destination,
                const QString &reason)
{
    switch (result) {
    case CopyResult::Copied:
        return message(texts.copied).arg(destination);
    case CopyResult::DestinationNotWritable:
        return failure("Zieldatei kann nicht geschrieben werden: %1", destination, reason);
    case CopyResult::SourceNotReadable:
        return failure("Quelldatei kann nicht gelesen werden: %1", source, reason);
    // Leaves the switch for the direction's own failure text. With no default branch, the compiler
    // can warn when a new result is not handled.
    case CopyResult::Failed:
        break;
    }
    return failure(texts.failed, destination, reason);
}

// The two values a finished signal carries.
struct Transfer
{
    bool copied = false;
    QString text;
};

// Copies with progress and words the outcome in the direction's texts.
Transfer transfer(const QString &source, const QString &destination, const ChunkedCopy::Progress &progress,
                  const CopyTexts &texts)
{
    QString reason;
    const CopyResult result = copyFile(source, destination, progress, reason);
    return {result == CopyResult::Copied, outcome(result, texts, source, destination, reason)};
}

} // namespace

// Starts with the folder stored last; setFolderPath() later changes only the copy in memory.
LocalFolderProvider::LocalFolderProvider(QObject *parent)
    : CloudBackupProvider(parent)
{
    m_folderPath = CloudBackupKeys::openStore()->value(QLatin1String(CloudBackupKeys::localFolderPath)).toString();
}

// Looked up anew at each call, so a share that went away or came back is noticed.
bool LocalFolderProvider::isFolderUsable() const
{
    return !m_folderPath.isEmpty() && QFileInfo(m_folderPath).isDir();
}

QString LocalFolderProvider::pathInFolder(const QString &remoteName) const
{
    return QDir(m_folderPath).filePath(remoteName);
}

QString LocalFolderProvider::existingBackup(const QString &remoteName, QString &refusal) const
{
    // Only a backup of this folder may be reached: a name from outside must
    // not lead to any other file.
    if (!BackupNames::isBareBackupName(remoteName)) {
        refusal = message("Sicherungsdatei nicht gefunden: %1").arg(remoteName);
        return QString();
    }
    const QString path = pathInFolder(remoteName);
    // The first refusal repeats the bare name, this one gives the full path, which shows where the
    // backup was looked for.
    if (!QFileInfo(path).isFile()) {
        refusal = message("Sicherungsdatei nicht gefunden: %1").arg(path);
        return QString();
    }
    return path;
}

// There is nothing to sign in to; the answer only says whether the folder can be used now.
void LocalFolderProvider::authenticate()
{
    if (isFolderUsable())
        emit authFinished(true, message("Lokaler Ordner bereit."));
    else
        emit authFinished(false, message("Kein Zielordner konfiguriert oder Ordner existiert nicht."));
}

// Forgets the folder in memory and in the store, or the next start would read it back. The backups
// in it are not touched.
void LocalFolderProvider::signOut()
{
    m_folderPath.clear();
    CloudBackupKeys::openStore()->remove(QLatin1String(CloudBackupKeys::localFolderPath));
    emit authFinished(true, message("Lokaler Ordner zurückgesetzt."));
}

void LocalFolderProvider::upload(const QString &localPath, const QString &remoteName)
{
    if (!isFolderUsable()) {
        emit uploadFinished(false, message("Zielordner nicht konfiguriert oder nicht erreichbar: %1").arg(m_folderPath));
        return;
    }
    if (!QFileInfo(localPath).isFile()) {
        emit uploadFinished(false, message("Quelldatei nicht gefunden: %1").arg(localPath));
        return;
    }
    // The lambda passes the copy's progress on as this direction's signal; the texts are looked up
    // by message() only once the result is known.
    const Transfer moved = transfer(
        localPath, pathInFolder(remoteName), [this](qint64 done, qint64 total) { emit uploadProgress(done, total); },
        {"Sicherung erfolgreich: %1", "Fehler beim Speichern der Sicherung: %1"});
    emit uploadFinished(moved.copied, moved.text);
}

// Needs no folder test of its own: without a usable folder existingBackup() finds no file and
// supplies the refusal.
void LocalFolderProvider::download(const QString &remoteName, const QString &localPath)
{
    QString refusal;
    const QString source = existingBackup(remoteName, refusal);
    if (source.isEmpty()) {
        emit downloadFinished(false, refusal);
        return;
    }
    const Transfer moved = transfer(
        source, localPath, [this](qint64 done, qint64 total) { emit downloadProgress(done, total); },
        {"Wiederherstellung erfolgreich: %1", "Fehler beim Wiederherstellen: %1"});
    emit downloadFinished(moved.copied, moved.text);
}

void LocalFolderProvider::listBackups()
{
    if (!isFolderUsable()) {
        emit listFinished(false, {}, message("Zielordner nicht konfiguriert oder nicht erreichbar."));
        return;
    }
    QDir folder(m_folderPath);
    folder.setNameFilters(BackupNames::filePatterns());
    // Hidden entries stay out; QDir's name filters ignore case by default.
    QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    // The modification time is read once for each file and kept beside it, so the keys cannot
    // change while the sort compares them.
    std::vector<std::pair<QDateTime, QFileInfo>> sorted;
    sorted.reserve(size_t(files.size()));
    for (const QFileInfo &file : files)
        sorted.emplace_back(file.lastModified(), file);
    // Newest first; files with the same time go by name, so that the order is the same at each
    // listing, "a.json" before "b.json".
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second.fileName() < b.second.fileName();
    });
    QList<CloudBackupEntry> entries;
    entries.reserve(qsizetype(sorted.size()));
    for (const auto &[modified, file] : sorted) {
        CloudBackupEntry entry;
        entry.id = file.fileName();
        entry.name = entry.id;
        entry.size = file.size();
        // Not every file system reports a birth time; the modification time stands in. The order
        // above goes by modification alone, so a file copied into the folder can show a creation
        // date out of line with its neighbours.
        const QDateTime born = file.birthTime();
        entry.created = born.isValid() ? born : modified;
        entry.providerId = providerId();
        entries.append(entry);
    }
    // Calls translate() directly because the plural form behind %n needs the count, which
    // message() does not take.
    emit listFinished(true, entries, QCoreApplication::translate("CloudBackupService", "%n Sicherungen gefunden.", nullptr, int(entries.size())));
}

void LocalFolderProvider::deleteBackup(const QString &remoteName)
{
    QString refusal;
    const QString path = existingBackup(remoteName, refusal);
    if (path.isEmpty()) {
        emit deleteFinished(false, refusal);
        return;
    }
    if (QFile::remove(path))
        emit deleteFinished(true, message("Sicherung gelöscht: %1").arg(path));
    else
        emit deleteFinished(false, message("Sicherungsdatei konnte nicht gelöscht werden: %1").arg(path));
}
