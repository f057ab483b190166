#include "model/bookingrepository.h"

#include "model/datastore_lookup.h"
#include "model/guestrepository.h"
#include "model/recordids.h"
#include "model/stayrules.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <QtAlgorithms>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Hands the records of one booking to another (0: to none). Only they are
// written to, so the rest of the list stays shared with a running save.
template<typename T>
void moveToBooking(RecordList<T> &list, int fromId, int toId)
{
    list.changeWhere([fromId](const T &record) { return record.booking_id == fromId; },
                     [toId](T &record) { record.booking_id = toId; });
}

// The range cache holds copies; a calendar that scrolls through many
// ranges would otherwise grow it without end between two changes. A few
// ranges are enough (the calendar's, the dashboard's, one being scrolled
// to): each answer holds thousands of copies, and a long list only keeps
// memory from being reused. The one asked for longest ago goes first.
constexpr qsizetype MaxCachedRanges = 4;

// A stay is put in one bucket per month it touches; one longer than this
// (a file may claim a stay from year 1 to 9999) goes to the long-stay list
// instead, which every range query checks as well.
constexpr int MaxBucketMonths = 120;

// year * 12 + month (1-12); one calendar conversion, not two.
int monthKey(const QDate &date)
{
    int year = 0, month = 0;
    date.getDate(&year, &month, nullptr);
    return year * 12 + month;
}

// The month buckets a query for [start, end) looks in. A day of slack on
// each side covers bookings whose dates are held in another time spec,
// which may put them in the neighbouring month.
struct QueryMonths
{
    int first = 0;
    int last = 0;
    // Longer than the buckets are meant for: walk the list instead.
    bool tooMany() const { return last - first >= MaxBucketMonths; }
};

QueryMonths queryMonths(const QDateTime &start, const QDateTime &end)
{
    return {monthKey(start.date().addDays(-1)), monthKey(end.date().addDays(1))};
}

// QDateTime's operator< converts both sides to UTC when their offsets may
// differ, a local time in summer against one in winter: two calls into the
// C library's zone code each time. Between wall-clock times days apart the
// order is plain whatever the offsets are, so only close ones, and specs
// with offsets of their own, need the library's comparison.
constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;
// More than any zone's offsets have ever differed by.
constexpr qint64 ClockSlack = 3 * MsPerDay;

// False for a time the wall clock cannot order.
bool wallClock(const QDateTime &dt, qint64 *ms)
{
    const Qt::TimeSpec spec = dt.timeSpec();
    if (!dt.isValid() || (spec != Qt::LocalTime && spec != Qt::UTC))
        return false;
    *ms = dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
    return true;
}

// -1 when a is surely before b, 1 when surely not, 0 when too close to tell.
int clockOrder(qint64 a, qint64 b)
{
    if (a + ClockSlack <= b)
        return -1;
    if (b + ClockSlack <= a)
        return 1;
    return 0;
}

// The stays of a month lie a room's stride apart in the list, too far for
// the processor to guess: their index keys are asked for ahead of their turn.
constexpr qsizetype PrefetchRecordAhead = 16;

QString groupTypeName()
{
    return QStringLiteral("Gruppenbuchung");
}

} // namespace

BookingRepository::BookingRepository(RecordList<Booking> *bookings, RecordList<Payment> *payments,
                                     RecordList<Service> *services,
                                     RecordList<BookingGuest> *bookingGuests, RecordList<Offer> *offers,
                                     RecordList<Confirmation> *confirmations,
                                     RecordList<Invoice> *invoices,
                                     QList<BookingGroup> *bookingGroups,
                                     QList<BookingLabel> *bookingLabels, int *nextId,
                                     RecordList<Correspondence> *correspondences)
    : m_bookings(bookings)
    , m_payments(payments)
    , m_services(services)
    , m_bookingGuests(bookingGuests)
    , m_offers(offers)
    , m_confirmations(confirmations)
    , m_invoices(invoices)
    , m_bookingGroups(bookingGroups)
    , m_bookingLabels(bookingLabels)
    , m_nextId(nextId)
    , m_correspondences(correspondences)
{
}

// ---- Internal helpers ------------------------------------------------------

int BookingRepository::takeNextId()
{
    return RecordIds::take(*m_nextId);
}

int BookingRepository::highestBookingId() const
{
    // Kept with the id hash, so that a bulk add does not walk the whole
    // list for every booking.
    QMutexLocker locker(&m_mutex);
    ensureHighestIdLocked();
    return m_highestId;
}

void BookingRepository::ensureHighestIdLocked() const
{
    // A load refills the list without telling us; a changed size gives it
    // away.
    if (!m_highestIdDirty && m_highestIdSize == m_bookings->size())
        return;
    m_highestId = 0;
    for (const Booking &booking : std::as_const(*m_bookings))
        m_highestId = std::max(m_highestId, booking.id);
    m_highestIdSize = m_bookings->size();
    m_highestIdDirty = false;
}

