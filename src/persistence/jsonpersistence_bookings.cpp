// Bookings, payments, services, global services and correspondence in the
// data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

namespace {

// A booking's own times are kept only in the full "HH:mm:ss" form; anything
// else means the booking has no time of its own.
QTime readBookingTime(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return QTime();
    return QTime::fromString(readJsonText(object, key), QStringLiteral("HH:mm:ss"));
}

} // namespace

QJsonObject JsonPersistence::bookingToJson(const Booking &b)
{
    QJsonObject o;
    o.insert(QStringLiteral("adults"), b.adults);
    o.insert(QStringLiteral("agent_id"), b.agent_id);
    insertTimeIfValid(o, QStringLiteral("check_in_time"), b.check_in_time);
    insertTimeIfValid(o, QStringLiteral("check_out_time"), b.check_out_time);
    o.insert(QStringLiteral("child_discount_rate"), b.child_discount_rate);
    o.insert(QStringLiteral("children"), b.children);
    o.insert(QStringLiteral("city_tax_per_night"), moneyToJsonNumber(b.city_tax_per_night));
    o.insert(QStringLiteral("commission_rate"), b.commission_rate);
    insertDateTimeIfValid(o, QStringLiteral("created_at"), b.created_at);
    o.insert(QStringLiteral("currency_code"), b.currency_code);
    o.insert(QStringLiteral("end_date"), dateTimeToJsonText(b.end_date));
    o.insert(QStringLiteral("group_id"), b.group_id);
    o.insert(QStringLiteral("guest_id"), b.guest_id);
    o.insert(QStringLiteral("id"), b.id);
    o.insert(QStringLiteral("label_id"), b.label_id);
    o.insert(QStringLiteral("notes"), b.notes);
    o.insert(QStringLiteral("package_id"), b.package_id);
    o.insert(QStringLiteral("portal_access_code"), b.portal_access_code);
    o.insert(QStringLiteral("price_per_night"), moneyToTwoDecimalText(b.price_per_night));
    o.insert(QStringLiteral("price_unit"), b.price_unit);
    o.insert(QStringLiteral("room_id"), b.room_id);
    o.insert(QStringLiteral("start_date"), dateTimeToJsonText(b.start_date));
    o.insert(QStringLiteral("status"), bookingStatusKey(b.status));
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), b.updated_at);
    o.insert(QStringLiteral("vat_rate"), doubleToTwoDecimalText(b.vat_rate));
    return o;
}

Booking JsonPersistence::bookingFromJson(const QJsonObject &o)
{
    Booking b;
    b.id = readJsonInt(o, QStringLiteral("id"));
    b.room_id = readJsonInt(o, QStringLiteral("room_id"));
    b.guest_id = readJsonInt(o, QStringLiteral("guest_id"));
    b.start_date = readJsonDateTime(o, QStringLiteral("start_date"));
    b.end_date = readJsonDateTime(o, QStringLiteral("end_date"));
    b.status = bookingStatusFromKey(readJsonText(o, QStringLiteral("status")));
    b.adults = readJsonInt(o, QStringLiteral("adults"), 1);
    b.children = readJsonInt(o, QStringLiteral("children"));
    b.setPricePerNight(readJsonEuros(o, QStringLiteral("price_per_night")));
    b.price_unit = readJsonText(o, QStringLiteral("price_unit"));
    if (b.price_unit.isEmpty())
        b.price_unit = tr("pro Nacht");
    b.currency_code = readJsonText(o, QStringLiteral("currency_code"));
    if (b.currency_code.isEmpty())
        b.currency_code = QStringLiteral("EUR");
    b.vat_rate = readJsonDouble(o, QStringLiteral("vat_rate"));
    b.group_id = readJsonInt(o, QStringLiteral("group_id"));
    b.package_id = readJsonInt(o, QStringLiteral("package_id"));
    b.label_id = readJsonInt(o, QStringLiteral("label_id"));
    b.notes = readJsonText(o, QStringLiteral("notes"));
    b.agent_id = readJsonInt(o, QStringLiteral("agent_id"));
    b.commission_rate = readJsonDouble(o, QStringLiteral("commission_rate"));
    b.setCityTaxPerNight(readJsonEuros(o, QStringLiteral("city_tax_per_night")));
    b.child_discount_rate = readJsonDouble(o, QStringLiteral("child_discount_rate"));
    b.check_in_time = readBookingTime(o, QStringLiteral("check_in_time"));
    b.check_out_time = readBookingTime(o, QStringLiteral("check_out_time"));
    b.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    b.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    // Kept so that the guest portal still finds the booking after a restart;
    // older files lack it and read as empty.
    b.portal_access_code = readJsonText(o, QStringLiteral("portal_access_code"));
    return b;
}

QJsonObject JsonPersistence::paymentToJson(const Payment &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("amount"), moneyToJsonNumber(p.amount_cents));
    o.insert(QStringLiteral("booking_id"), p.booking_id);
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("method"), p.method);
    o.insert(QStringLiteral("notes"), p.notes);
    o.insert(QStringLiteral("payment_date"), dateTimeToJsonText(p.payment_date));
    return o;
}

