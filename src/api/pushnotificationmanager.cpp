/*
 * Keeps the push devices and the FCM settings in memory under one mutex and mirrors them to the
 * stored settings. The constructor loads them before it starts the retry timer. Methods that
 * change something do so in a locked block and call saveSettings() after it, which takes a
 * complete snapshot under the same lock and hands it to a deferred writer. The list queries return
 * copies, which stay valid when the registry changes later.
 */
#include "api/pushnotificationmanager.h"

#include "api/guarded.h"
#include "api/retrytimer.h"
#include "api/storedregistry.h"
#include "users/secretprotector.h"

#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTimer>

#include <algorithm>

// The device registry and the stored configuration; sending is in
// pushnotificationmanager_delivery.cpp.

namespace {

// These names are part of the stored format: after a change, values saved under the old name are
// no longer found.
const QString groupKey = QStringLiteral("push_notifications");
const QString projectKey = QStringLiteral("fcm_project_id");
const QString accountKey = QStringLiteral("fcm_service_account");
const QString devicesKey = QStringLiteral("devices");

} // namespace

PushNotificationManager::PushNotificationManager(QObject *parent)
    : PushNotificationManager(Options(), parent)
{
}

PushNotificationManager::PushNotificationManager(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_http(new QNetworkAccessManager(this))
{
    loadSettings();
    m_retryTimer = startRetryTimer(this, m_options.retryIntervalMs, &PushNotificationManager::processRetryQueue);
}

PushNotificationManager::~PushNotificationManager() = default;

QDateTime PushNotificationManager::now() const
{
    // Converted to UTC so that a clock giving local time fits the stored times too.
    // registerDevice() and others call this with m_mutex held, so a custom clock must not call a
    // method of the manager that locks it.
    return (m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

QString PushNotificationManager::keyFile() const
{
    return m_options.secretKeyFile.isEmpty() ? SecretProtector::defaultKeyFilePath() : m_options.secretKeyFile;
}

void PushNotificationManager::loadSettings()
{
    // saveSettings() only hands its values to a deferred writer; without this wait, a manager
    // created soon after a change could read the older state.
    StoredRegistryWriter::waitForWrites();
    SecretProtector protector(keyFile());
    QMutexLocker lock(&m_mutex);
    QSettings settings;
    settings.beginGroup(groupKey);
    m_fcmProjectId = settings.value(projectKey).toString();
    const QString account = settings.value(accountKey).toString();
    if (!account.isEmpty()) {
        // A value written in the clear from outside still reads.
        bool ok = false;
        QString error;
        const QString plain = protector.unprotect(account, &ok, &error);
        if (ok)
            m_fcmServiceAccount = plain;
        else
            qWarning("[PushNotificationManager] FCM-Dienstkonto nicht lesbar: %s", qPrintable(error));
    }
    const int count = settings.beginReadArray(devicesKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        m_devices.append(PushDevice::fromJson(QJsonDocument::fromJson(settings.value("data").toByteArray()).object()));
    }
    settings.endArray();
    settings.endGroup();
}

void PushNotificationManager::saveSettings()
{
    SecretProtector protector(keyFile());
    QMutexLocker lock(&m_mutex);
    StoredRegistry registry;
    registry.group = groupKey;
    registry.values.insert(projectKey, m_fcmProjectId);
    if (m_fcmServiceAccount.isEmpty()) {
        registry.values.insert(accountKey, QString());
    } else {
        bool ok = false;
        QString error;
        const QString stored = protector.protect(m_fcmServiceAccount, &ok, &error);
        // Never written in the clear; the previous value stays instead.
        if (ok)
            registry.values.insert(accountKey, stored);
        else
            qWarning("[PushNotificationManager] FCM-Dienstkonto nicht gespeichert: %s", qPrintable(error));
    }
    registry.arrayKey = devicesKey;
    for (const PushDevice &device : std::as_const(m_devices))
        registry.entries.append(QJsonDocument(device.toJson()).toJson(QJsonDocument::Compact));
    // Handed over with the lock still held, so that two saves at the same time pass on their
    // snapshots in the order they were taken, and the older one cannot replace the newer.
    StoredRegistryWriter::writeLater(registry);
}

bool PushNotificationManager::registerDevice(const PushDevice &device)
{
    {
        QMutexLocker lock(&m_mutex);
        const QDateTime time = now();
        auto it = std::find_if(m_devices.begin(), m_devices.end(),
                               [&](const PushDevice &d) { return d.token == device.token; });
        // The limit concerns only devices that are new to the client. A token the client already
        // holds can be refreshed even when the limit is reached, while a token moving over from
        // another client counts as an addition. A refusal returns false before anything is changed
        // or saved.
        const bool joinsClient = it == m_devices.end() || it->clientId != device.clientId;
        if (joinsClient && std::count_if(m_devices.cbegin(), m_devices.cend(), [&](const PushDevice &d) {
                               return d.clientId == device.clientId;
                           }) >= maxDevicesPerClient)
            return false;
        // A known token is updated in place, so registering it again adds no second entry and
        // keeps its registeredAt. It becomes active whatever the caller's flag says.
        if (it != m_devices.end()) {
            it->platform = device.platform;
            it->clientId = device.clientId;
            it->userId = device.userId;
            it->appVersion = device.appVersion;
            it->locale = device.locale;
            it->active = true;
            it->lastSeenAt = time;
        } else {
            // A new entry takes the active flag from the caller, but both times are set here.
            PushDevice copy = device;
            copy.registeredAt = time;
            copy.lastSeenAt = time;
            m_devices.append(copy);
        }
    }
    // m_mutex is released by now, because saveSettings() takes it itself.
    saveSettings();
    return true;
}

// Can be repeated: an unknown token leaves the list as it is and returns true as well.
bool PushNotificationManager::unregisterDevice(const QString &token)
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const PushDevice &d) { return d.token == token; });
        if (it != m_devices.end())
            m_devices.erase(it);
    }
    saveSettings();
    return true;
}

