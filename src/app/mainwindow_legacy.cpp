// The older native data file (".zqdb"): the start-up re-sync of invoices
// and the backup import of such a file with its progress window.

#include "app/mainwindow.h"

#include "calendar/calendarview.h"
#include "exchange/backupimport.h"
#include "exchange/parallelzqdbimporter.h"
#include "exchange/zqdbimporter.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "ui/messageprompt.h"

#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>

void MainWindow::resyncInvoicesFromLinkedZqdb()
{
    if (!m_dataStore)
        return;
    // Used once, whatever follows: the next load links a file again.
    const QString path = m_dataStore->invoicing().takeLinkedZqdbPath();
    if (path.isEmpty())
        return;

    QPointer<DataStore> store = m_dataStore.get();
    auto *importer = new ParallelZqdbImporter(this);
    connect(importer, &ParallelZqdbImporter::finished, this, [this, importer, store, path](bool ok, const QString &error) {
        importer->deleteLater();
        // The model may have been replaced while the file was read.
        if (!store || store != m_dataStore.get())
            return;
        const QString fileName = QFileInfo(path).fileName();
        if (!ok) {
            qWarning().noquote() << "[MainWindow] Abgleich mit" << path << "fehlgeschlagen:" << error;
            if (m_statusBar)
                m_statusBar->showMessage(tr("Abgleich mit %1 fehlgeschlagen: %2").arg(fileName, error), 8000);
            return;
        }
        // A copy: the importer goes once control is back in the event loop.
        const ZqdbImporter::Result result = importer->result();
        const int count = ZqdbImporter::countChangedInvoices(result, store->invoices());
        if (count == 0)
            return;
        const auto answer = MessagePrompt::question(
            this, tr("Rechnungen abgleichen"),
            tr("Die ältere Datendatei %1 weicht bei %2 Rechnung(en) ab (Zahlungen, Storno oder Bezahlt-Status).\n"
               "Sollen diese Rechnungen jetzt aus der ZQDB übernommen werden?")
                .arg(fileName)
                .arg(count),
            QMessageBox::No);
        if (answer != QMessageBox::Yes || !store || store != m_dataStore.get())
            return;
        // Merged again on the model as it is now; edits made while the
        // question was open are kept.
        store->invoicing().reconcileInvoices(
            [&result](QList<Invoice> &invoices) { return ZqdbImporter::mergeInvoices(result, invoices); });
        if (m_calendarView)
            m_calendarView->viewport()->update();
        updateStatusBar();
        if (m_statusBar)
            m_statusBar->showMessage(tr("%1 Rechnung(en) aus %2 abgeglichen.").arg(count).arg(fileName), 4000);
    });
    importer->startImport(path);
}

bool MainWindow::importZqdbBackup(const QString &path, QString &error)
{
    QProgressDialog progress(tr("ZQDB wird geladen..."), tr("Abbrechen"), 0, 3, this);
    progress.setWindowTitle(tr("Backup importieren"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once: while it is open the window takes no input.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    const bool ok = BackupImport::importFromZqdbParallel(
        *m_dataStore, path,
        [&progress](int step, int total, const QString &message) {
            progress.setMaximum(total);
            progress.setLabelText(message);
            progress.setValue(step);
        },
        [&progress] { return progress.wasCanceled(); });
    progress.reset();
    if (!ok)
        error = m_dataStore->lastError();
    return ok;
}
