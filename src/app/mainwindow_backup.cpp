// The cloud backup: the service the window owns, its dialog, and the backup
// of the data file when the window closes.

#include "app/mainwindow.h"

#include "backup/cloudbackupservice.h"
#include "backup_ui/cloudbackupdialog.h"

void MainWindow::setupCloudBackup()
{
    if (m_cloudBackupService)
        return;
    m_cloudBackupService = new CloudBackupService(this);
    // Asked at each automatic backup, so a project opened later is the one
    // backed up.
    m_cloudBackupService->setSourceFileProvider([this] { return m_dataFilePath; });
}

void MainWindow::onCloudBackup()
{
    setupCloudBackup();
    auto *dialog = new CloudBackupDialog(m_cloudBackupService, this);
    dialog->setSourceFile(m_dataFilePath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::backupOnClose()
{
    CloudBackupService *service = m_cloudBackupService;
    if (!service || !m_dataStore || m_dataFilePath.isEmpty())
        return;
    if (service->isEnabled() && service->backupOnClose() && service->isBackupDue())
        service->backupNow(m_dataFilePath);
}
