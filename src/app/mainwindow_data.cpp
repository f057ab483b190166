// The data-file half of the main window: start-up load, first run, saving,
// auto-save with backup copies, restore, and the birthday notice.

#include "app/mainwindow.h"

#include "foundation/numbertext.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingservice.h"
#include "model/demodata.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "onboarding/firststartflags.h"
#include "onboarding_ui/quickstartwizard.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"
#include "foundation/atomicfile.h"
#include "ui/iconfont.h"
#include "ui/notificationcenter.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QtConcurrent>

#include <memory>

namespace {

void warnEmptyDataFile(QWidget *parent)
{
    QMessageBox::warning(parent, MainWindow::tr("Leere Datendatei"),
                         MainWindow::tr("Die Datendatei enthält keine Zimmer oder Buchungen.\n"
                                        "Es wird versucht, das neueste lesbare Backup wiederherzustellen."));
}

// True for Yes: try the newest backup; anything else starts empty.
bool askRestoreAfterLoadError(QWidget *parent, const QString &reason)
{
    const auto answer = QMessageBox::critical(
        parent, MainWindow::tr("Fehler beim Laden"),
        reason + MainWindow::tr("\n\nMöchten Sie versuchen, das neueste Backup wiederherzustellen?"),
        QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes;
}

} // namespace

void MainWindow::setupDataSaving()
{
    qRegisterMetaType<LoadedStoreResult>("LoadedStoreResult");
    // A data file found at start is the only copy of the data until it has
    // been taken over; without one there is nothing to protect.
    setDataReady(!dataFileHasContent());
    m_saver = new AsyncDataSaver(this);
    connect(m_saver, &AsyncDataSaver::saveFinished, this, &MainWindow::onSaveFinished);
}

bool MainWindow::dataFileHasContent() const
{
    const QFileInfo file(m_dataFilePath);
    return !m_dataFilePath.isEmpty() && file.exists() && file.size() > 0;
}

bool MainWindow::setUnloadedDataFileAside()
{
    if (m_dataReady)
        return true;
    if (dataFileHasContent()) {
        const QString aside = AtomicFile::moveAside(m_dataFilePath);
        if (aside.isEmpty()) {
            // It cannot be moved: then it must not be written over either.
            m_saveBlocked = true;
            setDataReady(true);
            return false;
        }
        qWarning("[MainWindow] data file set aside as %s", qPrintable(aside));
        if (m_statusBar)
            m_statusBar->showMessage(tr("Bisherige Datendatei aufbewahrt als: %1").arg(aside), 10000);
    }
    m_saveBlocked = false;
    setDataReady(true);
    return true;
}

// ---------------------------------------------------------------------------
// Start-up load
// ---------------------------------------------------------------------------

void MainWindow::initializeData()
{
    if (!m_dataStore)
        return;
    if (!m_undoClearedOnce) {
        m_dataStore->bookingService().clearUndo();
        m_undoClearedOnce = true;
    }
    // The program-wide money format (CurrencyFormat) is installed here from
    // the model once the document area provides it.

    if (m_loadInProgress)
        return; // the hand-over of the running load refreshes the views
    if (!m_dataStore->roomList().isEmpty() || !m_dataStore->bookingList().isEmpty()) {
        scheduleRefreshAllViews();
        return;
    }
    if (dataFileHasContent()) {
        loadExistingDataFileAsync();
        return;
    }
    showBusyMessage(true, tr("Datenbank wird vorbereitet..."));
    prepareDatabase();
    scheduleRefreshAllViews();
}

void MainWindow::loadExistingDataFileAsync()
{
    if (m_loadInProgress)
        return;
    const double megabytes = double(QFileInfo(m_dataFilePath).size()) / 1048576.0;
    showBusyMessage(true, tr("Daten werden geladen (%1 MB)...").arg(NumberText::format(megabytes, 1)));

    m_loadInProgress = true;
    m_loadWatcher = new QFutureWatcher<LoadedStoreResult>(this);
    QFutureWatcher<LoadedStoreResult> *watcher = m_loadWatcher;
    connect(watcher, &QFutureWatcher<LoadedStoreResult>::finished, this,
            [this, watcher] { applyLoadedStore(watcher); });
    const QString path = m_dataFilePath;
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &MainWindow::loadDataFileWorker, path));
}

