// Booking groups, packages, booking labels, VAT rates and city-tax
// configurations in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

QJsonObject JsonPersistence::bookingGroupToJson(const BookingGroup &g)
{
    QJsonObject o;
    o.insert(QStringLiteral("contact_guest_id"), g.contact_guest_id);
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(g.created_at));
    o.insert(QStringLiteral("description"), g.description);
    o.insert(QStringLiteral("end_date"), dateToJsonText(g.end_date));
    o.insert(QStringLiteral("group_type"), g.group_type);
    o.insert(QStringLiteral("id"), g.id);
    o.insert(QStringLiteral("name"), g.name);
    o.insert(QStringLiteral("notes"), g.notes);
    o.insert(QStringLiteral("start_date"), dateToJsonText(g.start_date));
    o.insert(QStringLiteral("updated_at"), dateTimeToJsonText(g.updated_at));
    return o;
}

BookingGroup JsonPersistence::bookingGroupFromJson(const QJsonObject &o)
{
    BookingGroup g;
    g.id = readJsonInt(o, QStringLiteral("id"));
    g.name = readJsonText(o, QStringLiteral("name"));
    g.description = readJsonText(o, QStringLiteral("description"));
    g.group_type = readJsonText(o, QStringLiteral("group_type"));
    g.contact_guest_id = readJsonInt(o, QStringLiteral("contact_guest_id"));
    g.start_date = readJsonDate(o, QStringLiteral("start_date"));
    g.end_date = readJsonDate(o, QStringLiteral("end_date"));
    g.notes = readJsonText(o, QStringLiteral("notes"));
    g.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    g.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return g;
}

QJsonObject JsonPersistence::packageToJson(const Package &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("base_price"), moneyToJsonNumber(p.base_price));
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(p.created_at));
    o.insert(QStringLiteral("description"), p.description);
    o.insert(QStringLiteral("duration_days"), p.duration_days);
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("is_active"), p.is_active);
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("updated_at"), dateTimeToJsonText(p.updated_at));
    o.insert(QStringLiteral("valid_from"), dateToJsonText(p.valid_from));
    o.insert(QStringLiteral("valid_to"), dateToJsonText(p.valid_to));
    return o;
}

Package JsonPersistence::packageFromJson(const QJsonObject &o)
{
    Package p;
    p.id = readJsonInt(o, QStringLiteral("id"));
    p.name = readJsonText(o, QStringLiteral("name"));
    p.description = readJsonText(o, QStringLiteral("description"));
    p.setBasePrice(readJsonEuros(o, QStringLiteral("base_price")));
    p.duration_days = readJsonInt(o, QStringLiteral("duration_days"), 1);
    p.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    p.valid_from = readJsonDate(o, QStringLiteral("valid_from"));
    p.valid_to = readJsonDate(o, QStringLiteral("valid_to"));
    p.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    p.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return p;
}

QJsonObject JsonPersistence::bookingLabelToJson(const BookingLabel &l)
{
    QJsonObject o;
    o.insert(QStringLiteral("color"), l.color);
    o.insert(QStringLiteral("id"), l.id);
    o.insert(QStringLiteral("name"), l.name);
    return o;
}

BookingLabel JsonPersistence::bookingLabelFromJson(const QJsonObject &o)
{
    BookingLabel l;
    l.id = readJsonInt(o, QStringLiteral("id"));
    l.name = readJsonText(o, QStringLiteral("name"));
    l.color = readJsonText(o, QStringLiteral("color"));
    return l;
}

QJsonObject JsonPersistence::vatRateToJson(const VatRate &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("abbreviation"), r.abbreviation);
    o.insert(QStringLiteral("id"), r.id);
    o.insert(QStringLiteral("is_default"), r.is_default);
    o.insert(QStringLiteral("is_locked"), r.is_locked);
    o.insert(QStringLiteral("name"), r.name);
    o.insert(QStringLiteral("rate"), r.rate);
    return o;
}

