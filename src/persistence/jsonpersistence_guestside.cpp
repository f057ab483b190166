// Further guests of bookings, guest groups and memberships, contact
// entries, guest notes, invoice and e-mail templates, payment plans and
// seasonal prices in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

// Moves the guest-related lists of ModelData into members of the file's root object and back.
// writeGuestSide and readGuestSide mirror each other through the same key strings, so a key must
// be changed in both or in neither. Memberships and payment plans have their own pair of
// converters here: the first is a map whose data sits in its key, the second a record with a list
// of entries inside it. The other lists are read with the general JsonFields converter of their
// type.
QJsonArray JsonPersistence::membershipsToJson(const GuestGroupMemberships &memberships)
{
    QJsonArray array;
    // Only the key is written, so the mapped value does not survive a save; membershipsFromJson
    // sets true for each pair it keeps.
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
        // Both ids must be above zero, or the pair is dropped without an error: guest_id 7 with
        // group_id 0 adds nothing. The constructor is given the guest first, although the writer
        // names the group first; both are plain ints, so the compiler would not notice a swap.
        if (guestId > 0 && groupId > 0)
            memberships.insert(GuestGroupMembership(guestId, groupId), true);
    }
    return memberships;
}

QJsonObject JsonPersistence::paymentPlanToJson(const PaymentPlan &p)
{
    QJsonObject o = JsonFields::toJson(p);
    // Added after the plan's own fields, because insert replaces a member of the same name; each
    // entry becomes an object inside the plan's object.
    o.insert(QStringLiteral("entries"), recordsToJsonArray(p.entries, JsonFields::toJson<PaymentPlanEntry>));
    return o;
}

PaymentPlan JsonPersistence::paymentPlanFromJson(const QJsonObject &o)
{
    PaymentPlan p = JsonFields::fromJson<PaymentPlan>(o);
    // Must follow fromJson, which makes the plan as a whole; entries set before it would be lost.
    p.entries = recordsFromJsonArray<PaymentPlanEntry>(o.value(QStringLiteral("entries")),
                                                       JsonFields::fromJson<PaymentPlanEntry>);
    return p;
}

void JsonPersistence::writeGuestSide(JsonMembers &root, const ModelData &c)
{
    root.insertTableRecords(QStringLiteral("booking_guests"), c.booking_guests);
    root.insertTableRecords(QStringLiteral("guest_groups"), c.guest_groups);
    root.insertTableRecords(QStringLiteral("guest_communications"), c.guest_communications);
    root.insertTableRecords(QStringLiteral("guest_notes"), c.guest_notes);
    root.insert(QStringLiteral("guest_group_memberships"), membershipsToJson(c.guest_group_memberships));
    root.insertTableRecords(QStringLiteral("invoice_templates"), c.invoice_templates);
    root.insertTableRecords(QStringLiteral("email_templates"), c.email_templates);
    // Plans go through insertRecords with their own converter, which adds the nested entries.
    root.insertRecords(QStringLiteral("payment_plans"), c.payment_plans, paymentPlanToJson);
    root.insertTableRecords(QStringLiteral("seasonal_prices"), c.seasonal_prices);
}

// Assigns each of its lists afresh, so what c held in them before is gone; the rest of c is left
// alone.
void JsonPersistence::readGuestSide(const QJsonObject &root, ModelData &c)
{
    c.booking_guests =
        recordsFromJsonArray<BookingGuest>(root.value(QStringLiteral("booking_guests")), JsonFields::fromJson<BookingGuest>);
    c.guest_groups = recordsFromJsonArray<GuestGroup>(root.value(QStringLiteral("guest_groups")), JsonFields::fromJson<GuestGroup>);
    c.guest_communications = recordsFromJsonArray<GuestCommunication>(
        root.value(QStringLiteral("guest_communications")), JsonFields::fromJson<GuestCommunication>);
    c.guest_notes = recordsFromJsonArray<GuestNote>(root.value(QStringLiteral("guest_notes")), JsonFields::fromJson<GuestNote>);
    c.guest_group_memberships = membershipsFromJson(readJsonArray(root, QStringLiteral("guest_group_memberships")));
    c.payment_plans =
        recordsFromJsonArray<PaymentPlan>(root.value(QStringLiteral("payment_plans")), paymentPlanFromJson);
    c.invoice_templates = recordsFromJsonArray<InvoiceTemplate>(root.value(QStringLiteral("invoice_templates")),
                                                                JsonFields::fromJson<InvoiceTemplate>);
    c.email_templates =
        recordsFromJsonArray<EmailTemplate>(root.value(QStringLiteral("email_templates")), JsonFields::fromJson<EmailTemplate>);
    // Keeps apart what the list alone may not show: an empty array in the file gives true, while a
    // missing member or a null gives false.
    c.has_seasonal_prices = root.value(QStringLiteral("seasonal_prices")).isArray();
    c.seasonal_prices =
        recordsFromJsonArray<SeasonalPrice>(root.value(QStringLiteral("seasonal_prices")), JsonFields::fromJson<SeasonalPrice>);
}
