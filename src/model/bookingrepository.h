#pragma once

#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestside.h"
#include "model/indexhash.h"
#include "model/recordlist.h"
#include "model/recordselection.h"
#include "model/referencerecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <vector>

// The booking side of the model. It owns no records: it works on the
// DataStore's own lists and on its one id counter, and adds the logic around
// bookings (stamps, dependent records, indexes, availability, groups, labels
// and the split).
//
// The repository takes no lock of the model; the services over the model do.
// Its own lazy state (indexes, the highest id and the range cache) is guarded
// by one mutex, because several readers holding the model's read lock may
// fill it at the same time.
class BookingRepository
{
public:
    BookingRepository(RecordList<Booking> *bookings, RecordList<Payment> *payments,
                      RecordList<Service> *services, RecordList<BookingGuest> *bookingGuests,
                      RecordList<Offer> *offers, RecordList<Confirmation> *confirmations,
                      RecordList<Invoice> *invoices, QList<BookingGroup> *bookingGroups,
                      QList<BookingLabel> *bookingLabels, int *nextId,
                      RecordList<Correspondence> *correspondences = nullptr);

    BookingRepository(const BookingRepository &) = delete;
    BookingRepository &operator=(const BookingRepository &) = delete;

    // ---- Bookings ---------------------------------------------------------

    // id 0 takes the larger of next_id and highest id + 1; a given id stays.
    // created_at and updated_at become now. The caller's record is updated.
    int addBooking(Booking &booking);
    bool updateBooking(const Booking &booking);
    // Removes the booking with its payments, services and further guests;
    // its documents stay, detached (booking_id 0).
    bool deleteBooking(int id);

    Booking *bookingById(int id);
    const Booking *bookingById(int id) const;
    Booking *bookingAt(int position);
    const Booking *bookingAt(int position) const;

    // ---- Queries ----------------------------------------------------------

    QList<Booking> bookingsForRoom(int roomId) const;
    QList<Booking> bookingsForGuest(int guestId) const;
    // The guest's bookings of any status, counted from the guest index.
    int bookingCountForGuest(int guestId) const;
    // Bookings not cancelled, kept with the indexes (no walk over the list).
    int uncancelledBookingCount() const;
    // Every booking whose period overlaps [start, end), any status, in list
    // order, as the list holds them now.
    RecordSelection<Booking> bookingsInRange(const QDateTime &start, const QDateTime &end) const;
    // The same bookings as list positions, each once, grouped by month
    // (stays of ten years and more last; list order for such a range).
    QList<int> bookingPositionsInRange(const QDateTime &start, const QDateTime &end) const;
    const QList<int> *roomBookingPositions(int roomId) const;
    // In list order, a superset of the bookings whose days may touch the
    // days from..to (either way round): the stays overlapping them with
    // two days to spare on each side, and every booking without a proper period,
    // which no index holds. Invalid days give every booking. The caller
    // applies its own test of the dates.
    QList<Booking> bookingsNearDays(const QDate &from, const QDate &to) const;
    QList<Booking> bookingsInGroup(int groupId) const;

    // Availability and conflicts follow StayRules: cancelled and
    // checked-out stays never block, back-to-back stays never collide.
    bool isRoomAvailable(int roomId, const QDateTime &start, const QDateTime &end,
                         int ignoredId = 0) const;
    // Id of the first booking of the room, in list order, that keeps it
    // from being used for [start, end); 0 when it is free.
    int blockingBookingId(int roomId, const QDateTime &start, const QDateTime &end,
                          int ignoredId = 0) const;
    bool overlapsOtherBooking(const Booking &booking, int ignoredId = 0) const;
    // "Konflikt mit Buchung #%1 (%2 - %3)" for the first booking in the way,
    // or an empty text.
    QString conflictText(const Booking &booking, int ignoredId = 0) const;

    // ---- Index maintenance -----------------------------------------------

    void rebuildIndexes() const;    // only when stale
    void invalidateIndexes();       // clears indexes and range cache
    void markIndexesStale();

    // ---- Booking groups --------------------------------------------------

    int createGroupBooking(int bookingId, int contactGuestId, const RecordList<Guest> &guests);
    bool addBookingToGroup(int bookingId, int groupId, const RecordList<Guest> &guests);
    bool removeBookingFromGroup(int bookingId);
    void recomputeGroupDates(int groupId);
    // The group's booking whose id is the group id, else its lowest id;
    // the given id for an unknown or ungrouped booking.
    int mainBookingId(int bookingId) const;
    // The id itself, and for a grouped booking its group id and the ids of
    // every booking of the group.
    QSet<int> relatedBookingIds(int bookingId) const;

    // ---- Booking labels --------------------------------------------------

    int addBookingLabel(BookingLabel &label);
    bool updateBookingLabel(const BookingLabel &label);
    bool deleteBookingLabel(int id);
    BookingLabel *bookingLabelById(int id);
    const BookingLabel *bookingLabelById(int id) const;
    QList<BookingLabel> bookingLabels() const;

    // ---- Split -----------------------------------------------------------

    // Splits a booking into two consecutive new bookings at t (strictly
    // inside the stay). Services and payments are divided by the booking
    // settings "split_extra_items" and "split_empty_packages"; documents and
    // correspondence go to the first part, further guests to the part(s)
    // their own dates fall in. Both parts have id 0 on failure, and nothing
    // is changed then.
    QPair<Booking, Booking> splitBooking(int bookingId, const QDateTime &splitPoint,
                                         const QVariantMap &bookingSettings);

