#pragma once

#include <QString>

// What the program keeps for itself (preferences, the data folder, backups,
// keys) is its owner's alone, whatever the umask it was started with.
namespace PrivateFiles {

// Files and folders the process creates from now on are open to their
// owner only (umask 077). Called once at start, before anything is written.
void restrictProcessDefaults();

// Creates `path` and any missing folder above it; every folder it creates
// is open to its owner only (0700). Folders that exist stay as they are.
bool makeFolder(const QString &path);

// Takes every right of group and others off an existing file or folder;
// nothing for a missing path or a link.
bool tighten(const QString &path);

// `folder` and each file directly in it, tightened as above.
void tightenFolder(const QString &folder);

} // namespace PrivateFiles
