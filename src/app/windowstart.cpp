#include "app/windowstart.h"

#include "app/accountactions.h"
#include "app/appcontext.h"
#include "app/datafileheld.h"
#include "app/firststart.h"
#include "app/mainwindow.h"

#include "onboarding_ui/firstadmindialog.h"
#include "session/housefile.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

void bringUp(MainWindow &window)
{
    window.show();
    window.raise();
    window.activateWindow();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

namespace WindowStart {

bool run(MainWindow &window, bool firstStart)
{
    // Another program works on this file: its newer work is never written
    // over, and nothing of this one starts.
    const HouseFile &file = window.houseFile();
    if (!file.holdsFile()) {
        DataFileHeld::tell(&window, file.filePath(), file.refusedBy().value_or(DataFileLock::Holder()),
                           QCoreApplication::translate("WindowStart",
                                                       "Quelmont wird beendet, ohne die Datei zu verändern."));
        return false;
    }
    if (!firstStart) {
        // The sign-in takes a while; the file is read meanwhile, and
        // nothing of it is shown before initializeData.
        window.readDataAhead();
        bringUp(window);
    }
    // Where accounts exist, nothing is loaded or shown before a login.
    if (!window.accounts().requireLogin())
        return false;
    if (!firstStart) {
        // A first administrator put off at the first start is asked for
        // again while the store has no account.
        FirstAdminDialog::offer(window.context().users(), &window);
    }

    bool dataReady = !firstStart;
    if (firstStart)
        dataReady = FirstStart::run(window);

    if (!window.isVisible())
        bringUp(window);

    if (dataReady)
        window.initializeData();
    else
        QTimer::singleShot(0, &window, [&window] { window.initializeData(); });

    window.raise();
    window.activateWindow();
    return true;
}

} // namespace WindowStart
