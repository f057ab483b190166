/*
 * Settles at start which folder and which file the program works on. resolve() drives the rest: it
 * picks the folder, then looks for the data file there, and only when that is missing goes through
 * the older files. The result may name a file that does not exist yet.
 */
#include "session/datafolder.h"
#include "foundation/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DataFolder {

QStringList legacyDataFileNames()
{
    return {QStringLiteral("Quelmont_data.json"), QStringLiteral("varnok_data.json")};
}

bool isInstalledLocation(const QString &programDir)
{
    const QString absolute = QFileInfo(programDir).absoluteFilePath();
    return absolute.contains(QLatin1String("Program Files"), Qt::CaseInsensitive);
}

QString portableFolder(const QString &programDir)
{
    // For example, "/stick/app/bin" gives "/stick/data": the two steps up leave both "bin" and
    // "app".
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(QStringLiteral("../../data")));
}

QString chooseDataFolder(const QString &programDir, const QString &appDataDir,
                         bool portableFolderExists)
{
    if (!isInstalledLocation(programDir) && portableFolderExists)
        return portableFolder(programDir);
    return appDataDir;
}

QStringList takeOverCandidates(const QString &programDir, const QString &appDataDir)
{
    // The order is the priority, as the first successful copy wins: the portable folder comes
    // before the per-user one, and there the current name before the older ones.
    QStringList candidates;
    if (!isInstalledLocation(programDir)) {
        const QString portable = portableFolder(programDir);
        candidates << portable + QLatin1Char('/') + dataFileName();
        for (const QString &name : legacyDataFileNames())
            candidates << portable + QLatin1Char('/') + name;
    }
    for (const QString &name : legacyDataFileNames())
        candidates << appDataDir + QLatin1Char('/') + name;
    return candidates;
}

Location resolve(const QString &programDir, const QString &appDataDir)
{
    Location location;
    const bool portableExists = QFileInfo(portableFolder(programDir)).isDir();
    location.dataDir = chooseDataFolder(programDir, appDataDir, portableExists);
    // A portable folder needs no creating, since it is chosen only when it already exists.
    if (location.dataDir == appDataDir && !appDataDir.isEmpty())
        PrivateFiles::makeFolder(appDataDir);

    location.dataFilePath = location.dataDir + QLatin1Char('/') + dataFileName();
    if (!QFileInfo::exists(location.dataFilePath)) {
        for (const QString &candidate : takeOverCandidates(programDir, appDataDir)) {
            if (candidate == location.dataFilePath || !QFileInfo::exists(candidate))
                continue;
            // The old file stays where it was, and a failed copy lets the loop go on to the next
            // candidate.
            if (QFile::copy(candidate, location.dataFilePath)) {
                // The copy takes the old file's rights; like every file the
                // program makes, it is for its owner only.
                QFile::setPermissions(location.dataFilePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                break;
            }
        }
    }
    // Still missing after the loop means nothing was copied; without the older file either, the
    // path keeps the current name.
    if (!QFileInfo::exists(location.dataFilePath)) {
        const QString older = location.dataDir + QStringLiteral("/Quelmont_data.json");
        if (QFileInfo::exists(older))
            location.dataFilePath = older;
    }
    return location;
}

} // namespace DataFolder
