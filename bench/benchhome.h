#pragma once

// A home of the bench's own, for the per-user files (accounts, settings,
// the data folder) the real program writes, gone with the bench.

#include "app/helpoverlay.h"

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

    // As at a desk that has worked with the program for years: the
    // first-use tour over the main window was closed long ago. Called once
    // the application's settings can be written.
    static void asADeskInUse() { HelpOverlay::markShown(); }
};
