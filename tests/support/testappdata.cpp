/*
 * Finds the program's data folder through Qt's standard paths, so test mode redirects the helpers
 * here, the recursive removal included.
 */
#include "support/testappdata.h"

#include <QDir>
#include <QStandardPaths>

namespace TestSupport {

QString appDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString dataFile()
{
    return appDataDir() + QStringLiteral("/quelmon_data.json");
}

void clearAppData()
{
    QDir(appDataDir()).removeRecursively();
}

} // namespace TestSupport
