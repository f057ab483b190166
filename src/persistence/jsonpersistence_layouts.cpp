// Payment methods, letter layouts, document designs and agents in the data
// file.

#include "persistence/jsonarray.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

namespace {

QString unitOrMillimetres(const QJsonObject &object, const QString &key)
{
    const QString unit = readJsonText(object, key);
    return unit.isEmpty() ? QStringLiteral("mm") : unit;
}

} // namespace

QJsonObject JsonPersistence::paymentMethodToJson(const PaymentMethod &m)
{
    QJsonObject o;
    o.insert(QStringLiteral("abbreviation"), m.abbreviation);
    insertDateTimeIfValid(o, QStringLiteral("created_at"), m.created_at);
    o.insert(QStringLiteral("id"), m.id);
    o.insert(QStringLiteral("is_active"), m.is_active);
    o.insert(QStringLiteral("is_default"), m.is_default);
    o.insert(QStringLiteral("name"), m.name);
    o.insert(QStringLiteral("sort_order"), m.sort_order);
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), m.updated_at);
    return o;
}

PaymentMethod JsonPersistence::paymentMethodFromJson(const QJsonObject &o)
{
    PaymentMethod m;
    m.id = readJsonInt(o, QStringLiteral("id"));
    m.name = readJsonText(o, QStringLiteral("name"));
    m.abbreviation = readJsonText(o, QStringLiteral("abbreviation"));
    m.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    m.is_default = readJsonBool(o, QStringLiteral("is_default"), false);
    m.sort_order = readJsonInt(o, QStringLiteral("sort_order"));
    m.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    m.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return m;
}

QJsonObject JsonPersistence::letterLayoutToJson(const LetterLayout &l)
{
    // Every field is kept, also those only the legacy import fills, so
    // that an imported layout looks the same after a restart.
    QJsonObject o;
    o.insert(QStringLiteral("address_field_additional_spacing"), l.address_field_additional_spacing);
    o.insert(QStringLiteral("address_field_additional_spacing_unit"), l.address_field_additional_spacing_unit);
    o.insert(QStringLiteral("address_field_justification"), l.address_field_justification);
    o.insert(QStringLiteral("address_field_spacing_to_letter"), l.address_field_spacing_to_letter);
    o.insert(QStringLiteral("address_field_width"), l.address_field_width);
    o.insert(QStringLiteral("address_field_width_unit"), l.address_field_width_unit);
    insertDateTimeIfValid(o, QStringLiteral("created_at"), l.created_at);
    o.insert(QStringLiteral("deleted"), l.deleted);
    o.insert(QStringLiteral("footer_height"), l.footer_height);
    o.insert(QStringLiteral("footer_height_unit"), l.footer_height_unit);
    o.insert(QStringLiteral("footer_text"), l.footer_text);
    o.insert(QStringLiteral("footer_text_is_language_dependent"), l.footer_text_is_language_dependent);
    o.insert(QStringLiteral("footer_text_print_all_pages"), l.footer_text_print_all_pages);
    o.insert(QStringLiteral("header_adjust_to_text"), l.header_adjust_to_text);
    o.insert(QStringLiteral("header_as_styled_text"), l.header_as_styled_text);
    o.insert(QStringLiteral("header_text"), l.header_text);
    o.insert(QStringLiteral("header_text_is_language_dependent"), l.header_text_is_language_dependent);
    o.insert(QStringLiteral("header_text_print_all_pages"), l.header_text_print_all_pages);
    o.insert(QStringLiteral("id"), l.id);
    o.insert(QStringLiteral("name"), l.name);
    o.insert(QStringLiteral("picture_align"), l.picture_align);
    o.insert(QStringLiteral("picture_print_all_pages"), l.picture_print_all_pages);
    o.insert(QStringLiteral("picture_scale_slider_value"), l.picture_scale_slider_value);
    o.insert(QStringLiteral("picture_scale_value"), l.picture_scale_value);
    o.insert(QStringLiteral("preprinted_footer_height"), l.preprinted_footer_height);
    o.insert(QStringLiteral("preprinted_footer_height_unit"), l.preprinted_footer_height_unit);
    o.insert(QStringLiteral("preprinted_header_height"), l.preprinted_header_height);
    o.insert(QStringLiteral("preprinted_header_height_unit"), l.preprinted_header_height_unit);
    o.insert(QStringLiteral("preprinted_letter_paper"), l.preprinted_letter_paper);
    o.insert(QStringLiteral("print_return_address"), l.print_return_address);
    o.insert(QStringLiteral("uid"), l.uid);
    insertDateTimeIfValid(o, QStringLiteral("updated_at"), l.updated_at);
    return o;
}