void BookingRepository::noteRemovedLocked() const
{
    // The highest id stays an upper bound, and the counter has passed it
    // already, so a removal needs no new walk.
    if (!m_highestIdDirty && m_highestIdSize == m_bookings->size() + 1)
        m_highestIdSize = m_bookings->size();
    else
        m_highestIdDirty = true;
}

int BookingRepository::positionOf(int id) const
{
    return int(m_bookings->indexOfId(id));
}

// ---- Bookings --------------------------------------------------------------

int BookingRepository::addBooking(Booking &booking)
{
    if (booking.id == 0) {
        // Bookings kept with their own ids may have passed the counter.
        RecordIds::keepAbove(*m_nextId, highestBookingId());
        booking.id = RecordIds::take(*m_nextId);
        if (booking.id == 0)
            return 0; // no id left
    } else {
        // A booking stored under its own id moves the counter past it.
        RecordIds::keepAbove(*m_nextId, booking.id);
    }
    const QDateTime now = QDateTime::currentDateTime();
    booking.created_at = now;
    booking.updated_at = now;

    m_bookings->append(booking);
    indexBooking(booking);
    invalidateRangeCache();
    return booking.id;
}

bool BookingRepository::updateBooking(const Booking &booking)
{
    const int position = positionOf(booking.id);
    if (position < 0)
        return false;

    Booking &stored = (*m_bookings)[position];
    const bool datesChanged = stored.start_date != booking.start_date
                              || stored.end_date != booking.end_date;
    const bool statusChanged = stored.status != booking.status;
    const int oldGroupId = stored.group_id;

    const QDateTime now = QDateTime::currentDateTime();
    stored = booking;
    stored.updated_at = now;

    reindexBooking(position);

    const int newGroupId = booking.group_id;
    if (datesChanged && newGroupId != 0)
        recomputeGroupDates(newGroupId);
    if (statusChanged && newGroupId != 0)
        spreadGroupStatus(newGroupId, booking.status, now);
    if (oldGroupId != 0 && oldGroupId != newGroupId)
        recomputeGroupDates(oldGroupId);

    invalidateRangeCache();
    return true;
}

void BookingRepository::spreadGroupStatus(int groupId, BookingStatus status, const QDateTime &now)
{
    // Every booking of the group follows the new status; the ones that
    // change get a fresh stamp so that callers and the data file see it.
    for (qsizetype i = 0; i < m_bookings->size(); ++i) {
        const Booking &b = m_bookings->at(i);
        if (b.group_id != groupId || b.status == status)
            continue;
        Booking &changed = (*m_bookings)[i];
        changed.status = status;
        changed.updated_at = now;
        reindexBooking(int(i)); // the cancelled count follows the status
    }
}

bool BookingRepository::deleteBooking(int id)
{
    const int position = positionOf(id);
    if (position < 0)
        return false;

    for (qsizetype i = m_payments->size() - 1; i >= 0; --i) {
        if (m_payments->at(i).booking_id == id)
            m_payments->removeAt(i);
    }
    for (qsizetype i = m_services->size() - 1; i >= 0; --i) {
        if (m_services->at(i).booking_id == id)
            m_services->removeAt(i);
    }
    for (qsizetype i = m_bookingGuests->size() - 1; i >= 0; --i) {
        if (m_bookingGuests->at(i).booking_id == id)
            m_bookingGuests->removeAt(i);
    }
    // Documents outlive the booking, detached from it.
    moveToBooking(*m_offers, id, 0);
    moveToBooking(*m_confirmations, id, 0);
    moveToBooking(*m_invoices, id, 0);

    unindexBooking(position);
    m_bookings->removeAt(position);
    {
        QMutexLocker locker(&m_mutex);
        noteRemovedLocked();
    }
    invalidateRangeCache();
    return true;
}

Booking *BookingRepository::bookingById(int id)
{
    const int position = positionOf(id);
    return position < 0 ? nullptr : &(*m_bookings)[position];
}

const Booking *BookingRepository::bookingById(int id) const
{
    const int position = positionOf(id);
    return position < 0 ? nullptr : &m_bookings->at(position);
}

Booking *BookingRepository::bookingAt(int position)
{
    if (position < 0 || position >= m_bookings->size())
        return nullptr;
    return &(*m_bookings)[position];
}

const Booking *BookingRepository::bookingAt(int position) const
{
    if (position < 0 || position >= m_bookings->size())
        return nullptr;
    return &m_bookings->at(position);
}

// ---- Indexes ---------------------------------------------------------------

void BookingRepository::rebuildIndexes() const
{
    QMutexLocker locker(&m_mutex);
    rebuildIndexesLocked();
}

