/*
 * Unpacks a zip archive in two passes over one open handle. The first pass checks the type, name,
 * target path and announced size of each entry and collects the accepted ones in a list; the
 * second creates the folders and inflates the files from that list. The destination folder itself
 * is made before the first pass, because the path check needs its resolved name. Failures leave
 * through refuse(), and the archive and entry handles close themselves on each return.
 */
#include "onboarding/updateunpacker.h"
#include "foundation/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace {

bool refuse(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// zip_discard() closes without writing anything back, which suits an archive opened for reading
// only.
struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

bool isSymbolicLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return true; // unknown counts as unsafe
    // Archives made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 >> 16 is 0xA1FF,
    // octal 120777, which is a link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

} // namespace

// Segments are split at '/' only, so a backslash, which Windows also takes as a separator, must be
// refused first: "a\..\..\b" would otherwise count as one harmless segment. Only a whole ".."
// segment is refused; "a..b" passes.
bool UpdateUnpacker::isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    // "C:" and the like; a colon has no place in a program file's name.
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (segment == QLatin1String("..") || segment.contains(QLatin1Char(':')))
            return false;
    }
    return true;
}

bool UpdateUnpacker::extract(const QString &zipPath, const QString &destination, QString *error) const
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other, so an inconsistent
    // file already fails to open.
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive)
        return refuse(error, QStringLiteral("cannot read %1 (libzip error %2)").arg(zipPath).arg(code));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return refuse(error, QStringLiteral("empty archive"));
    if (count > m_maxEntries)
        return refuse(error, QStringLiteral("%1 entries, at most %2").arg(count).arg(m_maxEntries));

    if (!PrivateFiles::makeFolder(destination))
        return refuse(error, QStringLiteral("cannot create %1").arg(destination));
    // canonicalFilePath() resolves links and gives an empty text for a missing path, so the folder
    // has to exist by now.
    const QString root = QFileInfo(destination).canonicalFilePath();
    if (root.isEmpty())
        return refuse(error, QStringLiteral("cannot create %1").arg(destination));

    // Every entry is checked, by its name as stored, before anything is
    // written.
    struct Entry {
        zip_uint64_t index;
        QString target;
        bool folder;
    };
    QList<Entry> entries;
    qint64 announced = 0;
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            return refuse(error, QStringLiteral("entry %1 cannot be read").arg(index));
        const QString name = QString::fromUtf8(stat.name);
        if (isSymbolicLink(archive.get(), index))
            return refuse(error, QStringLiteral("symbolic link %1").arg(name));
        if (!isSafeEntryName(name))
            return refuse(error, QStringLiteral("unsafe name %1").arg(name));
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        // The slash at the end of the prefix matters: with root "/tmp/up", the path "/tmp/up2/x"
        // would pass without it. An entry named "." resolves to the root itself and is refused
        // too.
        if (!target.startsWith(root + QLatin1Char('/')))
            return refuse(error, QStringLiteral("%1 leaves the destination").arg(name));
        // Compared with what is left instead of adding first, so a huge announced size cannot
        // overflow the sum: with a limit of 100 and 70 announced, an entry of 40 exceeds the
        // remaining 30.
        if (stat.size > zip_uint64_t(m_maxBytes - announced))
            return refuse(error, QStringLiteral("more than %1 bytes unpacked").arg(m_maxBytes));
        announced += qint64(stat.size);
        // The folder mark is taken from the name, since cleanPath() has removed the closing slash
        // from target.
        entries.append({index, target, name.endsWith(QLatin1Char('/'))});
    }

    // The limit holds for the bytes actually inflated too, whatever the
    // archive announced.
    qint64 written = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const Entry &entry : std::as_const(entries)) {
        if (entry.folder) {
            if (!PrivateFiles::makeFolder(entry.target))
                return refuse(error, QStringLiteral("cannot create %1").arg(entry.target));
            continue;
        }
        // An archive may hold "bin/tool.dll" without an entry for "bin/", so the parent folder is
        // made here as well.
        if (!PrivateFiles::makeFolder(QFileInfo(entry.target).absolutePath()))
            return refuse(error, QStringLiteral("cannot create %1").arg(QFileInfo(entry.target).absolutePath()));
        std::unique_ptr<zip_file_t, EntryCloser> source(zip_fopen_index(archive.get(), entry.index, 0));
        QFile file(entry.target);
        // NewOnly: an entry never overwrites what an earlier one wrote.
        if (!source || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return refuse(error, QStringLiteral("cannot write %1").arg(entry.target));
        for (;;) {
            const zip_int64_t read = zip_fread(source.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (read < 0)
                return refuse(error, QStringLiteral("%1 is damaged").arg(entry.target));
            if (read == 0)
                break;
            written += read;
            // Checked before the write, so the block that passes the limit never reaches the disk.
            if (written > m_maxBytes)
                return refuse(error, QStringLiteral("more than %1 bytes unpacked").arg(m_maxBytes));
            if (file.write(buffer.constData(), read) != read)
                return refuse(error, QStringLiteral("cannot write %1").arg(entry.target));
        }
    }
    return true;
}