VatRate JsonPersistence::vatRateFromJson(const QJsonObject &o)
{
    VatRate r;
    r.id = readJsonInt(o, QStringLiteral("id"));
    r.name = readJsonText(o, QStringLiteral("name"));
    r.abbreviation = readJsonText(o, QStringLiteral("abbreviation"));
    r.rate = readJsonDouble(o, QStringLiteral("rate"));
    r.is_default = readJsonBool(o, QStringLiteral("is_default"), false);
    r.is_locked = readJsonBool(o, QStringLiteral("is_locked"), false);
    return r;
}

QJsonArray cityTaxConfigsToJson(const QMap<QString, CityTaxConfig> &configs)
{
    QJsonArray array;
    for (const CityTaxConfig &c : configs) {
        QJsonObject o;
        o.insert(QStringLiteral("accounting_account"), c.accounting_account);
        o.insert(QStringLiteral("amount"), c.amount);
        o.insert(QStringLiteral("amount_addition"), c.amount_addition);
        o.insert(QStringLiteral("amount_source"), c.amount_source);
        o.insert(QStringLiteral("amount_type"), c.amount_type);
        o.insert(QStringLiteral("city_name"), c.city_name);
        o.insert(QStringLiteral("placement"), c.placement);
        o.insert(QStringLiteral("vat_addition"), c.vat_addition);
        o.insert(QStringLiteral("vat_applicable"), c.vat_applicable);
        o.insert(QStringLiteral("vat_rate_id"), c.vat_rate_id);
        array.append(o);
    }
    return array;
}

void cityTaxConfigsFromJson(const QJsonArray &array, QMap<QString, CityTaxConfig> &configs)
{
    configs.clear();
    for (const QJsonValue &element : array) {
        const QJsonObject o = element.toObject();
        CityTaxConfig c;
        // The texts take what the file says, even when it says nothing.
        c.city_name = readJsonText(o, QStringLiteral("city_name"));
        c.amount = readJsonEuros(o, QStringLiteral("amount"));
        c.amount_type = readJsonText(o, QStringLiteral("amount_type"));
        c.amount_source = readJsonText(o, QStringLiteral("amount_source"));
        c.amount_addition = readJsonText(o, QStringLiteral("amount_addition"));
        c.vat_applicable = readJsonBool(o, QStringLiteral("vat_applicable"), true);
        c.vat_rate_id = readJsonInt(o, QStringLiteral("vat_rate_id"));
        c.vat_addition = readJsonText(o, QStringLiteral("vat_addition"));
        c.placement = readJsonText(o, QStringLiteral("placement"));
        c.accounting_account = readJsonText(o, QStringLiteral("accounting_account"));
        if (!c.city_name.isEmpty())
            configs.insert(c.city_name, c);
    }
}

void JsonPersistence::writeReferenceRecords(QJsonObject &root, const ModelData &c)
{
    root.insert(QStringLiteral("booking_groups"), recordsToJsonArray(c.booking_groups, bookingGroupToJson));
    root.insert(QStringLiteral("packages"), recordsToJsonArray(c.packages, packageToJson));
    root.insert(QStringLiteral("booking_labels"), recordsToJsonArray(c.booking_labels, bookingLabelToJson));
    root.insert(QStringLiteral("vat_rates"), recordsToJsonArray(c.vat_rates, vatRateToJson));
    root.insert(QStringLiteral("city_tax_configs"), cityTaxConfigsToJson(c.city_tax_configs));
}

void JsonPersistence::readReferenceRecords(const QJsonObject &root, ModelData &c)
{
    c.booking_groups =
        recordsFromJsonArray<BookingGroup>(root.value(QStringLiteral("booking_groups")), bookingGroupFromJson);
    c.packages = recordsFromJsonArray<Package>(root.value(QStringLiteral("packages")), packageFromJson);
    c.booking_labels =
        recordsFromJsonArray<BookingLabel>(root.value(QStringLiteral("booking_labels")), bookingLabelFromJson);
    c.vat_rates = recordsFromJsonArray<VatRate>(root.value(QStringLiteral("vat_rates")), vatRateFromJson);
    cityTaxConfigsFromJson(readJsonArray(root, QStringLiteral("city_tax_configs")), c.city_tax_configs);
}