void BookingRepository::rebuildIndexesLocked() const
{
    if (!m_stale)
        return;
    // Empty the lists but keep them and their capacity: after a change the
    // same rooms, guests and months come back, and reallocating them all
    // would cost more than the rebuild itself.
    for (QList<int> &positions : m_roomIndex)
        positions.clear();
    for (QList<int> &positions : m_guestIndex)
        positions.clear();
    for (IndexHash<QList<int>> &byMonth : m_monthBuckets) {
        for (QList<int> &positions : byMonth)
            positions.clear();
    }
    m_longStays.clear();
    m_unindexedStays.clear();
    m_cancelledCount = 0;
    const qsizetype count = m_bookings->size();
    m_indexed.resize(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        m_indexed[size_t(i)] = keysOf(m_bookings->at(i));
        placeLocked(int(i), m_indexed[size_t(i)]);
    }
    ensureHighestIdLocked();
    m_stale = false;
}

BookingRepository::IndexedKeys BookingRepository::keysOf(const Booking &booking)
{
    IndexedKeys keys;
    keys.roomId = booking.room_id;
    keys.guestId = booking.guest_id;
    keys.cancelled = StayRules::isCancelled(booking.status);
    // A stay without valid dates, or running backwards, would never reach
    // its end month.
    if (!StayRules::isProperPeriod(booking.start_date, booking.end_date))
        return keys;
    keys.clocked = wallClock(booking.start_date, &keys.startClock) && wallClock(booking.end_date, &keys.endClock);
    const int firstKey = monthKey(booking.start_date.date());
    const int lastKey = monthKey(booking.end_date.date());
    if (lastKey - firstKey >= MaxBucketMonths) {
        keys.longStay = true;
        return keys;
    }
    keys.firstMonth = firstKey;
    keys.lastMonth = lastKey;
    return keys;
}

namespace {

// Into an ascending list; a position past every other one (a rebuild, an
// append) is a plain append.
void insertSorted(QList<int> &positions, int position)
{
    if (positions.isEmpty() || positions.constLast() < position) {
        positions.append(position);
        return;
    }
    positions.insert(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin(),
                     position);
}

void eraseSorted(QList<int> &positions, int position)
{
    const auto it = std::lower_bound(positions.begin(), positions.end(), position);
    if (it != positions.end() && *it == position)
        positions.erase(it);
}

// Every position behind a removed one moves up by one.
void shiftBehind(QList<int> &positions, int removed)
{
    for (auto it = std::upper_bound(positions.begin(), positions.end(), removed); it != positions.end(); ++it)
        --*it;
}

} // namespace

template<typename Visit>
void BookingRepository::forEachListOf(const IndexedKeys &keys, Visit visit) const
{
    visit(m_roomIndex[keys.roomId]);
    if (keys.guestId > 0)
        visit(m_guestIndex[keys.guestId]);
    if (keys.longStay) {
        visit(m_longStays);
        return;
    }
    if (keys.lastMonth < keys.firstMonth) {
        visit(m_unindexedStays);
        return;
    }
    IndexHash<QList<int>> &byMonth = m_monthBuckets[keys.roomId];
    for (int key = keys.firstMonth; key <= keys.lastMonth; ++key)
        visit(byMonth[key]);
}

void BookingRepository::placeLocked(int position, const IndexedKeys &keys) const
{
    forEachListOf(keys, [position](QList<int> &positions) { insertSorted(positions, position); });
    if (keys.cancelled)
        ++m_cancelledCount;
}

void BookingRepository::displaceLocked(int position, const IndexedKeys &keys) const
{
    forEachListOf(keys, [position](QList<int> &positions) { eraseSorted(positions, position); });
    if (keys.cancelled)
        --m_cancelledCount;
}

void BookingRepository::indexBooking(const Booking &booking)
{
    QMutexLocker locker(&m_mutex);
    groupsChangedLocked();
    const int position = int(m_bookings->size()) - 1;
    // An append keeps the highest id current.
    if (!m_highestIdDirty && m_highestIdSize == position) {
        m_highestId = std::max(m_highestId, booking.id);
        m_highestIdSize = m_bookings->size();
    }
    // Stale indexes are rebuilt by the next query that needs them; doing it
    // here would cost a full rebuild for every booking of a bulk import.
    if (!indexesHoldLocked(position))
        return;
    m_indexed.push_back(keysOf(booking));
    placeLocked(position, m_indexed.back());
}

bool BookingRepository::indexesHoldLocked(qsizetype count) const
{
    if (m_stale)
        return false;
    if (m_indexed.size() == size_t(count))
        return true;
    m_stale = true; // the list changed behind the indexes' back
    return false;
}

