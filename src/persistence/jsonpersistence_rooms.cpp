// Room types, properties, rooms and guests in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

namespace {

// A property text that reads back empty takes its record default.
QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QString text = readJsonText(object, key);
    return text.isEmpty() ? fallback : text;
}

// An empty property time keeps the default; any other text is parsed as ISO
// and an unparsable one stays invalid.
void readPropertyTime(const QJsonObject &object, const QString &key, QTime &time)
{
    const QString text = readJsonText(object, key);
    if (!text.isEmpty())
        time = QTime::fromString(text, Qt::ISODate);
}

} // namespace

QJsonObject JsonPersistence::roomTypeToJson(const RoomType &roomType)
{
    QJsonObject o;
    o.insert(QStringLiteral("base_capacity"), roomType.base_capacity);
    o.insert(QStringLiteral("base_price"), moneyToTwoDecimalText(roomType.base_price));
    o.insert(QStringLiteral("code"), roomType.code);
    o.insert(QStringLiteral("id"), roomType.id);
    o.insert(QStringLiteral("max_capacity"), roomType.max_capacity);
    o.insert(QStringLiteral("name"), roomType.name);
    return o;
}

RoomType JsonPersistence::roomTypeFromJson(const QJsonObject &o)
{
    RoomType r;
    r.id = readJsonInt(o, QStringLiteral("id"));
    r.name = readJsonText(o, QStringLiteral("name"));
    r.code = readJsonText(o, QStringLiteral("code"));
    r.base_capacity = readJsonInt(o, QStringLiteral("base_capacity"));
    r.max_capacity = readJsonInt(o, QStringLiteral("max_capacity"));
    r.setBasePrice(readJsonEuros(o, QStringLiteral("base_price")));
    return r;
}

QJsonObject JsonPersistence::propertyToJson(const Property &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("amenities"), p.amenities);
    o.insert(QStringLiteral("check_in_from"), timeToJsonText(p.check_in_from));
    o.insert(QStringLiteral("check_out_until"), timeToJsonText(p.check_out_until));
    o.insert(QStringLiteral("child_discount_age"), p.child_discount_age);
    o.insert(QStringLiteral("child_discount_percent"), doubleToTwoDecimalText(p.child_discount_percent));
    o.insert(QStringLiteral("city"), p.city);
    o.insert(QStringLiteral("color"), p.color);
    o.insert(QStringLiteral("country"), p.country);
    o.insert(QStringLiteral("federal_state"), p.federal_state);
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("is_active"), p.is_active);
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("street"), p.street);
    o.insert(QStringLiteral("timezone"), p.timezone);
    o.insert(QStringLiteral("zip"), p.zip);
    return o;
}

Property JsonPersistence::propertyFromJson(const QJsonObject &o)
{
    Property p;
    p.id = readJsonInt(o, QStringLiteral("id"));
    p.name = readJsonText(o, QStringLiteral("name"));
    p.color = textOr(o, QStringLiteral("color"), Property().color);
    p.timezone = textOr(o, QStringLiteral("timezone"), Property().timezone);
    readPropertyTime(o, QStringLiteral("check_in_from"), p.check_in_from);
    readPropertyTime(o, QStringLiteral("check_out_until"), p.check_out_until);
    p.street = readJsonText(o, QStringLiteral("street"));
    p.zip = readJsonText(o, QStringLiteral("zip"));
    p.city = readJsonText(o, QStringLiteral("city"));
    p.federal_state = readJsonText(o, QStringLiteral("federal_state"));
    p.country = readJsonText(o, QStringLiteral("country"));
    p.amenities = readJsonText(o, QStringLiteral("amenities"));
    p.child_discount_age = readJsonInt(o, QStringLiteral("child_discount_age"), 12);
    p.child_discount_percent = readJsonDouble(o, QStringLiteral("child_discount_percent"));
    p.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    return p;
}

QJsonObject JsonPersistence::roomToJson(const Room &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("building"), r.building);
    o.insert(QStringLiteral("description"), r.description);
    o.insert(QStringLiteral("floor"), r.floor);
    o.insert(QStringLiteral("id"), r.id);
    o.insert(QStringLiteral("is_active"), r.is_active);
    o.insert(QStringLiteral("name"), r.name);
    o.insert(QStringLiteral("property_id"), r.property_id);
    o.insert(QStringLiteral("room_type_id"), r.room_type_id);
    return o;
}

Room JsonPersistence::roomFromJson(const QJsonObject &o)
{
    Room r;
    r.id = readJsonInt(o, QStringLiteral("id"));
    r.name = readJsonText(o, QStringLiteral("name"));
    r.room_type_id = readJsonInt(o, QStringLiteral("room_type_id"));
    r.property_id = readJsonInt(o, QStringLiteral("property_id"));
    r.floor = readJsonText(o, QStringLiteral("floor"));
    r.building = readJsonText(o, QStringLiteral("building"));
    r.description = readJsonText(o, QStringLiteral("description"));
    r.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    return r;
}