LetterLayout JsonPersistence::letterLayoutFromJson(const QJsonObject &o)
{
    const LetterLayout defaults;
    LetterLayout l;
    l.uid = readJsonInt(o, QStringLiteral("uid"));
    l.id = readJsonText(o, QStringLiteral("id"));
    l.name = readJsonText(o, QStringLiteral("name"));
    l.print_return_address = readJsonBool(o, QStringLiteral("print_return_address"), true);
    l.preprinted_letter_paper = readJsonBool(o, QStringLiteral("preprinted_letter_paper"), false);
    l.preprinted_footer_height = readJsonInt(o, QStringLiteral("preprinted_footer_height"));
    l.preprinted_header_height = readJsonInt(o, QStringLiteral("preprinted_header_height"));
    l.preprinted_header_height_unit = unitOrMillimetres(o, QStringLiteral("preprinted_header_height_unit"));
    l.preprinted_footer_height_unit = unitOrMillimetres(o, QStringLiteral("preprinted_footer_height_unit"));
    l.header_as_styled_text = readJsonBool(o, QStringLiteral("header_as_styled_text"), false);
    l.header_text = readJsonText(o, QStringLiteral("header_text"));
    l.header_adjust_to_text = readJsonBool(o, QStringLiteral("header_adjust_to_text"), defaults.header_adjust_to_text);
    l.header_text_print_all_pages =
        readJsonBool(o, QStringLiteral("header_text_print_all_pages"), defaults.header_text_print_all_pages);
    l.header_text_is_language_dependent = readJsonBool(o, QStringLiteral("header_text_is_language_dependent"),
                                                       defaults.header_text_is_language_dependent);
    l.picture_align = readJsonText(o, QStringLiteral("picture_align"));
    l.picture_print_all_pages =
        readJsonBool(o, QStringLiteral("picture_print_all_pages"), defaults.picture_print_all_pages);
    l.picture_scale_value = readJsonInt(o, QStringLiteral("picture_scale_value"), defaults.picture_scale_value);
    l.picture_scale_slider_value =
        readJsonInt(o, QStringLiteral("picture_scale_slider_value"), defaults.picture_scale_slider_value);
    l.footer_text = readJsonText(o, QStringLiteral("footer_text"));
    l.footer_height = readJsonInt(o, QStringLiteral("footer_height"));
    l.footer_height_unit = unitOrMillimetres(o, QStringLiteral("footer_height_unit"));
    l.footer_text_print_all_pages =
        readJsonBool(o, QStringLiteral("footer_text_print_all_pages"), defaults.footer_text_print_all_pages);
    l.footer_text_is_language_dependent = readJsonBool(o, QStringLiteral("footer_text_is_language_dependent"),
                                                       defaults.footer_text_is_language_dependent);
    l.address_field_justification = readJsonInt(o, QStringLiteral("address_field_justification"));
    l.address_field_additional_spacing = readJsonInt(o, QStringLiteral("address_field_additional_spacing"));
    l.address_field_additional_spacing_unit =
        unitOrMillimetres(o, QStringLiteral("address_field_additional_spacing_unit"));
    l.address_field_width = readJsonInt(o, QStringLiteral("address_field_width"));
    l.address_field_width_unit = unitOrMillimetres(o, QStringLiteral("address_field_width_unit"));
    l.address_field_spacing_to_letter = readJsonInt(o, QStringLiteral("address_field_spacing_to_letter"));
    l.deleted = readJsonBool(o, QStringLiteral("deleted"), false);
    l.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    l.updated_at = readJsonDateTime(o, QStringLiteral("updated_at"));
    return l;
}

QJsonObject JsonPersistence::agentToJson(const Agent &a)
{
    QJsonObject o;
    o.insert(QStringLiteral("address"), a.address);
    o.insert(QStringLiteral("city"), a.city);
    o.insert(QStringLiteral("commission_rate"), a.commission_rate);
    o.insert(QStringLiteral("company"), a.company);
    o.insert(QStringLiteral("country"), a.country);
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(a.created_at));
    o.insert(QStringLiteral("email"), a.email);
    o.insert(QStringLiteral("id"), a.id);
    o.insert(QStringLiteral("is_active"), a.is_active);
    o.insert(QStringLiteral("name"), a.name);
    o.insert(QStringLiteral("notes"), a.notes);
    o.insert(QStringLiteral("phone"), a.phone);
    o.insert(QStringLiteral("postal_code"), a.postal_code);
    return o;
}

Agent JsonPersistence::agentFromJson(const QJsonObject &o)
{
    Agent a;
    a.id = readJsonInt(o, QStringLiteral("id"));
    a.name = readJsonText(o, QStringLiteral("name"));
    a.company = readJsonText(o, QStringLiteral("company"));
    a.email = readJsonText(o, QStringLiteral("email"));
    a.phone = readJsonText(o, QStringLiteral("phone"));
    a.commission_rate = readJsonDouble(o, QStringLiteral("commission_rate"));
    a.address = readJsonText(o, QStringLiteral("address"));
    a.city = readJsonText(o, QStringLiteral("city"));
    a.postal_code = readJsonText(o, QStringLiteral("postal_code"));
    a.country = readJsonText(o, QStringLiteral("country"));
    a.notes = readJsonText(o, QStringLiteral("notes"));
    a.is_active = readJsonBool(o, QStringLiteral("is_active"), true);
    a.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    return a;
}

void JsonPersistence::writeLayoutsAndAgents(QJsonObject &root, const ModelData &c)
{
    root.insert(QStringLiteral("payment_methods"), recordsToJsonArray(c.payment_methods, paymentMethodToJson));
    QJsonArray layouts;
    for (const LetterLayout &layout : c.letter_layouts) {
        if (!layout.deleted)
            layouts.append(letterLayoutToJson(layout));
    }
    root.insert(QStringLiteral("letter_layouts"), layouts);
    root.insert(QStringLiteral("document_defaults"),
                recordsToJsonArray(c.document_defaults, [](const DocumentDesign &d) { return d.toJson(); }));
    root.insert(QStringLiteral("agents"), recordsToJsonArray(c.agents, agentToJson));
}

void JsonPersistence::readLayoutsAndAgents(const QJsonObject &root, ModelData &c)
{
    c.payment_methods =
        recordsFromJsonArray<PaymentMethod>(root.value(QStringLiteral("payment_methods")), paymentMethodFromJson);
    c.letter_layouts =
        recordsFromJsonArray<LetterLayout>(root.value(QStringLiteral("letter_layouts")), letterLayoutFromJson);
    c.document_defaults = recordsFromJsonArray<DocumentDesign>(root.value(QStringLiteral("document_defaults")),
                                                               DocumentDesign::fromJson);
    c.agents = recordsFromJsonArray<Agent>(root.value(QStringLiteral("agents")), agentFromJson);
}