void BookingRepository::reindexBooking(int position)
{
    QMutexLocker locker(&m_mutex);
    groupsChangedLocked();
    if (!indexesHoldLocked(m_bookings->size()))
        return;
    // The old entries are taken from what the indexes hold, not from the
    // record, which a caller may have changed through a pointer already.
    const IndexedKeys keys = keysOf(m_bookings->at(position));
    IndexedKeys &held = m_indexed[size_t(position)];
    if (keys.sameLists(held)) {
        held = keys;
        return;
    }
    displaceLocked(position, held);
    held = keys;
    placeLocked(position, held);
}

void BookingRepository::unindexBooking(int position)
{
    QMutexLocker locker(&m_mutex);
    groupsChangedLocked();
    if (!indexesHoldLocked(m_bookings->size()))
        return;
    displaceLocked(position, m_indexed[size_t(position)]);
    m_indexed.erase(m_indexed.begin() + position);
    for (QList<int> &positions : m_roomIndex)
        shiftBehind(positions, position);
    for (QList<int> &positions : m_guestIndex)
        shiftBehind(positions, position);
    for (IndexHash<QList<int>> &byMonth : m_monthBuckets) {
        for (QList<int> &positions : byMonth)
            shiftBehind(positions, position);
    }
    shiftBehind(m_longStays, position);
    shiftBehind(m_unindexedStays, position);
}

void BookingRepository::invalidateIndexes()
{
    QMutexLocker locker(&m_mutex);
    groupsChangedLocked();
    m_roomIndex.clear();
    m_guestIndex.clear();
    m_monthBuckets.clear();
    m_longStays.clear();
    m_unindexedStays.clear();
    m_cancelledCount = 0;
    m_indexed.clear();
    m_rangeCache.clear();
    m_highestIdDirty = true;
    m_stale = true;
}

void BookingRepository::markIndexesStale()
{
    QMutexLocker locker(&m_mutex);
    groupsChangedLocked();
    m_stale = true;
}

void BookingRepository::invalidateRangeCache()
{
    QMutexLocker locker(&m_mutex);
    m_rangeCache.clear();
}

// ---- Queries ---------------------------------------------------------------

const QList<int> *BookingRepository::roomBookingPositions(int roomId) const
{
    rebuildIndexes();
    const auto it = m_roomIndex.constFind(roomId);
    return it == m_roomIndex.cend() || it->isEmpty() ? nullptr : &it.value();
}

QList<Booking> BookingRepository::copiesAt(const IndexHash<QList<int>> &index, int key) const
{
    QList<Booking> result;
    const auto it = index.constFind(key);
    if (it == index.cend())
        return result;
    result.reserve(it->size());
    for (int position : *it)
        result.append(m_bookings->at(position));
    return result;
}

QList<Booking> BookingRepository::bookingsForRoom(int roomId) const
{
    rebuildIndexes();
    return copiesAt(m_roomIndex, roomId);
}

QList<Booking> BookingRepository::bookingsForGuest(int guestId) const
{
    rebuildIndexes();
    return copiesAt(m_guestIndex, guestId);
}

int BookingRepository::uncancelledBookingCount() const
{
    QMutexLocker locker(&m_mutex);
    indexesHoldLocked(m_bookings->size());
    rebuildIndexesLocked();
    return int(m_bookings->size()) - m_cancelledCount;
}

int BookingRepository::bookingCountForGuest(int guestId) const
{
    rebuildIndexes();
    const auto it = m_guestIndex.constFind(guestId);
    return it == m_guestIndex.cend() ? 0 : int(it->size());
}

