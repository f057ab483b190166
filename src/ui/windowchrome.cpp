#include "ui/windowchrome.h"

#include <QtGlobal>

namespace {

WindowChrome *g_installed = nullptr;

} // namespace

// Defined in windowchrome_win.cpp on Windows and below elsewhere.
WindowChrome *platformWindowChrome();

#ifndef Q_OS_WIN
WindowChrome *platformWindowChrome()
{
    static NullWindowChrome chrome;
    return &chrome;
}
#endif

WindowChrome *WindowChrome::current()
{
    return g_installed ? g_installed : platformWindowChrome();
}

void WindowChrome::setCurrent(WindowChrome *chrome)
{
    g_installed = chrome;
}

bool WindowChrome::isWindows11Version(int major, int build)
{
    return major > 10 || (major == 10 && build > 21999);
}

bool isWindows11()
{
    return WindowChrome::current()->isWindows11();
}

bool applyMicaBackdrop(QWidget *window, int backdropType)
{
    if (!window)
        return false;
    return WindowChrome::current()->setBackdrop(window, backdropType);
}

bool applyDarkTitleBar(QWidget *window, bool dark)
{
    if (!window)
        return false;
    return WindowChrome::current()->setDarkTitleBar(window, dark);
}
