/*
 * Backs up the data file to the one active provider, on demand, at the program's end or when an
 * hourly check finds it due. A backup is a chain of signals: backupNow asks for the list, the
 * reply starts the upload, and finishBackup releases the provider, deletes surplus backups and
 * reports. m_busy spans that chain and admits one backup at a time. The settings live in members,
 * and a change writes all of them back to the store.
 */
#include "backup/cloudbackupservice.h"

#include "backup/backupnames.h"
#include "backup/localfolderprovider.h"
#include "backup/onlinebackupprovider.h"
#include "settings/cloudbackupkeys.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace {

// One hour, 60 * 60 * 1000 ms. The timer only asks whether a backup is due, so this is how late a
// due one may start while the program runs.
constexpr int kCheckIntervalMs = 3600000;

} // namespace

CloudBackupService::CloudBackupService(QObject *parent)
    : QObject(parent)
{
    // The providers come first because loadSettings looks up the stored id among them; the timer
    // comes last because it depends on the loaded m_enabled.
    m_providers << new GoogleDriveProvider(this) << new DropboxProvider(this) << new OneDriveProvider(this)
                << new LocalFolderProvider(this);
    loadSettings();
    setupAutoBackupTimer();
}

void CloudBackupService::selectProvider(const QString &providerId)
{
    for (CloudBackupProvider *provider : std::as_const(m_providers)) {
        if (provider->providerId() == providerId) {
            m_activeProvider = provider;
            saveSettings();
            emit providerChanged(providerId);
            return;
        }
    }
    m_activeProvider = nullptr;
}

template<typename T>
bool CloudBackupService::store(T &setting, const T &value)
{
    // An unchanged value costs no write, and the false result keeps the setters from emitting
    // settingsChanged.
    if (value == setting)
        return false;
    setting = value;
    saveSettings();
    return true;
}

void CloudBackupService::setEnabled(bool enabled)
{
    if (!store(m_enabled, enabled))
        return;
    // Switched on now, the hourly check starts now, not at the next start.
    if (m_enabled && !m_timer)
        setupAutoBackupTimer();
    emit settingsChanged();
}

void CloudBackupService::setFrequency(int frequency)
{
    if (store(m_frequency, frequency))
        emit settingsChanged();
}

void CloudBackupService::setBackupOnClose(bool enabled)
{
    if (store(m_backupOnClose, enabled))
        emit settingsChanged();
}

void CloudBackupService::setKeepCount(int count)
{
    if (count > 0 && store(m_keepCount, count))
        emit settingsChanged();
}

void CloudBackupService::setLastBackup(const QDateTime &when)
{
    m_lastBackup = when;
    saveSettings();
}

bool CloudBackupService::isBackupDue() const
{
    // Without a valid time no backup has been recorded yet, so one is due.
    if (!m_lastBackup.isValid())
        return true;
    const QDateTime current = now();
    // Case 0 compares calendar days: a backup at 23:50 is due again at 00:10. Case 1 needs seven
    // days between the dates, whatever the hour. Case 2 adds a calendar month and keeps the time
    // of day; addMonths shortens a day that does not exist, so 31 January leads to the end of
    // February. Other values are never due.
    switch (m_frequency) {
    case 0:
        return m_lastBackup.date() < current.date();
    case 1:
        return m_lastBackup.date().daysTo(current.date()) > 6;
    case 2:
        return m_lastBackup.addMonths(1) <= current;
    default:
        return false;
    }
}

QString CloudBackupService::backupFileName(const QString &localPath) const
{
    return BackupNames::forFile(localPath, now());
}

QString CloudBackupService::transferRefusal(const QString &busyText) const
{
    // An empty result means the transfer may start. When both obstacles apply, the busy text is
    // the one reported.
    if (m_busy)
        return busyText;
    if (!m_activeProvider)
        return tr("Kein Anbieter ausgewählt.");
    return QString();
}

