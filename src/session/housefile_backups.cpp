// The backup copies of the data file, the cloud backup of it, and the
// re-sync of invoices from the older-format file a load linked.

#include "session/housefile.h"

#include "model/editgate.h"

#include "session/housesession.h"
#include "backup/cloudbackupservice.h"
#include "exchange/parallelzqdbimporter.h"
#include "exchange/zqdbimporter.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"

#include <QFileInfo>
#include <QPointer>

QFileInfoList HouseFile::backupCopies() const
{
    const QVariantMap settings = model() ? model()->settings(ModelData::BackupSettings) : QVariantMap();
    return BackupRotation::listBackups(BackupRotation::backupFolder(m_dataDir, settings));
}

QString HouseFile::restoreNewestBackup()
{
    ensureModel();
    QVariantMap settings = model()->settings(ModelData::BackupSettings);
    if (settings.value(QStringLiteral("backup_path")).toString().isEmpty())
        settings = m_knownBackupSettings;
    return BackupRotation::restoreNewestReadable(*model(), BackupRotation::restoreFolders(m_dataDir, settings));
}

bool HouseFile::restoreBackup(const QString &path, QString &error)
{
    ensureModel();
    if (const QString refusal = EditGate::refusalForEveryWrite(model()); !refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    if (!JsonPersistence::loadFromFileWithError(*model(), path, error))
        return false;
    setUnloadedFileAside();
    refilled();
    return true;
}

CloudBackupService &HouseFile::cloudBackup()
{
    if (!m_cloudBackup) {
        m_cloudBackup = new CloudBackupService(this);
        // Asked at each automatic backup, so a project opened later is the
        // one backed up.
        m_cloudBackup->setSourceFileProvider([this] { return m_filePath; });
    }
    return *m_cloudBackup;
}

void HouseFile::backupOnClose()
{
    CloudBackupService *service = m_cloudBackup;
    if (!service || !model() || m_filePath.isEmpty() || !holdsFile() || saveGate() == SaveGate::ReadOnly)
        return;
    if (service->isEnabled() && service->backupOnClose() && service->isBackupDue())
        service->backupAtClose(m_filePath);
}

void HouseFile::resyncLinkedInvoices(const ResyncConfirm &confirm)
{
    if (!model())
        return;
    // Used once, whatever follows: the next load links a file again.
    const QString path = model()->invoicing().takeLinkedZqdbPath();
    if (path.isEmpty())
        return;

    QPointer<DataStore> store = model();
    auto *importer = new ParallelZqdbImporter(this);
    connect(importer, &ParallelZqdbImporter::finished, this,
            [this, importer, store, path, confirm](bool ok, const QString &error) {
                importer->deleteLater();
                // The model may have been replaced while the file was read.
                if (!store || store != model())
                    return;
                const QString fileName = QFileInfo(path).fileName();
                if (!ok) {
                    qWarning().noquote() << "[HouseFile] Abgleich mit" << path << "fehlgeschlagen:" << error;
                    emit linkedResyncFailed(fileName, error);
                    return;
                }
                // A copy: the importer goes once control is back in the event loop.
                const ZqdbImporter::Result result = importer->result();
                const int count = ZqdbImporter::countChangedInvoices(result, store->invoices());
                if (count == 0)
                    return;
                if (!confirm || !confirm(count, fileName) || !store || store != model())
                    return;
                // Merged again on the model as it is now; edits made while
                // the question was open are kept.
                store->invoicing().reconcileInvoices(
                    [&result](RecordList<Invoice> &invoices) { return ZqdbImporter::mergeInvoices(result, invoices); });
                emit linkedInvoicesReconciled(count, fileName);
            });
    importer->startImport(path);
}
