#include "onboarding/updateunpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <private/qzipreader_p.h>

namespace {

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool UpdateUnpacker::isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    // "C:" and the like, also in the middle of a first segment.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (segment == QLatin1String("..") || segment.contains(QLatin1Char(':')))
            return false;
    }
    return true;
}

bool UpdateUnpacker::extract(const QString &zipPath, const QString &destination, QString *error) const
{
    QZipReader zip(zipPath);
    if (!zip.isReadable() || zip.status() != QZipReader::NoError)
        return failWith(error, QStringLiteral("cannot read %1").arg(zipPath));
    const QList<QZipReader::FileInfo> entries = zip.fileInfoList();
    if (entries.isEmpty())
        return failWith(error, QStringLiteral("empty archive"));
    if (entries.size() > m_maxEntries)
        return failWith(error, QStringLiteral("%1 entries, at most %2").arg(entries.size()).arg(m_maxEntries));

    if (!QDir().mkpath(destination))
        return failWith(error, QStringLiteral("cannot create %1").arg(destination));
    const QString root = QDir(QFileInfo(destination).canonicalFilePath()).absolutePath();
    if (root.isEmpty())
        return failWith(error, QStringLiteral("cannot create %1").arg(destination));

    // Every entry is checked before anything is written.
    qint64 total = 0;
    for (const QZipReader::FileInfo &entry : entries) {
        if (entry.isSymLink)
            return failWith(error, QStringLiteral("symbolic link %1").arg(entry.filePath));
        if (!isSafeEntryName(entry.filePath))
            return failWith(error, QStringLiteral("unsafe name %1").arg(entry.filePath));
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + entry.filePath);
        if (!target.startsWith(root + QLatin1Char('/')))
            return failWith(error, QStringLiteral("%1 leaves the destination").arg(entry.filePath));
        if (entry.size < 0 || entry.size > m_maxBytes - total)
            return failWith(error, QStringLiteral("more than %1 bytes unpacked").arg(m_maxBytes));
        total += entry.size;
    }

    for (const QZipReader::FileInfo &entry : entries) {
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + entry.filePath);
        if (entry.isDir) {
            if (!QDir().mkpath(target))
                return failWith(error, QStringLiteral("cannot create %1").arg(target));
            continue;
        }
        if (!entry.isFile)
            return failWith(error, QStringLiteral("unsupported entry %1").arg(entry.filePath));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return failWith(error, QStringLiteral("cannot create %1").arg(QFileInfo(target).absolutePath()));
        const QByteArray data = zip.fileData(entry.filePath);
        // The sizes checked above must be the sizes found.
        if (data.size() != entry.size)
            return failWith(error, QStringLiteral("%1 is damaged").arg(entry.filePath));
        QFile file(target);
        // NewOnly: an entry never overwrites (or follows) what is already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size() || !file.flush())
            return failWith(error, QStringLiteral("cannot write %1").arg(target));
    }
    return true;
}
