#pragma once

// A home of the bench's own, for the per-user files (accounts, settings,
// the data folder) the real program writes, gone with the bench.

#include <QTemporaryDir>

class BenchHome : public QTemporaryDir
{
public:
    BenchHome()
    {
        qputenv("HOME", path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (path() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (path() + QStringLiteral("/.local/share")).toUtf8());
    }
};
