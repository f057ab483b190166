#pragma once

#include "onboarding/firststartflags.h"

#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

namespace Startup {

// The version handed to the update check.
inline const char *programVersion() { return "1.0.0"; }

// Windows: makes the program folder the only library path, points
// QT_PLUGIN_PATH at it and puts it in front of PATH, so the bundled Qt
// plug-ins and libraries are the ones found. Elsewhere it does nothing: the
// system's Qt installation supplies the plug-ins. Runs before the
// application object exists. Everywhere: what the process creates from
// here on is its owner's alone.
void prepareProcessEnvironment(const char *argv0);

// The PATH value with the program folder in front (Windows separator).
QString prependToPath(const QString &programDir, const QString &oldPath);

// "Segoe UI Variable" if installed, else "Segoe UI" if installed, else
// "Inter" (taken even when missing).
QString applicationFontFamily(const QStringList &installedFamilies);

// Names, language, style, font, interface scale: everything the
// application needs before the main window is built.
void configureApplication(QApplication &app);

// Preferences files and the program's folders that an older start left
// open to others are its owner's alone again. Needs the application's names.
void tightenOwnFiles();

// Resizes the widget to at least its minimum size and centres it on the
// primary screen; nothing for a null widget or without a screen.
void centerOnScreen(QWidget *widget);

// Settings scope of the start-up keys (first start, update check).
inline QString startupSettingsOrganization() { return FirstStartFlags::settingsOrganization(); }
inline QString startupSettingsApplication() { return FirstStartFlags::settingsApplication(); }
// Settings scope of the main window's geometry.
inline QString windowStateOrganization() { return QStringLiteral("QuelmontOstrel"); }
inline QString windowStateApplication() { return QStringLiteral("WindowState"); }

} // namespace Startup
