/*
 * Turns the store's rooms and tonight's bookings into a two-level tree and keeps it in step with
 * the store. Each change signal ends in onModelChanged, which picks the smallest sufficient
 * answer: a full reload, a row-by-row update or a recount of guests. All three work on m_groups
 * and count for the night in m_day, which reload alone moves forward. The filter below reads the
 * rows directly through roomAt and groupAt instead of asking data for them.
 */
#include "app/roomdockmodel.h"

#include "app/dashboardfigures.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/stayrules.h"

#include <QBrush>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

const QColor kInactiveRoomColor(120, 120, 120);
const QColor kAvailableRoomColor(129, 199, 132);
const QColor kFullRoomColor(239, 154, 154);

// Rooms carry their group's row + 1 in the internal id, groups carry 0.
constexpr quintptr kGroupId = 0;

} // namespace

RoomDockModel::RoomDockModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

// The old store is disconnected first, so its later changes cannot alter a tree that shows another
// one. Passing null is allowed and leaves the tree empty. The guarded pointer also turns null when
// the store is destroyed, which is why onModelChanged and reload test it.
void RoomDockModel::setDataStore(DataStore *store)
{
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &DataStore::changed, this, &RoomDockModel::onModelChanged);
    reload();
}

// Needs a store, which the callers make sure of. Bookings of the same room add up: one with 2
// adults and 1 child and another with 1 adult give 4. A room without a counted booking has no
// entry, so readers use value(), which yields 0.
QHash<int, int> RoomDockModel::guestsTonight() const
{
    QHash<int, int> guests;
    for (const Booking &booking : DashboardFigures::bookingsAround(*m_store, m_day)) {
        if (StayRules::blocksRoom(booking.status) && StayRules::coversNight(booking, m_day))
            guests[booking.room_id] += booking.adults + booking.children;
    }
    return guests;
}

QList<RoomDockModel::Group> RoomDockModel::buildGroups() const
{
    QList<Group> groups;
    const ReferenceData &reference = m_store->reference();
    const QHash<int, int> guests = guestsTonight();
    QMap<QString, QList<RoomRow>> byGroup; // sorted by group name
    for (const Room &room : m_store->roomList()) {
        const RoomType *type = reference.roomTypeById(room.room_type_id);
        // Without building or property a room still has its type to
        // go under; only a room with none of them is "Sonstige".
        QString group = !room.building.isEmpty()        ? room.building
                        : type && !type->name.isEmpty() ? type->name
                                                        : tr("Sonstige");
        // A named property overrules the building and the type. A room with building "A" and a
        // property named "B" goes under "B"; if the property is unknown or has no name, it stays
        // under "A".
        if (room.property_id > 0) {
            if (const Property *property = reference.propertyById(room.property_id)) {
                if (!property->name.isEmpty())
                    group = property->name;
            }
        }
        RoomRow row;
        row.roomId = room.id;
        row.name = room.name;
        row.nameLower = room.name.toLower();
        // Without a known type the capacity stays 0, and as 0 guests are not fewer than 0,
        // available() is false for such a room.
        if (type) {
            row.typeNameLower = type->name.toLower();
            row.capacity = type->max_capacity;
        }
        row.guests = guests.value(room.id);
        row.active = room.is_active;
        byGroup[group].append(row);
    }
    // Colors are matched by group name, not by property id, so a group named after a building or
    // type takes the color of a property with the same name. Where properties share a name, the
    // last one in the list decides.
    QHash<QString, QString> propertyColors;
    for (const Property &property : m_store->properties())
        propertyColors.insert(property.name, property.color);
    for (auto it = byGroup.begin(); it != byGroup.end(); ++it) {
        Group group;
        group.name = it.key();
        const auto color = propertyColors.constFind(it.key());
        if (color != propertyColors.cend())
            group.color = QColor(color.value());
        group.rooms = std::move(it.value());
        // Rooms with equal names keep the store's order, so building again from unchanged data
        // gives the same sequence and update sees no move. The comparison is by character code:
        // "Z" comes before "a", and "10" before "2".
        std::stable_sort(group.rooms.begin(), group.rooms.end(),
                         [](const RoomRow &a, const RoomRow &b) { return a.name < b.name; });
        groups.append(std::move(group));
    }
    return groups;
}

void RoomDockModel::reload()
{
    beginResetModel();
    m_groups.clear();
    // The day must be set before the groups are built, because guestsTonight counts for m_day.
    m_day = QDate::currentDate();
    if (m_store)
        m_groups = buildGroups();
    endResetModel();
}

