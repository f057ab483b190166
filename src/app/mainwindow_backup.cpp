// The cloud backup dialog; the service belongs to the HouseFile.

#include "app/mainwindow.h"

#include "session/housefile.h"
#include "backup_ui/cloudbackupdialog.h"

void MainWindow::onCloudBackup()
{
    auto *dialog = new CloudBackupDialog(&m_houseFile->cloudBackup(), this);
    dialog->setSourceFile(dataFilePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
