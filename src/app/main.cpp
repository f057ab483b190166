#include "app/accountactions.h"
#include "app/appcontext.h"
#include "app/firststart.h"
#include "app/mainwindow.h"
#include "app/settingssecretcodec.h"
#include "app/startup.h"
#include "app/updatestartup.h"

#include "onboarding_ui/firstadmindialog.h"
#include "onboarding_ui/welcomedialog.h"
#include "ui/thememanager.h"
#include "ui/windowchrome.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

int main(int argc, char *argv[])
{
    Startup::prepareProcessEnvironment(argc > 0 ? argv[0] : "");

    QApplication app(argc, argv);
    Startup::configureApplication(app);

    QSettings startupSettings(Startup::startupSettingsOrganization(),
                              Startup::startupSettingsApplication());
    const bool firstStart = WelcomeDialog::isFirstStart();

    MainWindow window;
    // Before anything is read or written: the data file's passwords.
    window.context().setSecretCodec(std::make_shared<const ProtectorSettingsCodec>());
    if (!firstStart) {
        window.show();
        window.raise();
        window.activateWindow();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Where accounts exist, nothing is loaded or shown before a login.
    if (!window.accounts().requireLogin())
        return 0;
    if (!firstStart) {
        // A first administrator put off at the first start is asked for
        // again while the store has no account.
        FirstAdminDialog::offer(window.context().users(), &window);
    }

    bool dataReady = !firstStart;
    if (firstStart)
        dataReady = FirstStart::run(window);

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

    UpdateStartup::arm(&app, &window);

    return app.exec();
}
