// Offers, invoices, confirmations, reference records, layouts, agents,
// guest-side lists, templates, payment plans and seasons in the data file.

#include "samplecontent.h"
#include "support/testmain.h"

#include "persistence/jsonfields.h"
#include "persistence/jsonpersistence.h"

#include <QJsonDocument>
#include <QTest>

// Checks how the document-type records are turned into JSON and read back: first a filled
// ModelData goes out and in as a whole, then single records are converted to fix what happens to
// missing, empty, wrongly typed and odd members. The slots share no state and build their own
// input, so they can run in any order. Input is mostly short JSON text passed through parse(), and
// expectations are set on the resulting structs or on the object written from them. Several slots
// convert in both directions because reading and writing do not always mirror each other.
class TestJsonPersistenceDocuments : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldRoundTrip();
    void invoiceMembersLeftOut();
    void offerDatesWrittenAsEmptyText();
    void documentReadings();
    void reminderHistory();
    void invoiceLineQuantity_data();
    void invoiceLineQuantity();
    void letterLayouts();
    void cityTaxConfigs();
    void packagesAndRates();
    void memberships();
    void templateDefaults();
    void planEntries();
    void missingMembersGiveEmptyLists();
};

// Text that is not valid JSON, or whose top level is not an object, yields an empty object instead
// of an error. A typo in a test literal therefore behaves like "{}", and lists have to be wrapped
// in a member such as "a" or "m".
static QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Goes through real bytes so that the round trip covers what the JSON text can hold, not just what
// a QJsonObject keeps in memory.
static QJsonObject throughText(const QJsonObject &object)
{
    return parse(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void TestJsonPersistenceDocuments::everyFieldRoundTrip()
{
    // Both sides are compared field by field through the operator== of the structs, so a field
    // left empty in the sample content could be lost on the way without being noticed here.
    const ModelData before = SampleContent::documents();
    const ModelData after = JsonPersistence::contentFromJson(throughText(JsonPersistence::contentToJson(before)));

    // The sizes come first because at() needs a valid index. The narrow checks stand before the
    // whole-list ones since QCOMPARE can print both values, while a failed QVERIFY on a list only
    // says that something differs.
    QCOMPARE(after.offers.size(), 1);
    QCOMPARE(after.offers.at(0).positions.size(), 2);
    QVERIFY(after.offers.at(0).positions.at(0) == before.offers.at(0).positions.at(0));
    QVERIFY(after.offers == before.offers);
    QCOMPARE(after.invoices.at(0).reminder_history, before.invoices.at(0).reminder_history);
    QVERIFY(after.invoices.at(0).positions == before.invoices.at(0).positions);
    QVERIFY(after.invoices.at(0).payments == before.invoices.at(0).payments);
    QVERIFY(after.invoices == before.invoices);
    QCOMPARE(after.confirmations.at(0).letter_layout_id, QStringLiteral("LAY-2"));
    QVERIFY(after.confirmations == before.confirmations);
    QVERIFY(after.booking_groups == before.booking_groups);
    QVERIFY(after.packages == before.packages);
    QVERIFY(after.booking_labels == before.booking_labels);
    QVERIFY(after.vat_rates == before.vat_rates);
    QVERIFY(after.city_tax_configs == before.city_tax_configs);
    QVERIFY(after.payment_methods == before.payment_methods);
    QCOMPARE(after.letter_layouts.at(0).picture_scale_value, 80);
    QCOMPARE(after.letter_layouts.at(0).address_field_width_unit, QStringLiteral("cm"));
    QVERIFY(after.letter_layouts == before.letter_layouts);
    QVERIFY(after.document_defaults == before.document_defaults);
    QVERIFY(after.agents == before.agents);
    QVERIFY(after.booking_guests == before.booking_guests);
    QVERIFY(after.guest_groups == before.guest_groups);
    QVERIFY(after.guest_communications == before.guest_communications);
    QVERIFY(after.guest_notes == before.guest_notes);
    QCOMPARE(after.guest_group_memberships, before.guest_group_memberships);
    QVERIFY(after.invoice_templates == before.invoice_templates);
    QVERIFY(after.email_templates == before.email_templates);
    QVERIFY(after.payment_plans.at(0).entries == before.payment_plans.at(0).entries);
    QVERIFY(after.payment_plans == before.payment_plans);
    // Checked apart from the list because reading an empty object leaves this flag false. Equal
    // season lists alone would not show that it was set.
    QVERIFY(after.has_seasonal_prices);
    QVERIFY(after.seasonal_prices == before.seasonal_prices);
}

void TestJsonPersistenceDocuments::invoiceMembersLeftOut()
{
    Invoice invoice;
    // The history is not empty but holds only invalid times. The writer drops those, and with
    // nothing left it omits the member instead of writing an empty array.
    invoice.reminder_history << QDateTime() << QDateTime();
    const QJsonObject o = JsonPersistence::invoiceToJson(invoice);
    for (const char *key : {"paid_date", "storno_date", "zq_key", "last_reminder_date", "reminder_history",
                            "salutation", "closing_text"})
        QVERIFY2(!o.contains(QLatin1String(key)), key);
    // Unset dates follow two conventions within one invoice: these two are written as empty text,
    // while updated_at and the dates in the loop above are left out.
    QCOMPARE(o.value(QStringLiteral("issue_date")), QJsonValue(QString()));
    QCOMPARE(o.value(QStringLiteral("created_at")), QJsonValue(QString()));
    QVERIFY(!o.contains(QStringLiteral("updated_at")));

    InvoicePosition line;
    invoice.positions << line;
    const QJsonObject lineObject =
        JsonPersistence::invoiceToJson(invoice).value(QStringLiteral("positions")).toArray().at(0).toObject();
    // keys() returns the names sorted, so the expected list is alphabetical. It is an exact match:
    // another member that is written for a default line must be added here too.
    QCOMPARE(lineObject.keys(), (QStringList{QStringLiteral("amount"), QStringLiteral("label"),
                                             QStringLiteral("people_count"), QStringLiteral("total_amount"),
                                             QStringLiteral("unit_price"), QStringLiteral("vat_rate")}));
}

void TestJsonPersistenceDocuments::offerDatesWrittenAsEmptyText()
{
    // Unlike the unset paid_date of an invoice, the unset accepted_date of an offer stays in the
    // file as empty text.
    const QJsonObject o = JsonPersistence::offerToJson(Offer());
    for (const char *key : {"issue_date", "valid_until", "accepted_date", "created_at"})
        QCOMPARE(o.value(QLatin1String(key)), QJsonValue(QString()));
    // Empty text must read back as an unset date, otherwise a default offer would change by being
    // saved and loaded.
    QVERIFY(JsonPersistence::offerFromJson(o) == Offer());
    for (const char *key : {"design", "begin_string", "end_string"})
        QVERIFY(!o.contains(QLatin1String(key)));

    const QJsonObject group = JsonFields::toJson(BookingGroup());
    QCOMPARE(group.value(QStringLiteral("start_date")), QJsonValue(QString()));
    QCOMPARE(group.value(QStringLiteral("end_date")), QJsonValue(QString()));
    QVERIFY(JsonFields::fromJson<BookingGroup>(group) == BookingGroup());
}

void TestJsonPersistenceDocuments::documentReadings()
{
    // The currency falls back to EUR in three different cases: empty text, a missing member and a
    // value that is not text.
    QCOMPARE(JsonPersistence::offerFromJson(parse(R"({"currency_code":""})")).currency_code, QStringLiteral("EUR"));
    QCOMPARE(JsonPersistence::confirmationFromJson(parse("{}")).currency_code, QStringLiteral("EUR"));
    QCOMPARE(JsonPersistence::invoiceFromJson(parse(R"({"currency_code":5})")).currency_code, QStringLiteral("EUR"));
    // correspondence_language is used when language is absent. With both present, language wins,
    // so "fr" beats "en".
    QCOMPARE(JsonPersistence::invoiceFromJson(parse(R"({"correspondence_language":"en"})")).language,
             QStringLiteral("en"));
    QCOMPARE(JsonPersistence::invoiceFromJson(parse(R"({"language":"fr","correspondence_language":"en"})")).language,
             QStringLiteral("fr"));

    // The file holds decimal amounts, memory holds whole cents. 19.99 times 100 is slightly below
    // 1999 in floating point, so plain truncation would give 1998. Text with a decimal comma gives
    // the same 1999 cents.
    const Invoice money = JsonPersistence::invoiceFromJson(parse(R"({"total_amount":19.99,"paid_amount":"19,99"})"));
    QCOMPARE(money.total_amount, qint64(1999));
    QCOMPARE(money.paid_amount, qint64(1999));
    QCOMPARE(JsonPersistence::invoiceToJson(money).value(QStringLiteral("total_amount")).toDouble(), 19.99);

    // Offer quantities are kept in hundredths, so 1.5 becomes 150 and is written as 1.5 again. The
    // 7 is not an object, yet it still yields a default position, which keeps the entry count at
    // two.
    const Offer offer = JsonPersistence::offerFromJson(parse(R"({"positions":[{"amount":1.5},7]})"));
    QCOMPARE(offer.positions.size(), 2);
    QCOMPARE(offer.positions.at(0).amount_hundredths, qint64(150));
    QVERIFY(offer.positions.at(1) == OfferPosition());
    QCOMPARE(JsonPersistence::offerToJson(offer).value(QStringLiteral("positions")).toArray().at(0).toObject()
                 .value(QStringLiteral("amount")).toDouble(),
             1.5);

    // A payment on an invoice keeps its defaults for what the file does not hold.
    const Invoice withPayment = JsonPersistence::invoiceFromJson(parse(R"({"payments":[{"amount":5}]})"));
    // value(0) returns a default payment for an empty list, so the status alone would prove
    // little. The 500 cents show that the entry was really read.
    QCOMPARE(withPayment.payments.value(0).status, 1);
    QCOMPARE(withPayment.payments.value(0).amount_cents, qint64(500));
}

void TestJsonPersistenceDocuments::reminderHistory()
{
    Invoice invoice;
    // One valid and one invalid time go in, and only the valid one is written.
    invoice.reminder_history << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)) << QDateTime();
    const QJsonObject o = JsonPersistence::invoiceToJson(invoice);
    QCOMPARE(o.value(QStringLiteral("reminder_history")).toArray().size(), 1);

    // Reading is more lenient than writing: unreadable entries stay as invalid times, so three
    // elements give three entries. Saving this invoice again would shorten the history to one.
    const Invoice read =
        JsonPersistence::invoiceFromJson(parse(R"({"reminder_history":["kein Datum",5,"2024-01-02T03:04:05"]})"));
    QCOMPARE(read.reminder_history.size(), 3);
    QVERIFY(!read.reminder_history.at(0).isValid());
    QVERIFY(!read.reminder_history.at(1).isValid());
    QCOMPARE(read.reminder_history.at(2), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

// Qt Test pairs this with invoiceLineQuantity() by the _data suffix and runs that slot once per
// row. The values are wrapped in QByteArray because a bare literal would be stored as QString and
// not match the column type.
void TestJsonPersistenceDocuments::invoiceLineQuantity_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("quantity");
    QTest::newRow("missing") << QByteArray("{}") << 0;
    // Invoice lines hold whole quantities, cut towards zero: 2.9 gives 2 and -2.9 gives -2, where
    // rounding down would give -3. Offer positions keep their fraction instead.
    QTest::newRow("fraction") << QByteArray(R"({"amount":2.9})") << 2;
    QTest::newRow("negative fraction") << QByteArray(R"({"amount":-2.9})") << -2;
    QTest::newRow("comma text") << QByteArray(R"({"amount":"3,5"})") << 3;
    // 1e12 does not fit into a 32-bit int, and the result is 0, not the largest possible value.
    QTest::newRow("huge") << QByteArray(R"({"amount":1e12})") << 0;
    QTest::newRow("not an object") << QByteArray("4") << 0;
}

void TestJsonPersistenceDocuments::invoiceLineQuantity()
{
    QFETCH(QByteArray, line);
    QFETCH(int, quantity);
    // The row is pasted in as the only array element. The size check matters for the row holding a
    // bare 4, which must still produce a line.
    const Invoice invoice = JsonPersistence::invoiceFromJson(parse("{\"positions\":[" + line + "]}"));
    QCOMPARE(invoice.positions.size(), 1);
    QCOMPARE(invoice.positions.at(0).amount, quantity);
}

void TestJsonPersistenceDocuments::letterLayouts()
{
    ModelData c;
    LetterLayout kept;
    kept.uid = 1;
    // An emptied unit does not survive the round trip: it is written as empty text, but reading
    // replaces that with "mm".
    kept.footer_height_unit.clear();
    LetterLayout gone;
    gone.uid = 2;
    gone.deleted = true;
    c.letter_layouts << kept << gone;
    const QJsonObject root = JsonPersistence::contentToJson(c);
    const QJsonArray written = root.value(QStringLiteral("letter_layouts")).toArray();
    // The writer filters out the layout marked deleted, yet the remaining one still carries the
    // member, with the value false.
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("deleted")), QJsonValue(false));
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("footer_height_unit")), QJsonValue(QString()));
    const ModelData back = JsonPersistence::contentFromJson(root);
    QCOMPARE(back.letter_layouts.size(), 1);
    QCOMPARE(back.letter_layouts.at(0).footer_height_unit, QStringLiteral("mm"));

    // A layout marked deleted in the file is read and then dropped by the next save.
    const ModelData flagged = JsonPersistence::contentFromJson(
        parse(R"({"letter_layouts":[{"uid":3,"deleted":true,"preprinted_header_height_unit":7}]})"));
    QCOMPARE(flagged.letter_layouts.size(), 1);
    QVERIFY(flagged.letter_layouts.at(0).deleted);
    // A unit that is not text falls back to "mm", just like an empty one, and a missing picture
    // scale becomes 100.
    QCOMPARE(flagged.letter_layouts.at(0).preprinted_header_height_unit, QStringLiteral("mm"));
    QCOMPARE(flagged.letter_layouts.at(0).picture_scale_value, 100);
    QVERIFY(JsonPersistence::contentToJson(flagged).value(QStringLiteral("letter_layouts")).toArray().isEmpty());

    // Agents write a missing creation time as "", payment methods leave it out.
    QCOMPARE(JsonFields::toJson(Agent()).value(QStringLiteral("created_at")), QJsonValue(QString()));
    QVERIFY(!JsonFields::toJson(PaymentMethod()).contains(QStringLiteral("created_at")));
    QCOMPARE(JsonFields::fromJson<Agent>(parse(R"({"commission_rate":"7,5"})")).commission_rate, 7.5);

    const ModelData designs = JsonPersistence::contentFromJson(parse(R"({"document_defaults":["x"]})"));
    QCOMPARE(designs.document_defaults.size(), 1);
    QVERIFY(designs.document_defaults.at(0) == DocumentDesign());
}

