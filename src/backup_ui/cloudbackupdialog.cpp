/*
 * Lets the user set up backups, start, restore and delete them, and watch their progress. Actions
 * go to the service, and results come back through its signals, which may arrive before the call
 * that caused them has returned. Settings have no OK step: each widget's slot passes a change on
 * at once, and settingsChanged loads the service's values back into the widgets. m_backupRunning
 * and m_restoreRunning keep their buttons off from the start of a transfer to its finished signal.
 * Without a service the dialog opens, but its slots do nothing beyond a warning.
 */
#include "backup_ui/cloudbackupdialog.h"

#include "backup/cloudbackupprovider.h"
#include "backup/cloudbackupservice.h"
#include "backup/localfolderprovider.h"
#include "backup_ui/backupsizetext.h"
#include "settings/cloudbackupkeys.h"
#include "ui/countedsuffix.h"
#include "ui/dialogprompts.h"
#include "ui/messageprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kLocalFolderId = QStringLiteral("local_folder");

// Gives null for an unknown id, which includes the empty id of a combo box without a selection.
CloudBackupProvider *providerById(CloudBackupService *service, const QString &id)
{
    if (!service)
        return nullptr;
    for (CloudBackupProvider *provider : service->providers()) {
        if (provider->providerId() == id)
            return provider;
    }
    return nullptr;
}

// Compares where two paths lead, not how they are spelled: a link to the data file counts as the
// data file. canonicalFilePath() is empty for a file that does not exist, so such a path is
// compared in its absolute form. An empty path matches nothing.
bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a);
    const QFileInfo second(b);
    const QString left = first.exists() ? first.canonicalFilePath() : first.absoluteFilePath();
    const QString right = second.exists() ? second.canonicalFilePath() : second.absoluteFilePath();
    return QDir::cleanPath(left) == QDir::cleanPath(right);
}

} // namespace

CloudBackupDialog::CloudBackupDialog(CloudBackupService *service, QWidget *parent)
    : QDialog(parent)
    , m_service(service)
{
    setWindowTitle(tr("Cloud-Sicherung"));
    setMinimumSize(700, 500);
    // The widgets must exist before they are filled, and they are filled before the service's
    // signals are connected.
    setupUi();
    loadFromService();
    if (m_service) {
        connect(m_service, &CloudBackupService::backupProgress, this, &CloudBackupDialog::onProgress);
        connect(m_service, &CloudBackupService::backupFinished, this, &CloudBackupDialog::onBackupFinished);
        connect(m_service, &CloudBackupService::listFinished, this, &CloudBackupDialog::onListFinished);
        connect(m_service, &CloudBackupService::deleteFinished, this, &CloudBackupDialog::onDeleteFinished);
        connect(m_service, &CloudBackupService::settingsChanged, this, &CloudBackupDialog::loadFromService);
        connect(m_service, &CloudBackupService::restoreFinished, this, &CloudBackupDialog::onRestoreFinished);
    }
}

void CloudBackupDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);

    auto *settingsBox = new QGroupBox(tr("Einstellungen"), this);
    auto *settingsLayout = new QVBoxLayout(settingsBox);

    auto *providerRow = new QHBoxLayout;
    providerRow->addWidget(new QLabel(tr("Anbieter:"), settingsBox));
    m_providerCombo = new QComboBox(settingsBox);
    m_providerCombo->setObjectName(QStringLiteral("providerCombo"));
    if (m_service) {
        // The id goes in as item data; the other methods find the provider by it and never by the
        // translated name.
        for (CloudBackupProvider *provider : m_service->providers())
            m_providerCombo->addItem(provider->displayName(), provider->providerId());
    }
    providerRow->addWidget(m_providerCombo, 1);
    m_authButton = new QPushButton(tr("Anmelden"), settingsBox);
    m_authButton->setObjectName(QStringLiteral("authButton"));
    providerRow->addWidget(m_authButton);
    m_providerStatus = new QLabel(tr("Status: Nicht konfiguriert"), settingsBox);
    m_providerStatus->setObjectName(QStringLiteral("providerStatus"));
    providerRow->addWidget(m_providerStatus);
    settingsLayout->addLayout(providerRow);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Zielordner:"), settingsBox));
    m_folderEdit = new QLineEdit(settingsBox);
    m_folderEdit->setObjectName(QStringLiteral("folderEdit"));
    m_folderEdit->setPlaceholderText(tr("Pfad zum Sicherungsordner..."));
    folderRow->addWidget(m_folderEdit, 1);
    m_browseButton = new QPushButton(tr("Durchsuchen..."), settingsBox);
    folderRow->addWidget(m_browseButton);
    settingsLayout->addLayout(folderRow);

    auto *autoRow = new QHBoxLayout;
    m_enabledCheck = new QCheckBox(tr("Automatische Sicherung aktivieren"), settingsBox);
    autoRow->addWidget(m_enabledCheck);
    autoRow->addWidget(new QLabel(tr("Häufigkeit:"), settingsBox));
    m_frequencyCombo = new QComboBox(settingsBox);
    m_frequencyCombo->setObjectName(QStringLiteral("frequencyCombo"));
    // The item data is the value the service stores, so rows may be moved or reworded as long as
    // each keeps its number.
    m_frequencyCombo->addItem(tr("Täglich"), 0);
    m_frequencyCombo->addItem(tr("Wöchentlich"), 1);
    m_frequencyCombo->addItem(tr("Monatlich"), 2);
    autoRow->addWidget(m_frequencyCombo);
    m_backupOnCloseCheck = new QCheckBox(tr("Vor Beenden sichern"), settingsBox);
    autoRow->addWidget(m_backupOnCloseCheck);
    autoRow->addWidget(new QLabel(tr("Aufbewahren:"), settingsBox));
    m_keepCountSpin = new QSpinBox(settingsBox);
    // The lower bound keeps the user from choosing to retain no backup at all.
    m_keepCountSpin->setRange(1, 100);
    countedSuffix(m_keepCountSpin, [](int n) { return tr("%n Sicherungen", nullptr, n); });
    autoRow->addWidget(m_keepCountSpin);
    autoRow->addStretch();
    settingsLayout->addLayout(autoRow);
    layout->addWidget(settingsBox, 0);

    auto *listBox = new QGroupBox(tr("Vorhandene Sicherungen"), this);
    auto *listLayout = new QVBoxLayout(listBox);
    auto *actionRow = new QHBoxLayout;
    m_backupNowButton = new QPushButton(tr("Jetzt sichern"), listBox);
    m_refreshButton = new QPushButton(tr("Aktualisieren"), listBox);
    actionRow->addWidget(m_backupNowButton);
    actionRow->addWidget(m_refreshButton);
    actionRow->addStretch();
    listLayout->addLayout(actionRow);
    // Columns are filled by onListFinished(); the first one also carries the backup's id.
    m_backupTable = new QTableWidget(0, 4, listBox);
    m_backupTable->setHorizontalHeaderLabels({tr("Datei"), tr("Größe"), tr("Erstellt"), tr("Anbieter")});
    m_backupTable->horizontalHeader()->setStretchLastSection(true);
    m_backupTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_backupTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_backupTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listLayout->addWidget(m_backupTable);
    auto *rowActions = new QHBoxLayout;
    m_restoreButton = new QPushButton(tr("Wiederherstellen..."), listBox);
    m_deleteButton = new QPushButton(tr("Löschen"), listBox);
    rowActions->addWidget(m_restoreButton);
    rowActions->addWidget(m_deleteButton);
    rowActions->addStretch();
    listLayout->addLayout(rowActions);
    layout->addWidget(listBox, 1);

    auto *statusRow = new QHBoxLayout;
    m_progressBar = new QProgressBar(this);
    // Shown only while a backup or restore started here is running.
    m_progressBar->setVisible(false);
    statusRow->addWidget(m_progressBar, 1);
    m_statusLabel = new QLabel(tr("Bereit"), this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusRow->addWidget(m_statusLabel);
    layout->addLayout(statusRow);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto *closeButton = new QPushButton(tr("Schließen"), this);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);

    // Connected after the widgets are filled: the first addItem() makes its entry current, and
    // that must not reach the service as the user's choice.
    connect(m_providerCombo, &QComboBox::currentIndexChanged, this, &CloudBackupDialog::onProviderChanged);
    connect(m_authButton, &QPushButton::clicked, this, &CloudBackupDialog::onAuthenticate);
    connect(m_folderEdit, &QLineEdit::textChanged, this, &CloudBackupDialog::onLocalFolderPathChanged);
    connect(m_browseButton, &QPushButton::clicked, this, &CloudBackupDialog::onBrowseLocalFolder);
    connect(m_enabledCheck, &QCheckBox::toggled, this, &CloudBackupDialog::onEnabledToggled);
    connect(m_frequencyCombo, &QComboBox::currentIndexChanged, this, &CloudBackupDialog::onFrequencyChanged);
    connect(m_backupOnCloseCheck, &QCheckBox::toggled, this, &CloudBackupDialog::onBackupOnCloseToggled);
    connect(m_keepCountSpin, &QSpinBox::valueChanged, this, &CloudBackupDialog::onKeepCountChanged);
    connect(m_backupNowButton, &QPushButton::clicked, this, &CloudBackupDialog::onBackupNow);
    connect(m_refreshButton, &QPushButton::clicked, this, &CloudBackupDialog::onRefreshList);
    // Restoring and deleting need a current row, so their buttons follow each move in the table.
    connect(m_backupTable, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    connect(m_restoreButton, &QPushButton::clicked, this, &CloudBackupDialog::onRestoreSelected);
    connect(m_deleteButton, &QPushButton::clicked, this, &CloudBackupDialog::onDeleteSelected);
    // Closing has nothing left to save, since the slots have already passed on each change.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs at the start and after each settingsChanged. The widgets emit only when their value really
// changes, so loading values they already show sets off no slot, and the circle of service and
// dialog comes to rest.
void CloudBackupDialog::loadFromService()
{
    if (!m_service)
        return;
    m_enabledCheck->setChecked(m_service->isEnabled());
    m_backupOnCloseCheck->setChecked(m_service->backupOnClose());
    // The spin box clamps to its range: a stored 250 shows as 100, and the change signal then
    // hands 100 back to the service.
    m_keepCountSpin->setValue(m_service->keepCount());
    const int frequencyIndex = m_frequencyCombo->findData(m_service->frequency());
    // A frequency without an entry in the list leaves the present choice alone.
    if (frequencyIndex >= 0)
        m_frequencyCombo->setCurrentIndex(frequencyIndex);
    if (CloudBackupProvider *active = m_service->activeProvider()) {
        const int providerIndex = m_providerCombo->findData(active->providerId());
        if (providerIndex >= 0)
            m_providerCombo->setCurrentIndex(providerIndex);
    }
    updateProviderState();
    updateButtons();
}

// Brings folder row, button and status in line with the provider chosen in the combo box. The
// folder row is for the local folder only; the cast gives null for other providers and for none.
void CloudBackupDialog::updateProviderState()
{
    if (!m_service)
        return;
    CloudBackupProvider *provider = providerById(m_service, m_providerCombo->currentData().toString());
    auto *localFolder = qobject_cast<LocalFolderProvider *>(provider);
    m_folderEdit->setVisible(localFolder != nullptr);
    m_browseButton->setVisible(localFolder != nullptr);
    // Set only when it differs. setText() calls onLocalFolderPathChanged(), which comes back here;
    // the comparison ends that round, and it keeps the cursor in place while the user types.
    if (localFolder && m_folderEdit->text() != localFolder->folderPath())
        m_folderEdit->setText(localFolder->folderPath());
    if (!provider) {
        m_authButton->setText(tr("Anmelden"));
        m_providerStatus->setText(tr("Status: Nicht konfiguriert"));
        return;
    }
    const bool signedIn = provider->isAuthenticated();
    // The local folder always counts as signed in, so its button reads "Abmelden" even with no
    // folder set; the status below asks for the folder instead.
    m_authButton->setText(signedIn ? tr("Abmelden") : tr("Anmelden"));
    if (localFolder) {
        // Connected only to a folder that is there to write into.
        m_providerStatus->setText(localFolder->isFolderUsable() ? tr("Status: Verbunden")
                                                                : tr("Status: Nicht konfiguriert"));
        return;
    }
    m_providerStatus->setText(signedIn ? tr("Status: Verbunden") : tr("Status: Nicht verbunden"));
}

void CloudBackupDialog::updateButtons()
{
    if (!m_backupNowButton)
        return;
    const bool hasProvider = m_providerCombo->currentIndex() >= 0;
    const bool hasRow = m_backupTable->currentRow() >= 0;
    // A backup needs a known data file and each flag blocks only its own button. A restore asked
    // for while a backup runs is refused by the service, and the refusal arrives as
    // restoreFinished.
    m_backupNowButton->setEnabled(hasProvider && !m_sourceFile.isEmpty() && !m_backupRunning);
    m_restoreButton->setEnabled(hasProvider && hasRow && !m_restoreRunning);
    m_deleteButton->setEnabled(hasProvider && hasRow);
    m_refreshButton->setEnabled(hasProvider);
}

void CloudBackupDialog::onProviderChanged(int index)
{
    // The index is -1 when the combo box has no selection.
    if (!m_service || index < 0)
        return;
    // Must come before the update: that may change the folder text, whose slot writes to the
    // active provider and would still find the previous one.
    m_service->selectProvider(m_providerCombo->itemData(index).toString());
    updateProviderState();
    updateButtons();
}

// One button for both directions. For the local folder, which always counts as signed in, a click
// signs out and so clears the folder.
void CloudBackupDialog::onAuthenticate()
{
    if (!m_service || m_providerCombo->currentIndex() < 0)
        return;
    CloudBackupProvider *provider = m_service->activeProvider();
    if (!provider)
        return;
    if (provider->isAuthenticated())
        provider->signOut();
    else
        provider->authenticate();
    // Read back straight after the call, so the change shows at once when the provider answers
    // within it.
    updateProviderState();
}

void CloudBackupDialog::onBackupNow()
{
    if (!m_service || m_sourceFile.isEmpty()) {
        MessagePrompt::warning(this, tr("Sicherung"), tr("Keine Datei zum Sichern ausgewählt."));
        return;
    }
    // Bar, text and flag are set before the call. The copy may be finished before backupNow()
    // returns, and setting them afterwards would leave the button off and the bar visible.
    m_progressBar->setValue(0);
    m_progressBar->setVisible(true);
    m_statusLabel->setText(tr("Sicherung läuft..."));
    m_backupRunning = true;
    updateButtons();
    m_service->backupNow(m_sourceFile);
}

// Releases the button before any message is shown, for a refusal as well as for a finished copy.
void CloudBackupDialog::onBackupFinished(bool success, const QString &message)
{
    m_progressBar->setVisible(false);
    m_backupRunning = false;
    updateButtons();
    m_statusLabel->setText(message);
    if (success) {
        MessagePrompt::information(this, tr("Sicherung"), message);
        // Fetched again because a good backup adds a file and may prune older ones.
        onRefreshList();
    } else {
        MessagePrompt::warning(this, tr("Sicherung fehlgeschlagen"), message);
    }
}

// The id was put into the first column by onListFinished(); empty means that no row is current or
// the cell is missing.
QString CloudBackupDialog::selectedId() const
{
    const int row = m_backupTable->currentRow();
    if (row < 0)
        return QString();
    const QTableWidgetItem *cell = m_backupTable->item(row, 0);
    return cell ? cell->data(Qt::UserRole).toString() : QString();
}

// Asks for a target, turns down the data file in use and only then starts. Nothing in the dialog
// has changed up to that point, so cancelling needs no clean-up.
void CloudBackupDialog::onRestoreSelected()
{
    if (m_backupTable->currentRow() < 0 || !m_service)
        return;
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    const QString target = DialogPrompts::askSaveFile(
        this, tr("Wiederherstellen unter"), QDir::homePath() + QStringLiteral("/Quelmont_restored.json"),
        tr("Quelmont-Dateien (*.json *.vzip *.sqlite *.db);;Alle Dateien (*.*)"));
    if (target.isEmpty())
        return;
    // The program keeps writing its data file: a copy put there would be
    // overwritten by the next save, or mixed with what is in memory.
    if (sameFile(target, m_sourceFile)) {
        MessagePrompt::warning(this, tr("Wiederherstellen"),
                               tr("Die Datendatei in Gebrauch kann nicht überschrieben werden.\n"
                                  "Bitte einen anderen Speicherort wählen."));
        return;
    }
    m_progressBar->setValue(0);
    m_progressBar->setVisible(true);
    m_statusLabel->setText(tr("Wiederherstellung läuft..."));
    // Set before restore() for the same reason as in onBackupNow(): a refusal or a local copy can
    // reach onRestoreFinished() inside the call.
    m_restoreRunning = true;
    updateButtons();
    m_service->restore(id, target);
}

// The message tells success from failure by itself, and the list needs no refresh because a
// restore leaves the backups as they are.
void CloudBackupDialog::onRestoreFinished(bool, const QString &message)
{
    m_progressBar->setVisible(false);
    m_restoreRunning = false;
    updateButtons();
    m_statusLabel->setText(message);
}

void CloudBackupDialog::onDeleteSelected()
{
    if (m_backupTable->currentRow() < 0 || !m_service)
        return;
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    const auto answer =
        MessagePrompt::question(this, tr("Sicherung löschen"),
                                tr("Soll die ausgewählte Sicherung wirklich gelöscht werden?\n%1").arg(id),
                                QMessageBox::No);
    // Anything but Yes leaves the backup alone, including a box that was merely closed.
    if (answer != QMessageBox::Yes)
        return;
    m_statusLabel->setText(tr("Lösche Sicherung..."));
    m_service->deleteBackup(id);
}

void CloudBackupDialog::onDeleteFinished(bool success, const QString &message)
{
    m_statusLabel->setText(message);
    // A failed deletion keeps the present list, so the selection is still there for another try.
    if (success)
        onRefreshList();
    else
        MessagePrompt::warning(this, tr("Löschen fehlgeschlagen"), message);
}

void CloudBackupDialog::onRefreshList()
{
    if (!m_service)
        return;
    // The old rows go before the request, so that none of them can be picked while the new list is
    // on its way.
    m_backupTable->setRowCount(0);
    m_statusLabel->setText(tr("Liste wird geladen..."));
    m_service->refreshList();
}

void CloudBackupDialog::onListFinished(bool success, const QList<CloudBackupEntry> &entries,
                                       const QString &message)
{
    // Cleared here too: after a failure the table stays empty, and no cell of an earlier list
    // survives a shorter one.
    m_backupTable->setRowCount(0);
    if (!success) {
        m_statusLabel->setText(message);
        updateButtons();
        return;
    }
    m_backupTable->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const CloudBackupEntry &entry = entries.at(row);
        auto *name = new QTableWidgetItem(entry.name);
        // Restoring and deleting use the id; the name is only for display, and a provider may let
        // the two differ.
        name->setData(Qt::UserRole, entry.id);
        m_backupTable->setItem(row, 0, name);
        m_backupTable->setItem(row, 1, new QTableWidgetItem(backupSizeText(entry.size)));
        // A backup without a valid date shows a dash instead of an empty cell.
        m_backupTable->setItem(row, 2,
                               new QTableWidgetItem(entry.created.isValid()
                                                        ? entry.created.toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                                                        : QStringLiteral("-")));
        m_backupTable->setItem(row, 3, new QTableWidgetItem(entry.providerId));
    }
    m_backupTable->resizeColumnsToContents();
    m_statusLabel->setText(message);
    updateButtons();
}

