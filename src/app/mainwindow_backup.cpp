// The cloud backup dialog; the service belongs to the Document.

#include "app/mainwindow.h"

#include "app/document.h"
#include "backup_ui/cloudbackupdialog.h"

void MainWindow::onCloudBackup()
{
    auto *dialog = new CloudBackupDialog(&m_document->cloudBackup(), this);
    dialog->setSourceFile(dataFilePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
