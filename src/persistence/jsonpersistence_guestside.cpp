// Further guests of bookings, guest groups and memberships, contact
// entries, guest notes, invoice and e-mail templates, payment plans and
// seasonal prices in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

QJsonObject JsonPersistence::bookingGuestToJson(const BookingGuest &g)
{
    QJsonObject o;
    o.insert(QStringLiteral("booking_id"), g.booking_id);
    o.insert(QStringLiteral("check_in_date"), dateToJsonText(g.check_in_date));
    o.insert(QStringLiteral("check_out_date"), dateToJsonText(g.check_out_date));
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(g.created_at));
    o.insert(QStringLiteral("guest_id"), g.guest_id);
    o.insert(QStringLiteral("id"), g.id);
    o.insert(QStringLiteral("is_main_guest"), g.is_main_guest);
    o.insert(QStringLiteral("notes"), g.notes);
    return o;
}

BookingGuest JsonPersistence::bookingGuestFromJson(const QJsonObject &o)
{
    BookingGuest g;
    g.id = readJsonInt(o, QStringLiteral("id"));
    g.booking_id = readJsonInt(o, QStringLiteral("booking_id"));
    g.guest_id = readJsonInt(o, QStringLiteral("guest_id"));
    g.is_main_guest = readJsonBool(o, QStringLiteral("is_main_guest"), false);
    g.check_in_date = readJsonDate(o, QStringLiteral("check_in_date"));
    g.check_out_date = readJsonDate(o, QStringLiteral("check_out_date"));
    g.notes = readJsonText(o, QStringLiteral("notes"));
    g.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    return g;
}

QJsonObject JsonPersistence::guestGroupToJson(const GuestGroup &g)
{
    QJsonObject o;
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(g.created_at));
    o.insert(QStringLiteral("filter_criteria"), g.filter_criteria);
    o.insert(QStringLiteral("icon"), g.icon);
    o.insert(QStringLiteral("id"), g.id);
    o.insert(QStringLiteral("name"), g.name);
    o.insert(QStringLiteral("sort_order"), g.sort_order);
    o.insert(QStringLiteral("type"), g.type);
    o.insert(QStringLiteral("updated_at"), dateTimeToJsonText(g.updated_at));
    return o;
}

GuestGroup JsonPersistence::guestGroupFromJson(const QJsonObject &o)
{
    GuestGroup g;
    g.id = readJsonInt(o, QStringLiteral("id"));
    g.name = readJsonText(o, QStringLiteral("name"));
    g.type = readJsonText(o, QStringLiteral("type"));
    g.icon = readJsonText(o, QStringLiteral("icon"));
    g.filter_criteria = readJsonText(o, QStringLiteral("filter_criteria"));
    g.sort_order = readJsonInt(o, QStringLiteral("sort_order"));
    g.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    g.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return g;
}

QJsonObject JsonPersistence::guestCommunicationToJson(const GuestCommunication &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(c.created_at));
    o.insert(QStringLiteral("guest_id"), c.guest_id);
    o.insert(QStringLiteral("id"), c.id);
    o.insert(QStringLiteral("is_primary"), c.is_primary);
    o.insert(QStringLiteral("type"), c.type);
    o.insert(QStringLiteral("value"), c.value);
    return o;
}

GuestCommunication JsonPersistence::guestCommunicationFromJson(const QJsonObject &o)
{
    GuestCommunication c;
    c.id = readJsonInt(o, QStringLiteral("id"));
    c.guest_id = readJsonInt(o, QStringLiteral("guest_id"));
    c.type = readJsonText(o, QStringLiteral("type"));
    c.value = readJsonText(o, QStringLiteral("value"));
    c.is_primary = readJsonBool(o, QStringLiteral("is_primary"), false);
    c.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    return c;
}

QJsonObject JsonPersistence::guestNoteToJson(const GuestNote &n)
{
    QJsonObject o;
    o.insert(QStringLiteral("author"), n.author);
    o.insert(QStringLiteral("content"), n.content);
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(n.created_at));
    o.insert(QStringLiteral("date"), dateTimeToJsonText(n.date));
    o.insert(QStringLiteral("guest_id"), n.guest_id);
    o.insert(QStringLiteral("id"), n.id);
    return o;
}

GuestNote JsonPersistence::guestNoteFromJson(const QJsonObject &o)
{
    GuestNote n;
    n.id = readJsonInt(o, QStringLiteral("id"));
    n.guest_id = readJsonInt(o, QStringLiteral("guest_id"));
    n.date = readJsonDateTime(o, QStringLiteral("date"));
    n.content = readJsonText(o, QStringLiteral("content"));
    n.author = readJsonText(o, QStringLiteral("author"));
    n.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    return n;
}

