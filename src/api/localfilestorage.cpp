/*
 * Maps keys to files below one root folder and stores, reads and removes them. The file operations
 * go through absolutePath(), which first checks the key's text and then where the path really
 * leads; an empty path means the key was refused. Nothing is remembered between calls, because
 * folders and links on disk may change in the meantime.
 */
#include "api/localfilestorage.h"
#include "foundation/privatefiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isInside(const QString &path, const QString &root)
{
    if (path == root)
        return true;
    // The slash matters: without it "/data/files2" would count as inside "/data/files".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

// The real location of the deepest part of the path that exists, links
// followed; empty when nothing of it exists.
QString canonicalExistingPart(QString path)
{
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, so isSymLink() is asked as well;
        // otherwise the walk would step over the link to its parent.
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            // A dangling link has no canonical form: treat it as leading out.
            return canonical;
        }
        const QString parent = info.absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return QString();
}

} // namespace

LocalFileStorage::LocalFileStorage(const QString &rootPath)
    : m_rootPath(rootPath)
{
    if (!QFileInfo::exists(m_rootPath) && !PrivateFiles::makeFolder(m_rootPath))
        qWarning() << "LocalFileStorage: cannot create root folder" << m_rootPath;
}

bool LocalFileStorage::isAcceptableKey(const QString &key)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('/')))
        return false;
    if (key.contains(QLatin1Char('\\')) || key.contains(QChar(0)))
        return false;
    if (key.size() >= 2 && key.at(1) == QLatin1Char(':') && key.at(0).isLetter())
        return false;
    // Only a whole ".." segment is refused, so "a..b" stays a usable name.
    const QStringList segments = key.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment == QLatin1String(".."))
            return false;
    }
    return true;
}

QString LocalFileStorage::absolutePath(const QString &key) const
{
    if (!isAcceptableKey(key))
        return QString();
    const QString root = QDir::cleanPath(QDir(m_rootPath).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + key);
    // A key such as "." cleans up to the root itself, which is a folder and no place for a file.
    if (path == root || !isInside(path, root))
        return QString();

    // Links inside the root must not lead out of it either.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (!canonicalRoot.isEmpty()) {
        // The file need not exist yet: for "a/b.txt" without a folder "a", the part compared is
        // the root itself.
        const QString real = canonicalExistingPart(path);
        if (real.isEmpty() || !isInside(real, canonicalRoot))
            return QString();
    }
    return path;
}

QString LocalFileStorage::store(const QByteArray &data, const QString &key, const QString &mimeType)
{
    Q_UNUSED(mimeType);
    const QString path = absolutePath(key);
    if (path.isEmpty()) {
        qWarning() << "LocalFileStorage: refused key" << key;
        return QString();
    }
    const QFileInfo info(path);
    if (!PrivateFiles::makeFolder(info.absolutePath()) || info.isDir()) {
        qWarning() << "LocalFileStorage: cannot write" << path;
        return QString();
    }
    // Creating the folders may have met a link: check the location again.
    if (absolutePath(key) != path) {
        qWarning() << "LocalFileStorage: refused key" << key;
        return QString();
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves an earlier file under this key as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "LocalFileStorage: cannot write" << path;
        return QString();
    }
    // Owner-only rights for a new file, set before any data is written to it.
    if (!QFileInfo::exists(path))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size() || !file.commit()) {
        file.cancelWriting();
        qWarning() << "LocalFileStorage: cannot write" << path;
        return QString();
    }
    return path;
}

QByteArray LocalFileStorage::retrieve(const QString &key)
{
    const QString path = absolutePath(key);
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // An empty result can mean a refused key, an unreadable file or an empty one; exists() helps
    // to tell them apart.
    return file.readAll();
}

bool LocalFileStorage::remove(const QString &key)
{
    const QString path = absolutePath(key);
    // False for a refused key as well as for a file that is missing or cannot be removed.
    return !path.isEmpty() && QFile::remove(path);
}

bool LocalFileStorage::exists(const QString &key)
{
    const QString path = absolutePath(key);
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString LocalFileStorage::pathOrUrl(const QString &key)
{
    return absolutePath(key);
}