void TestJsonPersistenceDocuments::cityTaxConfigs()
{
    QMap<QString, CityTaxConfig> map;
    // This entry must be gone afterwards, since reading replaces the contents of the map instead
    // of adding to them.
    map.insert(QStringLiteral("old"), CityTaxConfig());
    // Six entries shrink to three. The second "Köln" overwrites the first, so its amount is 2, and
    // the entries with a missing or empty name are skipped. "Bonn" and "bonn" stay separate
    // because the keys are case-sensitive.
    cityTaxConfigsFromJson(parse(R"({"a":[{"city_name":"Köln","amount":1},{"city_name":"Köln","amount":2},
        {"amount":3},{"city_name":""},{"city_name":"Bonn"},{"city_name":"bonn"}]})")
                               .value(QStringLiteral("a"))
                               .toArray(),
                           map);
    // QMap sorts by character code, which puts capitals before small letters, hence "bonn" at the
    // end. The array written below follows the same order.
    QCOMPARE(map.keys(), (QStringList{QStringLiteral("Bonn"), QStringLiteral("Köln"), QStringLiteral("bonn")}));
    QCOMPARE(map.value(QStringLiteral("Köln")).amount, 2.0);
    const CityTaxConfig bare = map.value(QStringLiteral("Bonn"));
    QCOMPARE(bare.amount, 0.0);
    QCOMPARE(bare.amount_type, QString());
    QCOMPARE(bare.accounting_account, QString());
    // Unlike the other fields of a bare entry, which come out zero or empty, this one defaults to
    // true.
    QVERIFY(bare.vat_applicable);

    const QJsonArray written = cityTaxConfigsToJson(map);
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("city_name")).toString(), QStringLiteral("Bonn"));
    QCOMPARE(written.at(2).toObject().value(QStringLiteral("city_name")).toString(), QStringLiteral("bonn"));
    QCOMPARE(written.at(0).toObject().size(), 10);
}

