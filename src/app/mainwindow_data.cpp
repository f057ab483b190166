// The window's side of the data file: the questions and messages of the
// start-up load, the first run, saving and restore, and the birthday
// notice. The file itself is the HouseFile's.

#include "app/mainwindow.h"

#include "app/firstframewatch.h"
#include "app/localapihost.h"
#include "app/projectactions.h"
#include "app/sidepanels.h"
#include "calendar_ui/calendarview.h"

#include "api/restapiserver.h"
#include "session/housefile.h"
#include "foundation/numbertext.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "onboarding/firststartflags.h"
#include "onboarding_ui/quickstartwizard.h"
#include "ui/iconfont.h"
#include "ui/notificationcenter.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

namespace {

// Stands between the user and the HouseFile: its signals become status texts, dialogs and
// refreshes, and the user's answers become calls back into it. At start, initializeData takes over
// a running read, starts a load, refreshes the views or prepares a first run; a load started this
// way ends in onHouseFileLoaded. Saving passes the save gate first, and its outcome arrives later
// in onSaveFinished. The signals must therefore be connected before a load or save ends, or its
// result reaches nobody here.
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

void MainWindow::connectHouseFile()
{
    // The flag is passed on in both directions, so the local API also hears when the data stops
    // being ready.
    connect(m_houseFile, &HouseFile::readyChanged, this, [this](bool ready) {
        if (m_localApi)
            m_localApi->setDataReady(ready);
    });
    connect(m_houseFile, &HouseFile::fileSetAside, this, [this](const QString &aside) {
        if (m_statusBar)
            m_statusBar->showMessage(tr("Bisherige Datendatei aufbewahrt als: %1").arg(aside), 10000);
    });
    connect(m_houseFile, &HouseFile::takingOverLoadedModel, this,
            [this] { showBusyMessage(true, tr("Daten werden übernommen...")); });
    connect(m_houseFile, &HouseFile::loadFinished, this, &MainWindow::onHouseFileLoaded);
    connect(m_houseFile, &HouseFile::saveFinished, this, &MainWindow::onSaveFinished);
    connect(m_houseFile, &HouseFile::linkedResyncFailed, this, [this](const QString &fileName, const QString &error) {
        if (m_statusBar)
            m_statusBar->showMessage(tr("Abgleich mit %1 fehlgeschlagen: %2").arg(fileName, error), 8000);
    });
    connect(m_houseFile, &HouseFile::linkedInvoicesReconciled, this, &MainWindow::onLinkedInvoicesReconciled);
    // A new model did not report a change, one filled in place reported it
    // mid-way: either way the views are drawn anew once it stands.
    connect(m_houseFile, &HouseFile::modelRefilled, this, [this] { onModelChanged(ModelChange()); });
}

// ---------------------------------------------------------------------------
// Start-up load
// ---------------------------------------------------------------------------

void MainWindow::readDataAhead()
{
    // Reads ahead only if nothing is loading, no records are in memory and the disk has content.
    // The result is not used here: initializeData finds the read under way and takes it over
    // through startLoad.
    if (!m_dataStore || m_houseFile->isLoading() || m_houseFile->hasRecords() || !m_houseFile->hasContentOnDisk())
        return;
    if (!m_shownOnce)
        FirstFrameWatch::window(this);
    m_houseFile->readAhead();
}

void MainWindow::initializeData()
{
    if (!m_dataStore)
        return;
    m_houseFile->clearUndoOnce(HouseFile::UndoMoment::Start);
    // Tested before isLoading, since a read ahead may count as loading too: the other order could
    // return below, and nobody would claim what was read.
    if (m_houseFile->isReadingAhead()) {
        loadExistingDataFileAsync();
        return;
    }
    if (m_houseFile->isLoading())
        return; // the hand-over of the running load refreshes the views
    // Records already in memory are only drawn again; a load would replace them.
    if (m_houseFile->hasRecords()) {
        scheduleRefreshAllViews();
        return;
    }
    if (m_houseFile->hasContentOnDisk()) {
        loadExistingDataFileAsync();
        return;
    }
    showBusyMessage(true, tr("Datenbank wird vorbereitet..."));
    // With no content on disk this goes on to the first-run part. Its own dialogs block, so they
    // are answered before the refresh is scheduled.
    prepareDatabase();
    scheduleRefreshAllViews();
}

void MainWindow::loadExistingDataFileAsync()
{
    // A load under way is not started twice, but a mere read ahead is let through, because
    // startLoad is what carries it on.
    if (m_houseFile->isLoading() && !m_houseFile->isReadingAhead())
        return;
    // Bytes divided by 1024 * 1024: a file of 5767168 bytes gives 5.5.
    const double megabytes = double(m_houseFile->fileSize()) / 1048576.0;
    showBusyMessage(true, tr("Daten werden geladen (%1 MB)...").arg(NumberText::format(megabytes, 1)));
    m_houseFile->startLoad();
}

// Ends the load that ran in the background. Each result leads to the one refresh at the end, after
// any dialogs are answered, so the views show what the restore or the empty start left in the
// model.
void MainWindow::onHouseFileLoaded(HouseFile::LoadResult result, const QString &error)
{
    switch (result) {
    case HouseFile::LoadResult::Loaded:
        break;
    case HouseFile::LoadResult::Empty:
        warnEmptyDataFile(this);
        // The file was read, but it may still hold guests, invoices and
        // settings: it is kept aside before the restore replaces it.
        m_houseFile->setUnloadedFileAside();
        restoreLatestBackup();
        break;
    case HouseFile::LoadResult::Failed:
        // An unreadable file is kept aside before anything can replace it.
        m_houseFile->setUnloadedFileAside();
        if (askRestoreAfterLoadError(this, tr("Die Datendatei konnte nicht geladen werden.\n%1").arg(error)))
            restoreLatestBackup();
        else
            startWithEmptyStore();
        break;
    }
    scheduleRefreshAllViews();
}

void MainWindow::restoreLatestBackup()
{
    // The returned text is both the name shown to the user and the sign of success: empty means
    // that no backup gave usable data, and the session then starts empty.
    const QString restored = m_houseFile->restoreNewestBackup();
    if (!restored.isEmpty()) {
        QMessageBox::information(this, tr("Wiederherstellung"),
                                 tr("Daten aus Backup wiederhergestellt:\n%1").arg(restored));
        // Asks for a save at once instead of waiting for the next change; the save gate still
        // decides whether it starts.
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
    m_houseFile->clearUndoOnce(HouseFile::UndoMoment::Prepare);
    // A running load reports to onHouseFileLoaded, which asks its own questions; going on here
    // would put a second set of dialogs and a second model in its way.
    if (m_houseFile->isLoading())
        return;

    // Each way through this branch returns, so the first-run questions further down are met only
    // when the disk holds no content.
    if (m_houseFile->hasContentOnDisk()) {
        // A reload (after a logout) would drop what is only in memory.
        if (m_houseFile->isReady() && m_houseFile->hasRecords()) {
            const auto answer = QMessageBox::question(
                this, tr("Bestätigen"),
                tr("Die Daten werden neu aus der Datendatei geladen.\n"
                   "Sollen die aktuellen Daten vorher gespeichert werden?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            // Cancel leaves memory and file as they are, while No goes on and gives up what is
            // only in memory.
            if (answer == QMessageBox::Cancel)
                return;
            // The save must have finished before the reload reads the same file. If it is refused
            // or fails, the reload is called off, as it would drop the data that could not be
            // saved.
            if (answer == QMessageBox::Yes && !saveDataAndWait())
                return;
        }
        // Success only means that the file could be read; it may still hold no records, hence the
        // second check.
        if (m_houseFile->reloadFromFile()) {
            if (m_houseFile->hasRecords())
                return;
            warnEmptyDataFile(this);
            restoreLatestBackup();
            return;
        }
        m_houseFile->setUnloadedFileAside();
        if (askRestoreAfterLoadError(this, tr("Die Datendatei ist beschädigt.")))
            restoreLatestBackup();
        else
            startWithEmptyStore();
        return;
    }

    // No data file, or an empty one: nothing on disk to protect.
    m_houseFile->setReady(true);
    FirstStartFlags::removePendingDemoData();
    if (!FirstStartFlags::isQuickStartDone() && !m_quickStartOffered) {
        // Set before the wizard runs, so a cancelled wizard is not offered again by this window.
        // Only a completed one is marked as done below.
        m_quickStartOffered = true;
        QuickStartWizard wizard(m_dataStore.get(), this);
        if (wizard.exec() == QDialog::Accepted && wizard.isCompleted()) {
            startWithEmptyStore();
            saveData();
            FirstStartFlags::markQuickStartDone();
            if (m_statusBar)
                m_statusBar->showMessage(tr("Erstkonfiguration abgeschlossen"), 3000);
            return;
        }
    }
    // Escape counts as No, since QMessageBox takes its single No button for it, so closing the
    // question leads to the import.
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
    m_project->importBackup();
    // The import hands no result back, so the file on disk decides: if there is still none, for
    // example after the user cancelled, the session starts empty.
    if (!QFileInfo::exists(m_houseFile->filePath()))
        startWithEmptyStore();
}

void MainWindow::startWithEmptyStore()
{
    m_houseFile->startEmpty();
}

// Tells a caller whether it may fill the model anew and save it. That is so at once when the data
// is ready or the disk holds no content. Otherwise the user decides: loading the file answers
// false, and keeping a copy answers whether setting the file aside worked, so a failure there
// stops the caller as well.
bool MainWindow::mayReplaceExistingDataFile()
{
    if (m_houseFile->isReady() || !m_houseFile->hasContentOnDisk())
        return true;
    const auto answer = QMessageBox::question(
        this, tr("Vorhandene Daten"),
        tr("Es gibt bereits eine Datendatei mit Daten:\n%1\n\n"
           "Ja = diese Daten laden\n"
           "Nein = die Datei als Kopie aufbewahren und neu beginnen")
            .arg(m_houseFile->filePath()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::No) {
        // The load goes on after this method returns, so the caller must stop at the false; new
        // data would collide with the model being loaded.
        loadExistingDataFileAsync();
        return false;
    }
    return m_houseFile->setUnloadedFileAside();
}

void MainWindow::createEmptyDataFile()
{
    // A first start never writes over a data file that holds data.
    if (!mayReplaceExistingDataFile())
        return;
    // The wizard's house gets what an empty start gives, its payment methods too.
    startWithEmptyStore();
    saveData();
}

void MainWindow::loadDemoData()
{
    if (!m_dataStore)
        return;
    // False means that the existing data is being loaded instead or could not be set aside; in
    // both cases the demo data must stay out.
    if (!mayReplaceExistingDataFile())
        return;
    m_houseFile->loadDemo();
    saveData();
}

// ---------------------------------------------------------------------------
// Saving and auto-save
// ---------------------------------------------------------------------------

bool MainWindow::saveData()
{
    if (!m_dataStore)
        return true;
    // True does not mean that the data is on disk. For an open gate the save is only started, and
    // its outcome comes through onSaveFinished; a caller that needs the result uses
    // saveDataAndWait.
    switch (m_houseFile->saveGate()) {
    case HouseFile::SaveGate::NotReady:
        return false; // the data file found at start is not ours yet
    case HouseFile::SaveGate::Blocked:
        if (m_statusBar)
            m_statusBar->showMessage(
                tr("Nicht gespeichert: die Datendatei konnte beim Start nicht gelesen werden."), 4000);
        return false;
    case HouseFile::SaveGate::NoFile:
        // A new project has no file yet: the user picks one.
        m_project->saveAs();
        // The path shows whether the user picked a file: it is still empty if the choice was
        // cancelled.
        return !m_houseFile->filePath().isEmpty();
    case HouseFile::SaveGate::ReadOnly:
        return true; // this session changed nothing it may keep
    case HouseFile::SaveGate::Open:
        break;
    }
    m_houseFile->save();
    return true;
}

bool MainWindow::saveDataAndWait()
{
    // Reset first, so that the result of an earlier save is not taken for this one. The order is
    // reset, start, wait, read: without the wait the result could be read before the save has
    // ended. Where saveData returns true without starting a save, as for ReadOnly, there is no new
    // result to read.
    m_houseFile->resetLastSaveResult();
    if (!saveData())
        return false;
    waitForPendingSaves();
    return m_houseFile->lastSaveOk();
}

void MainWindow::waitForPendingSaves()
{
    if (m_houseFile)
        m_houseFile->waitForSaves();
}

// The flag "shown" chooses the way of reporting: a quiet save speaks up only on failure and
// without a dialog, a shown one confirms success in the status line and opens a dialog on failure.
// The backup is judged on its own, so a good save can still be followed by a backup message.
void MainWindow::onSaveFinished(const AsyncDataSaver::Outcome &outcome, bool shown)
{
    if (!shown) {
        // No dialog for an auto-save; a failure must still reach the user.
        if (!outcome.ok)
            reportSaveProblem(tr("Automatisches Speichern fehlgeschlagen"),
                              outcome.error.isEmpty() ? outcome.targetPath : outcome.error);
    } else if (outcome.ok) {
        if (m_statusBar)
            m_statusBar->showMessage(tr("Daten gespeichert"), 2000);
    } else if (outcome.failedStage == AsyncDataSaver::Stage::Write) {
        // The error text is preferred; if there is none, the target path at least tells which file
        // was meant.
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
    // The notification is added even without a status bar; the status line shows the same text for
    // 15 seconds at most.
    NotificationCenter::instance()->add(title, text, Notification::Error, 2);
    if (m_statusBar)
        m_statusBar->showMessage(tr("%1: %2").arg(title, text), 15000);
}

void MainWindow::onAutoSave()
{
    m_houseFile->autoSave();
}

// ---------------------------------------------------------------------------
// Birthday notice
// ---------------------------------------------------------------------------

void MainWindow::onHourlyTimer()
{
    if (!m_dataStore || m_birthdayNoticeShown)
        return;
    // Before eight o'clock the flag stays unset, so a later timer call tries again: at 7:59 the
    // hour is 7 and nothing happens, at 8:00 the guests are looked up.
    if (QTime::currentTime().hour() < 8)
        return;
    const QList<Guest> guests = m_dataStore->guestService().upcomingBirthdays(7);
    if (!guests.isEmpty())
        showBirthdayNotice(guests);
    // Set even when no birthday was found, so the lookup runs once and not at every further timer
    // call.
    m_birthdayNoticeShown = true;
}

// Builds one entry per guest in the order given and then chooses the headline. With two guests
// whose birthdays are 0 and 3 days away, the entries end in "(heute!)" and "(in 3 Tagen)" and
// todayCount is 1, so the headline counts one birthday today but both entries follow it. The day
// is passed in, so the text does not depend on the clock.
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
            // tr puts the number of days in for %n, which lets a translation choose singular or
            // plural; %1 is left for the name.
            entries << tr("🎂 %1 (in %n Tagen)", nullptr, days).arg(name);
        }
    }
    const QString joined = entries.join(QStringLiteral(" | "));
    if (todayCount == 0)
        return tr("🎂 Geburtstage diese Woche: %1").arg(joined);
    return tr("🎉 %n Geburtstage heute: %1", nullptr, todayCount).arg(joined);
}

void MainWindow::showBirthdayNotice(const QList<Guest> &guests)
{
    // Without a status bar there is nowhere to show the notice, and the method leaves it at that;
    // the caller sets its flag either way.
    if (!m_statusBar)
        return;
    m_statusBar->showMessage(
        IconFont::drawable(birthdayNoticeText(guests, QDate::currentDate()), m_statusBar->font()), 15000);
}