LoadedStoreResult MainWindow::loadDataFileWorker(const QString &path)
{
    return loadStoreFromFile(path);
}

void MainWindow::applyLoadedStore(QFutureWatcher<LoadedStoreResult> *watcher)
{
    const LoadedStoreResult result = watcher->result();
    watcher->deleteLater();
    if (m_loadWatcher == watcher)
        m_loadWatcher = nullptr;
    m_loadInProgress = false;
    std::unique_ptr<DataStore> loaded(result.store);

    if (result.ok && loaded && (!loaded->roomList().isEmpty() || !loaded->bookingList().isEmpty())) {
        showBusyMessage(true, tr("Daten werden übernommen..."));
        setDataStore(loaded.release());
        setDataReady(true);
        scheduleRefreshAllViews();
        return;
    }

    if (result.ok) {
        if (loaded)
            m_knownBackupSettings = loaded->settings(ModelData::BackupSettings);
        loaded.reset();
        warnEmptyDataFile(this);
        // The file was read, but it may still hold guests, invoices and
        // settings: it is kept aside before the restore replaces it.
        setUnloadedDataFileAside();
        restoreLatestBackup();
        scheduleRefreshAllViews();
        return;
    }

    // An unreadable file is kept aside before anything can replace it.
    setUnloadedDataFileAside();
    if (askRestoreAfterLoadError(this, tr("Die Datendatei konnte nicht geladen werden.\n%1").arg(result.error)))
        restoreLatestBackup();
    else
        startWithEmptyStore();
    scheduleRefreshAllViews();
}

void MainWindow::restoreLatestBackup()
{
    if (!m_dataStore)
        setDataStore(new DataStore);
    QVariantMap settings = m_dataStore->settings(ModelData::BackupSettings);
    if (settings.value(QStringLiteral("backup_path")).toString().isEmpty())
        settings = m_knownBackupSettings;
    const QString restored = BackupRotation::restoreNewestReadable(
        *m_dataStore, BackupRotation::restoreFolders(m_dataDir, settings));
    if (!restored.isEmpty()) {
        QMessageBox::information(this, tr("Wiederherstellung"),
                                 tr("Daten aus Backup wiederhergestellt:\n%1").arg(restored));
        saveData();
        return;
    }
    QMessageBox::warning(this, tr("Wiederherstellung fehlgeschlagen"),
                         tr("Kein lesbares Backup mit Daten gefunden."));
    startWithEmptyStore();
}

// ---------------------------------------------------------------------------
// First run, empty start and demo start
// ---------------------------------------------------------------------------