void TestJsonPersistenceDocuments::packagesAndRates()
{
    const Package defaults = JsonFields::fromJson<Package>(QJsonObject());
    // The default of 1 applies only when the member is missing. A stored 0 stays 0, and 2.5 also
    // gives 0, so this field does not cut fractions the way invoice line quantities do.
    QCOMPARE(defaults.duration_days, 1);
    QVERIFY(defaults.is_active);
    QCOMPARE(JsonFields::fromJson<Package>(parse(R"({"duration_days":0})")).duration_days, 0);
    QCOMPARE(JsonFields::fromJson<Package>(parse(R"({"duration_days":2.5})")).duration_days, 0);
    QCOMPARE(JsonFields::fromJson<Package>(parse(R"({"base_price":120.5})")).base_price, qint64(12050));
    QCOMPARE(JsonFields::fromJson<VatRate>(parse(R"({"rate":7})")).rate, 7.0);

    // Empty lists are written as empty arrays and not left out.
    const QJsonObject empty = JsonPersistence::contentToJson(ModelData());
    for (const char *key : {"booking_groups", "packages", "booking_labels", "vat_rates", "city_tax_configs"})
        QCOMPARE(empty.value(QLatin1String(key)), QJsonValue(QJsonArray()));
}

void TestJsonPersistenceDocuments::memberships()
{
    // Of six elements two remain. Pairs with an id of 0 or -1 and the plain text are dropped, and
    // the repeated pair 5/2 counts once. Unlike offer positions, unusable elements leave no
    // default entry behind.
    const GuestGroupMemberships read = JsonPersistence::membershipsFromJson(
        parse(R"({"m":[{"guest_id":5,"group_id":0},{"guest_id":5,"group_id":2},{"guest_id":5,"group_id":2},
                  {"guest_id":3,"group_id":9},{"guest_id":-1,"group_id":4},"x"]})")
            .value(QStringLiteral("m"))
            .toArray());
    QCOMPARE(read.size(), 2);
    // Guest 3 is written before guest 5 although the file had them the other way round, so the
    // output does not depend on the input order.
    const QJsonArray written = JsonPersistence::membershipsToJson(read);
    QCOMPARE(written.at(0).toObject(), parse(R"({"guest_id":3,"group_id":9})"));
    QCOMPARE(written.at(1).toObject(), parse(R"({"guest_id":5,"group_id":2})"));
}

