/*
 * Lists guests with their rooms and tonight's status, and filters that list by name and status.
 * The model starts with guest ids only; cachedRow() has buildRow() make the texts on first request
 * and notes the bookings of that guest. Store changes enter at onModelChanged(), which finds the
 * touched guests, drops their texts and signals their rows, or reloads when the rows no longer
 * match the store's list. GuestDockFilter sits on top and asks the model for names and built rows.
 */
#include "app/guestdockmodel.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "model/stayrules.h"

#include <QStringList>

#include <algorithm>

GuestDockModel::GuestDockModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void GuestDockModel::setDataStore(DataStore *store)
{
    // Without this, changes of the previous store would keep acting on rows that now come from the
    // new one.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &DataStore::changed, this, &GuestDockModel::onModelChanged);
    reload();
}

bool GuestDockModel::groupedSetting() const
{
    return m_store->settings(ModelData::OccupancySettings)
        .value(QStringLiteral("group_guest_bookings"), true)
        .toBool();
}

void GuestDockModel::reload()
{
    beginResetModel();
    m_ids.clear();
    m_made.clear();
    m_guestOfBooking.clear();
    // Set before any row is built, because buildRow() reads m_day to decide which stays cover
    // tonight.
    m_day = QDate::currentDate();
    if (m_store) {
        m_grouped = groupedSetting();
        const RecordList<Guest> &guests = m_store->guestList();
        m_ids.reserve(guests.size());
        for (const Guest &guest : guests)
            m_ids.append(guest.id);
    }
    endResetModel();
}

int GuestDockModel::rowOfGuest(int guestId) const
{
    // The rows stand in the model's list order, so its index finds them;
    // between a change and its signal the two may differ for a moment.
    const qsizetype at = m_store ? m_store->guestList().indexOfId(guestId) : -1;
    // Comparing the id at the found row keeps a store list that has already moved on from naming
    // the wrong row. A guest just removed from the store is still found by the slower search
    // below; -1 means no row.
    if (at >= 0 && at < m_ids.size() && m_ids.at(at) == guestId)
        return int(at);
    return int(m_ids.indexOf(guestId));
}

// The reference points into m_made and holds only until that hash next changes, so it has to be
// used at once, as data() does. rowAt() hands out a copy.
const GuestDockModel::Row &GuestDockModel::cachedRow(int row) const
{
    const int guestId = m_ids.at(row);
    auto made = m_made.constFind(guestId);
    if (made != m_made.cend())
        return made.value();
    // Without a store or a matching guest, a row with just its id and empty texts is kept.
    Row built;
    built.guestId = guestId;
    if (m_store) {
        if (const Guest *guest = std::as_const(m_store->guestService()).guestById(guestId)) {
            built = buildRow(*guest);
            for (const Booking &booking : m_store->bookingService().bookingsForGuest(guestId))
                m_guestOfBooking.insert(booking.id, guestId);
        }
    }
    return m_made.insert(guestId, std::move(built)).value();
}

bool GuestDockModel::nameContains(int row, const QString &lower) const
{
    if (!m_store)
        return false;
    const Guest *guest = std::as_const(m_store->guestService()).guestById(m_ids.at(row));
    return guest
           && (guest->first_name.contains(lower, Qt::CaseInsensitive)
               || guest->last_name.contains(lower, Qt::CaseInsensitive));
}

GuestDockModel::Row GuestDockModel::buildRow(const Guest &guest) const
{
    Row row;
    row.guestId = guest.id;
    row.name = guestDisplayName(guest);
    row.firstNameLower = guest.first_name.toLower();
    row.lastNameLower = guest.last_name.toLower();

    // The pointer current refers into this list, so the list must stay alive and unchanged until
    // the row is finished.
    const QList<Booking> bookings = m_store->bookingService().bookingsForGuest(guest.id);
    const Booking *current = nullptr;
    for (const Booking &booking : bookings) {
        // A cancelled stay sets the flag and nothing else: it adds no room and no status, and
        // cannot be tonight's stay.
        if (StayRules::isCancelled(booking.status)) {
            row.hasCancellation = true;
            continue;
        }
        if (!current && StayRules::coversNight(booking, m_day))
            current = &booking;
    }
    if (current)
        row.currentStatus = int(current->status);

    // Rooms come from every stay not cancelled, whatever its dates; statuses only from those
    // covering tonight. A past stay in 101 followed by stays tonight in 101 and 102 gives the
    // rooms "101, 102", each name once, and two statuses, even if both are the same word.
    if (m_grouped) {
        QStringList roomNames;
        QStringList statuses;
        for (const Booking &booking : bookings) {
            if (StayRules::isCancelled(booking.status))
                continue;
            if (const Room *room = m_store->reference().roomById(booking.room_id)) {
                if (!roomNames.contains(room->name))
                    roomNames << room->name;
            }
            if (StayRules::coversNight(booking, m_day))
                statuses << bookingStatusDisplayName(booking.status);
        }
        row.rooms = roomNames.join(QStringLiteral(", "));
        row.status = statuses.join(QStringLiteral(", "));
    } else if (current) {
        // Ungrouped, only tonight's stay counts; a guest without one has both columns empty.
        if (const Room *room = m_store->reference().roomById(current->room_id))
            row.rooms = room->name;
        row.status = bookingStatusDisplayName(current->status);
    }
    return row;
}

