// Bookings, payments, services, global services and correspondence in the
// data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonrecordreaders.h"
#include "persistence/jsonvalue.h"

// Moves five lists of records between ModelData and the root object, each under a key of its own
// that reading and writing share. Plain records go through the field table alone, while Service
// needs extra handling because one type serves two lists, told apart by a flag for booking_id. For
// services, writing supplies two forms of a record, a QJsonObject and directly appended text, and
// both must give the same members.
QJsonObject JsonPersistence::bookingToJson(const Booking &b)
{
    return JsonFields::toJson(b);
}

Booking JsonPersistence::bookingFromJson(const QJsonObject &o)
{
    return RecordReaders::booking(o);
}

QJsonObject JsonPersistence::serviceToJson(const Service &s, bool withBookingId)
{
    QJsonObject o = JsonFields::toJson(s);
    if (withBookingId)
        o.insert(QStringLiteral("booking_id"), s.booking_id);
    return o;
}

Service JsonPersistence::serviceFromJson(const QJsonObject &o, bool withBookingId)
{
    return RecordReaders::service(o, withBookingId);
}

void JsonPersistence::writeBookings(JsonMembers &root, const ModelData &c)
{
    root.insertTableRecords(QStringLiteral("bookings"), c.bookings);
    root.insertTableRecords(QStringLiteral("payments"), c.payments);
    // The text of serviceToJson's object, made without it.
    const auto serviceText = [](bool withBookingId) {
        // The flag is captured by value because the parameter of the outer lambda is gone by the
        // time the returned function runs.
        return [withBookingId](QByteArray &out, const Service &s, int depth) {
            JsonFields::appendText(out, s, depth, [&s, withBookingId](JsonText::Object &o) {
                if (withBookingId)
                    o.insertLater(QLatin1String("booking_id"),
                                  [&s](QByteArray &text, int) { JsonText::appendNumber(text, s.booking_id); });
            });
        };
    };
    // The flag stands twice for each list, once for the object and once for the text, and the two
    // must agree.
    root.insertRecords(
        QStringLiteral("services"), c.services, [](const Service &s) { return serviceToJson(s, true); },
        serviceText(true));
    root.insertRecords(
        QStringLiteral("global_services"), c.global_services, [](const Service &s) { return serviceToJson(s, false); },
        serviceText(false));
    root.insertTableRecords(QStringLiteral("correspondences"), c.correspondences);
}

void JsonPersistence::readBookings(const QJsonObject &root, ModelData &c)
{
    // A key missing from root arrives here as an undefined value, since QJsonObject::value does
    // not fail.
    c.bookings = recordsFromJsonArray<Booking>(root.value(QStringLiteral("bookings")), bookingFromJson);
    c.payments = recordsFromJsonArray<Payment>(root.value(QStringLiteral("payments")), JsonFields::fromJson<Payment>);
    // The flags mirror writeBookings: true for services, false for global services.
    c.services = recordsFromJsonArray<Service>(root.value(QStringLiteral("services")), [](const QJsonObject &o) {
        return serviceFromJson(o, true);
    });
    c.global_services = recordsFromJsonArray<Service>(
        root.value(QStringLiteral("global_services")), [](const QJsonObject &o) { return serviceFromJson(o, false); });
    c.correspondences =
        recordsFromJsonArray<Correspondence>(root.value(QStringLiteral("correspondences")), JsonFields::fromJson<Correspondence>);
}
