/*
 * Passes backdrop and dark-title requests to the desktop window manager through
 * DwmSetWindowAttribute and supplies the shared chrome that WindowChrome::platform returns.
 */
#include "ui/windowchrome.h"

#include <QOperatingSystemVersion>
#include <QWidget>

#include <windows.h>
#include <dwmapi.h>

namespace {

// Window-manager attributes, spelled out for older SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr DWORD kSystemBackdropType = 38;

bool setAttribute(QWidget *window, DWORD attribute, int value)
{
    // winId() creates the native window if the widget has none yet.
    const HWND hwnd = reinterpret_cast<HWND>(window->winId());
    if (!hwnd)
        return false;
    // The call reads the value through a pointer and a size, so it needs a variable of a fixed
    // width of four bytes.
    const INT32 data = value;
    return SUCCEEDED(DwmSetWindowAttribute(hwnd, attribute, &data, sizeof(data)));
}

class DwmWindowChrome : public WindowChrome
{
public:
    bool isWindows11() const override
    {
        const QOperatingSystemVersion v = QOperatingSystemVersion::current();
        // On Windows the micro version is the build number.
        return isWindows11Version(v.majorVersion(), v.microVersion());
    }
    bool setBackdrop(QWidget *window, int backdropType) override
    {
        return setAttribute(window, kSystemBackdropType, backdropType);
    }
    bool setDarkTitleBar(QWidget *window, bool dark) override
    {
        return setAttribute(window, kUseImmersiveDarkMode, dark ? 1 : 0);
    }
};

} // namespace

WindowChrome *platformWindowChrome()
{
    static DwmWindowChrome chrome;
    return &chrome;
}