// Expects the store to have applied the change already: its lists are read in their new state,
// while m_ids and m_guestOfBooking still describe the old one.
void GuestDockModel::onModelChanged(const ModelChange &change)
{
    using K = ModelChange;
    if (!m_store)
        return;
    if (change.kind == K::All) {
        reload();
        return;
    }
    // "Tonight" moved on: every status may be another one.
    if (m_day != QDate::currentDate()) {
        // Done before the kinds are told apart, so even a change ignored below moves the day on.
        // The day is set before refreshAll(), since views may rebuild rows during its signal.
        m_day = QDate::currentDate();
        refreshAll();
    }
    switch (change.kind) {
    case K::Settings:
        if (change.ids.contains(int(ModelData::OccupancySettings)) && groupedSetting() != m_grouped) {
            m_grouped = groupedSetting();
            refreshAll();
        }
        return;
    case K::Guest:
    case K::Booking:
    case K::Room:
        break;
    default:
        return;
    }
    // A change that names no record may have touched any; while the
    // guests are the same ones, their rows are made anew in place.
    if (change.ids.isEmpty()) {
        const RecordList<Guest> &guests = m_store->guestList();
        // Ids are compared in order, so guests that were merely rearranged also lead to a reload.
        bool sameGuests = guests.size() == m_ids.size();
        for (qsizetype i = 0; sameGuests && i < guests.size(); ++i)
            sameGuests = guests.at(i).id == m_ids.at(i);
        if (!sameGuests) {
            reload();
            return;
        }
        refreshAll();
        return;
    }
    if (change.kind == K::Guest) {
        if (change.action == K::Added) {
            if (!appendGuests(change.ids)) {
                reload();
                return;
            }
        } else if (change.action == K::Removed) {
            removeGuests(change.ids);
        } else {
            refreshGuests(QSet<int>(change.ids.cbegin(), change.ids.cend()));
        }
    } else if (change.kind == K::Booking) {
        followBookings(change.ids);
    } else {
        followRooms(change.ids);
    }
    // The rows stand for the model's guests one to one; anything else is
    // a change this model did not foresee.
    if (m_ids.size() != m_store->guestList().size())
        reload();
}

// Rows are added in place only if the store's list is the present rows followed by exactly these
// ids. With three rows and ids 8 and 9, the store must hold five guests, 8 at index 3 and 9 at
// index 4. An empty list would give an invalid row range; onModelChanged() deals with it earlier.
bool GuestDockModel::appendGuests(const QList<int> &ids)
{
    const RecordList<Guest> &guests = m_store->guestList();
    const qsizetype first = m_ids.size();
    if (guests.size() != first + ids.size())
        return false;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (guests.at(first + i).id != ids.at(i))
            return false;
    }
    beginInsertRows(QModelIndex(), int(first), int(first + ids.size() - 1));
    m_ids.append(ids);
    endInsertRows();
    return true;
}

// Clears both caches together, as the noted bookings belong to made rows; cachedRow() notes them
// again on rebuilding. The map is keyed by booking, so finding a guest's entries means walking all
// of it.
void GuestDockModel::forget(int guestId)
{
    m_made.remove(guestId);
    for (auto it = m_guestOfBooking.begin(); it != m_guestOfBooking.end();) {
        if (it.value() == guestId)
            it = m_guestOfBooking.erase(it);
        else
            ++it;
    }
}

void GuestDockModel::removeGuests(const QList<int> &ids)
{
    // A merge hands the removed guest's stays to the kept one: the stays
    // of a made row name it; of a row never made nobody knows them.
    QList<int> orphaned;
    bool unknownStays = false;
    for (int id : ids) {
        if (!m_made.contains(id))
            unknownStays = true;
    }
    const QSet<int> removed(ids.cbegin(), ids.cend());
    // Collected now, because forget() erases these entries further down.
    for (auto it = m_guestOfBooking.cbegin(); it != m_guestOfBooking.cend(); ++it) {
        if (removed.contains(it.value()))
            orphaned << it.key();
    }

    QList<int> rows;
    for (int id : ids) {
        const int row = rowOfGuest(id);
        if (row >= 0)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    // From the highest row down, so the numbers still to come stay right: taking out row 2 first
    // would turn row 5 into row 4.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        beginRemoveRows(QModelIndex(), *it, *it);
        m_ids.removeAt(*it);
        endRemoveRows();
    }
    for (int id : ids)
        forget(id);
    // When stays of an unmade row may have moved, their new guest cannot be named, so all made
    // texts are dropped. With no made rows left, there is nothing to go stale.
    if (unknownStays && !m_made.isEmpty())
        refreshAll();
    else
        followBookings(orphaned);
}