QList<int> BookingRepository::overlappingPositions(const QDateTime &start, const QDateTime &end,
                                                   bool listOrder) const
{
    // Walks the month buckets of the range, then the long stays. A bit per
    // list position marks the bookings met already (a stay over several
    // months is in several buckets) and, for list order, the ones that
    // overlap. A range longer than the buckets are meant for walks the
    // list itself.
    QList<int> result;
    if (!StayRules::isProperPeriod(start, end))
        return result;
    const qsizetype words = (m_bookings->size() + 63) / 64;
    std::vector<quint64> seen(size_t(words), 0);
    std::vector<quint64> hits(listOrder ? size_t(words) : 0, 0);
    if (!listOrder)
        result.reserve(std::min<qsizetype>(512, m_bookings->size()));
    qint64 startMs = 0;
    qint64 endMs = 0;
    const bool clocked = wallClock(start, &startMs) && wallClock(end, &endMs)
        && m_indexed.size() == size_t(m_bookings->size());

    const auto consider = [&](int position) {
        const size_t word = size_t(position) >> 6;
        const quint64 bit = quint64(1) << (position & 63);
        if (seen[word] & bit)
            return;
        seen[word] |= bit;
        // Only proper periods are indexed and the range was checked above,
        // so this is the whole periodsOverlap test. The record is read
        // only for a stay near the range's edges.
        const IndexedKeys &keys = m_indexed[size_t(position)];
        int arrives = 0;
        int leaves = 0;
        if (clocked && keys.clocked) {
            arrives = clockOrder(keys.startClock, endMs);
            leaves = clockOrder(startMs, keys.endClock);
            if (arrives > 0 || leaves > 0)
                return;
        }
        if (arrives == 0 || leaves == 0) {
            const Booking &b = m_bookings->at(position);
            if (!(b.start_date < end && start < b.end_date))
                return;
        }
        if (listOrder)
            hits[word] |= bit;
        else
            result.append(position);
    };

    const QueryMonths months = queryMonths(start, end);
    if (months.tooMany()) {
        for (qsizetype i = 0; i < m_bookings->size(); ++i) {
            const Booking &b = m_bookings->at(i);
            if (StayRules::isProperPeriod(b.start_date, b.end_date))
                consider(int(i));
        }
    } else {
        // The rooms' hash order depends on its history, so each month's
        // positions are sorted: an edited index answers as a rebuilt one.
        // A month's stays are gathered first: they lie far apart in the
        // list, and their keys are asked for a few ahead of their turn.
        std::vector<int> candidates;
        for (int key = months.first; key <= months.last; ++key) {
            const qsizetype monthStart = result.size();
            candidates.clear();
            for (auto room = m_monthBuckets.cbegin(); room != m_monthBuckets.cend(); ++room) {
                const auto bucket = room->constFind(key);
                if (bucket != room->cend())
                    candidates.insert(candidates.end(), bucket->cbegin(), bucket->cend());
            }
            for (size_t i = 0; i < candidates.size(); ++i) {
                if (i + PrefetchRecordAhead < candidates.size())
                    __builtin_prefetch(&m_indexed[size_t(candidates[i + PrefetchRecordAhead])]);
                consider(candidates[i]);
            }
            std::sort(result.begin() + monthStart, result.end());
        }
        const qsizetype longStart = result.size();
        for (int position : std::as_const(m_longStays))
            consider(position);
        std::sort(result.begin() + longStart, result.end());
    }

    if (listOrder) {
        qsizetype count = 0;
        for (quint64 w : hits)
            count += qPopulationCount(w);
        result.reserve(count);
        for (size_t i = 0; i < hits.size(); ++i) {
            for (quint64 w = hits[i]; w != 0; w &= w - 1)
                result.append(int(i * 64 + qCountTrailingZeroBits(w)));
        }
    }
    return result;
}

QList<int> BookingRepository::bookingPositionsInRange(const QDateTime &start,
                                                      const QDateTime &end) const
{
    rebuildIndexes();
    return overlappingPositions(start, end, false);
}

RecordSelection<Booking> BookingRepository::bookingsInRange(const QDateTime &start,
                                                            const QDateTime &end) const
{
    rebuildIndexes();
    QMutexLocker locker(&m_mutex);
    for (qsizetype i = 0; i < m_rangeCache.size(); ++i) {
        if (m_rangeCache.at(i).start == start && m_rangeCache.at(i).end == end) {
            m_rangeCache.move(i, m_rangeCache.size() - 1);
            return m_rangeCache.constLast().bookings;
        }
    }

    RecordSelection<Booking> result(*m_bookings, overlappingPositions(start, end, true));
    if (m_rangeCache.size() >= MaxCachedRanges)
        m_rangeCache.removeFirst();
    m_rangeCache.append({start, end, result});
    return result;
}

QList<Booking> BookingRepository::bookingsNearDays(const QDate &from, const QDate &to) const
{
    if (!from.isValid() || !to.isValid())
        return m_bookings->toList(); // invalid days only
    rebuildIndexes();
    // The days either way round, with two days of slack on each side for
    // dates held in another time spec: their own calendar day, which the
    // caller tests, may lie up to a day and more from the local one.
    const QDate first = std::min(from, to).addDays(-2);
    const QDate last = std::max(from, to).addDays(3);
    const QList<int> overlapping =
        overlappingPositions(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)), true);
    QList<int> positions;
    positions.reserve(overlapping.size() + m_unindexedStays.size());
    std::merge(overlapping.cbegin(), overlapping.cend(), m_unindexedStays.cbegin(), m_unindexedStays.cend(),
               std::back_inserter(positions));
    QList<Booking> result;
    result.reserve(positions.size());
    for (int position : std::as_const(positions))
        result.append(m_bookings->at(position));
    return result;
}

QList<Booking> BookingRepository::bookingsInGroup(int groupId) const
{
    return DataStoreLookup::recordsWith(*m_bookings, &Booking::group_id, groupId);
}

bool BookingRepository::isRoomAvailable(int roomId, const QDateTime &start,
                                        const QDateTime &end, int ignoredId) const
{
    return blockingBookingId(roomId, start, end, ignoredId) == 0;
}

