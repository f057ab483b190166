#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;
class UpdateChecker;
class UpdateDialog;
struct UpdateManifest;

// The automatic update check of the start-up: reads "updateSettings/*",
// asks the feed 2000 ms later and offers a newer version that was not
// skipped in the update dialog.
namespace UpdateStartup {

constexpr int CheckDelayMs = 2000;

// Runs the dialog modally; tests answer it instead.
using DialogRunner = std::function<void(UpdateDialog &)>;

// Null when "updateSettings/auto_check" is false. The checker is a child
// of owner (the application object in the program). A feed that cannot be
// reached or checked shows nothing.
UpdateChecker *arm(QObject *owner, QWidget *window, DialogRunner runner = {});

// The handler of an offered version: nothing when it equals the skipped
// version, else the dialog; a skip is recorded.
void offer(QWidget *window, const UpdateManifest &manifest, const QString &skippedVersion,
           const DialogRunner &runner = {});

} // namespace UpdateStartup