// Each booking is looked up twice: in the map for the guest whose row was built with it, and in
// the store for its present guest. If booking 12 moved from guest 3 to guest 5, both are
// refreshed; if it was deleted, only the map still leads to guest 3.
void GuestDockModel::followBookings(const QList<int> &bookingIds)
{
    QSet<int> guests;
    QSet<int> groups;
    for (int id : bookingIds) {
        const auto seen = m_guestOfBooking.constFind(id);
        if (seen != m_guestOfBooking.cend())
            guests.insert(seen.value());
        if (const Booking *booking = m_store->bookingService().bookingById(id)) {
            guests.insert(booking->guest_id);
            if (booking->group_id != 0)
                groups.insert(booking->group_id);
        }
    }
    // A status change of one stay goes to every stay of its group.
    for (int group : std::as_const(groups)) {
        for (const Booking &member : m_store->bookingService().bookingsInGroup(group))
            guests.insert(member.guest_id);
    }
    refreshGuests(guests);
}

void GuestDockModel::followRooms(const QList<int> &roomIds)
{
    // The rooms column names the rooms.
    QSet<int> guests;
    for (int roomId : roomIds) {
        for (const Booking &booking : m_store->bookingService().bookingsForRoom(roomId))
            guests.insert(booking.guest_id);
    }
    refreshGuests(guests);
}

void GuestDockModel::refreshGuests(const QSet<int> &guestIds)
{
    for (int id : guestIds) {
        // The texts must go before the signal: a view asking for a cell while handling dataChanged
        // would otherwise get the old ones. An id without a row is just forgotten.
        forget(id);
        const int row = rowOfGuest(id);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

void GuestDockModel::refreshAll()
{
    m_made.clear();
    m_guestOfBooking.clear();
    // An empty table has no last row, so no signal is sent.
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_ids.size()) - 1, ColumnCount - 1));
}

int GuestDockModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int GuestDockModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GuestDockModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return QVariant();
    // Answered from m_ids, so reading a guest id does not make the row's texts.
    if (role == Qt::UserRole && index.column() == NameColumn)
        return m_ids.at(index.row());
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const Row &row = cachedRow(index.row());
    // The tip shows a text whole where the column elides it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case NameColumn:
            return row.name;
        case RoomsColumn:
            return row.rooms;
        case StatusColumn:
            return row.status;
        default:
            return QVariant();
        }
    }
    return QVariant();
}

Qt::ItemFlags GuestDockModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? rowFlags() : QAbstractTableModel::flags(index);
}

Qt::ItemFlags GuestDockModel::rowFlags()
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

QVariant GuestDockModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Name");
    case RoomsColumn:
        return tr("Zimmer");
    case StatusColumn:
        return tr("Status");
    default:
        return QVariant();
    }
}

// ---- Filter ------------------------------------------------------------------

GuestDockFilter::GuestDockFilter(GuestDockModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_source(source)
{
    // The typed pointer is kept as well, because nameContains() and rowAt() are not part of Qt's
    // model interface.
    setSourceModel(source);
}

Qt::ItemFlags GuestDockFilter::flags(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? GuestDockModel::rowFlags() : QSortFilterProxyModel::flags(index);
}

void GuestDockFilter::setFilter(const QString &search, const QString &statusKey)
{
    Status status = Status::All;
    if (statusKey == QLatin1String("checkedIn"))
        status = Status::CheckedIn;
    else if (statusKey == QLatin1String("checkedOut"))
        status = Status::CheckedOut;
    else if (statusKey == QLatin1String("reserved"))
        status = Status::Reserved;
    else if (statusKey == QLatin1String("cancelled"))
        status = Status::Cancelled;
    const QString lower = search.toLower();
    // Compared in lower case, so a search changed from "AN" to "an" filters nothing anew.
    if (lower == m_search && status == m_status)
        return;
    m_search = lower;
    m_status = status;
    // One pass over every row and one layout change: the row-by-row
    // removals of invalidateFilter() cost far more on a long list.
    invalidate();
}

bool GuestDockFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    // The name test comes first because it makes no texts, while rowAt() below builds any row not
    // yet made. A status choice with an empty search therefore builds the rows of all guests.
    if (!m_search.isEmpty() && !m_source->nameContains(sourceRow, m_search))
        return false;
    if (m_status == Status::All)
        return true;
    const GuestDockModel::Row row = m_source->rowAt(sourceRow);
    const auto is = [&row](BookingStatus status) { return row.currentStatus == int(status); };
    switch (m_status) {
    case Status::CheckedIn:
        return is(BookingStatus::CheckedIn);
    case Status::CheckedOut:
        return is(BookingStatus::CheckedOut);
    case Status::Reserved:
        return is(BookingStatus::Tentative) || is(BookingStatus::Confirmed);
    case Status::Cancelled:
        // Looks at all the guest's stays, not just tonight's: a guest checked in tonight who also
        // has a cancelled stay appears under both choices.
        return row.hasCancellation;
    case Status::All:
        break;
    }
    return true;
}