Payment JsonPersistence::paymentFromJson(const QJsonObject &o)
{
    Payment p;
    p.id = readJsonInt(o, QStringLiteral("id"));
    p.booking_id = readJsonInt(o, QStringLiteral("booking_id"));
    p.payment_date = readJsonDateTime(o, QStringLiteral("payment_date"));
    p.setAmount(readJsonEuros(o, QStringLiteral("amount")));
    p.method = readJsonText(o, QStringLiteral("method"));
    p.notes = readJsonText(o, QStringLiteral("notes"));
    return p;
}

QJsonObject JsonPersistence::serviceToJson(const Service &s, bool withBookingId)
{
    QJsonObject o;
    if (withBookingId)
        o.insert(QStringLiteral("booking_id"), s.booking_id);
    o.insert(QStringLiteral("category"), s.category);
    o.insert(QStringLiteral("description"), s.description);
    o.insert(QStringLiteral("discount_amount"), moneyToTwoDecimalText(s.discount_amount));
    o.insert(QStringLiteral("from_date"), dateToJsonText(s.from_date));
    o.insert(QStringLiteral("id"), s.id);
    o.insert(QStringLiteral("price_unit"), s.price_unit);
    o.insert(QStringLiteral("quantity"), s.quantity);
    o.insert(QStringLiteral("to_date"), dateToJsonText(s.to_date));
    o.insert(QStringLiteral("unit_price"), moneyToTwoDecimalText(s.unit_price));
    o.insert(QStringLiteral("vat_rate"), doubleToTwoDecimalText(s.vat_rate));
    return o;
}

Service JsonPersistence::serviceFromJson(const QJsonObject &o, bool withBookingId)
{
    Service s;
    s.id = readJsonInt(o, QStringLiteral("id"));
    s.booking_id = withBookingId ? readJsonInt(o, QStringLiteral("booking_id")) : 0;
    s.from_date = readJsonDate(o, QStringLiteral("from_date"));
    s.to_date = readJsonDate(o, QStringLiteral("to_date"));
    s.setUnitPrice(readJsonEuros(o, QStringLiteral("unit_price")));
    s.price_unit = readJsonText(o, QStringLiteral("price_unit"));
    s.description = readJsonText(o, QStringLiteral("description"));
    s.setDiscountAmount(readJsonEuros(o, QStringLiteral("discount_amount")));
    s.quantity = readJsonInt(o, QStringLiteral("quantity"), 1);
    s.vat_rate = readJsonDouble(o, QStringLiteral("vat_rate"));
    s.category = readJsonText(o, QStringLiteral("category"));
    if (s.category.isEmpty())
        s.category = tr("extra");
    return s;
}

QJsonObject JsonPersistence::correspondenceToJson(const Correspondence &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("amount"), c.amount);
    o.insert(QStringLiteral("booking_id"), c.booking_id);
    o.insert(QStringLiteral("content"), c.content);
    o.insert(QStringLiteral("date"), dateTimeToJsonText(c.date));
    o.insert(QStringLiteral("id"), c.id);
    o.insert(QStringLiteral("status"), c.status);
    o.insert(QStringLiteral("subject"), c.subject);
    o.insert(QStringLiteral("type"), c.type);
    return o;
}

Correspondence JsonPersistence::correspondenceFromJson(const QJsonObject &o)
{
    Correspondence c;
    c.id = readJsonInt(o, QStringLiteral("id"));
    c.booking_id = readJsonInt(o, QStringLiteral("booking_id"));
    c.type = readJsonText(o, QStringLiteral("type"));
    c.subject = readJsonText(o, QStringLiteral("subject"));
    c.content = readJsonText(o, QStringLiteral("content"));
    c.date = readJsonDateTime(o, QStringLiteral("date"));
    c.amount = readJsonEuros(o, QStringLiteral("amount"));
    c.status = readJsonText(o, QStringLiteral("status"));
    return c;
}

void JsonPersistence::writeBookings(QJsonObject &root, const ModelData &c)
{
    root.insert(QStringLiteral("bookings"), recordsToJsonArray(c.bookings, bookingToJson));
    root.insert(QStringLiteral("payments"), recordsToJsonArray(c.payments, paymentToJson));
    root.insert(QStringLiteral("services"), recordsToJsonArray(c.services, [](const Service &s) {
                    return serviceToJson(s, true);
                }));
    root.insert(QStringLiteral("global_services"), recordsToJsonArray(c.global_services, [](const Service &s) {
                    return serviceToJson(s, false);
                }));
    root.insert(QStringLiteral("correspondences"), recordsToJsonArray(c.correspondences, correspondenceToJson));
}

void JsonPersistence::readBookings(const QJsonObject &root, ModelData &c)
{
    c.bookings = recordsFromJsonArray<Booking>(root.value(QStringLiteral("bookings")), bookingFromJson);
    c.payments = recordsFromJsonArray<Payment>(root.value(QStringLiteral("payments")), paymentFromJson);
    c.services = recordsFromJsonArray<Service>(root.value(QStringLiteral("services")), [](const QJsonObject &o) {
        return serviceFromJson(o, true);
    });
    c.global_services = recordsFromJsonArray<Service>(
        root.value(QStringLiteral("global_services")), [](const QJsonObject &o) { return serviceFromJson(o, false); });
    c.correspondences =
        recordsFromJsonArray<Correspondence>(root.value(QStringLiteral("correspondences")), correspondenceFromJson);
}