// Replaces the stored entry as a whole, so registeredAt and active come from the caller, unlike in
// registerDevice(); only lastSeenAt is set here. To change a single field, start from a copy of
// the stored device. An unknown token returns false and nothing is saved.
bool PushNotificationManager::updateDevice(const PushDevice &device)
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_devices.begin(), m_devices.end(),
                               [&](const PushDevice &d) { return d.token == device.token; });
        if (it == m_devices.end())
            return false;
        *it = device;
        it->lastSeenAt = now();
    }
    saveSettings();
    return true;
}

// A sign of life from a known device, which also makes an inactive one active again. An unknown
// token is not added.
bool PushNotificationManager::touchDevice(const QString &token)
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const PushDevice &d) { return d.token == token; });
        if (it == m_devices.end())
            return false;
        it->lastSeenAt = now(); // UTC like every other stored time
        it->active = true;
    }
    saveSettings();
    return true;
}

QList<PushDevice> PushNotificationManager::devices() const
{
    return guardedRead(m_mutex, m_devices);
}

// keep runs with m_mutex held, so it should only compare fields and not call a method that locks.
// Inactive devices are left out before it is asked.
template<typename Keep>
QList<PushDevice> PushNotificationManager::activeDevices(Keep keep) const
{
    QMutexLocker lock(&m_mutex);
    QList<PushDevice> result;
    for (const PushDevice &d : m_devices) {
        if (d.active && keep(d))
            result.append(d);
    }
    return result;
}

QList<PushDevice> PushNotificationManager::devicesForPlatform(const QString &platform) const
{
    return activeDevices([&](const PushDevice &d) { return d.platform == platform; });
}

QList<PushDevice> PushNotificationManager::devicesForUser(const QString &userId) const
{
    return activeDevices([&](const PushDevice &d) { return d.userId == userId; });
}