// Compares a freshly built tree with the shown one and reports only the differences, which lets
// views keep their selection and expanded groups. It runs in two passes: the first decides whether
// row changes are enough, the second applies them. Needs a store.
void RoomDockModel::update()
{
    QList<Group> next = buildGroups();
    // Room indexes carry their group's row, so a group that comes, goes
    // or a room that moves to another place is one rebuild.
    bool sameShape = next.size() == m_groups.size();
    for (qsizetype g = 0; sameShape && g < next.size(); ++g) {
        if (next.at(g).name != m_groups.at(g).name) {
            sameShape = false;
            break;
        }
        // Only rooms present in both versions are compared, in the order of each. Shown 1, 2, 3
        // and wanted 1, 3 leave 1, 3 on both sides, so removing a row is enough. Shown 1, 2, 3 and
        // wanted 1, 3, 2 differ in order and force the reset.
        QList<int> nextIds;
        QSet<int> oldIds;
        for (const RoomRow &room : m_groups.at(g).rooms)
            oldIds.insert(room.roomId);
        for (const RoomRow &room : next.at(g).rooms) {
            if (oldIds.contains(room.roomId))
                nextIds << room.roomId;
        }
        QList<int> keptIds;
        const QSet<int> nextSet(nextIds.cbegin(), nextIds.cend());
        for (const RoomRow &room : m_groups.at(g).rooms) {
            if (nextSet.contains(room.roomId))
                keptIds << room.roomId;
        }
        // By hand: Qt 6.4's list comparison hands memcmp a null pointer.
        sameShape = keptIds.size() == nextIds.size()
                    && std::equal(keptIds.cbegin(), keptIds.cend(), nextIds.cbegin());
    }
    if (!sameShape) {
        beginResetModel();
        m_groups = std::move(next);
        endResetModel();
        return;
    }
    for (int g = 0; g < int(next.size()); ++g) {
        // A reference into m_groups: the row changes below must alter the shown list itself,
        // between the matching begin and end calls.
        Group &group = m_groups[g];
        const Group &wanted = next.at(g);
        const QModelIndex parent = createIndex(g, 0, kGroupId);
        if (group.color != wanted.color) {
            group.color = wanted.color;
            emit dataChanged(parent, parent);
        }
        QSet<int> wantedIds;
        for (const RoomRow &room : wanted.rooms)
            wantedIds.insert(room.roomId);
        // From the last row to the first, so a removal does not shift the rows still to be
        // checked.
        for (int r = int(group.rooms.size()) - 1; r >= 0; --r) {
            if (wantedIds.contains(group.rooms.at(r).roomId))
                continue;
            beginRemoveRows(parent, r, r);
            group.rooms.removeAt(r);
            endRemoveRows();
        }
        // After the removals the remaining rooms stand in the wanted order, so a row either
        // matches or lacks a room at this place. With 1, 3 shown and 1, 4, 3 wanted, row 0
        // matches, row 1 holds 3 and gets 4 inserted before it, and row 2 then matches 3.
        for (int r = 0; r < int(wanted.rooms.size()); ++r) {
            const RoomRow &room = wanted.rooms.at(r);
            if (r < group.rooms.size() && group.rooms.at(r).roomId == room.roomId) {
                const RoomRow &shown = group.rooms.at(r);
                // Covers what the row displays and what the filter tests. The lower-case name is
                // left out because it follows from the name.
                if (shown.name != room.name || shown.typeNameLower != room.typeNameLower
                    || shown.capacity != room.capacity || shown.guests != room.guests
                    || shown.active != room.active) {
                    group.rooms[r] = room;
                    const QModelIndex changed = createIndex(r, 0, quintptr(g + 1));
                    emit dataChanged(changed, changed);
                }
                continue;
            }
            beginInsertRows(parent, r, r);
            group.rooms.insert(r, room);
            endInsertRows();
        }
    }
}

// Leaves the tree's shape alone, so it serves booking changes only. The night counted is still
// m_day; onModelChanged has already compared it with today.
void RoomDockModel::recount()
{
    const QHash<int, int> guests = guestsTonight();
    for (int g = 0; g < m_groups.size(); ++g) {
        QList<RoomRow> &rooms = m_groups[g].rooms;
        for (int r = 0; r < rooms.size(); ++r) {
            // A room whose last booking for the night went away has no entry and falls back to 0
            // here.
            const int now = guests.value(rooms.at(r).roomId);
            if (now == rooms.at(r).guests)
                continue;
            rooms[r].guests = now;
            const QModelIndex changed = createIndex(r, 0, quintptr(g + 1));
            emit dataChanged(changed, changed);
        }
    }
}

