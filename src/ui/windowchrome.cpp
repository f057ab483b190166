/*
 * The free functions turn away a null window and pass everything else to a WindowChrome, by
 * default the one platformWindowChrome returns, so implementations need no null check.
 */
#include "ui/windowchrome.h"

#include <QtGlobal>

// Defined in windowchrome_win.cpp on Windows and below elsewhere.
WindowChrome *platformWindowChrome();

#ifndef Q_OS_WIN
WindowChrome *platformWindowChrome()
{
    static NullWindowChrome chrome;
    return &chrome;
}
#endif

WindowChrome &WindowChrome::platform()
{
    return *platformWindowChrome();
}

bool WindowChrome::isWindows11Version(int major, int build)
{
    // Version 10 with build 22000 passes, with 21999 it does not; a major above 10 passes whatever
    // its build.
    return major > 10 || (major == 10 && build > 21999);
}

bool isWindows11(const WindowChrome &chrome)
{
    return chrome.isWindows11();
}

bool applyMicaBackdrop(QWidget *window, int backdropType, WindowChrome &chrome)
{
    if (!window)
        return false;
    return chrome.setBackdrop(window, backdropType);
}

bool applyDarkTitleBar(QWidget *window, bool dark, WindowChrome &chrome)
{
    if (!window)
        return false;
    return chrome.setDarkTitleBar(window, dark);
}
