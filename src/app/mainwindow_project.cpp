// Project commands of the "Datei" menu (new, open, save as), the date
// navigation of the calendar page, and the backup import and restore with
// its validation report: the questions and messages; the file work is the
// HouseFile's.

#include "app/mainwindow.h"

#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "session/housefile.h"
#include "ui/dialogprompts.h"
#include "ui/messageprompt.h"
#include "users/rights.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

void MainWindow::replaceDataStore(std::unique_ptr<DataStore> model)
{
    m_houseFile->replaceModel(std::move(model));
}

// ---------------------------------------------------------------------------
// Project commands
// ---------------------------------------------------------------------------

void MainWindow::onNewProject()
{
    if (m_houseFile->isLoading())
        return;
    if (!mayRun(Right::NewProject))
        return;
    const auto answer = QMessageBox::question(
        this, tr("Neues Projekt"),
        tr("Möchten Sie ein neues Projekt erstellen? Nicht gespeicherte Änderungen gehen verloren."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The previous project's file is left alone: the new project has no
    // file until the user picks one (the next save asks for it, auto-save
    // waits for it).
    m_houseFile->newProject();
    if (m_statusBar)
        m_statusBar->showMessage(tr("Neues Projekt erstellt"));
}

void MainWindow::onOpenProject()
{
    if (m_houseFile->isLoading())
        return;
    if (!mayRun(Right::OpenProject))
        return;
    const QString path = QFileDialog::getOpenFileName(this, tr("Projekt öffnen"), dataDir(),
                                                      tr("JSON-Dateien (*.json)"));
    if (path.isEmpty())
        return;
    if (!m_houseFile->open(path)) {
        QMessageBox::critical(this, tr("Fehler"), tr("Fehler beim Laden des Projekts."));
        return;
    }
    if (m_statusBar)
        m_statusBar->showMessage(tr("Projekt geladen: %1").arg(QFileInfo(path).fileName()));
}

void MainWindow::onSaveAs()
{
    if (!m_dataStore || m_houseFile->isLoading())
        return;
    QString path = QFileDialog::getSaveFileName(this, tr("Projekt speichern"), dataDir(),
                                                tr("JSON-Dateien (*.json)"));
    if (path.isEmpty())
        return;
    showBusyMessage(true, tr("Speichern..."));
    const bool ok = m_houseFile->saveAs(path);
    showBusyMessage(false, QString());
    if (!ok) {
        QMessageBox::warning(this, tr("Fehler"), tr("Konnte JSON nicht speichern."));
        return;
    }
    path = m_houseFile->filePath();
    if (m_statusBar)
        m_statusBar->showMessage(tr("Gespeichert: %1").arg(QFileInfo(path).fileName()), 2000);
}

// ---------------------------------------------------------------------------
// Backup import and restore
// ---------------------------------------------------------------------------

QString MainWindow::importValidationReport() const
{
    if (!m_dataStore)
        return QString();
    const DataStore &store = *m_dataStore;
    const RecordList<Invoice> invoices = store.invoices();
    int orphaned = 0;
    int deviating = 0;
    QSet<int> invoicedBookings;
    for (const Invoice &invoice : invoices) {
        if (invoice.booking_id == 0)
            continue;
        invoicedBookings.insert(invoice.booking_id);
        const Booking *booking = store.bookingService().bookingById(invoice.booking_id);
        if (!booking)
            ++orphaned;
        else if (std::abs(invoice.totalAmount() - booking->totalPrice()) > 0.01)
            ++deviating;
    }
    int withoutInvoice = 0;
    for (const Booking &booking : store.bookingList()) {
        if (booking.status == BookingStatus::Tentative || booking.status == BookingStatus::Cancelled)
            continue;
        if (!invoicedBookings.contains(booking.id))
            ++withoutInvoice;
    }

    QStringList lines;
    if (orphaned > 0)
        lines << tr("\u26A0 %n verwaiste Rechnungen (ohne Buchung)", nullptr, orphaned);
    if (deviating > 0)
        lines << tr("\u26A0 %n Rechnungen mit Summenabweichungen", nullptr, deviating);
    if (withoutInvoice > 0)
        lines << tr("\u2139 %1 bestätigte Buchungen ohne Rechnung").arg(withoutInvoice);
    if (lines.isEmpty())
        return tr("\u2713 Import-Validierung: Keine Probleme gefunden.");
    return tr("Import-Validierung:\n\n") + lines.join(QLatin1Char('\n'));
}

void MainWindow::onImportBackup()
{
    if (m_houseFile->isLoading())
        return;
    if (!mayRun(Right::ImportBackup))
        return;
    const auto answer = QMessageBox::question(
        this, tr("Backup importieren"),
        tr("Bestehende Daten werden durch die importierten Daten ersetzt.\nMöchten Sie fortfahren?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;

    QString startDir = dataDir() + QStringLiteral("/backups");
    const QDir beside(QDir::cleanPath(dataDir() + QStringLiteral("/../backups")));
    if (beside.exists() && !beside.entryList({QStringLiteral("*.zqdb")}, QDir::Files).isEmpty())
        startDir = beside.absolutePath();
    const QString path = DialogPrompts::askOpenFile(
        this, tr("Backup importieren (JSON oder ZQDB)"), startDir,
        tr("Quelmont-Backups (*.json *.zqdb);;JSON-Backup (*.json);;Quelmont Ostrel (*.zqdb);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;

    QString error;
    bool ok = false;
    if (!HouseFile::isImportable(path))
        error = tr("Nur .json- oder .zqdb-Dateien werden unterstützt.");
    else if (path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive))
        ok = importZqdbBackup(path, error);
    else
        ok = m_houseFile->importBackup(path, error);
    if (!ok) {
        MessagePrompt::warning(this, tr("Fehler"),
                               error.isEmpty() ? tr("Import der Backup-Datei fehlgeschlagen.") : error);
        return;
    }
    saveDataAndWait();
    const QString report = importValidationReport();
    if (!report.isEmpty())
        MessagePrompt::information(this, tr("Import-Validierung"), report);
    QString text = tr("Backup wurde erfolgreich importiert:\n%1").arg(QFileInfo(path).fileName());
    if (path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive))
        text += tr("\n\n(Zimmer/Buchungen aus JSON, Rechnungen/Zahlungen aus der ZQDB abgeglichen.)");
    MessagePrompt::information(this, tr("Import erfolgreich"), text);
    if (m_statusBar)
        m_statusBar->showMessage(tr("Backup importiert: %1").arg(QFileInfo(path).fileName()), 5000);
}

void MainWindow::onRestoreBackup()
{
    if (m_houseFile->isLoading())
        return;
    if (!mayRun(Right::ImportBackup))
        return;
    const QFileInfoList copies = m_houseFile->backupCopies();
    if (copies.isEmpty()) {
        QMessageBox::information(this, tr("Info"), tr("Keine Backups verfügbar."));
        return;
    }

    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(tr("Backup wiederherstellen"));
    dialog->setMinimumSize(500, 400);
    auto *layout = new QVBoxLayout(dialog);
    auto *list = new QListWidget(dialog);
    for (const QFileInfo &copy : copies) {
        auto *item = new QListWidgetItem(
            copy.fileName() + QStringLiteral("  (")
                + copy.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char(')'),
            list);
        item->setData(Qt::UserRole, copy.absoluteFilePath());
    }
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    auto *restoreButton = new QPushButton(tr("Wiederherstellen"), dialog);
    auto *cancelButton = new QPushButton(tr("Abbrechen"), dialog);
    buttons->addWidget(restoreButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(restoreButton, &QPushButton::clicked, dialog, [this, dialog, list] {
        QListWidgetItem *current = list->currentItem();
        if (!current)
            return;
        const auto answer = QMessageBox::question(
            dialog, tr("Bestätigen"),
            tr("Aktuelle Daten werden durch das Backup ersetzt.\nMöchten Sie fortfahren?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        QString error;
        if (!m_houseFile->restoreBackup(current->data(Qt::UserRole).toString(), error)) {
            QMessageBox::warning(dialog, tr("Fehler"), tr("Wiederherstellung fehlgeschlagen:\n%1").arg(error));
            return;
        }
        saveDataAndWait();
        QMessageBox::information(dialog, tr("Erfolg"), tr("Backup wurde erfolgreich wiederhergestellt."));
        dialog->accept();
    });
    dialog->exec();
    dialog->deleteLater();
}
