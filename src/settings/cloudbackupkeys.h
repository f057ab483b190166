#pragma once

#include <QSettings>

#include <memory>

// The per-user store of the cloud backup: its own scope, apart from the
// program's default one. The service, the providers and the backup dialog
// all read and write it here.
namespace CloudBackupKeys {

inline const char *organization = "Quelmont";
inline const char *application = "CloudBackup";

inline const char *enabled = "enabled";
inline const char *frequency = "frequency";
inline const char *backupOnClose = "backup_on_close";
inline const char *keepCount = "keep_count";
inline const char *lastBackup = "last_backup";
inline const char *activeProvider = "active_provider";
inline const char *localFolderPath = "local_folder_path";
// Why the backup at the last close did not succeed, and when; shown at the
// next start, then removed.
inline const char *closeFailure = "close_failure";
inline const char *closeFailureAt = "close_failure_at";

// Of an online provider's group (named by its id).
inline const char *accessToken = "access_token";
inline const char *refreshToken = "refresh_token";
inline const char *expiresAt = "expires_at";

constexpr int defaultKeepCount = 10;

// Opened anew for every read or write; nothing keeps it between calls.
std::unique_ptr<QSettings> openStore();

} // namespace CloudBackupKeys
