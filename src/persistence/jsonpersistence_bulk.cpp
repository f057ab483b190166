// Bulk booking import from a JSON array.

#include "persistence/jsonpersistence.h"

#include "persistence/jsonvalue.h"

#include "foundation/isodatetime.h"

#include "model/bookingrepository.h"
#include "model/inputvalidators.h"
#include "model/loadlimits.h"
#include "model/bookingservice.h"

#include <QSet>
#include <QWriteLocker>

#include <functional>
#include <vector>

namespace {

// Adds or updates bookings from JSON entries within one batch and reports the outcome in counters,
// error codes and messages. entryMembers derives the importable members from the field table of
// Booking; each entry is first read into a temporary booking, then checked for guest, room and
// dates. After that its id decides between adding, updating and rejecting as a duplicate. A
// rejected entry is counted and the loop goes on, so one bad entry does not stop the others.
void reject(BulkImportResult &result, int &counter, const QString &code, const QString &message)
{
    // The counter is a reference to a field of result itself, invalid or skipped, so the caller
    // picks the kind of rejection.
    ++counter;
    ++result.errorCounts[code];
    // With an empty message the rejection still shows in the counter and under its code, as for
    // add_failed and update_failed.
    if (!message.isEmpty())
        result.messages << message;
}

// An entry's member: a whole number (-1 when missing or not one), ISO
// 8601 text or text.
void readEntry(const QJsonValue &v, int &out) { out = v.toInt(-1); }
void readEntry(const QJsonValue &v, QDateTime &out) { out = IsoDateTime::dateTime(readJsonText(v)); }
void readEntry(const QJsonValue &v, QString &out) { out = readJsonText(v); }
// Needed for compiling: the name check in entryMembers happens at run time, so readEntry is
// instantiated for the type of every field, named or not. The plain overloads win for int,
// QDateTime and QString; another type lands here and its member is left untouched where asserts
// are off.
template<typename T>
void readEntry(const QJsonValue &, T &)
{
    Q_ASSERT_X(false, "readEntry", "an entry member of a kind no reader takes");
}

// One importable member with its C++ type hidden behind two functions, so that numbers, dates and
// texts fit in one list. The first function fills a booking from JSON, the second copies the
// member between bookings.
struct EntryMember
{
    QString key;
    std::function<void(const QJsonValue &, Booking &)> read;
    std::function<void(const Booking &from, Booking &to)> take;
};

// The members the field table names for an import entry.
const std::vector<EntryMember> &entryMembers()
{
    // Built on the first call and shared from then on.
    static const std::vector<EntryMember> members = [] {
        std::vector<EntryMember> list;
        Fields::forEach<Booking>([&list](const auto &field) {
            const std::string_view name = field.names.jsonImport;
            if (name.empty())
                return;
            // The length is passed along because a string_view need not end in a null character.
            // The member pointer is captured by value, so the functions do not depend on field
            // after forEach has moved on.
            list.push_back({QString::fromLatin1(name.data(), qsizetype(name.size())),
                            [member = field.member](const QJsonValue &v, Booking &b) { readEntry(v, b.*member); },
                            [member = field.member](const Booking &from, Booking &to) {
                                to.*member = from.*member;
                            }});
        });
        return list;
    }();
    return members;
}

} // namespace

BulkImportResult JsonPersistence::bulkImportBookings(DataStore &store, const QJsonArray &entries,
                                                                bool updateExisting)
{
    BulkImportResult result;
    // Set before the early return, so a refused import still reports how many entries it was
    // given.
    result.total = int(entries.size());
    if (entries.isEmpty() || LoadLimits::refuseEmptyEntries(entries, result))
        return result;

    store.bookingService().batch([&](BookingBatch &batch) {
        // The ids are gathered once, so checking an entry is a hash lookup and not a walk through
        // the lists.
        QSet<int> guestIds;
        for (const Guest &guest : batch.data().guests)
            guestIds.insert(guest.id);
        QSet<int> roomIds;
        for (const Room &room : batch.data().rooms)
            roomIds.insert(room.id);
        QSet<int> bookingIds;
        for (const Booking &booking : batch.data().bookings)
            bookingIds.insert(booking.id);

        for (int i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            // Members the entry lacks are read too, from an undefined value, so given alone cannot
            // tell missing from present.
            Booking given;
            for (const EntryMember &member : entryMembers())
                member.read(entry.value(member.key), given);
            const int guestId = given.guest_id;
            const int roomId = given.room_id;
            if (guestId < 1 || !guestIds.contains(guestId)) {
                // The number in the message is the zero-based index; the first entry is "Buchung
                // 0".
                reject(result, result.invalid, QStringLiteral("unknown_guest"),
                       QStringLiteral("Buchung %1: unbekannter Gast %2").arg(i).arg(guestId));
                continue;
            }
            if (roomId < 1 || !roomIds.contains(roomId)) {
                reject(result, result.invalid, QStringLiteral("unknown_room"),
                       QStringLiteral("Buchung %1: unbekanntes Zimmer %2").arg(i).arg(roomId));
                continue;
            }
            // The end must be later than the start; equal values are refused.
            if (!given.start_date.isValid() || !given.end_date.isValid() || given.end_date <= given.start_date) {
                reject(result, result.invalid, QStringLiteral("invalid_dates"),
                       QStringLiteral("Buchung %1: ungültige Daten").arg(i));
                continue;
            }

            const int id = given.id;
            // An id that is read as -1 counts as new, and so does a positive id that no booking
            // has.
            const bool exists = id > 0 && bookingIds.contains(id);
            given.notes = InputValidators::normalizeWhitespace(given.notes);
            // On an update this default reaches the stored booking only if the entry carries the
            // currency member with empty text; without the key the stored currency stays.
            if (given.currency_code.isEmpty())
                given.currency_code = QStringLiteral("EUR");

            if (!exists) {
                Booking booking = given;
                // The id of the entry is not kept: an unknown id 7 goes to the batch as 0, and the
                // id that add returns is the one recorded.
                booking.id = 0;
                booking.created_at = QDateTime::currentDateTime();
                booking.updated_at = booking.created_at;
                const int newId = batch.add(booking);
                if (newId < 1) {
                    reject(result, result.skipped, QStringLiteral("add_failed"), QString());
                    continue;
                }
                // Later entries see this booking too: if it got id 12, a following entry with id
                // 12 is an update or a duplicate.
                bookingIds.insert(newId);
                ++result.imported;
            } else if (updateExisting) {
                // Only what the entry carries changes; status, persons, prices and
                // the rest of the stored booking stay as they are.
                const Booking *stored = batch.booking(id);
                Booking booking = stored ? *stored : Booking();
                booking.id = id;
                for (const EntryMember &member : entryMembers()) {
                    // The entry is asked for the key because given also holds fallback values for
                    // absent members, which would overwrite stored data.
                    if (entry.contains(member.key))
                        member.take(given, booking);
                }
                booking.updated_at = QDateTime::currentDateTime();
                if (!batch.update(booking)) {
                    reject(result, result.skipped, QStringLiteral("update_failed"), QString());
                    continue;
                }
                // Updates count as imported, just like additions.
                ++result.imported;
            } else {
                reject(result, result.skipped, QStringLiteral("duplicate_booking"),
                       QStringLiteral("Buchung %1: Duplikat ID %2").arg(i).arg(id));
            }
        }
    });
    return result;
}