int BookingRepository::blockingBookingId(int roomId, const QDateTime &start,
                                         const QDateTime &end, int ignoredId) const
{
    rebuildIndexes();
    const auto it = m_roomIndex.constFind(roomId);
    if (it == m_roomIndex.cend() || !StayRules::isProperPeriod(start, end))
        return 0;
    // The first in list order that blocks, as a walk of the room's stays
    // finds it; only the room's month buckets of the period and the long
    // stays can hold one.
    const QueryMonths period = queryMonths(start, end);
    const auto months = m_monthBuckets.constFind(roomId);
    int first = -1;
    const auto consider = [&](int position) {
        if (first >= 0 && position >= first)
            return;
        const Booking &b = m_bookings->at(position);
        if (b.id != ignoredId && b.room_id == roomId && StayRules::blocksPeriod(b, start, end))
            first = position;
    };
    if (period.tooMany()) {
        for (int position : *it)
            consider(position);
    } else {
        if (months != m_monthBuckets.cend()) {
            for (int key = period.first; key <= period.last; ++key) {
                const auto bucket = months->constFind(key);
                if (bucket == months->cend())
                    continue;
                for (int position : *bucket)
                    consider(position);
            }
        }
        for (int position : std::as_const(m_longStays))
            consider(position);
    }
    return first >= 0 ? m_bookings->at(first).id : 0;
}

bool BookingRepository::overlapsOtherBooking(const Booking &booking, int ignoredId) const
{
    return !conflictText(booking, ignoredId).isEmpty();
}

QString BookingRepository::conflictText(const Booking &booking, int ignoredId) const
{
    // A stay that does not hold its room itself is in nobody's way.
    if (!StayRules::blocksRoom(booking.status))
        return QString();
    const int otherId = blockingBookingId(booking.room_id, booking.start_date, booking.end_date, ignoredId);
    const Booking *other = otherId > 0 ? bookingById(otherId) : nullptr;
    if (!other)
        return QString();
    const QString format = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("Konflikt mit Buchung #%1 (%2 - %3)")
        .arg(other->id)
        .arg(other->start_date.date().toString(format), other->end_date.date().toString(format));
}

// ---- Booking groups --------------------------------------------------------

QString BookingRepository::groupName(int groupId, int contactGuestId,
                                     const RecordList<Guest> &guests)
{
    for (const Guest &g : guests) {
        if (g.id == contactGuestId && contactGuestId != 0)
            return QStringLiteral("Gruppe %1").arg(guestDisplayName(g));
    }
    return QStringLiteral("Gruppe %1").arg(groupId);
}

void BookingRepository::recomputeGroupDates(int groupId)
{
    bool any = false;
    QDate start, end;
    for (const Booking &b : std::as_const(*m_bookings)) {
        if (b.group_id != groupId)
            continue;
        const QDate s = b.start_date.date();
        const QDate e = b.end_date.date();
        if (!any) {
            start = s;
            end = e;
            any = true;
            continue;
        }
        if (s.isValid() && (!start.isValid() || s < start))
            start = s;
        if (e.isValid() && (!end.isValid() || e > end))
            end = e;
    }
    if (!any)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    for (BookingGroup &g : *m_bookingGroups) {
        if (g.id == groupId) {
            g.start_date = start;
            g.end_date = end;
            g.updated_at = now;
        }
    }
}

// A group takes its contact, name and days from its main booking, when there is one.
void BookingRepository::ensureGroup(int groupId, const Booking *main, const RecordList<Guest> &guests)
{
    const bool exists = std::any_of(m_bookingGroups->cbegin(), m_bookingGroups->cend(),
                                    [groupId](const BookingGroup &g) { return g.id == groupId; });
    if (exists)
        return;
    BookingGroup group;
    group.id = groupId;
    group.group_type = groupTypeName();
    if (main) {
        group.contact_guest_id = main->guest_id;
        group.name = groupName(groupId, main->guest_id, guests);
        group.start_date = main->start_date.date();
        group.end_date = main->end_date.date();
    }
    group.created_at = QDateTime::currentDateTime();
    group.updated_at = group.created_at;
    m_bookingGroups->append(group);
}

int BookingRepository::createGroupBooking(int bookingId, int contactGuestId,
                                          const RecordList<Guest> &guests)
{
    const Booking *found = bookingById(bookingId);
    if (!found)
        return 0;

    Booking changed = *found;
    changed.group_id = bookingId;
    if (contactGuestId > 0)
        changed.guest_id = contactGuestId;
    updateBooking(changed);
    ensureGroup(bookingId, &changed, guests);

    RecordIds::keepAbove(*m_nextId, bookingId);
    return bookingId;
}

bool BookingRepository::addBookingToGroup(int bookingId, int groupId, const RecordList<Guest> &guests)
{
    const Booking *found = bookingById(bookingId);
    if (!found || groupId <= 0)
        return false;

    Booking changed = *found;
    changed.group_id = groupId;
    updateBooking(changed);
    ensureGroup(groupId, bookingById(groupId), guests);
    recomputeGroupDates(groupId);
    return true;
}

