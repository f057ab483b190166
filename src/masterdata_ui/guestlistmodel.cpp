/*
 * Lists the guests of one group that match a search, and keeps the id lists of recent searches so
 * that a longer search can start from a shorter one's result. setFilter notes whether only the
 * search changed and then reloads; currentIds answers from a kept list, by narrowing one, or by a
 * full scan. buildRow makes a row's texts and cell hands them out by role. touchedBy tells the
 * base class how far a model change reaches and drops the kept lists when it reaches this one.
 */
#include "masterdata_ui/guestlistmodel.h"

#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "ui/iconfont.h"

// Every touched guest's row is reported, drawn yet or not.
GuestListModel::GuestListModel(QObject *parent)
    : CachedRecordTableModel(parent, Tell::Touched)
{
}

void GuestListModel::setFilter(int groupId, const QString &search)
{
    // Brought to one form before the comparison, so an added blank or a capital letter causes no
    // reload.
    const QString lower = search.trimmed().toLower();
    if (groupId == m_groupId && lower == m_search)
        return;
    // Must be worked out before m_groupId is overwritten. The kept lists belong to one group, so
    // they may serve only while the group stays the same; the flag holds just for the reload
    // below.
    m_searchOnly = groupId == m_groupId;
    m_groupId = groupId;
    m_search = lower;
    reload();
    m_searchOnly = false;
}

int GuestListModel::ageOn(const QDate &birthday, const QDate &today)
{
    int age = today.year() - birthday.year();
    // Takes a year off while this year's birthday is still ahead: born on 20.06.2000, a guest is
    // 24 - 1 = 23 on 19.06.2024 and 24 one day later.
    if (today.month() < birthday.month()
        || (today.month() == birthday.month() && today.day() < birthday.day()))
        --age;
    return age;
}

QString GuestListModel::ageText(int age)
{
    return tr("%n Jahre", nullptr, age);
}

QStringList GuestListModel::headers() const
{
    return {tr("Name"), tr("Vorname")};
}

bool GuestListModel::matches(const Guest &guest) const
{
    // Each field is searched for the text as one piece, so a phone number is found only when typed
    // with the same spacing.
    return m_search.isEmpty() || guest.first_name.contains(m_search, Qt::CaseInsensitive)
           || guest.last_name.contains(m_search, Qt::CaseInsensitive)
           || guest.company_name.contains(m_search, Qt::CaseInsensitive)
           || guest.email.contains(m_search, Qt::CaseInsensitive) || guest.phone.contains(m_search);
}

bool GuestListModel::listsEveryGuest() const
{
    if (m_groupId < 1)
        return true;
    const GuestGroup *group = dataStore()->guestService().guestGroupById(m_groupId);
    return group && group->type == QLatin1String("system") && group->name == QLatin1String("Alle");
}

QList<int> GuestListModel::currentIds() const
{
    // A new group or a reload from elsewhere starts afresh. The list scanned here is not kept, so
    // the next new search scans once more.
    if (!m_searchOnly) {
        m_searched.clear();
        return scannedIds();
    }
    const auto known = m_searched.constFind(m_search);
    if (known != m_searched.cend())
        return *known;
    // A guest that holds the longer search holds every piece of it: the
    // longest earlier search within this one lists all its guests.
    const QList<int> *narrower = nullptr;
    qsizetype within = 0;
    for (auto it = m_searched.cbegin(); it != m_searched.cend(); ++it) {
        // Must be longer than the best so far, which also rules out a kept empty search, as its
        // length 0 is not above 0. With "an" and "ann" kept, "anna" reads the list of "ann".
        if (it.key().size() > within && m_search.contains(it.key())) {
            narrower = &it.value();
            within = it.key().size();
        }
    }
    QList<int> ids;
    if (narrower) {
        const GuestService &guests = std::as_const(dataStore()->guestService());
        for (const int id : *narrower) {
            const Guest *guest = guests.guestById(id);
            if (guest && matches(*guest))
                ids.append(id);
        }
    } else {
        ids = scannedIds();
    }
    constexpr qsizetype keptSearches = 16;
    // At 16 lists all are dropped at once. This has to wait until the loop above is done, because
    // narrower points into the hash.
    if (m_searched.size() >= keptSearches)
        m_searched.clear();
    m_searched.insert(m_search, ids);
    return ids;
}