void CloudBackupDialog::onProgress(qint64 done, qint64 total)
{
    // With an unknown total the bar stays as it is; a maximum of 0 would turn it into Qt's busy
    // indicator.
    if (total <= 0)
        return;
    // The bar holds 32-bit values: larger counts are scaled down together.
    int shift = 0;
    // For 6 GiB, 6442450944 bytes, the shift ends at 2 and the maximum is 1610612736. 3 GiB done
    // become 805306368, still exactly half.
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    m_progressBar->setMaximum(int(total >> shift));
    // Limited to the total first, so a count beyond it cannot push the value past the maximum.
    m_progressBar->setValue(int(qBound<qint64>(0, done, total) >> shift));
}

void CloudBackupDialog::onEnabledToggled(bool enabled)
{
    if (m_service)
        m_service->setEnabled(enabled);
}

void CloudBackupDialog::onFrequencyChanged(int index)
{
    // The item data is passed on, not the row number, so the order of the entries does not matter.
    if (m_service && index >= 0)
        m_service->setFrequency(m_frequencyCombo->itemData(index).toInt());
}

void CloudBackupDialog::onBackupOnCloseToggled(bool enabled)
{
    if (m_service)
        m_service->setBackupOnClose(enabled);
}

// Fires for each step of the spin box, and also when loadFromService() changes its value.
void CloudBackupDialog::onKeepCountChanged(int value)
{
    if (m_service)
        m_service->setKeepCount(value);
}

void CloudBackupDialog::onBrowseLocalFolder()
{
    const QString start = m_folderEdit->text().isEmpty() ? QDir::homePath() : m_folderEdit->text();
    const QString folder = DialogPrompts::askExistingFolder(this, tr("Sicherungsordner wählen"), start);
    // Setting the text is enough: its change signal leads to onLocalFolderPathChanged(), which
    // stores the folder. A cancelled dialog returns an empty path and changes nothing.
    if (!folder.isEmpty())
        m_folderEdit->setText(folder);
}

// Runs at each keystroke, so unfinished paths are taken and stored too; the status shows whether
// the folder exists so far.
void CloudBackupDialog::onLocalFolderPathChanged(const QString &text)
{
    if (!m_service)
        return;
    auto *localFolder = qobject_cast<LocalFolderProvider *>(m_service->activeProvider());
    if (!localFolder)
        return;
    // Must precede updateProviderState(), which would otherwise see a difference and put the old
    // path back into the field.
    localFolder->setFolderPath(text);
    // The provider keeps the path in memory only; its constructor reads this key at the next
    // start.
    CloudBackupKeys::openStore()->setValue(QLatin1String(CloudBackupKeys::localFolderPath), text);
    updateProviderState();
}