    // ---- Portal access codes ---------------------------------------------

    // A fresh code of 128 random bits from the system's secure generator,
    // as 32 lower-case hexadecimal digits.
    static QString newPortalAccessCode();
    // Compares in constant time; an empty stored or given code never matches.
    static bool portalAccessCodeMatches(const QString &storedCode, const QString &givenCode);

private:
    // What the indexes hold of the booking at one position: its room, its
    // guest and the months of its stay (none for a stay without a proper
    // period, the long-stay list for a very long one).
    struct IndexedKeys {
        int roomId = 0;
        int guestId = 0;
        int firstMonth = 0;
        int lastMonth = -1; // no month bucket when below firstMonth
        bool longStay = false;
        bool cancelled = false; // counted, not listed
        // Arrival and departure as wall-clock milliseconds, so a range
        // query need not read the record of a stay far from its edges;
        // only for valid local or UTC times.
        bool clocked = false;
        qint64 startClock = 0;
        qint64 endClock = 0;

        // Whether both are in the same index lists.
        bool sameLists(const IndexedKeys &other) const
        {
            return roomId == other.roomId && guestId == other.guestId && firstMonth == other.firstMonth
                   && lastMonth == other.lastMonth && longStay == other.longStay
                   && cancelled == other.cancelled;
        }
    };
    static IndexedKeys keysOf(const Booking &booking);

    // Internal steps; the mutex is taken where the comment says so.
    void indexBooking(const Booking &booking);  // right after an append
    // After the booking at `position` was replaced: its entries move to
    // where its new room, guest and months put them.
    void reindexBooking(int position);
    // Right before the booking at `position` is removed: its entries go,
    // the positions behind it move up by one.
    void unindexBooking(int position);
    // Caller holds m_mutex. True when the indexes are built and hold this
    // many bookings; else a later query rebuilds them.
    bool indexesHoldLocked(qsizetype count) const;
    // Caller holds m_mutex. Every index list stays in ascending position
    // order, the order a rebuild gives.
    void placeLocked(int position, const IndexedKeys &keys) const;
    // Calls visit on every index list that holds a booking of these keys.
    template<typename Visit>
    void forEachListOf(const IndexedKeys &keys, Visit visit) const;
    void displaceLocked(int position, const IndexedKeys &keys) const;
    void invalidateRangeCache();                // empties it
    void rebuildIndexesLocked() const;          // caller holds m_mutex
    void ensureHighestIdLocked() const;         // caller holds m_mutex
    void noteRemovedLocked() const;             // caller holds m_mutex, after a removal
    int positionOf(int id) const;
    int highestBookingId() const;
    int takeNextId();
    void spreadGroupStatus(int groupId, BookingStatus status, const QDateTime &now);
    static QString groupName(int groupId, int contactGuestId, const RecordList<Guest> &guests);
    void ensureGroup(int groupId, const Booking *main, const RecordList<Guest> &guests);
    QList<Booking> copiesAt(const IndexHash<QList<int>> &index, int key) const;
    QList<int> overlappingPositions(const QDateTime &start, const QDateTime &end,
                                    bool listOrder) const;

    RecordList<Booking> *m_bookings;
    RecordList<Payment> *m_payments;
    RecordList<Service> *m_services;
    RecordList<BookingGuest> *m_bookingGuests;
    RecordList<Offer> *m_offers;
    RecordList<Confirmation> *m_confirmations;
    RecordList<Invoice> *m_invoices;
    QList<BookingGroup> *m_bookingGroups;
    QList<BookingLabel> *m_bookingLabels;
    int *m_nextId;
    RecordList<Correspondence> *m_correspondences;

    // Lazy state, filled by readers under m_mutex. The mutex is this
    // repository's own: a house being read in the background rebuilds its
    // indexes without holding up the window's queries on another house.
    mutable QMutex m_mutex;
    mutable bool m_stale = true;
    mutable IndexHash<QList<int>> m_roomIndex;
    mutable IndexHash<QList<int>> m_guestIndex;
    mutable IndexHash<IndexHash<QList<int>>> m_monthBuckets; // room -> month key -> positions
    mutable QList<int> m_longStays; // positions of stays too long for the buckets
    mutable QList<int> m_unindexedStays; // positions of bookings without a proper period
    mutable int m_cancelledCount = 0; // of the bookings the indexes hold
    mutable std::vector<IndexedKeys> m_indexed; // by position, what the indexes hold
    // Answers of the last few range queries, the one asked for last at the end.
    struct CachedRange {
        QDateTime start;
        QDateTime end;
        RecordSelection<Booking> bookings;
    };
    mutable QList<CachedRange> m_rangeCache;

    // The highest id, kept apart from the other indexes so that an add
    // after a change costs no full rebuild. Look-ups by id go through the
    // booking list's own id hash.
    mutable bool m_highestIdDirty = true;
    mutable qsizetype m_highestIdSize = 0;
    mutable int m_highestId = 0;

    // Each group's lowest booking id, for the groups whose id is no
    // booking's: a fold asks for the main booking of every document, and a
    // walk over all bookings for each would grow with their square. Built
    // on the first such question after any change; it holds the list's
    // size it was built from, as the indexes do.
    mutable bool m_groupLowestDirty = true;
    mutable qsizetype m_groupLowestSize = 0;
    mutable IndexHash<int> m_groupLowest;
    void groupsChangedLocked() const { m_groupLowestDirty = true; }
};