void CloudBackupService::backupNow(const QString &localPath)
{
    const QString refusal = transferRefusal(tr("Sicherung läuft bereits."));
    if (!refusal.isEmpty()) {
        emit backupFinished(false, refusal);
        return;
    }
    // Set before the listing, because the upload only starts from its reply and a second call in
    // between must be refused.
    m_busy = true;
    // The names already there, so that a second backup within the same
    // second (or in the hour repeated when summer time ends) gets a name of
    // its own instead of replacing the first.
    CloudBackupProvider *provider = m_activeProvider;
    // Remembered apart from m_activeProvider, which selectProvider can change during the transfer;
    // releaseProvider still has to find the connections made here.
    m_transferProvider = provider;
    connect(
        provider, &CloudBackupProvider::listFinished, this,
        [this, provider, localPath](bool success, const QList<CloudBackupEntry> &entries, const QString &) {
            // When the listing fails, this stays empty and the upload goes ahead under the plain
            // name.
            QStringList taken;
            if (success) {
                taken.reserve(entries.size());
                for (const CloudBackupEntry &entry : entries)
                    taken << entry.id;
            }
            // These two are not single-shot. releaseProvider cuts them at the end, otherwise the
            // next backup would report its progress and its result twice.
            connect(provider, &CloudBackupProvider::uploadProgress, this, &CloudBackupService::backupProgress);
            connect(provider, &CloudBackupProvider::uploadFinished, this, &CloudBackupService::finishBackup);
            provider->upload(localPath, BackupNames::unique(backupFileName(localPath), taken));
        },
        Qt::SingleShotConnection);
    provider->listBackups();
}

void CloudBackupService::backupAtClose(const QString &localPath)
{
    const auto record = [](const QString &reason) {
        const auto store = CloudBackupKeys::openStore();
        // An empty reason stands for success and clears the record of an earlier failure.
        if (reason.isEmpty()) {
            store->remove(QLatin1String(CloudBackupKeys::closeFailure));
            store->remove(QLatin1String(CloudBackupKeys::closeFailureAt));
            return;
        }
        store->setValue(QLatin1String(CloudBackupKeys::closeFailure), reason);
        store->setValue(QLatin1String(CloudBackupKeys::closeFailureAt), QDateTime::currentDateTime());
    };
    // Written first: the program may end before the transfer reports.
    record(tr("Die Sicherung wurde nicht abgeschlossen, bevor das Programm endete."));
    // Connected before backupNow, which emits backupFinished directly when it refuses; the refusal
    // is then recorded as the reason.
    connect(
        this, &CloudBackupService::backupFinished, this,
        [record](bool success, const QString &message) { record(success ? QString() : message); },
        Qt::SingleShotConnection);
    backupNow(localPath);
}

// Reading also removes the record, so a failure is handed out once.
QString CloudBackupService::takeCloseFailure()
{
    const auto store = CloudBackupKeys::openStore();
    const QString reason = store->value(QLatin1String(CloudBackupKeys::closeFailure)).toString();
    const QDateTime when = store->value(QLatin1String(CloudBackupKeys::closeFailureAt)).toDateTime();
    store->remove(QLatin1String(CloudBackupKeys::closeFailure));
    store->remove(QLatin1String(CloudBackupKeys::closeFailureAt));
    if (reason.isEmpty())
        return QString();
    return tr("Die Sicherung beim Beenden am %1 ist fehlgeschlagen:\n%2")
        .arg(when.toString(QStringLiteral("dd.MM.yyyy HH:mm")), reason);
}

void CloudBackupService::releaseProvider()
{
    // The provider of the transfer and the active one differ after a switch, so both are cut. This
    // drops every connection from them to this service, including single-shot ones still waiting.
    if (m_transferProvider)
        disconnect(m_transferProvider, nullptr, this, nullptr);
    m_transferProvider = nullptr;
    if (m_activeProvider)
        disconnect(m_activeProvider, nullptr, this, nullptr);
}

void CloudBackupService::finishBackup(bool success, const QString &message)
{
    // The order matters. The provider is released before cleanupOldBackups connects to it again,
    // since a later release could cut that new connection. The time is stored only on success, so
    // a failed backup stays due. backupFinished comes last, when m_busy is already false and a
    // receiver can start the next backup.
    m_busy = false;
    releaseProvider();
    if (success) {
        setLastBackup(now());
        cleanupOldBackups();
    }
    emit backupFinished(success, message);
}

void CloudBackupService::refreshList()
{
    if (!m_activeProvider) {
        emit listFinished(false, {}, tr("Kein Anbieter ausgewählt."));
        return;
    }
    // Single-shot, so that later listings made for a backup or for the retention are not passed on
    // as answers to this call.
    connect(m_activeProvider, &CloudBackupProvider::listFinished, this, &CloudBackupService::listFinished,
            Qt::SingleShotConnection);
    m_activeProvider->listBackups();
}

void CloudBackupService::deleteBackup(const QString &remoteName)
{
    if (!m_activeProvider) {
        emit deleteFinished(false, tr("Kein Anbieter ausgewählt."));
        return;
    }
    connect(m_activeProvider, &CloudBackupProvider::deleteFinished, this, &CloudBackupService::deleteFinished,
            Qt::SingleShotConnection);
    m_activeProvider->deleteBackup(remoteName);
}

