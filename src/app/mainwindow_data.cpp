// The data-file half of the main window: initialisation, loading, saving
// and the auto-save timer.

#include "app/mainwindow.h"

#include "model/datastore.h"
#include "persistence/jsonpersistence.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <memory>

void MainWindow::initializeData()
{
    if (!m_dataStore)
        return;
    if (!m_undoClearedOnce) {
        m_dataStore->clearUndo();
        m_undoClearedOnce = true;
    }
    // The program-wide money format is installed here from the model once
    // the document area provides it.

    if (!m_dataStore->roomList().isEmpty() || !m_dataStore->bookingList().isEmpty()) {
        scheduleRefreshAllViews();
        return;
    }
    const QFileInfo file(m_dataFilePath);
    if (file.exists() && file.size() > 0) {
        loadExistingDataFileAsync();
        return;
    }
    showBusyMessage(true, tr("Datenbank wird vorbereitet..."));
    // A missing data file starts with the empty model; the first save
    // creates the file.
    scheduleRefreshAllViews();
}

void MainWindow::loadExistingDataFileAsync()
{
    // Loaded on the GUI thread for now; the model is built apart and only
    // handed over when the whole file was read.
    m_loadInProgress = true;
    auto loaded = std::make_unique<DataStore>();
    QString error;
    const bool ok = JsonPersistence::loadFromFileWithError(*loaded, m_dataFilePath, error);
    m_loadInProgress = false;

    if (ok) {
        setDataStore(loaded.release());
    } else {
        // The file on disk may be the only copy of the data: never write
        // the empty model over it.
        m_saveBlocked = true;
        QMessageBox::critical(
            this, tr("Fehler"),
            tr("Die Datendatei konnte nicht geladen werden:\n%1\n\n"
               "Änderungen werden nicht gespeichert, damit die Datei erhalten bleibt.")
                .arg(error));
    }
    scheduleRefreshAllViews();
}

void MainWindow::loadDemoData()
{
    if (!m_dataStore)
        return;
    // The company details entered in the first configuration survive.
    const QList<Property> entered = m_dataStore->properties();
    const Property kept = entered.isEmpty() ? Property() : entered.first();

    // Filled before the hand-over, so every holder gets the finished model.
    auto demo = std::make_unique<DataStore>();
    demo->loadDemoData();
    demo->ensureDefaultProperty();

    if (!kept.name.trimmed().isEmpty()) {
        const QList<Property> demoProperties = demo->properties();
        if (!demoProperties.isEmpty()) {
            Property merged = demoProperties.first();
            merged.name = kept.name;
            if (!kept.street.trimmed().isEmpty())
                merged.street = kept.street;
            if (!kept.city.trimmed().isEmpty())
                merged.city = kept.city;
            if (!kept.zip.trimmed().isEmpty())
                merged.zip = kept.zip;
            if (!kept.timezone.trimmed().isEmpty())
                merged.timezone = kept.timezone;
            demo->updateProperty(merged);
        }
    }
    setDataStore(demo.release());
    createEmptyDataFile();
}

void MainWindow::createEmptyDataFile()
{
    saveData();
}

bool MainWindow::saveData()
{
    if (!m_dataStore)
        return true;
    if (m_loadInProgress)
        return false;
    if (m_saveBlocked) {
        if (m_statusBar)
            m_statusBar->showMessage(
                tr("Nicht gespeichert: die Datendatei konnte beim Start nicht gelesen werden."),
                4000);
        return false;
    }
    QString error;
    if (!JsonPersistence::saveToFile(*m_dataStore, m_dataFilePath, &error)) {
        const QString text = error.isEmpty()
                                 ? tr("Fehler beim Speichern nach:\n%1").arg(m_dataFilePath)
                                 : tr("Fehler beim Speichern:\n%1").arg(error);
        QMessageBox::critical(this, tr("Fehler"), text);
        return false;
    }
    if (m_statusBar)
        m_statusBar->showMessage(QStringLiteral("Daten gespeichert"), 2000);
    return true;
}

void MainWindow::configureAutoBackupTimer()
{
    if (!m_autoSaveTimer)
        return;
    m_autoSaveTimer->stop();
    if (!m_dataStore) {
        m_autoSaveTimer->start(300000);
        return;
    }
    const QVariantMap backup = m_dataStore->backupSettings();
    if (!backup.value(QStringLiteral("auto_backup"), true).toBool())
        return;
    int intervalMs = backup.value(QStringLiteral("backup_interval"), 5).toInt() * 60000;
    if (intervalMs < 60000)
        intervalMs = 300000;
    m_autoSaveTimer->start(intervalMs);
}

void MainWindow::onAutoSave()
{
    // The rotating backup copies join here with the backup rules.
    saveData();
}

void MainWindow::onHourlyTimer()
{
    // The birthday notice joins here.
}
