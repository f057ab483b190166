#include "persistence/backuprotation.h"

#include "foundation/atomicfile.h"
#include "foundation/fileerrortext.h"
#include "persistence/jsonpersistence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

const int kDefaultKeepCount = 10;
const qint64 kDefaultIntervalMs = 300000;

QJsonObject parseRoot(const QByteArray &bytes, bool *ok)
{
    *ok = false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    *ok = true;
    return document.object();
}

QJsonObject readRoot(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return parseRoot(file.readAll(), ok);
}

bool newerFirst(const QFileInfo &a, const QFileInfo &b)
{
    return a.lastModified() > b.lastModified();
}

} // namespace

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
    return dir.entryInfoList({namePattern()}, QDir::Files, QDir::Time);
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

bool BackupRotation::holdsData(const QJsonObject &root)
{
    return !root.value(QStringLiteral("rooms")).toArray().isEmpty()
           || !root.value(QStringLiteral("bookings")).toArray().isEmpty();
}

bool BackupRotation::fileHoldsData(const QString &path)
{
    bool ok = false;
    const QJsonObject root = readRoot(path, &ok);
    return ok && holdsData(root);
}

BackupRotation::Result BackupRotation::writeRotatingBackup(const QString &savedFile, const QString &folder,
                                                           int limit, const QDateTime &now)
{
    Result result;
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const QString reason = FileErrorText::forCode(errno);
        result.error = tr("Backup-Ordner konnte nicht angelegt werden: %1").arg(folder)
                       + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
        return result;
    }
    // Read once, checked, and the same bytes copied.
    QFile source(savedFile);
    if (!source.open(QIODevice::ReadOnly)) {
        result.error = tr("Gespeicherte Datei kann nicht gelesen werden: %1 (%2)")
                           .arg(savedFile, FileErrorText::of(source));
        return result;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        result.error = tr("Gespeicherte Datei kann nicht gelesen werden: %1 (%2)")
                           .arg(savedFile, FileErrorText::of(source));
        return result;
    }
    bool readable = false;
    const QJsonObject saved = parseRoot(bytes, &readable);
    if (!readable) {
        result.error = tr("Gespeicherte Datei ist kein gültiges JSON: %1").arg(savedFile);
        return result;
    }
    const bool savedHoldsData = holdsData(saved);

    // A copy made in the same second is never written over: the next one
    // gets a sequence number. The writer makes the copy owner-only and
    // names why it failed (a full disk, missing rights).
    int sequence = 1;
    QString copyPath = QDir(folder).filePath(backupFileName(now));
    while (QFileInfo::exists(copyPath))
        copyPath = QDir(folder).filePath(backupFileName(now, ++sequence));
    QString reason;
    if (!AtomicFile::write(copyPath, bytes, &reason)) {
        result.error = tr("Backup-Kopie konnte nicht angelegt werden: %1").arg(reason);
        return result;
    }
    result.copyPath = copyPath;
    result.ok = true;

    QFileInfoList copies = listBackups(folder);
    std::reverse(copies.begin(), copies.end()); // oldest first
    int excess = int(copies.size()) - std::max(limit, 1);
    for (const QFileInfo &copy : copies) {
        if (excess <= 0)
            break;
        if (copy.absoluteFilePath() == QFileInfo(copyPath).absoluteFilePath())
            continue;
        if (!savedHoldsData && fileHoldsData(copy.absoluteFilePath()))
            continue;
        // A copy that cannot be deleted stays; the next one is tried.
        if (QFile::remove(copy.absoluteFilePath()))
            result.removed << copy.absoluteFilePath();
        --excess;
    }
    return result;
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
        if ((content.rooms.isEmpty() && content.bookings.isEmpty())
            || !JsonPersistence::idRangeError(content).isEmpty())
            continue;
        JsonPersistence::commit(store, std::move(content), path);
        return path;
    }
    return QString();
}
