/*
 * Opens the cloud backup's settings in the user scope; the caller owns the returned object.
 */
#include "settings/cloudbackupkeys.h"

namespace CloudBackupKeys {

std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QLatin1String(organization),
                                       QLatin1String(application));
}

} // namespace CloudBackupKeys
