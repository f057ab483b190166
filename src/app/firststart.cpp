#include "app/firststart.h"

#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "onboarding/firststartflags.h"
#include "onboarding_ui/firstadmindialog.h"
#include "onboarding_ui/quickstartwizard.h"
#include "onboarding_ui/welcomedialog.h"

namespace FirstStart {

namespace {
int runCentred(QDialog &dialog)
{
    Startup::centerOnScreen(&dialog);
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec();
}
} // namespace

bool run(MainWindow &window)
{
    bool dataReady = false;
    WelcomeDialog welcome(&window);
    const bool accepted = runCentred(welcome) == QDialog::Accepted;
    const bool demo = accepted && welcome.demoDataSelected();

    // Whatever the welcome's answer: the installation gets its first
    // administrator before any data.
    FirstAdminDialog::offer(window.context().users(), &window);

    if (accepted) {
        QuickStartWizard wizard(window.dataStore(), &window);
        window.setQuickStartOffered();
        const bool completed = runCentred(wizard) == QDialog::Accepted && wizard.isCompleted();
        FirstStartFlags::removePendingDemoData();
        if (completed)
            FirstStartFlags::markQuickStartDone();
        // The demo choice holds whether the house was set up or skipped;
        // an empty start without set-up is asked about by the data start.
        if (demo) {
            window.loadDemoData();
            dataReady = true;
        } else if (completed) {
            window.createEmptyDataFile();
            dataReady = true;
        }
    }
    WelcomeDialog::markFirstStartDone();
    return dataReady;
}

} // namespace FirstStart