void RoomDockModel::onModelChanged(const ModelChange &change)
{
    using K = ModelChange;
    if (!m_store)
        return;
    // After midnight the counts belong to yesterday, so the first change of any kind rebuilds the
    // tree and moves m_day on.
    if (change.kind == K::All || m_day != QDate::currentDate()) {
        reload();
        return;
    }
    // An added room is a rebuild: the dock's filter does not take a room
    // inserted under a group it shows.
    if (change.kind == K::Room && change.action == K::Added) {
        reload();
        return;
    }
    if (change.kind == K::Room || change.kind == K::RoomType || change.kind == K::Property) {
        update();
        return;
    }
    if (change.kind == K::Booking || change.kind == K::BookingGroup)
        recount();
}

const RoomDockModel::RoomRow *RoomDockModel::roomAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kGroupId)
        return nullptr;
    // Reverses the offset of index(): internal id 3 is a room of the group in row 2. The bounds
    // are checked because an index kept from an earlier state may point past the present rows.
    const int group = int(index.internalId()) - 1;
    if (group >= m_groups.size() || index.row() >= m_groups.at(group).rooms.size())
        return nullptr;
    return &m_groups.at(group).rooms.at(index.row());
}

// A group index carries kGroupId and a room index its group's row + 1, so the room in row 4 of
// group 2 has row 4 and internal id 3. That number is all parent() has to find the way back, so
// the two must change together.
QModelIndex RoomDockModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, 0, kGroupId) : QModelIndex();
    if (parent.internalId() != kGroupId || parent.row() >= m_groups.size()
        || row >= m_groups.at(parent.row()).rooms.size())
        return QModelIndex();
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex RoomDockModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupId)
        return QModelIndex();
    return createIndex(int(child.internalId()) - 1, 0, kGroupId);
}

// Rooms are leaves: their internal id is not kGroupId, so they report no rows.
int RoomDockModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.internalId() == kGroupId && parent.row() < m_groups.size())
        return int(m_groups.at(parent.row()).rooms.size());
    return 0;
}

int RoomDockModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant RoomDockModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (const RoomRow *room = roomAt(index)) {
        switch (role) {
        case Qt::DisplayRole:
        // The list elides a long name; the tip shows it whole.
        case Qt::ToolTipRole:
            return QStringLiteral("%1 (%2/%3)").arg(room->name).arg(room->guests).arg(room->capacity);
        // Being inactive is tested first, so such a room is grey whether it is full or not.
        case Qt::ForegroundRole:
            return QBrush(!room->active        ? kInactiveRoomColor
                          : room->available() ? kAvailableRoomColor
                                              : kFullRoomColor);
        case Qt::UserRole:
            return room->roomId;
        default:
            return QVariant();
        }
    }
    if (index.row() >= m_groups.size())
        return QVariant();
    const Group &group = m_groups.at(index.row());
    if (role == Qt::DisplayRole)
        return group.name;
    // A group without a valid color returns nothing here, and the view uses its own text color.
    if (role == Qt::ForegroundRole && group.color.isValid())
        return QBrush(group.color);
    return QVariant();
}

// ---- Filter ------------------------------------------------------------------

RoomDockFilter::RoomDockFilter(RoomDockModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    setSourceModel(source);
}

void RoomDockFilter::setFilter(const QString &search, bool onlyAvailable, bool showInactive)
{
    // Lowered once here, since the rows hold lower-case names already and the test runs for every
    // room. The invalidation makes the proxy judge all rows again; without it the new choice would
    // not show.
    m_search = search.toLower();
    m_onlyAvailable = onlyAvailable;
    m_showInactive = showInactive;
    invalidate();
}

bool RoomDockFilter::passesSearch(const RoomDockModel::RoomRow &room) const
{
    if (!m_showInactive && !room.active)
        return false;
    return m_search.isEmpty() || room.nameLower.contains(m_search) || room.typeNameLower.contains(m_search);
}

bool RoomDockFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // A group is judged by its rooms and not by its own name: searching for a property's name
    // finds nothing unless a room or type name contains it too. The row is checked first because
    // groupAt does not check it.
    if (!sourceParent.isValid()) {
        if (sourceRow >= m_source->rowCount())
            return false;
        const QList<RoomDockModel::RoomRow> &rooms = m_source->groupAt(sourceRow).rooms;
        return std::any_of(rooms.cbegin(), rooms.cend(),
                           [this](const RoomDockModel::RoomRow &room) { return passesSearch(room); });
    }
    const RoomDockModel::RoomRow *room = m_source->roomAt(m_source->index(sourceRow, 0, sourceParent));
    return room && passesSearch(*room) && (!m_onlyAvailable || room->available());
}
