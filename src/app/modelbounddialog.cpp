/*
 * Binds dialogs to the session's model through two signal connections, with no bookkeeping of its
 * own.
 */
#include "app/modelbounddialog.h"

#include "session/housesession.h"

#include <QDialog>

void bindDialogToModel(QDialog *dialog, HouseSession &session)
{
    std::shared_ptr<DataStore> model = session.model();
    // The empty lambda does nothing when called; its captured shared pointer keeps the model alive
    // until the dialog's destruction drops the connection.
    QObject::connect(dialog, &QObject::destroyed, dialog, [model] {});
    // reject ends a running exec, so the caller continues after it as on a cancel.
    QObject::connect(&session, &HouseSession::modelReplaced, dialog, &QDialog::reject);
}

void execBoundDialog(QDialog *dialog, HouseSession &session)
{
    // Without a model there is nothing to tie, and the dialog still runs.
    if (session.model())
        bindDialogToModel(dialog, session);
    dialog->exec();
    dialog->deleteLater();
}