void TestJsonPersistenceDocuments::templateDefaults()
{
    const InvoiceTemplate t = JsonFields::fromJson<InvoiceTemplate>(QJsonObject());
    QVERIFY(t.name.isEmpty());
    QVERIFY(t.print_flat_fee_extra_items);
    QVERIFY(!t.print_inclusive_extra_items);
    QCOMPARE(t.unit_price_decimal_places, 2);
    QVERIFY(t.is_active);
    // A number stored as text is accepted, so "4" overrides the default of 2.
    QCOMPARE(JsonFields::fromJson<InvoiceTemplate>(parse(R"({"unit_price_decimal_places":"4"})"))
                 .unit_price_decimal_places,
             4);
    // A default template writes 40 members. The number has to be adjusted when a member that is
    // written by default is added or removed.
    QCOMPARE(JsonFields::toJson(InvoiceTemplate()).size(), 40);

    // There is no fallback language here, in contrast to the EUR used for a missing currency.
    QCOMPARE(JsonFields::fromJson<EmailTemplate>(QJsonObject()).language, QString());
    QVERIFY(JsonFields::fromJson<EmailTemplate>(QJsonObject()).is_active);
    QVERIFY(!JsonFields::toJson(EmailTemplate()).contains(QStringLiteral("created_at")));

    const QJsonObject guest = JsonFields::toJson(BookingGuest());
    QCOMPARE(guest.value(QStringLiteral("check_in_date")), QJsonValue(QString()));
    QCOMPARE(guest.value(QStringLiteral("check_out_date")), QJsonValue(QString()));
    QVERIFY(JsonFields::fromJson<BookingGuest>(guest) == BookingGuest());
}