bool BookingRepository::removeBookingFromGroup(int bookingId)
{
    const Booking *found = bookingById(bookingId);
    if (!found)
        return false;
    Booking changed = *found;
    changed.group_id = 0;
    updateBooking(changed); // recomputes the old group's dates
    return true;
}

int BookingRepository::mainBookingId(int bookingId) const
{
    const Booking *b = bookingById(bookingId);
    if (!b || b->group_id <= 0)
        return bookingId;
    const int groupId = b->group_id;
    if (bookingById(groupId))
        return groupId;
    QMutexLocker locker(&m_mutex);
    if (m_groupLowestDirty || m_groupLowestSize != m_bookings->size()) {
        m_groupLowest.clear();
        for (const Booking &other : std::as_const(*m_bookings)) {
            if (other.group_id <= 0)
                continue;
            int &lowest = m_groupLowest[other.group_id];
            if (lowest == 0 || other.id < lowest)
                lowest = other.id;
        }
        m_groupLowestSize = m_bookings->size();
        m_groupLowestDirty = false;
    }
    const auto found = m_groupLowest.constFind(groupId);
    return found != m_groupLowest.cend() ? *found : bookingId;
}

QSet<int> BookingRepository::relatedBookingIds(int bookingId) const
{
    QSet<int> ids{bookingId};
    const Booking *b = bookingById(bookingId);
    if (!b || b->group_id <= 0)
        return ids;
    const int groupId = b->group_id;
    ids.insert(groupId);
    for (const Booking &other : std::as_const(*m_bookings)) {
        if (other.group_id == groupId)
            ids.insert(other.id);
    }
    return ids;
}

// ---- Booking labels --------------------------------------------------------

int BookingRepository::addBookingLabel(BookingLabel &label)
{
    if (label.id == 0)
        label.id = takeNextId();
    else
        RecordIds::keepAbove(*m_nextId, label.id);
    if (label.id == 0)
        return 0; // no id left
    for (BookingLabel &stored : *m_bookingLabels) {
        if (stored.id == label.id) {
            stored = label;
            return label.id;
        }
    }
    m_bookingLabels->append(label);
    return label.id;
}

bool BookingRepository::updateBookingLabel(const BookingLabel &label)
{
    for (BookingLabel &stored : *m_bookingLabels) {
        if (stored.id == label.id) {
            stored = label;
            return true;
        }
    }
    return false;
}

bool BookingRepository::deleteBookingLabel(int id)
{
    for (qsizetype i = 0; i < m_bookingLabels->size(); ++i) {
        if (m_bookingLabels->at(i).id == id) {
            m_bookingLabels->removeAt(i);
            return true;
        }
    }
    return false;
}

BookingLabel *BookingRepository::bookingLabelById(int id)
{
    for (BookingLabel &stored : *m_bookingLabels) {
        if (stored.id == id)
            return &stored;
    }
    return nullptr;
}

const BookingLabel *BookingRepository::bookingLabelById(int id) const
{
    for (const BookingLabel &stored : std::as_const(*m_bookingLabels)) {
        if (stored.id == id)
            return &stored;
    }
    return nullptr;
}

QList<BookingLabel> BookingRepository::bookingLabels() const
{
    return *m_bookingLabels;
}

// ---- Split -----------------------------------------------------------------