void CloudBackupService::cleanupOldBackups()
{
    // setKeepCount refuses zero and less, but loadSettings takes the stored number unchecked; with
    // such a count nothing is deleted.
    if (!m_activeProvider || m_keepCount <= 0)
        return;
    connect(
        m_activeProvider, &CloudBackupProvider::listFinished, this,
        [this](bool success, const QList<CloudBackupEntry> &entries, const QString &) {
            applyRetention(success, entries);
        },
        Qt::SingleShotConnection);
    m_activeProvider->listBackups();
}

void CloudBackupService::applyRetention(bool success, const QList<CloudBackupEntry> &entries)
{
    if (!success || !m_activeProvider)
        return;
    // Only what this service wrote counts: the user's own files in the same
    // folder are neither counted nor deleted.
    QList<CloudBackupEntry> ours;
    for (const CloudBackupEntry &entry : entries) {
        if (BackupNames::isWrittenByService(entry.id))
            ours.append(entry);
    }
    if (ours.size() <= m_keepCount)
        return;
    // Oldest first, so the surplus stands at the front. At equal times the id decides: of two
    // names from the same second, the one without a number comes before the one with _2, because a
    // dot sorts before an underscore.
    std::stable_sort(ours.begin(), ours.end(), [](const CloudBackupEntry &a, const CloudBackupEntry &b) {
        if (a.created != b.created)
            return a.created < b.created;
        return a.id < b.id;
    });
    // With 12 backups of ours and a keep count of 10 the surplus is 2, and the entries 0 and 1 go.
    // The results of these deletions are not listened to here.
    const qsizetype surplus = ours.size() - m_keepCount;
    for (qsizetype i = 0; i < surplus; ++i)
        m_activeProvider->deleteBackup(ours.at(i).id);
}

void CloudBackupService::setupAutoBackupTimer()
{
    // Any earlier timer goes first, so a repeated call never leaves two running. While backups are
    // off m_timer stays null, which setEnabled takes as the sign to create one.
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    if (!m_enabled)
        return;
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CloudBackupService::runAutoBackup);
    m_timer->start(kCheckIntervalMs);
}

void CloudBackupService::runAutoBackup()
{
    if (!isBackupDue() || !m_activeProvider || m_busy)
        return;
    const QString source = defaultSourceFile();
    if (source.isEmpty()) {
        emit backupFinished(false, tr("Auto-Backup: kein Quelldatei-Pfad konfiguriert."));
        return;
    }
    // backupIfDue also tests m_enabled. The timer keeps running after backups are switched off,
    // and that test then prevents the backup.
    backupIfDue(source);
}

void CloudBackupService::backupIfDue(const QString &localPath)
{
    if (m_enabled && m_activeProvider && !m_busy && isBackupDue())
        backupNow(localPath);
}

void CloudBackupService::loadSettings()
{
    const auto store = CloudBackupKeys::openStore();
    m_enabled = store->value(QLatin1String(CloudBackupKeys::enabled), false).toBool();
    m_frequency = store->value(QLatin1String(CloudBackupKeys::frequency), 0).toInt();
    m_backupOnClose = store->value(QLatin1String(CloudBackupKeys::backupOnClose), true).toBool();
    m_keepCount = store->value(QLatin1String(CloudBackupKeys::keepCount), CloudBackupKeys::defaultKeepCount).toInt();
    m_lastBackup = store->value(QLatin1String(CloudBackupKeys::lastBackup)).toDateTime();
    const QString active = store->value(QLatin1String(CloudBackupKeys::activeProvider)).toString();
    m_activeProvider = nullptr;
    if (active.isEmpty())
        return;
    // A stored id that matches no provider leaves none active.
    for (CloudBackupProvider *provider : std::as_const(m_providers)) {
        if (provider->providerId() == active) {
            m_activeProvider = provider;
            break;
        }
    }
}

void CloudBackupService::saveSettings()
{
    const auto store = CloudBackupKeys::openStore();
    store->setValue(QLatin1String(CloudBackupKeys::enabled), m_enabled);
    store->setValue(QLatin1String(CloudBackupKeys::frequency), m_frequency);
    store->setValue(QLatin1String(CloudBackupKeys::backupOnClose), m_backupOnClose);
    store->setValue(QLatin1String(CloudBackupKeys::keepCount), m_keepCount);
    store->setValue(QLatin1String(CloudBackupKeys::lastBackup), m_lastBackup);
    // The key is removed when no provider is active; loadSettings reads a missing key as no
    // choice.
    if (m_activeProvider)
        store->setValue(QLatin1String(CloudBackupKeys::activeProvider), m_activeProvider->providerId());
    else
        store->remove(QLatin1String(CloudBackupKeys::activeProvider));
}
