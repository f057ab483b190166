// The archive and cash book windows from the command bar.

#include "app/archivedialog.h"
#include "app/cashbookdialog.h"
#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"

#include "model/datastore.h"

// The archive runs modally, so the code after exec() waits until it closes. Without a model it
// still opens, with a null store; just the binding is left out.
void MainWindow::onShowArchive()
{
    auto *dialog = new ArchiveDialog(m_dataStore.get(), dataDir(), this);
    if (m_dataStore)
        bindDialogToModel(dialog, *m_context);
    connect(dialog, &ArchiveDialog::bookingOpened, this, &MainWindow::onBookingDoubleClicked);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::onShowCashBook()
{
    auto *dialog = new CashBookDialog(m_dataStore.get(), dataDir(), this);
    if (m_dataStore)
        bindDialogToModel(dialog, *m_context);
    dialog->exec();
    // The window is the parent, so without this each opening would stay in memory until the window
    // goes.
    dialog->deleteLater();
}