QPair<Booking, Booking> BookingRepository::splitBooking(int bookingId, const QDateTime &splitPoint,
                                                        const QVariantMap &bookingSettings)
{
    const QPair<Booking, Booking> failure;
    const int position = positionOf(bookingId);
    if (position < 0 || !splitPoint.isValid())
        return failure;
    const Booking original = m_bookings->at(position);
    if (!(original.start_date < splitPoint) || !(splitPoint < original.end_date))
        return failure;

    // Two new bookings and at most one copy of each service and further
    // guest: refused up front when the counter cannot give that many.
    RecordIds::keepAbove(*m_nextId, highestBookingId());
    const auto ofBooking = [bookingId](const auto &record) { return record.booking_id == bookingId; };
    const qsizetype copies = std::count_if(m_services->cbegin(), m_services->cend(), ofBooking)
                             + std::count_if(m_bookingGuests->cbegin(), m_bookingGuests->cend(), ofBooking);
    if (!RecordIds::haveRoom(*m_nextId, int(std::min<qsizetype>(copies + 2, RecordIds::Last))))
        return failure;

    Booking first = original;
    Booking second = original;
    first.end_date = splitPoint;
    second.start_date = splitPoint;

    unindexBooking(position);
    m_bookings->removeAt(position);
    {
        QMutexLocker locker(&m_mutex);
        noteRemovedLocked();
    }

    first.id = takeNextId();
    second.id = takeNextId();
    const QDateTime now = QDateTime::currentDateTime();
    first.created_at = first.updated_at = now;
    second.created_at = second.updated_at = now;

    const QString extraItems = bookingSettings.value(QStringLiteral("split_extra_items"),
                                                     QStringLiteral("standard")).toString();
    const QString emptyPackages = bookingSettings.value(QStringLiteral("split_empty_packages"),
                                                        QStringLiteral("keep")).toString();
    const QDate d = splitPoint.date();

    m_bookings->append(first);
    indexBooking(first);
    m_bookings->append(second);
    indexBooking(second);

    // Services: walk only the entries that were there before the split, so
    // the copies appended below are not visited again.
    const QDate bookingFrom = original.start_date.date();
    const QDate bookingTo = original.end_date.date();
    const qsizetype serviceCount = m_services->size();
    for (qsizetype i = 0; i < serviceCount; ++i) {
        Service &s = (*m_services)[i];
        if (s.booking_id != bookingId)
            continue;
        const bool emptyPackage = s.category == QLatin1String("package") && s.unit_price <= 0
                                  && s.description.trimmed().isEmpty();
        if (emptyPackage) {
            if (emptyPackages == QLatin1String("move")) {
                s.booking_id = second.id;
            } else if (emptyPackages == QLatin1String("both")) {
                s.booking_id = first.id;
                Service copy = s;
                copy.id = takeNextId();
                copy.booking_id = second.id;
                m_services->append(copy);
            } else {
                s.booking_id = first.id;
            }
            continue;
        }
        const QDate from = s.from_date.isValid() ? s.from_date : bookingFrom;
        const QDate to = s.to_date.isValid() ? s.to_date : bookingTo;
        if (extraItems == QLatin1String("special") && s.category == QLatin1String("extra")) {
            s.booking_id = second.id;
        } else if (to <= d) {
            s.booking_id = first.id;
        } else if (from >= d) {
            s.booking_id = second.id;
        } else {
            s.booking_id = first.id;
            s.to_date = d;
            Service copy = s;
            copy.id = takeNextId();
            copy.booking_id = second.id;
            copy.from_date = d;
            copy.to_date = to;
            m_services->append(copy);
        }
    }

    m_payments->changeWhere([bookingId](const Payment &p) { return p.booking_id == bookingId; },
                            [&](Payment &p) {
                                const QDate paid = p.payment_date.date();
                                p.booking_id = (!paid.isValid() || paid < d) ? first.id : second.id;
                            });

    // Documents and correspondence belong to the stay as a whole; they go
    // to its first part rather than stay on an id that no booking bears.
    moveToBooking(*m_offers, bookingId, first.id);
    moveToBooking(*m_confirmations, bookingId, first.id);
    moveToBooking(*m_invoices, bookingId, first.id);
    if (m_correspondences)
        moveToBooking(*m_correspondences, bookingId, first.id);

    // Further guests go with the part(s) their own stay falls in; one who
    // stays across the split point is registered on both parts.
    const qsizetype guestCount = m_bookingGuests->size();
    for (qsizetype i = 0; i < guestCount; ++i) {
        BookingGuest &g = (*m_bookingGuests)[i];
        if (g.booking_id != bookingId)
            continue;
        const QDate from = g.check_in_date.isValid() ? g.check_in_date : bookingFrom;
        const QDate to = g.check_out_date.isValid() ? g.check_out_date : bookingTo;
        if (to <= d) {
            g.booking_id = first.id;
        } else if (from >= d) {
            g.booking_id = second.id;
        } else {
            g.booking_id = first.id;
            BookingGuest copy = g;
            copy.id = takeNextId();
            copy.booking_id = second.id;
            if (g.check_in_date.isValid())
                copy.check_in_date = d;
            if (g.check_out_date.isValid())
                g.check_out_date = d;
            m_bookingGuests->append(copy);
        }
    }

    invalidateRangeCache();
    return qMakePair(first, second);
}

// ---- Portal access codes ---------------------------------------------------

QString BookingRepository::newPortalAccessCode()
{
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QStringLiteral("%1%2")
        .arg(words[0], 16, 16, QLatin1Char('0'))
        .arg(words[1], 16, 16, QLatin1Char('0'));
}

bool BookingRepository::portalAccessCodeMatches(const QString &storedCode,
                                                const QString &givenCode)
{
    if (storedCode.isEmpty() || givenCode.isEmpty())
        return false;
    const QByteArray a = storedCode.toUtf8();
    const QByteArray b = givenCode.toUtf8();
    // Constant time over the stored code, so the answer time tells nothing
    // about how much of a guess was right.
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= unsigned(uchar(a.at(i)) ^ uchar(i < b.size() ? b.at(i) : 0));
    return diff == 0;
}
