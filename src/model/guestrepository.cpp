/*
 * Keeps guests and the records that hang on them: contact entries, notes, further guests of a
 * booking, groups and group memberships. It works directly on lists and an id counter reached
 * through the pointers given to the constructor, so these must outlive it. New records draw their
 * ids from that one counter, and 0 means none is left. Adding, updating or deleting a guest drops
 * the cached birthday list, which the next upcomingBirthdays() call makes again. Merging moves a
 * guest's records first and then ends in the ordinary delete.
 */
#include "model/guestrepository.h"

#include "foundation/money.h"
#include "model/recordids.h"
#include "model/recordlistops.h"
#include "model/modelaudit.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <vector>

using RecordListOps::addWithNextId;
using RecordListOps::stampIfUnset;
using RecordListOps::stampSaved;

// ---- Names and duplicates ---------------------------------------------------

QString guestFullName(const Guest &guest)
{
    // A guest marked as company goes by the company name even when a person is named as well.
    // guestDisplayName() decides the other way round: the same record with Max Mustermann in it
    // reads "Mustermann, Max" there.
    if (guest.is_company && !guest.company_name.isEmpty())
        return guest.company_name;
    if (!guest.first_name.isEmpty() && !guest.last_name.isEmpty())
        return QStringLiteral("%1 %2").arg(guest.first_name, guest.last_name);
    if (!guest.last_name.isEmpty())
        return guest.last_name;
    if (!guest.first_name.isEmpty())
        return guest.first_name;
    return QStringLiteral("Unbekannt");
}

QString guestDisplayName(const Guest &guest)
{
    if (!guest.last_name.isEmpty() && !guest.first_name.isEmpty())
        return QStringLiteral("%1, %2").arg(guest.last_name, guest.first_name);
    if (!guest.last_name.isEmpty())
        return guest.last_name;
    if (!guest.first_name.isEmpty())
        return guest.first_name;
    // The company name is used here whether or not is_company is set, but only after both personal
    // names turned out empty.
    if (!guest.company_name.isEmpty())
        return guest.company_name;
    return QStringLiteral("Unbekannt");
}