QJsonArray JsonPersistence::membershipsToJson(const GuestGroupMemberships &memberships)
{
    QJsonArray array;
    for (auto it = memberships.constBegin(); it != memberships.constEnd(); ++it)
        array.append(QJsonObject{{QStringLiteral("group_id"), it.key().group_id},
                                 {QStringLiteral("guest_id"), it.key().guest_id}});
    return array;
}

GuestGroupMemberships JsonPersistence::membershipsFromJson(const QJsonArray &array)
{
    GuestGroupMemberships memberships;
    for (const QJsonValue &element : array) {
        const QJsonObject o = element.toObject();
        const int guestId = readJsonInt(o, QStringLiteral("guest_id"));
        const int groupId = readJsonInt(o, QStringLiteral("group_id"));
        if (guestId > 0 && groupId > 0)
            memberships.insert(GuestGroupMembership(guestId, groupId), true);
    }
    return memberships;
}

namespace {

// The invoice template's texts, all stored under their field names.
template<typename Template, typename Visit>
void forEachInvoiceTemplateText(Template &t, Visit visit)
{
    visit(QStringLiteral("name"), t.name);
    visit(QStringLiteral("language"), t.language);
    visit(QStringLiteral("letter_layout_id"), t.letter_layout_id);
    visit(QStringLiteral("design"), t.design);
    visit(QStringLiteral("salutation"), t.salutation);
    visit(QStringLiteral("header_text"), t.header_text);
    visit(QStringLiteral("footer_text"), t.footer_text);
    visit(QStringLiteral("begin_string"), t.begin_string);
    visit(QStringLiteral("end_string"), t.end_string);
    visit(QStringLiteral("payment_terms_string"), t.payment_terms_string);
    visit(QStringLiteral("invoice_number_text"), t.invoice_number_text);
    visit(QStringLiteral("invoice_date_text"), t.invoice_date_text);
    visit(QStringLiteral("header_description"), t.header_description);
    visit(QStringLiteral("header_people"), t.header_people);
    visit(QStringLiteral("header_quantity"), t.header_quantity);
    visit(QStringLiteral("header_unit_price"), t.header_unit_price);
    visit(QStringLiteral("header_tax"), t.header_tax);
    visit(QStringLiteral("header_total"), t.header_total);
    visit(QStringLiteral("end_subtotal"), t.end_subtotal);
    visit(QStringLiteral("end_total"), t.end_total);
    visit(QStringLiteral("tax_explanatory_text"), t.tax_explanatory_text);
    visit(QStringLiteral("currency_symbol"), t.currency_symbol);
    visit(QStringLiteral("currency_format"), t.currency_format);
    visit(QStringLiteral("currency_iso"), t.currency_iso);
    visit(QStringLiteral("address_format"), t.address_format);
    visit(QStringLiteral("giro_code_iban"), t.giro_code_iban);
    visit(QStringLiteral("giro_code_bic"), t.giro_code_bic);
    visit(QStringLiteral("giro_code_recipient"), t.giro_code_recipient);
    visit(QStringLiteral("giro_code_purpose"), t.giro_code_purpose);
}

template<typename Template, typename Visit>
void forEachInvoiceTemplateFlag(Template &t, Visit visit)
{
    visit(QStringLiteral("print_inclusive_extra_items"), t.print_inclusive_extra_items, false);
    visit(QStringLiteral("print_flat_fee_extra_items"), t.print_flat_fee_extra_items, true);
    visit(QStringLiteral("print_bundle_equal_extra_items"), t.print_bundle_equal_extra_items, false);
    visit(QStringLiteral("print_bundle_equal_logis"), t.print_bundle_equal_logis, false);
    visit(QStringLiteral("with_round_function"), t.with_round_function, false);
    visit(QStringLiteral("giro_code_show_in_payment_text"), t.giro_code_show_in_payment_text, false);
    visit(QStringLiteral("giro_code_show_in_address_area"), t.giro_code_show_in_address_area, false);
    visit(QStringLiteral("is_active"), t.is_active, true);
}

} // namespace

QJsonObject JsonPersistence::invoiceTemplateToJson(const InvoiceTemplate &t)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), t.id);
    forEachInvoiceTemplateText(t, [&o](const QString &key, const QString &value) { o.insert(key, value); });
    forEachInvoiceTemplateFlag(t, [&o](const QString &key, bool value, bool) { o.insert(key, value); });
    o.insert(QStringLiteral("unit_price_decimal_places"), t.unit_price_decimal_places);
    o.insert(QStringLiteral("giro_code_size"), t.giro_code_size);
    insertDateTimeIfValid(o, QStringLiteral("created_at"), t.created_at);
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), t.updated_at);
    return o;
}