QList<int> GuestListModel::scannedIds() const
{
    DataStore *store = dataStore();
    const bool all = listsEveryGuest();
    QList<int> ids;
    if (all) {
        // The store holds each guest once.
        const RecordList<Guest> guests = store->guests();
        ids.reserve(guests.size());
        for (const Guest &guest : guests) {
            if (matches(guest))
                ids.append(guest.id);
        }
        return ids;
    }
    // A group may name a guest twice.
    const QList<Guest> members = store->guestService().guestsInGroup(m_groupId);
    QSet<int> seen;
    for (const Guest &guest : members) {
        // The first mention of a guest sets its place in the list; later ones are skipped.
        if (matches(guest) && !seen.contains(guest.id)) {
            seen.insert(guest.id);
            ids.append(guest.id);
        }
    }
    return ids;
}

std::optional<bool> GuestListModel::listedNow(int id) const
{
    const Guest *guest = dataStore()->guestService().guestById(id);
    // Tests the store and the search, not the group; touchFor reports changes of membership
    // separately.
    return guest && matches(*guest);
}

GuestListRow GuestListModel::buildRow(int id) const
{
    GuestListRow row;
    const Guest *guest = dataStore()->guestService().guestById(id);
    if (!guest)
        return row;
    row.known = true;
    row.name = (guest->is_company && !guest->company_name.isEmpty()) ? guest->company_name : guest->last_name;
    row.firstName = guest->first_name;
    if (guest->birthday.isValid()) {
        const QDate today = QDate::currentDate();
        const int days = GuestRepository::daysUntilBirthday(guest->birthday, today);
        const int age = ageOn(guest->birthday, today);
        if (days == 0) {
            row.name = IconFont::drawable(QStringLiteral("🎂 %1").arg(row.name), m_font);
            row.toolTip = tr("Geburtstag heute! (%1)").arg(ageText(age));
        } else if (days >= 1 && days <= 7) {
            // The tip gives the age reached so far, not the coming one: three days before a 30th
            // birthday it says 29.
            row.name = IconFont::drawable(QStringLiteral("🎂 %1").arg(row.name), m_font);
            row.toolTip = tr("Geburtstag in %n Tagen (%1)", nullptr, days).arg(ageText(age));
        }
    }
    return row;
}

QVariant GuestListModel::cell(int id, int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::ToolTipRole)
        return QVariant();
    const bool nameColumn = column == 0;
    // The id is answered before the row is looked at, so it is given even for a guest no longer in
    // the store.
    if (role == Qt::UserRole)
        return nameColumn ? QVariant(id) : QVariant();
    const GuestListRow &shown = row(id);
    if (!shown.known)
        return QVariant();
    if (role == Qt::DisplayRole)
        return nameColumn ? shown.name : shown.firstName;
    return (nameColumn && !shown.toolTip.isEmpty()) ? QVariant(shown.toolTip) : QVariant();
}

RecordTableModel::Touch GuestListModel::touchedBy(const ModelChange &change) const
{
    const Touch touch = touchFor(change);
    // A change that does not concern this list leaves the kept searches valid.
    if (touch.scope != Touch::Nothing)
        m_searched.clear();
    return touch;
}

RecordTableModel::Touch GuestListModel::touchFor(const ModelChange &change) const
{
    switch (change.kind) {
    case ModelChange::Guest:
        if (change.ids.isEmpty())
            return Touch::everything();
        // An edit keeps every guest's place in the store; only the edited
        // ones may start or stop matching the search.
        if (change.action == ModelChange::Changed && listsEveryGuest())
            return Touch::rowsInPlace(change.ids);
        // Guests added or removed, or a list read from a group, cannot count on unchanged places.
        return Touch::rows(change.ids);
    // Group members, and system groups that follow the stays.
    case ModelChange::GuestGroup:
    case ModelChange::Booking:
    case ModelChange::BookingGroup:
        // With no group chosen the list reads the store's guests directly, so none of these
        // changes can alter it.
        return m_groupId > 0 ? Touch::membership() : Touch::nothing();
    default:
        return Touch::nothing();
    }
}