namespace {

// Overwrites whatever created_at the caller had filled in. It is handed to addWithNextId() for the
// record types that carry just this stamp.
constexpr auto stampCreatedNow = [](auto &record) { record.created_at = QDateTime::currentDateTime(); };

// An empty text never matches, not even another empty one. Qt compares
// without case unit by unit, so texts of different lengths never match;
// checked first, that spares reading the text of almost every guest in a
// search over all of them.
bool sameText(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.size() == b.size() && QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The container is a template parameter as well, so that these helpers serve both the RecordList
// members and plain QLists such as the guest groups.
template<template<typename> class L, typename T>
T *findById(L<T> &list, int id)
{
    return DataStoreLookup::find(list, &T::id, id);
}

template<template<typename> class L, typename T>
const T *findById(const L<T> &list, int id)
{
    return DataStoreLookup::find(list, &T::id, id);
}

template<template<typename> class L, typename T>
bool replaceById(L<T> &list, const T &record)
{
    return RecordListOps::replaceRecord(list, record) != nullptr;
}

template<template<typename> class L, typename T>
bool removeById(L<T> &list, int id)
{
    return RecordListOps::removeRecord(list, id);
}

template<template<typename> class L, typename T>
QList<T> recordsOfGuest(const L<T> &list, int guestId)
{
    return DataStoreLookup::recordsWith(list, &T::guest_id, guestId);
}

template<typename T>
void moveToGuest(RecordList<T> &list, int fromId, int toId)
{
    // The filter compares the old guest id and the change writes the new one, so records of other
    // guests stay untouched.
    list.changeWhere([fromId](const T &record) { return record.guest_id == fromId; },
                     [toId](T &record) { record.guest_id = toId; });
}

template<template<typename> class L, typename T>
void removeRecordsOfGuest(L<T> &list, int guestId)
{
    list.removeIf([guestId](const T &record) { return record.guest_id == guestId; });
}

// The birthday of b in the given year; 29 February falls on 28 February in
// common years, so such guests are neither skipped nor reminded in March.
QDate anniversaryIn(int year, const QDate &birthday)
{
    QDate date(year, birthday.month(), birthday.day());
    // For a valid birthday the date can fail only on 29 February in a common year, so the month
    // needs no test: 29.02.2000 gives 28.02.2023 in 2023 and 29.02.2024 in 2024.
    if (!date.isValid())
        date = QDate(year, 2, 28);
    return date;
}

} // namespace

bool Guest::isDuplicateOf(const Guest &other, bool strict) const
{
    // Id 0 marks a guest not stored yet, so two unsaved guests are still compared with each other.
    if (id != 0 && id == other.id)
        return false;
    const bool namesMatch = sameText(last_name, other.last_name)
                            && sameText(first_name, other.first_name);
    const bool emailsMatch = sameText(email, other.email);
    if (strict)
        return namesMatch && emailsMatch;
    const bool companiesMatch = is_company && other.is_company
                                && sameText(company_name, other.company_name);
    return namesMatch || emailsMatch || companiesMatch;
}

// toCaseFolded() folds as QString::compare(Qt::CaseInsensitive) does, one
// code point to one, so texts sameText() calls equal fold alike.
Guest::DuplicateKeys Guest::duplicateKeys() const
{
    DuplicateKeys keys;
    // Both names are required because sameText() refuses empty texts, so a guest with one name
    // missing cannot match by name. The separator keeps the halves apart: without it "Ab" and "c"
    // would give the same key as "A" and "bc".
    if (!first_name.isEmpty() && !last_name.isEmpty())
        keys.names = last_name.toCaseFolded() + QChar(0x1F) + first_name.toCaseFolded();
    keys.email = email.toCaseFolded();
    if (is_company)
        keys.company = company_name.toCaseFolded();
    return keys;
}

// ---- Construction -----------------------------------------------------------

GuestRepository::GuestRepository(RecordList<Guest> *guests, QList<GuestGroup> *guestGroups,
                                 RecordList<GuestCommunication> *communications,
                                 RecordList<GuestNote> *notes, RecordList<BookingGuest> *bookingGuests,
                                 GuestGroupMemberships *memberships, int *nextId)
    : m_guests(guests)
    , m_guestGroups(guestGroups)
    , m_communications(communications)
    , m_notes(notes)
    , m_bookingGuests(bookingGuests)
    , m_memberships(memberships)
    , m_nextId(nextId)
{
}

int GuestRepository::takeNextId()
{
    // Advances the shared counter. Callers must test for 0 before they store a record under the
    // id.
    return RecordIds::take(*m_nextId);
}

// ---- Guests -----------------------------------------------------------------

int GuestRepository::addGuest(Guest &guest)
{
    // The caller's guest carries the new id afterwards, which the audit entry and the return value
    // rely on. On 0 the cache and the audit are left alone.
    if (addWithNextId(*m_guests, guest, *m_nextId, stampSaved) == 0)
        return 0; // no id left
    invalidateBirthdayCache();
    if (m_audit)
        m_audit->guestCreated(guest.id, guestDisplayName(guest));
    return guest.id;
}

bool GuestRepository::updateGuest(const Guest &guest)
{
    // The whole record is replaced, created_at and booking_count included, so the caller should
    // start from a copy of the stored guest. Just updated_at is set here, after the assignment
    // that would overwrite it.
    Guest *stored = guestById(guest.id);
    if (!stored)
        return false;
    *stored = guest;
    stored->updated_at = QDateTime::currentDateTime();
    invalidateBirthdayCache();
    if (m_audit)
        m_audit->guestUpdated(guest.id, guestDisplayName(guest));
    return true;
}

bool GuestRepository::deleteGuest(int id)
{
    const Guest *stored = guestById(id);
    if (!stored)
        return false;
    // The name is copied now because stored points into the list and must not be used once the
    // record is removed.
    const QString name = guestDisplayName(*stored);
    removeById(*m_guests, id);
    if (m_audit)
        m_audit->guestDeleted(id, name);

    // Memberships, contact entries and notes go with the guest. Bookings and booking guests are
    // not touched here, which is why mergeGuests() moves them before it calls this method.
    m_memberships->removeIf(
        [id](const GuestGroupMemberships::iterator &it) { return it.key().guest_id == id; });
    removeRecordsOfGuest(*m_communications, id);
    removeRecordsOfGuest(*m_notes, id);
    invalidateBirthdayCache();
    return true;
}

Guest *GuestRepository::guestById(int id)
{
    // Null when no guest has the id. The pointer leads into the list itself, so do not keep it
    // across a removal.
    return findById(*m_guests, id);
}

const Guest *GuestRepository::guestById(int id) const
{
    return findById(std::as_const(*m_guests), id);
}

Guest *GuestRepository::guestById(RecordList<Guest> &guests, int id)
{
    return findById(guests, id);
}

const Guest *GuestRepository::guestById(const RecordList<Guest> &guests, int id)
{
    return findById(guests, id);
}

RecordList<Guest> GuestRepository::guests() const
{
    return *m_guests;
}

QList<Booking> GuestRepository::guestBookingHistory(int guestId,
                                                    const RecordList<Booking> &bookings) const
{
    return latestFirst(recordsOfGuest(bookings, guestId));
}

QList<Booking> GuestRepository::latestFirst(QList<Booking> bookings)
{
    // Bookings that start on the same day come out in no fixed order, since std::sort is not
    // stable.
    std::sort(bookings.begin(), bookings.end(), [](const Booking &a, const Booking &b) {
        return a.start_date > b.start_date;
    });
    return bookings;
}

double GuestRepository::guestPaymentTotal(int guestId, const RecordList<Payment> &payments,
                                          const RecordList<Booking> &bookings) const
{
    // Payments name a booking and not a guest, so the guest's booking ids are gathered first. The
    // set lets one pass over the payments do, instead of a search through the bookings for each of
    // them.
    QSet<int> bookingIds;
    for (const Booking &booking : bookings) {
        if (booking.guest_id == guestId)
            bookingIds.insert(booking.id);
    }
    // The sum is kept in whole cents and converted once at the end, so no rounding errors add up:
    // 1999 and 501 cents make 2500, returned as 25.0.
    qint64 cents = 0;
    for (const Payment &payment : payments) {
        if (bookingIds.contains(payment.booking_id))
            cents = Money::addCents(cents, payment.amount_cents);
    }
    return Money::toEuros(cents);
}

// ---- Contact entries, notes, further guests ---------------------------------

int GuestRepository::addGuestCommunication(GuestCommunication &communication)
{
    return addWithNextId(*m_communications, communication, *m_nextId, stampCreatedNow);
}

bool GuestRepository::updateGuestCommunication(const GuestCommunication &communication)
{
    return replaceById(*m_communications, communication);
}

bool GuestRepository::deleteGuestCommunication(int id)
{
    return removeById(*m_communications, id);
}

QList<GuestCommunication> GuestRepository::guestCommunications(int guestId) const
{
    return recordsOfGuest(*m_communications, guestId);
}

int GuestRepository::addGuestNote(GuestNote &note)
{
    // created_at has to be set first, because it is the value offered for the note's date. A date
    // the caller has set is meant to stay.
    return addWithNextId(*m_notes, note, *m_nextId, [](GuestNote &added) {
        added.created_at = QDateTime::currentDateTime();
        stampIfUnset(added.date, added.created_at);
    });
}

bool GuestRepository::updateGuestNote(const GuestNote &note)
{
    return replaceById(*m_notes, note);
}

bool GuestRepository::deleteGuestNote(int id)
{
    return removeById(*m_notes, id);
}

QList<GuestNote> GuestRepository::guestNotes(int guestId) const
{
    return recordsOfGuest(*m_notes, guestId);
}

QString GuestRepository::noteAuthor(const QString &loggedInUser)
{
    // A user name of nothing but blanks counts as missing; any other is returned as given,
    // untrimmed. Next comes the USERNAME environment variable, then a fixed text.
    if (!loggedInUser.trimmed().isEmpty())
        return loggedInUser;
    const QString systemUser = qEnvironmentVariable("USERNAME");
    if (!systemUser.isEmpty())
        return systemUser;
    return QStringLiteral("System");
}

int GuestRepository::addBookingGuest(BookingGuest &bookingGuest)
{
    return addWithNextId(*m_bookingGuests, bookingGuest, *m_nextId, stampCreatedNow);
}

bool GuestRepository::updateBookingGuest(const BookingGuest &bookingGuest)
{
    return replaceById(*m_bookingGuests, bookingGuest);
}

bool GuestRepository::deleteBookingGuest(int id)
{
    return removeById(*m_bookingGuests, id);
}

BookingGuest *GuestRepository::bookingGuestById(int id)
{
    return findById(*m_bookingGuests, id);
}

const BookingGuest *GuestRepository::bookingGuestById(int id) const
{
    return findById(std::as_const(*m_bookingGuests), id);
}

QList<BookingGuest> GuestRepository::bookingGuestsForBooking(int bookingId) const
{
    return RecordListOps::recordsOfBooking(*m_bookingGuests, bookingId);
}

void GuestRepository::migrateGuestData(const RecordList<Booking> &bookings)
{
    // Fills what older data may lack, in an order that matters little except that missing groups
    // and contact entries draw on the same id counter. Once done, a second run finds the groups
    // and entries in place and adds none again.
    if (m_guestGroups->isEmpty())
        rebuildSystemGuestGroups();

    // Counted in one pass over the bookings, so that the guest loop below needs a lookup and not a
    // search.
    QHash<int, int> bookingCounts;
    for (const Booking &booking : bookings)
        ++bookingCounts[booking.guest_id];

    const QDateTime now = QDateTime::currentDateTime();
    for (Guest &guest : *m_guests) {
        if (!guest.created_at.isValid())
            guest.created_at = now;
        if (!guest.updated_at.isValid())
            guest.updated_at = now;
        // The single-line address becomes the street when no street is given; address itself is
        // kept.
        if (!guest.address.isEmpty() && guest.street.isEmpty())
            guest.street = guest.address;
        if (guest.country.isEmpty())
            guest.country = QStringLiteral("Deutschland");
        if (guest.standard_language.isEmpty())
            guest.standard_language = QStringLiteral("Deutsch (Default)");
        // Unlike the fields above, which are filled only when empty, the count is replaced on each
        // run. A guest without bookings gets 0.
        guest.booking_count = bookingCounts.value(guest.id, 0);
    }

    // The type must match exactly: a number filed under "Privat" does not keep a "Telefon" entry
    // from being added.
    const auto hasEntryOfType = [this](int guestId, const QString &type) {
        for (const GuestCommunication &entry : std::as_const(*m_communications)) {
            if (entry.guest_id == guestId && entry.type == type)
                return true;
        }
        return false;
    };
    const auto addPrimary = [this, &now](int guestId, const QString &type,
                                         const QString &value) {
        GuestCommunication entry;
        entry.id = takeNextId();
        // Without an id the entry is dropped and the guest keeps the value in its own field.
        if (entry.id == 0)
            return; // no id left
        entry.guest_id = guestId;
        entry.type = type;
        entry.value = value;
        entry.is_primary = true;
        entry.created_at = now;
        m_communications->append(entry);
    };
    // These texts are data, not labels: stored entries are compared with them, and the CSV export
    // tells phone from e-mail entries by the same words. Translating them would add the entries a
    // second time.
    const QString phoneType = QStringLiteral("Telefon");
    const QString emailType = QStringLiteral("Email");
    for (const Guest &guest : std::as_const(*m_guests)) {
        if (!guest.phone.isEmpty() && !hasEntryOfType(guest.id, phoneType))
            addPrimary(guest.id, phoneType, guest.phone);
        if (!guest.email.isEmpty() && !hasEntryOfType(guest.id, emailType))
            addPrimary(guest.id, emailType, guest.email);
    }
}

// ---- Duplicates and merge ---------------------------------------------------

QList<Guest> GuestRepository::findDuplicateGuests(const Guest &guest, int excludeId,
                                                  bool strict) const
{
    // Both rules need a shared key: the strict one the names, the loose
    // one any of the three.
    QSet<int> keys;
    // The keys are hashes, so the list may offer guests that merely collide. They narrow the
    // search, and isDuplicateOf() decides on the real texts.
    RecordKeys<Guest>::of(guest, [&keys](int key) { keys.insert(key); });
    QList<Guest> result;
    m_guests->forEachNearKeys(keys, [&](const Guest &stored) {
        // An excludeId of 0 or less excludes nobody. It serves callers whose guest does not carry
        // the id to be left out, as isDuplicateOf() already skips a guest with the same non-zero
        // id.
        if (excludeId > 0 && stored.id == excludeId)
            return;
        if (guest.isDuplicateOf(stored, strict))
            result.append(stored);
    });
    return result;
}

bool GuestRepository::mergeGuests(int keepId, int removeId, RecordList<Booking> &bookings,
                                  QList<BookingGroup> *bookingGroups)
{
    // Merging a guest into itself would end in deleting it, hence the first test.
    if (keepId == removeId || keepId <= 0 || removeId <= 0)
        return false;
    // Both guests are looked up before anything moves, so a false result means that nothing was
    // changed.
    Guest *kept = guestById(keepId);
    const Guest *removed = guestById(removeId);
    if (!kept || !removed)
        return false;

    moveToGuest(bookings, removeId, keepId);
    // Main-guest entries move too: left behind they would name a guest that
    // no longer exists.
    moveToGuest(*m_bookingGuests, removeId, keepId);
    // Contact entries and notes must move before deleteGuest() runs, since it removes those still
    // filed under the old id.
    moveToGuest(*m_communications, removeId, keepId);
    moveToGuest(*m_notes, removeId, keepId);
    // The booking groups are optional; with null their contact guests keep the old id.
    if (bookingGroups) {
        for (BookingGroup &group : *bookingGroups) {
            if (group.contact_guest_id == removeId)
                group.contact_guest_id = keepId;
        }
    }

    // The group ids are collected first and inserted after the walk, because inserting into the
    // container could upset the iterator in use.
    QList<int> groupIds;
    for (auto it = m_memberships->begin(); it != m_memberships->end();) {
        if (it.key().guest_id == removeId) {
            groupIds.append(it.key().group_id);
            it = m_memberships->erase(it);
        } else {
            ++it;
        }
    }
    // If both guests were in the group, the insert meets an existing key and the membership still
    // stands once.
    for (int groupId : std::as_const(groupIds))
        m_memberships->insert(GuestGroupMembership(keepId, groupId), true);

    // Both pointers are used for the last time here, as the delete below removes one record from
    // their list. Counts of 2 and 3 give 5.
    kept->booking_count += removed->booking_count;
    deleteGuest(removeId);
    return true;
}

// ---- Guest groups -----------------------------------------------------------

QStringList GuestRepository::systemGroupNames()
{
    // The order counts: a name's position becomes the group's sort_order. isInSystemGroup()
    // recognises groups by these texts, so a name must be changed in both places. The tr() names
    // follow the language in use, which makes systemGuestGroupsCurrent() return false when the
    // stored groups carry another wording.
    return {
        QStringLiteral("Alle"),
        QStringLiteral("E-Mail"),
        QStringLiteral("Firmen"),
        QStringLiteral("Geburtstagserinnerung"),
        QStringLiteral("Gesperrt"),
        QStringLiteral("Hauptkontakt"),
        QStringLiteral("Int. Interessenten"),
        QStringLiteral("Privat"),
        QStringLiteral("Stammgast"),
        tr("Zugehörig"),
        QStringLiteral("Zustimmung Bewertungsmanage"),
        QStringLiteral("Zustimmung Werbemailings"),
        tr("Zustimmung Gästekarte"),
    };
}

int GuestRepository::addGuestGroup(GuestGroup &group)
{
    return addWithNextId(*m_guestGroups, group, *m_nextId, [](GuestGroup &added) {
        added.created_at = QDateTime::currentDateTime();
        added.updated_at = added.created_at;
    });
}

bool GuestRepository::updateGuestGroup(const GuestGroup &group)
{
    GuestGroup *stored = guestGroupById(group.id);
    if (!stored)
        return false;
    *stored = group;
    stored->updated_at = QDateTime::currentDateTime();
    return true;
}

bool GuestRepository::deleteGuestGroup(int id)
{
    const GuestGroup *group = guestGroupById(id);
    // System groups cannot be deleted one by one; rebuildSystemGuestGroups() replaces them as a
    // set.
    if (!group || group->type == systemGroupType())
        return false;
    removeById(*m_guestGroups, id);
    // Memberships are stored apart from the groups, so those of the deleted group are removed
    // here.
    m_memberships->removeIf(
        [id](const GuestGroupMemberships::iterator &it) { return it.key().group_id == id; });
    return true;
}

GuestGroup *GuestRepository::guestGroupById(int id)
{
    return findById(*m_guestGroups, id);
}

const GuestGroup *GuestRepository::guestGroupById(int id) const
{
    return findById(std::as_const(*m_guestGroups), id);
}

QList<GuestGroup> GuestRepository::guestGroups() const
{
    return *m_guestGroups;
}

bool GuestRepository::addGuestToGroup(int guestId, int groupId)
{
    const GuestGroup *group = guestGroupById(groupId);
    // System groups take no stored members, because guestsInGroup() works theirs out from the
    // guest's fields and would not read such an entry.
    if (!guestById(guestId) || !group || group->type == systemGroupType())
        return false;
    // Adding a guest twice overwrites the same key and still returns true.
    m_memberships->insert(GuestGroupMembership(guestId, groupId), true);
    return true;
}

bool GuestRepository::removeGuestFromGroup(int guestId, int groupId)
{
    const GuestGroup *group = guestGroupById(groupId);
    // A group id that is not found passes on purpose to the removal, so a membership can go even
    // when its group is gone. The result is false when there was no such membership.
    if (group && group->type == systemGroupType())
        return false;
    return m_memberships->remove(GuestGroupMembership(guestId, groupId)) > 0;
}

bool GuestRepository::isInSystemGroup(const Guest &guest, const QString &name,
                                      const QList<BookingGroup> &bookingGroups) const
{
    if (name == QLatin1String("Alle"))
        return true;
    if (name == QLatin1String("E-Mail"))
        return !guest.email.isEmpty();
    if (name == QLatin1String("Firmen"))
        return guest.is_company;
    if (name == QLatin1String("Privat"))
        return !guest.is_company;
    if (name == QLatin1String("Geburtstagserinnerung"))
        return guest.birthday.isValid();
    // Rests on the stored booking_count, not on the bookings themselves: 2 is not enough, 3 is.
    if (name == QLatin1String("Stammgast"))
        return guest.booking_count >= 3;
    if (name == QLatin1String("Hauptkontakt")) {
        // Searches the booking groups anew for each guest asked about, so listing this group costs
        // guests times booking groups.
        return std::any_of(bookingGroups.cbegin(), bookingGroups.cend(),
                           [&guest](const BookingGroup &group) {
                               return group.contact_guest_id == guest.id;
                           });
    }
    if (name == QLatin1String("Zustimmung Bewertungsmanage"))
        return guest.consent_evaluation;
    if (name == QLatin1String("Zustimmung Werbemailings"))
        return guest.consent_marketing;
    // The name was stored translated, so it is compared with the translated text as well.
    if (name == tr("Zustimmung Gästekarte"))
        return guest.consent_guest_card;
    return false;
}

QList<Guest> GuestRepository::guestsInGroup(int groupId,
                                            const QList<BookingGroup> &bookingGroups) const
{
    QList<Guest> result;
    const GuestGroup *group = guestGroupById(groupId);
    // Members of a system group are computed at each call and so follow changes to the guests at
    // once. For other groups, and for an unknown id, the stored memberships decide. Both ways keep
    // the order of the guest list.
    if (group && group->type == systemGroupType()) {
        for (const Guest &guest : std::as_const(*m_guests)) {
            if (isInSystemGroup(guest, group->name, bookingGroups))
                result.append(guest);
        }
        return result;
    }
    for (const Guest &guest : std::as_const(*m_guests)) {
        if (m_memberships->contains(GuestGroupMembership(guest.id, groupId)))
            result.append(guest);
    }
    return result;
}

void GuestRepository::rebuildSystemGuestGroups()
{
    // Runs from the end so that a removal does not shift the entries still to be visited. Groups
    // of other types stay where they are.
    for (qsizetype i = m_guestGroups->size() - 1; i >= 0; --i) {
        if (m_guestGroups->at(i).type == systemGroupType())
            m_guestGroups->removeAt(i);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList names = systemGroupNames();
    for (int i = 0; i < names.size(); ++i) {
        GuestGroup group;
        // The rebuilt groups get fresh ids, so an id of a system group remembered from before no
        // longer finds it.
        group.id = takeNextId();
        // Stopping here leaves fewer system groups than names, which systemGuestGroupsCurrent()
        // then reports as not current.
        if (group.id == 0)
            return; // no id left
        group.name = names.at(i);
        group.type = systemGroupType();
        group.sort_order = i;
        group.created_at = now;
        group.updated_at = now;
        m_guestGroups->append(group);
    }
}

bool GuestRepository::systemGuestGroupsCurrent() const
{
    // Pointers into the list are enough, as nothing changes it before they are read.
    QList<const GuestGroup *> system;
    for (const GuestGroup &group : std::as_const(*m_guestGroups)) {
        if (group.type == systemGroupType())
            system.append(&group);
    }
    const QStringList names = systemGroupNames();
    if (system.size() != names.size())
        return false;
    for (int i = 0; i < names.size(); ++i) {
        // The stored order has to match too: two swapped groups make the result false even if the
        // names are complete.
        if (system.at(i)->name != names.at(i) || system.at(i)->sort_order != i)
            return false;
    }
    return true;
}

// ---- Birthdays --------------------------------------------------------------

QList<Guest> GuestRepository::upcomingBirthdays(int days) const
{
    return upcomingBirthdays(days, QDate::currentDate());
}

QList<Guest> GuestRepository::upcomingBirthdays(int days, const QDate &today) const
{
    // The method is const but may refill the cache, so the lock is held until the result has been
    // copied out.
    QMutexLocker locker(&m_birthdayMutex);
    // The list is only right for the day it was made on, so a new day (the
    // hourly notice runs past midnight) computes it again. The calendar asks
    // for today and the dashboard for the week: the widest list asked for
    // answers every narrower one, so neither undoes the other's.
    if (!m_birthdayCacheValid || m_cachedForDay != today || m_cachedDayCount < days) {
        // Called with the mutex already held, as the method's name asks.
        computeBirthdaysLocked(days, today);
        return m_birthdayCache;
    }
    if (m_cachedDayCount == days)
        return m_birthdayCache;
    QList<Guest> within;
    // The list is sorted by days ahead, so the loop can stop at the first guest too far off. With
    // a cache for 7 days holding 0, 0 and 3, a call for 0 days returns the first two.
    for (qsizetype i = 0; i < m_birthdayCache.size() && m_birthdayDaysAhead.at(i) <= days; ++i)
        within.append(m_birthdayCache.at(i));
    return within;
}

void GuestRepository::computeBirthdaysLocked(int days, const QDate &today) const
{
    // Days ahead and the guest, sorted before any guest is copied.
    std::vector<std::pair<int, const Guest *>> found;
    // A negative count or an invalid day skips the search, but the empty result is still cached
    // below.
    if (days >= 0 && today.isValid()) {
        // The calendar asks on its first paint: one date conversion a guest,
        // the days to each month and day looked up in a table of the days
        // ahead, as daysUntilBirthday counts them (29 February on 28
        // February in common years). No birthday is more than a year away.
        int daysTo[13][32];
        // -1 stands for a date outside the range asked for, since 0 already means today.
        std::fill(&daysTo[0][0], &daysTo[0][0] + 13 * 32, -1);
        for (int d = 0; d <= std::min(days, 366); ++d) {
            const QDate date = today.addDays(d);
            int year = 0, month = 0, day = 0;
            date.getDate(&year, &month, &day);
            // The first hit is kept. In a common year the loop meets today's date again at d =
            // 365, and without this test a birthday today would be listed as a year away.
            if (daysTo[month][day] < 0)
                daysTo[month][day] = d;
            // On 27.02.2023 the loop reaches 28 February at d = 1, and guests born on 29 February
            // get 1 as well. In a leap year the 29th comes up by itself.
            if (month == 2 && day == 28 && !QDate::isLeapYear(year) && daysTo[2][29] < 0)
                daysTo[2][29] = d;
        }
        for (const Guest &guest : std::as_const(*m_guests)) {
            if (!guest.birthday.isValid())
                continue;
            int year = 0, month = 0, day = 0;
            guest.birthday.getDate(&year, &month, &day);
            const int d = daysTo[month][day];
            if (d >= 0)
                found.emplace_back(d, &guest);
        }
    }
    // Stable, so guests with the same birthday stay in the order of the guest list.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_birthdayCache.clear();
    m_birthdayCache.reserve(qsizetype(found.size()));
    m_birthdayDaysAhead.clear();
    m_birthdayDaysAhead.reserve(qsizetype(found.size()));
    // The two lists are filled in step: an index means the same guest in both, which
    // upcomingBirthdays() relies on when it cuts the list.
    for (const auto &[daysAhead, guest] : found) {
        m_birthdayCache.append(*guest);
        m_birthdayDaysAhead.append(daysAhead);
    }
    // The count as asked for is kept, not the 366 the loop is capped at; otherwise a call for 400
    // days would compute the list again each time.
    m_cachedDayCount = days;
    m_cachedForDay = today;
    m_birthdayCacheValid = true;
}

void GuestRepository::invalidateBirthdayCache()
{
    // Takes the mutex itself, unlike computeBirthdaysLocked(), so call it without holding the
    // lock. It belongs after the change to the guest list: called before, another call could
    // refill the cache with the old data.
    QMutexLocker locker(&m_birthdayMutex);
    m_birthdayCacheValid = false;
    m_birthdayCache.clear();
    m_birthdayDaysAhead.clear();
    m_cachedDayCount = -1;
    m_cachedForDay = QDate();
}

bool GuestRepository::isBirthdayToday(const QDate &birthday)
{
    return isBirthdayToday(birthday, QDate::currentDate());
}

bool GuestRepository::isBirthdayToday(const QDate &birthday, const QDate &today)
{
    // An invalid today gives -1 from daysUntilBirthday() and therefore false.
    return birthday.isValid() && daysUntilBirthday(birthday, today) == 0;
}

int GuestRepository::daysUntilBirthday(const QDate &birthday)
{
    return daysUntilBirthday(birthday, QDate::currentDate());
}

int GuestRepository::daysUntilBirthday(const QDate &birthday, const QDate &today)
{
    if (!birthday.isValid() || !today.isValid())
        return -1;
    // Tries this year's date and moves to the next year if that has passed. On 30.12.2023 a
    // birthday on 2 January gives 02.01.2023, then 02.01.2024, so the result is 3. A birthday
    // today gives 0, because the test is strictly less.
    QDate next = anniversaryIn(today.year(), birthday);
    if (next < today)
        next = anniversaryIn(today.year() + 1, birthday);
    return int(today.daysTo(next));
}