InvoiceTemplate JsonPersistence::invoiceTemplateFromJson(const QJsonObject &o)
{
    InvoiceTemplate t;
    t.id = readJsonInt(o, QStringLiteral("id"));
    forEachInvoiceTemplateText(t, [&o](const QString &key, QString &value) { value = readJsonText(o, key); });
    forEachInvoiceTemplateFlag(t, [&o](const QString &key, bool &value, bool defaultValue) {
        value = readJsonBool(o, key, defaultValue);
    });
    t.unit_price_decimal_places = readJsonInt(o, QStringLiteral("unit_price_decimal_places"), 2);
    t.giro_code_size = readJsonInt(o, QStringLiteral("giro_code_size"));
    t.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    t.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return t;
}

QJsonObject JsonPersistence::emailTemplateToJson(const EmailTemplate &t)
{
    QJsonObject o;
    o.insert(QStringLiteral("body"), t.body);
    insertDateTimeIfValid(o, QStringLiteral("created_at"), t.created_at);
    o.insert(QStringLiteral("id"), t.id);
    o.insert(QStringLiteral("is_active"), t.is_active);
    o.insert(QStringLiteral("is_default"), t.is_default);
    o.insert(QStringLiteral("is_html"), t.is_html);
    o.insert(QStringLiteral("language"), t.language);
    o.insert(QStringLiteral("name"), t.name);
    o.insert(QStringLiteral("subject"), t.subject);
    o.insert(QStringLiteral("type"), t.type);
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), t.updated_at);
    return o;
}

EmailTemplate JsonPersistence::emailTemplateFromJson(const QJsonObject &o)
{
    EmailTemplate t;
    t.id = readJsonInt(o, QStringLiteral("id"));
    t.name = readJsonText(o, QStringLiteral("name"));
    t.type = readJsonText(o, QStringLiteral("type"));
    t.subject = readJsonText(o, QStringLiteral("subject"));
    t.body = readJsonText(o, QStringLiteral("body"));
    t.language = readJsonText(o, QStringLiteral("language"));
    t.is_default = readJsonBool(o, QStringLiteral("is_default"), false);
    t.is_html = readJsonBool(o, QStringLiteral("is_html"), false);
    t.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    t.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    t.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return t;
}

namespace {

QJsonObject planEntryToJson(const PaymentPlanEntry &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("amount"), moneyToJsonNumber(e.amount_cents));
    insertDateTimeIfValid(o, QStringLiteral("created_at"), e.created_at);
    o.insert(QStringLiteral("due_date"), dateToJsonText(e.due_date));
    o.insert(QStringLiteral("id"), e.id);
    o.insert(QStringLiteral("invoice_id"), e.invoice_id);
    o.insert(QStringLiteral("is_paid"), e.is_paid);
    o.insert(QStringLiteral("notes"), e.notes);
    insertDateTimeIfValid(o, QStringLiteral("paid_date"), e.paid_date);
    o.insert(QStringLiteral("payment_method_id"), e.payment_method_id);
    return o;
}

PaymentPlanEntry planEntryFromJson(const QJsonObject &o)
{
    PaymentPlanEntry e;
    e.id = readJsonInt(o, QStringLiteral("id"));
    e.invoice_id = readJsonInt(o, QStringLiteral("invoice_id"));
    e.due_date = readJsonDate(o, QStringLiteral("due_date"));
    e.setAmount(readJsonEuros(o, QStringLiteral("amount")));
    e.is_paid = readJsonBool(o, QStringLiteral("is_paid"), false);
    e.paid_date = readJsonDateTime(o, QStringLiteral("paid_date"));
    e.payment_method_id = readJsonInt(o, QStringLiteral("payment_method_id"));
    e.notes = readJsonText(o, QStringLiteral("notes"));
    e.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    return e;
}

} // namespace

QJsonObject JsonPersistence::paymentPlanToJson(const PaymentPlan &p)
{
    QJsonObject o;
    insertDateTimeIfValid(o, QStringLiteral("created_at"), p.created_at);
    o.insert(QStringLiteral("entries"), recordsToJsonArray(p.entries, planEntryToJson));
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("invoice_id"), p.invoice_id);
    o.insert(QStringLiteral("is_active"), p.is_active);
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("total_installments"), p.total_installments);
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), p.updated_at);
    return o;
}

PaymentPlan JsonPersistence::paymentPlanFromJson(const QJsonObject &o)
{
    PaymentPlan p;
    p.id = readJsonInt(o, QStringLiteral("id"));
    p.invoice_id = readJsonInt(o, QStringLiteral("invoice_id"));
    p.name = readJsonText(o, QStringLiteral("name"));
    p.total_installments = readJsonInt(o, QStringLiteral("total_installments"), 1);
    p.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    p.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    p.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    p.entries = recordsFromJsonArray<PaymentPlanEntry>(o.value(QStringLiteral("entries")), planEntryFromJson);
    return p;
}

