/*
 * Keeps the list of calendar views in memory and mirrors it to a JSON array on disk. The
 * constructor loads that file, lookups hand out copies from the list, and the changing methods
 * edit the list first and then have save() rewrite the file from it. load() and save() share a
 * flag for a file that exists but could not be read, which makes save() move that file aside
 * before writing. The last calendar state takes a separate route through the settings and touches
 * neither list nor file.
 */
#include "calendar_ui/viewprofilemanager.h"

#include "foundation/atomicfile.h"
#include "foundation/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

const char *const LastProfileIdKey = "viewProfile/lastProfileId";
const char *const LastStateKey = "viewProfile/lastState";

} // namespace

ViewProfileManager::ViewProfileManager(QObject *parent)
    : ViewProfileManager(defaultFilePath(), parent)
{
}

ViewProfileManager::ViewProfileManager(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    // On a first start this also writes the file, so constructing a manager can touch the disk.
    load();
}

QString ViewProfileManager::defaultFilePath()
{
    // This folder depends on the organisation and application names, so they have to be set before
    // a manager is built on the default path.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/view_profiles.json");
}

ViewProfile ViewProfileManager::profile(int id) const
{
    for (const ViewProfile &p : m_profiles) {
        if (p.id == id)
            return p;
    }
    return ViewProfile();
}

ViewProfile ViewProfileManager::defaultProfile() const
{
    for (const ViewProfile &p : m_profiles) {
        if (p.isDefault)
            return p;
    }
    // Reached when no profile carries the mark, for example after the default one was deleted.
    return m_profiles.isEmpty() ? ViewProfile() : m_profiles.first();
}

int ViewProfileManager::addProfile(ViewProfile profile)
{
    // Whatever id the caller filled in is replaced; its own copy does not change, which is why the
    // new id is returned.
    profile.id = nextId();
    m_profiles.append(profile);
    save();
    return profile.id;
}

bool ViewProfileManager::updateProfile(const ViewProfile &profile)
{
    for (ViewProfile &p : m_profiles) {
        if (p.id == profile.id) {
            // Replaces the whole entry, the default mark included, so the caller passes a complete
            // profile.
            p = profile;
            save();
            return true;
        }
    }
    return false;
}

bool ViewProfileManager::deleteProfile(int id)
{
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, so the loop must not go on after this.
            m_profiles.erase(it);
            save();
            return true;
        }
    }
    return false;
}

bool ViewProfileManager::setDefaultProfile(int id)
{
    bool found = false;
    // One pass sets the mark on the match and clears it on the others, so it cannot stop at the
    // match.
    for (ViewProfile &p : m_profiles) {
        p.isDefault = p.id == id;
        found = found || p.isDefault;
    }
    if (found)
        save();
    return found;
}

bool ViewProfileManager::nameExists(const QString &name) const
{
    // "standard" counts as taken when "Standard" exists. A profile being edited also matches its
    // own stored name.
    return std::any_of(m_profiles.cbegin(), m_profiles.cend(), [&name](const ViewProfile &p) {
        return p.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

int ViewProfileManager::nextId() const
{
    // Starting at 0 makes the first id 1 and keeps 0 for "no such profile". Gaps are not filled:
    // ids 1 and 3 give 4.
    int highest = 0;
    for (const ViewProfile &p : m_profiles)
        highest = std::max(highest, p.id);
    return highest + 1;
}

void ViewProfileManager::saveLastState(int profileId, const ViewProfile &state)
{
    QSettings settings;
    settings.setValue(QLatin1String(LastProfileIdKey), profileId);
    // Uses the same toJson() and fromJson() pair as the file, so a change to the profile's fields
    // affects both stores.
    settings.setValue(QLatin1String(LastStateKey), state.toJson().toVariantMap());
}

ViewProfile ViewProfileManager::loadLastState() const
{
    const QVariantMap state = QSettings().value(QLatin1String(LastStateKey)).toMap();
    // A missing key reads as an empty map, which means no state was saved yet.
    if (state.isEmpty())
        return ViewProfile();
    return ViewProfile::fromJson(QJsonObject::fromVariantMap(state));
}

void ViewProfileManager::load()
{
    m_profiles.clear();
    m_unreadableOnDisk = false;

    // Only a file that is not there at all means a first start; one that is
    // there but cannot be opened is somebody's data and is kept.
    if (!QFileInfo::exists(m_filePath)) {
        // The name is translated here, at run time, and the translated text becomes the profile's
        // name.
        auto builtIn = [this](int id, const char *name, bool isDefault, int zoom) {
            ViewProfile p;
            p.id = id;
            p.name = tr(name);
            p.isDefault = isDefault;
            p.zoomLevel = zoom;
            m_profiles.append(p);
        };
        builtIn(1, QT_TR_NOOP("Standard"), true, 0);
        builtIn(2, QT_TR_NOOP("Detailansicht"), false, 2);
        builtIn(3, QT_TR_NOOP("Übersicht"), false, -2);
        // Written at once, so the next start finds a file and built-in views the user deleted do
        // not come back.
        save();
        return;
    }

    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadableOnDisk = true;
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse gives a null document and ends here too. An empty array passes, so
    // a user who deleted every view keeps an empty list.
    if (!document.isArray()) {
        m_unreadableOnDisk = true;
        return;
    }
    for (const QJsonValue &value : document.array())
        m_profiles.append(ViewProfile::fromJson(value.toObject()));
}

bool ViewProfileManager::save()
{
    const QFileInfo info(m_filePath);
    if (!PrivateFiles::makeFolder(info.absolutePath()))
        return false;
    // The file may have disappeared since load(); then there is nothing to keep.
    if (m_unreadableOnDisk && QFileInfo::exists(m_filePath)) {
        const QString aside = AtomicFile::moveAside(m_filePath);
        if (aside.isEmpty())
            return false; // never write over what could not be kept
        m_setAsidePath = aside;
    }
    // Cleared only once the old file is out of the way: after a failed move the next save tries
    // again, and after a good one the new file is not moved aside itself.
    m_unreadableOnDisk = false;

    QJsonArray array;
    for (const ViewProfile &p : std::as_const(m_profiles))
        array.append(p.toJson());
    return AtomicFile::write(m_filePath, QJsonDocument(array).toJson(QJsonDocument::Indented));
}
