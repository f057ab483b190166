// The extras window from the command bar.

#include "app/extrasdialog.h"
#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"

#include "model/datastore.h"

// Runs the extras dialog modally, bound to the model only when a store exists, and deletes it
// after it closes.
void MainWindow::onManageExtras()
{
    auto *dialog = new ExtrasDialog(m_dataStore.get(), this);
    if (m_dataStore)
        bindDialogToModel(dialog, *m_context);
    dialog->exec();
    dialog->deleteLater();
}
