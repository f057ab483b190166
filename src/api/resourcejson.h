#pragma once

#include "model/invoiceaccount.h"
#include "model/modeldata.h"

#include <QHash>
#include <QJsonObject>

#include <memory>
#include <optional>

class DataStore;
class IdPositionCache;
class JsonText;

// The one JSON form of each record in REST answers and webhook payloads.
// The records are read through a snapshot of the model (shared containers,
// nothing copied), so the forms can be built on any thread; without a
// snapshot the embedded and counted members are left out.
class ResourceJson
{
public:
    ResourceJson() = default;
    explicit ResourceJson(std::shared_ptr<const ModelData> data);
    // The model's own content, under its read lock (DataStore::read) or on
    // the GUI thread, for the time of one answer: nothing is shared, and
    // bookings and guests are found through the model's index and the
    // kept guest positions instead of hashes built per answer.
    ResourceJson(const DataStore &store, const ModelData &data, IdPositionCache &guests);

    bool hasModel() const { return m_view != nullptr; }
    const ModelData *data() const { return m_view; }

    // Compact: no embedded guest and room.
    QJsonObject booking(const Booking &booking, bool compact = false) const;
    // What the full form of a booking needs of the model, copied, so that
    // its text can be written after the model's lock is released.
    struct BookingRow
    {
        Booking booking;
        // The guest (for its short form) and the room's members, when found.
        bool hasGuest = false;
        Guest guest;
        bool hasRoom = false;
        int roomId = 0;
        QString roomName;
    };
    BookingRow bookingRow(const Booking &booking) const;
    // booking(row.booking) from the copied row, on any thread.
    static QJsonObject bookingObject(const BookingRow &row);
    // The full booking with its "_links" (under linkBase, for a positive
    // id) as compact JSON text, the bytes QJsonDocument writes for
    // ApiEnvelope::addLinks(booking(b), ...): the form of the list pages.
    static void appendBookingText(JsonText &out, const BookingRow &row, const QByteArray &linkBase);
    // Compact: the short form (the table's compact members and the two
    // name forms).
    QJsonObject guest(const Guest &guest, bool compact = false) const;
    // The full form with a booking count the caller has (the model's guest
    // index), so no pass over the bookings is needed.
    QJsonObject guestWithCount(const Guest &guest, int bookingCount) const;
    // guestWithCount as compact JSON text, the bytes QJsonDocument writes.
    static void appendGuestText(JsonText &out, const Guest &guest, int bookingCount);
    QJsonObject room(const Room &room) const;
    static QJsonObject roomType(const RoomType &type);
    QJsonObject invoice(const Invoice &invoice) const;

    // "cancelled", "paid", "overdue" or "sent", as the invoice's account
    // has it.
    static QString invoiceStatus(const InvoiceAccount &account, const QDate &today);
    // The invoice's account: its booking's payments counted toward it when
    // there is a model, else the invoice alone.
    InvoiceAccount account(const Invoice &invoice) const;
    // ISO date-time, "" when not valid.
    static QString dateTimeText(const QDateTime &value);

    const Guest *findGuest(int id) const;
    const Room *findRoom(int id) const;
    const Booking *findBooking(int id) const;

private:
    void buildIndexes() const;
    void buildBookingIndexes() const;

    std::shared_ptr<const ModelData> m_data;
    const ModelData *m_view = nullptr;
    const DataStore *m_store = nullptr;
    IdPositionCache *m_guestCache = nullptr;
    // Built on first use: id -> position, and booking counts.
    mutable bool m_indexed = false;
    mutable bool m_bookingsIndexed = false;
    mutable QHash<int, int> m_guestAt;
    mutable QHash<int, int> m_roomAt;
    mutable QHash<int, int> m_roomTypeAt;
    mutable QHash<int, int> m_bookingAt;
    mutable QHash<int, int> m_bookingsPerGuest;
    mutable QHash<int, int> m_bookingsPerRoom;
    mutable std::optional<InvoiceAccounts> m_accounts;
};