QJsonObject JsonPersistence::seasonalPriceToJson(const SeasonalPrice &s)
{
    QJsonObject o;
    o.insert(QStringLiteral("end_date"), dateToJsonText(s.end_date));
    o.insert(QStringLiteral("id"), s.id);
    o.insert(QStringLiteral("is_active"), s.is_active);
    o.insert(QStringLiteral("min_nights"), s.min_nights);
    o.insert(QStringLiteral("name"), s.name);
    o.insert(QStringLiteral("notes"), s.notes);
    o.insert(QStringLiteral("price"), moneyToTwoDecimalText(s.price));
    o.insert(QStringLiteral("room_type_id"), s.room_type_id);
    o.insert(QStringLiteral("start_date"), dateToJsonText(s.start_date));
    o.insert(QStringLiteral("weekend_price"), moneyToTwoDecimalText(s.weekend_price));
    return o;
}

SeasonalPrice JsonPersistence::seasonalPriceFromJson(const QJsonObject &o)
{
    SeasonalPrice s;
    s.id = readJsonInt(o, QStringLiteral("id"));
    s.room_type_id = readJsonInt(o, QStringLiteral("room_type_id"));
    s.name = readJsonText(o, QStringLiteral("name"));
    s.start_date = readJsonDate(o, QStringLiteral("start_date"));
    s.end_date = readJsonDate(o, QStringLiteral("end_date"));
    s.price = readJsonMoney(o, QStringLiteral("price"));
    s.weekend_price = readJsonMoney(o, QStringLiteral("weekend_price"));
    s.min_nights = readJsonInt(o, QStringLiteral("min_nights"), 1);
    s.notes = readJsonText(o, QStringLiteral("notes"));
    s.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    return s;
}

void JsonPersistence::writeGuestSide(QJsonObject &root, const ModelData &c)
{
    root.insert(QStringLiteral("booking_guests"), recordsToJsonArray(c.booking_guests, bookingGuestToJson));
    root.insert(QStringLiteral("guest_groups"), recordsToJsonArray(c.guest_groups, guestGroupToJson));
    root.insert(QStringLiteral("guest_communications"),
                recordsToJsonArray(c.guest_communications, guestCommunicationToJson));
    root.insert(QStringLiteral("guest_notes"), recordsToJsonArray(c.guest_notes, guestNoteToJson));
    root.insert(QStringLiteral("guest_group_memberships"), membershipsToJson(c.guest_group_memberships));
    root.insert(QStringLiteral("invoice_templates"), recordsToJsonArray(c.invoice_templates, invoiceTemplateToJson));
    root.insert(QStringLiteral("email_templates"), recordsToJsonArray(c.email_templates, emailTemplateToJson));
    root.insert(QStringLiteral("payment_plans"), recordsToJsonArray(c.payment_plans, paymentPlanToJson));
    root.insert(QStringLiteral("seasonal_prices"), recordsToJsonArray(c.seasonal_prices, seasonalPriceToJson));
}

void JsonPersistence::readGuestSide(const QJsonObject &root, ModelData &c)
{
    c.booking_guests =
        recordsFromJsonArray<BookingGuest>(root.value(QStringLiteral("booking_guests")), bookingGuestFromJson);
    c.guest_groups = recordsFromJsonArray<GuestGroup>(root.value(QStringLiteral("guest_groups")), guestGroupFromJson);
    c.guest_communications = recordsFromJsonArray<GuestCommunication>(
        root.value(QStringLiteral("guest_communications")), guestCommunicationFromJson);
    c.guest_notes = recordsFromJsonArray<GuestNote>(root.value(QStringLiteral("guest_notes")), guestNoteFromJson);
    c.guest_group_memberships = membershipsFromJson(readJsonArray(root, QStringLiteral("guest_group_memberships")));
    c.payment_plans =
        recordsFromJsonArray<PaymentPlan>(root.value(QStringLiteral("payment_plans")), paymentPlanFromJson);
    c.invoice_templates = recordsFromJsonArray<InvoiceTemplate>(root.value(QStringLiteral("invoice_templates")),
                                                                invoiceTemplateFromJson);
    c.email_templates =
        recordsFromJsonArray<EmailTemplate>(root.value(QStringLiteral("email_templates")), emailTemplateFromJson);
    c.has_seasonal_prices = root.value(QStringLiteral("seasonal_prices")).isArray();
    c.seasonal_prices =
        recordsFromJsonArray<SeasonalPrice>(root.value(QStringLiteral("seasonal_prices")), seasonalPriceFromJson);
}
