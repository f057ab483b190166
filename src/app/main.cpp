/*
 * Prepares the process, builds the main window, runs the start sequence and enters the event loop.
 */
#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "app/settingssecretcodec.h"
#include "app/startup.h"
#include "app/updatestartup.h"
#include "app/windowstart.h"

#include "onboarding_ui/welcomedialog.h"
#include "ui/thememanager.h"
#include "ui/windowchrome.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Comes before the QApplication, since Qt reads its environment while that is constructed.
    Startup::prepareProcessEnvironment(argc > 0 ? argv[0] : "");

    QApplication app(argc, argv);
    Startup::configureApplication(app);

    QSettings startupSettings(Startup::startupSettingsOrganization(),
                              Startup::startupSettingsApplication());
    const bool firstStart = WelcomeDialog::isFirstStart();

    // Before anything is read or written: the data file's passwords.
    MainWindow::Start start;
    start.codec = std::make_shared<const ProtectorSettingsCodec>();
    // On a first start nothing is read ahead.
    start.readAhead = !firstStart;
    MainWindow window(start);
    // A start that does not go through ends the program with code 0, before the event loop runs.
    if (!WindowStart::run(window, firstStart))
        return 0;

    // Fires on the first turn of the event loop, after the start sequence is through.
    QTimer::singleShot(0, &window, [&window] {
        if (isWindows11())
            applyMicaBackdrop(&window, 2);
        applyDarkTitleBar(&window, ThemeManager::instance()->isDark());
    });
    // The title bar is set again on every change of theme.
    QObject::connect(ThemeManager::instance(), &ThemeManager::themeChanged, &window,
                     [&window] { applyDarkTitleBar(&window, ThemeManager::instance()->isDark()); });

    UpdateStartup::arm(&app, &window);

    return app.exec();
}
