#pragma once

class QWidget;

// Title-bar colour and backdrop of top-level windows. Only the Windows window
// manager offers them; elsewhere the platform chrome does nothing and reports
// false. Tests hand their own chrome to the functions below to watch the calls.
class WindowChrome
{
public:
    virtual ~WindowChrome() = default;

    virtual bool isWindows11() const = 0;
    // Both get a non-null window; they return whether the system took it.
    virtual bool setBackdrop(QWidget *window, int backdropType) = 0;
    virtual bool setDarkTitleBar(QWidget *window, bool dark) = 0;

    // The platform's own chrome.
    static WindowChrome &platform();

    // Windows 11 reports itself as 10 with build 22000 or later.
    static bool isWindows11Version(int major, int build);
};

// Does nothing on every system; what non-Windows builds use.
class NullWindowChrome : public WindowChrome
{
public:
    bool isWindows11() const override { return false; }
    bool setBackdrop(QWidget *, int) override { return false; }
    bool setDarkTitleBar(QWidget *, bool) override { return false; }
};

bool isWindows11(const WindowChrome &chrome = WindowChrome::platform());
// False for a null window.
bool applyMicaBackdrop(QWidget *window, int backdropType, WindowChrome &chrome = WindowChrome::platform());
bool applyDarkTitleBar(QWidget *window, bool dark, WindowChrome &chrome = WindowChrome::platform());
