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

namespace {

void reject(BulkImportResult &result, int &counter, const QString &code, const QString &message)
{
    ++counter;
    ++result.errorCounts[code];
    if (!message.isEmpty())
        result.messages << message;
}

QDateTime isoDateTime(const QJsonObject &entry, const QString &key)
{
    return IsoDateTime::dateTime(readJsonText(entry, key));
}

} // namespace

BulkImportResult JsonPersistence::bulkImportBookings(DataStore &store, const QJsonArray &entries,
                                                                bool updateExisting)
{
    BulkImportResult result;
    result.total = int(entries.size());
    if (entries.isEmpty() || LoadLimits::refuseEmptyEntries(entries, result))
        return result;

    store.bookingService().batch([&](BookingBatch &batch) {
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
            const int guestId = entry.value(QStringLiteral("guest_id")).toInt(-1);
            const int roomId = entry.value(QStringLiteral("room_id")).toInt(-1);
            if (guestId < 1 || !guestIds.contains(guestId)) {
                reject(result, result.invalid, QStringLiteral("unknown_guest"),
                       QStringLiteral("Buchung %1: unbekannter Gast %2").arg(i).arg(guestId));
                continue;
            }
            if (roomId < 1 || !roomIds.contains(roomId)) {
                reject(result, result.invalid, QStringLiteral("unknown_room"),
                       QStringLiteral("Buchung %1: unbekanntes Zimmer %2").arg(i).arg(roomId));
                continue;
            }
            const QDateTime start = isoDateTime(entry, QStringLiteral("start_date"));
            const QDateTime end = isoDateTime(entry, QStringLiteral("end_date"));
            if (!start.isValid() || !end.isValid() || end <= start) {
                reject(result, result.invalid, QStringLiteral("invalid_dates"),
                       QStringLiteral("Buchung %1: ungültige Daten").arg(i));
                continue;
            }

            const int id = entry.value(QStringLiteral("id")).toInt(-1);
            const bool exists = id > 0 && bookingIds.contains(id);
            const QString notes = InputValidators::normalizeWhitespace(readJsonText(entry, QStringLiteral("notes")));
            QString currency = readJsonText(entry, QStringLiteral("currency_code"));
            if (currency.isEmpty())
                currency = QStringLiteral("EUR");

            if (!exists) {
                Booking booking;
                booking.guest_id = guestId;
                booking.room_id = roomId;
                booking.start_date = start;
                booking.end_date = end;
                booking.notes = notes;
                booking.currency_code = currency;
                booking.created_at = QDateTime::currentDateTime();
                booking.updated_at = booking.created_at;
                const int newId = batch.add(booking);
                if (newId < 1) {
                    reject(result, result.skipped, QStringLiteral("add_failed"), QString());
                    continue;
                }
                bookingIds.insert(newId);
                ++result.imported;
            } else if (updateExisting) {
                // Only what the entry carries changes; status, persons, prices and
                // the rest of the stored booking stay as they are.
                const Booking *stored = batch.booking(id);
                Booking booking = stored ? *stored : Booking();
                booking.id = id;
                booking.guest_id = guestId;
                booking.room_id = roomId;
                booking.start_date = start;
                booking.end_date = end;
                if (entry.contains(QStringLiteral("notes")))
                    booking.notes = notes;
                if (entry.contains(QStringLiteral("currency_code")))
                    booking.currency_code = currency;
                booking.updated_at = QDateTime::currentDateTime();
                if (!batch.update(booking)) {
                    reject(result, result.skipped, QStringLiteral("update_failed"), QString());
                    continue;
                }
                ++result.imported;
            } else {
                reject(result, result.skipped, QStringLiteral("duplicate_booking"),
                       QStringLiteral("Buchung %1: Duplikat ID %2").arg(i).arg(id));
            }
        }
    });
    return result;
}
