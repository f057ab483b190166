// The extras window from the command bar.

#include "app/extrasdialog.h"
#include "app/mainwindow.h"

#include "model/datastore.h"

void MainWindow::onManageExtras()
{
    auto *dialog = new ExtrasDialog(m_dataStore.get(), this);
    if (m_dataStore)
        bindDialogToModel(dialog);
    dialog->exec();
    dialog->deleteLater();
}
