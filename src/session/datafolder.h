#pragma once

#include <QString>
#include <QStringList>

// Where the data file lives. A program unpacked somewhere (a USB stick, a
// folder of its own) keeps its data in "../../data" beside it when that
// folder exists; an installed program ("Program Files") always uses the
// per-user application data folder.
namespace DataFolder {

inline const QString &dataFileName()
{
    static const QString name = QStringLiteral("quelmon_data.json");
    return name;
}

// Older names of the data file, taken over on first use.
QStringList legacyDataFileNames();

// True when the program folder lies below "Program Files" (any letter case,
// so "Program Files (x86)" counts too).
bool isInstalledLocation(const QString &programDir);

// programDir joined with "../../data", made absolute and clean.
QString portableFolder(const QString &programDir);

// The rule alone, without touching the disk.
QString chooseDataFolder(const QString &programDir, const QString &appDataDir,
                         bool portableFolderExists);

// Candidates that are copied to the data file when it is missing, in the
// order they are tried.
QStringList takeOverCandidates(const QString &programDir, const QString &appDataDir);

struct Location {
    QString dataDir;
    QString dataFilePath;
};

// Decides the folder (creating the per-user folder when it is the one),
// takes over an older data file when the current one is missing, and falls
// back to working on "Quelmont_data.json" in place when nothing could be
// copied. Every file-system step is silent.
Location resolve(const QString &programDir, const QString &appDataDir);

} // namespace DataFolder