void TestJsonPersistenceDocuments::planEntries()
{
    const PaymentPlan plan = JsonPersistence::paymentPlanFromJson(
        parse(R"({"entries":[{"amount":33.33},{"amount":"33,33"},{"due_date":""}]})"));
    // The installment count is not derived from the entries: it keeps its default of 1 although
    // three entries follow.
    QCOMPARE(plan.total_installments, 1);
    QCOMPARE(plan.entries.size(), 3);
    QCOMPARE(plan.entries.at(0).amount_cents, qint64(3333));
    QCOMPARE(plan.entries.at(1).amount_cents, qint64(3333));
    QVERIFY(!plan.entries.at(2).due_date.isValid());
    QVERIFY(JsonPersistence::paymentPlanFromJson(QJsonObject()).entries.isEmpty());

    // The first entry had neither date in the file. When written, due_date appears as empty text
    // while paid_date is omitted.
    const QJsonObject entry =
        JsonPersistence::paymentPlanToJson(plan).value(QStringLiteral("entries")).toArray().at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("amount")), QJsonValue(33.33));
    QCOMPARE(entry.value(QStringLiteral("due_date")), QJsonValue(QString()));
    QVERIFY(!entry.contains(QStringLiteral("paid_date")));
}

void TestJsonPersistenceDocuments::missingMembersGiveEmptyLists()
{
    const ModelData c = JsonPersistence::contentFromJson(QJsonObject());
    QVERIFY(c.offers.isEmpty() && c.invoices.isEmpty() && c.confirmations.isEmpty());
    QVERIFY(c.payment_methods.isEmpty() && c.letter_layouts.isEmpty() && c.document_defaults.isEmpty());
    QVERIFY(c.agents.isEmpty() && c.city_tax_configs.isEmpty() && c.guest_group_memberships.isEmpty());
    QVERIFY(c.email_templates.isEmpty() && c.payment_plans.isEmpty());
    // Stays false for an empty object, which keeps a file without seasons distinguishable from one
    // that has them.
    QVERIFY(!c.has_seasonal_prices);

    // All 52 members of the file plus the seasons, always written.
    const QJsonObject written = JsonPersistence::contentToJson(ModelData());
    QCOMPARE(written.size(), 53);
    // keys() is sorted, so these are the alphabetical ends of the member list and say nothing
    // about the order of writing.
    QCOMPARE(written.keys().first(), QStringLiteral("accounting_export_settings"));
    QCOMPARE(written.keys().last(), QStringLiteral("vat_rates"));
}

// Because the Q_OBJECT class is declared in a source file, the moc output has to be included after
// it. Without that include the meta-object code would be missing at link time.
QUELMONT_TEST_GUILESS_MAIN(TestJsonPersistenceDocuments)
#include "TestJsonPersistenceDocuments.moc"
