/*
 * Reads the stored update settings, starts one delayed check and leads a found version to the
 * dialog, whose skip answer goes back into the same settings. The skipped version is captured in
 * arm(), so a skip recorded later counts from the next arm() on.
 */
#include "app/updatestartup.h"

#include "app/startup.h"
#include "onboarding/updatechecker.h"
#include "onboarding_ui/updatedialog.h"

#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>

namespace UpdateStartup {

UpdateChecker *arm(QObject *owner, QWidget *window, DialogRunner runner)
{
    QSettings settings(Startup::startupSettingsOrganization(), Startup::startupSettingsApplication());
    if (!settings.value(QStringLiteral("updateSettings/auto_check"), true).toBool())
        return nullptr;
    const QString skipped = settings.value(QStringLiteral("updateSettings/skipped_version")).toString();
    const QString feed = settings.value(QStringLiteral("updateSettings/update_url")).toString();

    auto *checker = new UpdateChecker(owner);
    QPointer<QWidget> parent(window);
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(checker, &UpdateChecker::updateAvailable, window, [checker, parent, skipped, runner] {
        offer(parent, checker->manifest(), skipped, runner);
    });
    // The checker as context cancels the pending check if it is destroyed before the delay is
    // over.
    QTimer::singleShot(CheckDelayMs, checker, [checker, feed] {
        checker->checkForUpdates(feed, QVersionNumber::fromString(QString::fromLatin1(Startup::programVersion())));
    });
    return checker;
}

void offer(QWidget *window, const UpdateManifest &manifest, const QString &skippedVersion, const DialogRunner &runner)
{
    if (manifest.latest == skippedVersion)
        return;
    UpdateDialog dialog(manifest, window);
    // A runner must return only once the dialog is answered: skipRequested() is read right
    // afterwards, and the dialog ends with this function.
    if (runner)
        runner(dialog);
    else
        dialog.exec();
    if (dialog.skipRequested()) {
        QSettings settings(Startup::startupSettingsOrganization(), Startup::startupSettingsApplication());
        settings.setValue(QStringLiteral("updateSettings/skipped_version"), dialog.skippedVersion());
    }
}

} // namespace UpdateStartup