void MainWindow::prepareDatabase()
{
    if (!m_prepareUndoCleared && m_dataStore) {
        m_dataStore->bookingService().clearUndo();
        m_prepareUndoCleared = true;
    }
    if (m_loadInProgress)
        return;

    if (dataFileHasContent()) {
        // A reload (after a logout) would drop what is only in memory.
        if (m_dataReady && m_dataStore
            && (!m_dataStore->roomList().isEmpty() || !m_dataStore->bookingList().isEmpty())) {
            const auto answer = QMessageBox::question(
                this, tr("Bestätigen"),
                tr("Die Daten werden neu aus der Datendatei geladen.\n"
                   "Sollen die aktuellen Daten vorher gespeichert werden?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            if (answer == QMessageBox::Cancel)
                return;
            if (answer == QMessageBox::Yes && !saveDataAndWait())
                return;
        }
        if (!m_dataStore)
            setDataStore(new DataStore);
        if (JsonPersistence::loadFromFile(*m_dataStore, m_dataFilePath)) {
            setDataReady(true);
            if (!m_dataStore->roomList().isEmpty() || !m_dataStore->bookingList().isEmpty())
                return;
            warnEmptyDataFile(this);
            restoreLatestBackup();
            return;
        }
        setDataReady(false);
        setUnloadedDataFileAside();
        if (askRestoreAfterLoadError(this, tr("Die Datendatei ist beschädigt.")))
            restoreLatestBackup();
        else
            startWithEmptyStore();
        return;
    }

    // No data file, or an empty one: nothing on disk to protect.
    setDataReady(true);
    FirstStartFlags::removePendingDemoData();
    if (!FirstStartFlags::isQuickStartDone() && !m_quickStartOffered) {
        m_quickStartOffered = true;
        QuickStartWizard wizard(m_dataStore.get(), this);
        if (wizard.exec() == QDialog::Accepted && wizard.isCompleted()) {
            saveData();
            FirstStartFlags::markQuickStartDone();
            if (m_statusBar)
                m_statusBar->showMessage(tr("Erstkonfiguration abgeschlossen"), 3000);
            return;
        }
    }
    const auto answer = QMessageBox::question(
        this, tr("Daten laden"),
        tr("Keine Datendatei gefunden.\n\nMöchten Sie:\n"
           "• Ja    = Neue leere Datenbank starten\n"
           "• Nein  = Backup-Datei oder .zqdb importieren"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        startWithEmptyStore();
        return;
    }
    onImportBackup();
    if (!QFileInfo::exists(m_dataFilePath))
        startWithEmptyStore();
}

void MainWindow::startWithEmptyStore()
{
    if (!m_dataStore)
        setDataStore(new DataStore);
    if (m_dataStore->properties().isEmpty())
        m_dataStore->reference().ensureDefaultProperty();
    // Nothing is saved here; the next save writes the file.
}

bool MainWindow::mayReplaceExistingDataFile()
{
    if (m_dataReady || !dataFileHasContent())
        return true;
    const auto answer = QMessageBox::question(
        this, tr("Vorhandene Daten"),
        tr("Es gibt bereits eine Datendatei mit Daten:\n%1\n\n"
           "Ja = diese Daten laden\n"
           "Nein = die Datei als Kopie aufbewahren und neu beginnen")
            .arg(m_dataFilePath),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::No) {
        loadExistingDataFileAsync();
        return false;
    }
    return setUnloadedDataFileAside();
}

void MainWindow::createEmptyDataFile()
{
    // A first start never writes over a data file that holds data.
    if (!mayReplaceExistingDataFile())
        return;
    saveData();
}

void MainWindow::loadDemoData()
{
    if (!m_dataStore)
        return;
    if (!mayReplaceExistingDataFile())
        return;
    // The company details entered in the first configuration survive.
    const QList<Property> entered = m_dataStore->properties();
    const Property kept = entered.isEmpty() ? Property() : entered.first();

    // Filled before the hand-over, so every holder gets the finished model.
    auto demo = std::make_unique<DataStore>();
    DemoData demoData(*demo);
    demoData.load();
    demo->reference().ensureDefaultProperty();
    demoData.addInvoicesAndPayments();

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
            demo->reference().updateProperty(merged);
        }
    }
    setDataStore(demo.release());
    saveData();
}

// ---------------------------------------------------------------------------
// Saving and auto-save
// ---------------------------------------------------------------------------

quint64 MainWindow::requestSave(bool autoSave)
{
    AsyncDataSaver::Request request;
    request.targetPath = m_dataFilePath;
    if (autoSave) {
        const QVariantMap backup = m_dataStore->settings(ModelData::BackupSettings);
        request.withBackup = true;
        request.backupFolder = BackupRotation::backupFolder(m_dataDir, backup);
        request.backupLimit = BackupRotation::keepCount(backup);
    }
    // The saver holds the model until its snapshot is taken, which may be
    // after a replacement.
    return m_saver->save(m_dataStore, request);
}

bool MainWindow::saveData()
{
    if (!m_dataStore)
        return true;
    if (!m_dataReady || m_loadInProgress)
        return false; // the data file found at start is not ours yet
    if (m_saveBlocked) {
        if (m_statusBar)
            m_statusBar->showMessage(
                tr("Nicht gespeichert: die Datendatei konnte beim Start nicht gelesen werden."), 4000);
        return false;
    }
    if (m_dataFilePath.isEmpty()) {
        // A new project has no file yet: the user picks one.
        onSaveAs();
        return !m_dataFilePath.isEmpty();
    }
    m_userSaveIds.insert(requestSave(false));
    return true;
}

bool MainWindow::saveDataAndWait()
{
    m_lastSaveOk = true;
    if (!saveData())
        return false;
    waitForPendingSaves();
    return m_lastSaveOk;
}

void MainWindow::waitForPendingSaves()
{
    if (m_saver)
        m_saver->waitForIdle();
}

void MainWindow::onSaveFinished(const AsyncDataSaver::Outcome &outcome)
{
    if (m_quietSaveIds.remove(outcome.id))
        return;
    bool shown = m_userSaveIds.remove(outcome.id);
    for (quint64 id : outcome.covered)
        shown = m_userSaveIds.remove(id) || shown;
    if (shown)
        m_lastSaveOk = outcome.ok;

    if (!shown) {
        // No dialog for an auto-save; a failure must still reach the user.
        if (!outcome.ok)
            reportSaveProblem(tr("Automatisches Speichern fehlgeschlagen"),
                              outcome.error.isEmpty() ? outcome.targetPath : outcome.error);
    } else if (outcome.ok) {
        if (m_statusBar)
            m_statusBar->showMessage(tr("Daten gespeichert"), 2000);
    } else if (outcome.failedStage == AsyncDataSaver::Stage::Write) {
        const QString text = outcome.error.isEmpty()
                                 ? tr("Fehler beim Speichern nach:\n%1").arg(outcome.targetPath)
                                 : tr("Fehler beim Speichern:\n%1").arg(outcome.error);
        QMessageBox::critical(this, tr("Fehler"), text);
    } else {
        QMessageBox::critical(this, tr("Fehler"),
                              tr("Konnte gespeicherte Datei nicht aktivieren:\n%1").arg(outcome.targetPath));
    }
    // Last, so that the status line keeps it over "Daten gespeichert".
    if (outcome.backupRequested && !outcome.backup.ok)
        reportSaveProblem(tr("Backup fehlgeschlagen"), outcome.backup.error);
}

void MainWindow::reportSaveProblem(const QString &title, const QString &text)
{
    NotificationCenter::instance()->add(title, text, Notification::Error, 2);
    if (m_statusBar)
        m_statusBar->showMessage(tr("%1: %2").arg(title, text), 15000);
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
    const int intervalMs = BackupRotation::autoSaveIntervalMs(m_dataStore->settings(ModelData::BackupSettings));
    if (intervalMs > 0)
        m_autoSaveTimer->start(intervalMs);
}

void MainWindow::onAutoSave()
{
    if (!m_dataStore || !m_dataReady || m_loadInProgress || m_saveBlocked || m_dataFilePath.isEmpty())
        return;
    requestSave(true);
}

// ---------------------------------------------------------------------------
// Birthday notice
// ---------------------------------------------------------------------------

void MainWindow::onHourlyTimer()
{
    if (!m_dataStore || m_birthdayNoticeShown)
        return;
    if (QTime::currentTime().hour() < 8)
        return;
    const QList<Guest> guests = m_dataStore->guestService().upcomingBirthdays(7);
    if (!guests.isEmpty())
        showBirthdayNotice(guests);
    m_birthdayNoticeShown = true;
}

QString MainWindow::birthdayNoticeText(const QList<Guest> &guests, const QDate &today)
{
    QStringList entries;
    int todayCount = 0;
    for (const Guest &guest : guests) {
        const int days = GuestRepository::daysUntilBirthday(guest.birthday, today);
        const QString name = guestFullName(guest);
        if (days == 0) {
            entries << tr("🎂 %1 (heute!)").arg(name);
            ++todayCount;
        } else if (days == 1) {
            entries << tr("🎂 %1 (morgen)").arg(name);
        } else {
            entries << tr("🎂 %1 (in %2 Tagen)").arg(name, QString::number(days));
        }
    }
    const QString joined = entries.join(QStringLiteral(" | "));
    if (todayCount == 0)
        return tr("🎂 Geburtstage diese Woche: %1").arg(joined);
    if (todayCount == 1)
        return tr("🎉 1 Geburtstag heute: %1").arg(joined);
    return tr("🎉 %1 Geburtstage heute: %2").arg(QString::number(todayCount), joined);
}

void MainWindow::showBirthdayNotice(const QList<Guest> &guests)
{
    if (!m_statusBar)
        return;
    m_statusBar->showMessage(
        IconFont::drawable(birthdayNoticeText(guests, QDate::currentDate()), m_statusBar->font()), 15000);
}