QJsonObject JsonPersistence::guestToJson(const Guest &g)
{
    // Members in key order: each insert then lands at the end of the object.
    QJsonObject o;
    o.insert(QStringLiteral("address"), g.address);
    o.insert(QStringLiteral("address_format"), g.address_format);
    insertDateIfValid(o, QStringLiteral("birthday"), g.birthday);
    o.insert(QStringLiteral("booking_count"), g.booking_count);
    o.insert(QStringLiteral("city"), g.city);
    o.insert(QStringLiteral("company_name"), g.company_name);
    o.insert(QStringLiteral("consent_evaluation"), g.consent_evaluation);
    o.insert(QStringLiteral("consent_guest_card"), g.consent_guest_card);
    o.insert(QStringLiteral("consent_marketing"), g.consent_marketing);
    o.insert(QStringLiteral("country"), g.country);
    insertDateTimeIfValid(o, QStringLiteral("created_at"), g.created_at);
    o.insert(QStringLiteral("debtor_account"), g.debtor_account);
    o.insert(QStringLiteral("department"), g.department);
    o.insert(QStringLiteral("discount"), doubleToTwoDecimalText(g.discount));
    o.insert(QStringLiteral("email"), g.email);
    o.insert(QStringLiteral("federal_state"), g.federal_state);
    insertDateIfValid(o, QStringLiteral("first_contact"), g.first_contact);
    o.insert(QStringLiteral("first_name"), g.first_name);
    o.insert(QStringLiteral("gender"), g.gender);
    o.insert(QStringLiteral("id"), g.id);
    o.insert(QStringLiteral("individual_salutation"), g.individual_salutation);
    o.insert(QStringLiteral("is_company"), g.is_company);
    o.insert(QStringLiteral("job_title"), g.job_title);
    o.insert(QStringLiteral("last_name"), g.last_name);
    o.insert(QStringLiteral("notes"), g.notes);
    o.insert(QStringLiteral("phone"), g.phone);
    o.insert(QStringLiteral("position"), g.position);
    o.insert(QStringLiteral("post_office_box"), g.post_office_box);
    o.insert(QStringLiteral("salutation"), g.salutation);
    o.insert(QStringLiteral("standard_language"), g.standard_language);
    o.insert(QStringLiteral("street"), g.street);
    o.insert(QStringLiteral("street2"), g.street2);
    o.insert(QStringLiteral("title"), g.title);
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), g.updated_at);
    o.insert(QStringLiteral("zip"), g.zip);
    return o;
}

Guest JsonPersistence::guestFromJson(const QJsonObject &o)
{
    Guest g;
    g.id = readJsonInt(o, QStringLiteral("id"));
    g.first_name = readJsonText(o, QStringLiteral("first_name"));
    g.last_name = readJsonText(o, QStringLiteral("last_name"));
    g.gender = readJsonText(o, QStringLiteral("gender"));
    g.title = readJsonText(o, QStringLiteral("title"));
    g.salutation = readJsonText(o, QStringLiteral("salutation"));
    g.is_company = readJsonBool(o, QStringLiteral("is_company"), false);
    g.company_name = readJsonText(o, QStringLiteral("company_name"));
    g.department = readJsonText(o, QStringLiteral("department"));
    g.job_title = readJsonText(o, QStringLiteral("job_title"));
    g.position = readJsonText(o, QStringLiteral("position"));
    g.street = readJsonText(o, QStringLiteral("street"));
    g.street2 = readJsonText(o, QStringLiteral("street2"));
    g.post_office_box = readJsonText(o, QStringLiteral("post_office_box"));
    g.zip = readJsonText(o, QStringLiteral("zip"));
    g.city = readJsonText(o, QStringLiteral("city"));
    g.federal_state = readJsonText(o, QStringLiteral("federal_state"));
    g.country = readJsonText(o, QStringLiteral("country"));
    g.address_format = readJsonText(o, QStringLiteral("address_format"));
    g.individual_salutation = readJsonText(o, QStringLiteral("individual_salutation"));
    g.email = readJsonText(o, QStringLiteral("email"));
    g.phone = readJsonText(o, QStringLiteral("phone"));
    g.address = readJsonText(o, QStringLiteral("address"));
    g.birthday = readJsonDate(o, QStringLiteral("birthday"));
    g.first_contact = readJsonDate(o, QStringLiteral("first_contact"));
    g.discount = readJsonDouble(o, QStringLiteral("discount"));
    g.booking_count = readJsonInt(o, QStringLiteral("booking_count"));
    g.standard_language = readJsonText(o, QStringLiteral("standard_language"));
    g.notes = readJsonText(o, QStringLiteral("notes"));
    g.consent_evaluation = readJsonBool(o, QStringLiteral("consent_evaluation"), false);
    g.consent_marketing = readJsonBool(o, QStringLiteral("consent_marketing"), false);
    g.consent_guest_card = readJsonBool(o, QStringLiteral("consent_guest_card"), false);
    g.debtor_account = readJsonText(o, QStringLiteral("debtor_account"));
    g.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    g.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return g;
}

void JsonPersistence::writeRoomsAndGuests(QJsonObject &root, const ModelData &c)
{
    root.insert(QStringLiteral("room_types"), recordsToJsonArray(c.room_types, roomTypeToJson));
    root.insert(QStringLiteral("properties"), recordsToJsonArray(c.properties, propertyToJson));
    root.insert(QStringLiteral("rooms"), recordsToJsonArray(c.rooms, roomToJson));
    root.insert(QStringLiteral("guests"), recordsToJsonArray(c.guests, guestToJson));
}

void JsonPersistence::readRoomsAndGuests(const QJsonObject &root, ModelData &c)
{
    c.room_types = recordsFromJsonArray<RoomType>(root.value(QStringLiteral("room_types")), roomTypeFromJson);
    c.properties = recordsFromJsonArray<Property>(root.value(QStringLiteral("properties")), propertyFromJson);
    c.rooms = recordsFromJsonArray<Room>(root.value(QStringLiteral("rooms")), roomFromJson);
    c.guests = recordsFromJsonArray<Guest>(root.value(QStringLiteral("guests")), guestFromJson);
}