const PushDevice *PushNotificationManager::findDevice(const QString &token) const
{
    QMutexLocker lock(&m_mutex);
    for (const PushDevice &d : m_devices) {
        if (d.token == token)
            return &d;
    }
    return nullptr;
}

// The caller holds m_mutex. A device without a valid lastSeenAt does not count as stale and is
// therefore not removed for its age. With 30 days, a device seen exactly 30 days ago is kept, and
// one seen a second earlier is stale.
bool PushNotificationManager::isStaleLocked(const PushDevice &device, const QDateTime &cutOff) const
{
    return device.lastSeenAt.isValid() && device.lastSeenAt < cutOff;
}

// Inactive devices are included, unlike in the queries by platform or user.
QList<PushDevice> PushNotificationManager::staleDevices(qint32 days) const
{
    QMutexLocker lock(&m_mutex);
    const QDateTime cutOff = now().addDays(-days);
    QList<PushDevice> result;
    for (const PushDevice &d : m_devices) {
        if (isStaleLocked(d, cutOff))
            result.append(d);
    }
    return result;
}

int PushNotificationManager::removeStaleDevices(qint32 days)
{
    qsizetype removed = 0;
    {
        QMutexLocker lock(&m_mutex);
        const QDateTime cutOff = now().addDays(-days);
        // With days at 0 the cut-off is the present moment, so each device with an earlier valid
        // lastSeenAt goes.
        removed = m_devices.removeIf([&](const PushDevice &d) { return isStaleLocked(d, cutOff); });
    }
    if (removed > 0)
        saveSettings();
    return int(removed);
}

PushDeviceStatistics PushNotificationManager::statistics(qint32 days) const
{
    QMutexLocker lock(&m_mutex);
    PushDeviceStatistics stats;
    // Local time, because the day count below compares calendar dates as the user sees them.
    stats.generatedAt = now().toLocalTime();
    const QDateTime cutOff = now().addDays(-days);
    for (const PushDevice &d : m_devices) {
        ++stats.total;
        ++(d.active ? stats.active : stats.inactive);
        // An empty platform gets a count under the empty key, whereas an empty locale is left out,
        // so the locale counts may add up to less than the total.
        ++stats.byPlatform[d.platform];
        if (!d.locale.isEmpty())
            ++stats.byLocale[d.locale];
        if (isStaleLocked(d, cutOff))
            ++stats.stale;
        // Counts changes of the local date and not spans of 24 hours: a device seen at 23:50 gives
        // 1 at 00:10, twenty minutes later. A lastSeenAt in the future leaves the maximum as it
        // is, since it starts at 0.
        if (d.lastSeenAt.isValid())
            stats.maxDaysSinceSeen = qMax(stats.maxDaysSinceSeen,
                                          qint32(d.lastSeenAt.toLocalTime().date().daysTo(stats.generatedAt.date())));
    }
    return stats;
}

QString PushNotificationManager::fcmProjectId() const
{
    return guardedRead(m_mutex, m_fcmProjectId);
}

void PushNotificationManager::setFcmProjectId(const QString &projectId)
{
    {
        QMutexLocker lock(&m_mutex);
        m_fcmProjectId = projectId;
    }
    saveSettings();
}

QString PushNotificationManager::fcmServiceAccount() const
{
    return guardedRead(m_mutex, m_fcmServiceAccount);
}

void PushNotificationManager::setFcmServiceAccount(const QString &serviceAccountJson)
{
    {
        QMutexLocker lock(&m_mutex);
        m_fcmServiceAccount = serviceAccountJson;
        // A cached token belongs to the previous account and must not outlive it. Token and expiry
        // are cleared under the same lock as the change, so no other thread sees the new account
        // with the old token.
        m_accessToken.clear();
        m_accessTokenExpiry = QDateTime();
    }
    saveSettings();
}
