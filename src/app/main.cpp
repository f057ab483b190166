#include "app/mainwindow.h"
#include "app/settingssecretcodec.h"
#include "app/startup.h"

#include "ui/thememanager.h"
#include "ui/windowchrome.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

namespace {

// A first start is one without "firstStartDone". The welcome dialog and the
// quick-start wizard run here once the onboarding area is part of the
// build; until then the first start is left open (nothing is written), so
// the user still gets those dialogs when they arrive. Returns whether the
// data are ready (a completed wizard filled the model).
bool runFirstStart(MainWindow &window, QSettings &startupSettings)
{
    Q_UNUSED(window);
    Q_UNUSED(startupSettings);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    Startup::prepareProcessEnvironment(argc > 0 ? argv[0] : "");

    QApplication app(argc, argv);
    Startup::configureApplication(app);
    installSettingsSecretCodec();

    QSettings startupSettings(Startup::startupSettingsOrganization(),
                              Startup::startupSettingsApplication());
    const bool firstStart = !startupSettings.contains(QStringLiteral("firstStartDone"));

    MainWindow window;
    if (!firstStart) {
        window.show();
        window.raise();
        window.activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    bool dataReady = !firstStart;
    if (firstStart)
        dataReady = runFirstStart(window, startupSettings);

    if (!window.isVisible()) {
        window.show();
        window.raise();
        window.activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    if (dataReady)
        window.initializeData();
    else
        QTimer::singleShot(0, &window, [&window] { window.initializeData(); });

    window.raise();
    window.activateWindow();

    QTimer::singleShot(0, &window, [&window] {
        if (isWindows11())
            applyMicaBackdrop(&window, 2);
        applyDarkTitleBar(&window, ThemeManager::instance()->isDark());
    });
    QObject::connect(ThemeManager::instance(), &ThemeManager::themeChanged, &window,
                     [&window] { applyDarkTitleBar(&window, ThemeManager::instance()->isDark()); });

    // The automatic update check ("updateSettings/auto_check") is armed here
    // once the onboarding area provides the update checker.

    return app.exec();
}
