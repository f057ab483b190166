// Offers, invoices, confirmations, reference records, layouts, agents,
// guest-side lists, templates, payment plans and seasons in the data file.

#include "persistence/jsonpersistence.h"

#include <QJsonDocument>
#include <QTest>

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

static QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

static QJsonObject throughText(const QJsonObject &object)
{
    return parse(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

static const QDateTime stamp(int day, int hour = 9)
{
    return QDateTime(QDate(2024, 6, day), QTime(hour, 30, 15));
}

static ModelData everyField()
{
    ModelData c;

    OfferPosition op;
    op.id = 1;
    op.offer_number = QStringLiteral("AN-1");
    op.label = QStringLiteral("Übernachtung");
    op.amount_hundredths = 250;
    op.unit_price = 8990;
    op.vat_rate = 7;
    op.total_amount = 22475;
    op.position_id = 3;
    op.pos_number = 4;
    op.booking_type = 5;
    op.people_count = 2;
    op.date_from = QDate(2024, 7, 1);
    op.date_to = QDate(2024, 7, 3);
    op.print_line_bold = true;
    op.inclusive = true;
    op.room_name = QStringLiteral("101");
    Offer offer;
    offer.id = 10;
    offer.booking_id = 11;
    offer.offer_number = QStringLiteral("AN-1");
    offer.issue_date = stamp(1);
    offer.valid_until = stamp(15);
    offer.total_amount = 22475;
    offer.currency_code = QStringLiteral("CHF");
    offer.notes = QStringLiteral("Frühbucher");
    offer.is_accepted = true;
    offer.accepted_date = stamp(3);
    offer.created_at = stamp(1, 8);
    offer.status = 2;
    offer.positions << op << OfferPosition();
    offer.correspondence_language = QStringLiteral("en");
    offer.letter_layout_id = QStringLiteral("LAY-1");
    offer.recipient_name = QStringLiteral("Anna Müller");
    offer.recipient_address = QStringLiteral("Hauptstr. 1\n80331 München");
    c.offers << offer;

    InvoicePosition ip;
    ip.label = QStringLiteral("Frühstück");
    ip.amount = 3;
    ip.unit_price = 1250;
    ip.vat_rate = 19;
    ip.total_amount = 3750;
    ip.people_count = 2;
    ip.date_from = QDate(2024, 7, 1);
    ip.date_to = QDate(2024, 7, 4);
    InvoicePayment pay;
    pay.id = 1;
    pay.invoice_number = QStringLiteral("RE-7");
    pay.payment_date = stamp(20);
    pay.amount_cents = 1999;
    pay.payment_method_id = 3;
    pay.notes = QStringLiteral("Teilzahlung");
    Invoice inv;
    inv.id = 12;
    inv.booking_id = 11;
    inv.invoice_number = QStringLiteral("RE-7");
    inv.issue_date = stamp(4);
    inv.due_date = stamp(18);
    inv.total_amount = 3750;
    inv.paid_amount = 1999;
    inv.currency_code = QStringLiteral("USD");
    inv.is_paid = true;
    inv.paid_date = stamp(20);
    inv.is_down_payment = true;
    inv.storno_date = stamp(25);
    inv.zq_key = QStringLiteral("ZQ-99");
    inv.notes = QStringLiteral("Danke");
    inv.created_at = stamp(4, 8);
    inv.template_id = 13;
    inv.payment_method_id = 3;
    inv.positions << ip;
    inv.payments << pay;
    inv.commission_amount = 375;
    inv.dunning_fees = 500;
    inv.language = QStringLiteral("fr");
    inv.recipient_name = QStringLiteral("Firma X");
    inv.recipient_address = QStringLiteral("Rue 1");
    inv.dunning_level = 2;
    inv.last_reminder_date = stamp(22);
    inv.reminder_history << stamp(19) << stamp(22);
    c.invoices << inv;

    ConfirmationPosition cp;
    cp.id = 2;
    cp.confirmation_number = QStringLiteral("BE-3");
    cp.label = QStringLiteral("Zimmer");
    cp.amount_hundredths = 100;
    cp.unit_price = 10000;
    cp.vat_rate = 7;
    cp.total_amount = 10000;
    cp.date_from = QDate(2024, 7, 1);
    Confirmation conf;
    conf.id = 14;
    conf.booking_id = 11;
    conf.confirmation_number = QStringLiteral("BE-3");
    conf.issue_date = stamp(2);
    conf.notes = QStringLiteral("Wir freuen uns");
    conf.created_at = stamp(2, 7);
    conf.status = 1;
    conf.total_amount = 10000;
    conf.currency_code = QStringLiteral("GBP");
    conf.positions << cp;
    conf.correspondence_language = QStringLiteral("de");
    conf.letter_layout_id = QStringLiteral("LAY-2");
    conf.recipient_name = QStringLiteral("Anna");
    conf.recipient_address = QStringLiteral("Weg 2");
    c.confirmations << conf;

    BookingGroup group;
    group.id = 15;
    group.name = QStringLiteral("Hochzeit");
    group.description = QStringLiteral("Feier");
    group.group_type = QStringLiteral("event");
    group.contact_guest_id = 16;
    group.start_date = QDate(2024, 8, 1);
    group.end_date = QDate(2024, 8, 3);
    group.notes = QStringLiteral("Saal");
    group.created_at = stamp(5);
    group.updated_at = stamp(6);
    c.booking_groups << group;

    Package package;
    package.id = 17;
    package.name = QStringLiteral("Wellness");
    package.description = QStringLiteral("Sauna");
    package.base_price = 12050;
    package.duration_days = 3;
    package.is_active = false;
    package.valid_from = QDate(2024, 1, 1);
    package.valid_to = QDate(2024, 12, 31);
    package.created_at = stamp(7);
    package.updated_at = stamp(8);
    c.packages << package;

    c.booking_labels << BookingLabel{18, QStringLiteral("VIP"), QStringLiteral("#FF0000")};
    c.vat_rates << VatRate{19, QStringLiteral("Ermäßigt"), QStringLiteral("erm."), 7.0, true, true};

    CityTaxConfig tax;
    tax.city_name = QStringLiteral("Berlin");
    tax.amount = 7.5;
    tax.amount_type = QStringLiteral("fixed");
    tax.amount_source = QStringLiteral("gross_lodging");
    tax.amount_addition = QStringLiteral("included");
    tax.vat_applicable = false;
    tax.vat_rate_id = 19;
    tax.vat_addition = QStringLiteral("included");
    tax.placement = QStringLiteral("separate");
    tax.accounting_account = QStringLiteral("4711");
    c.city_tax_configs.insert(tax.city_name, tax);

    PaymentMethod method;
    method.id = 20;
    method.name = QStringLiteral("Kreditkarte");
    method.abbreviation = QStringLiteral("KK");
    method.is_active = false;
    method.is_default = true;
    method.sort_order = 4;
    method.created_at = stamp(9);
    method.updated_at = stamp(10);
    c.payment_methods << method;

    LetterLayout layout;
    layout.uid = 21;
    layout.id = QStringLiteral("LAY-1");
    layout.name = QStringLiteral("Briefpapier");
    layout.print_return_address = false;
    layout.preprinted_letter_paper = true;
    layout.preprinted_footer_height = 20;
    layout.preprinted_header_height = 40;
    layout.preprinted_header_height_unit = QStringLiteral("cm");
    layout.preprinted_footer_height_unit = QStringLiteral("in");
    layout.header_as_styled_text = true;
    layout.header_text = QStringLiteral("<b>Kopf</b>");
    layout.header_adjust_to_text = true;
    layout.header_text_print_all_pages = true;
    layout.header_text_is_language_dependent = true;
    layout.picture_align = QStringLiteral("right");
    layout.picture_print_all_pages = true;
    layout.picture_scale_value = 80;
    layout.picture_scale_slider_value = 70;
    layout.footer_text = QStringLiteral("Fuß");
    layout.footer_height = 15;
    layout.footer_height_unit = QStringLiteral("pt");
    layout.footer_text_print_all_pages = true;
    layout.footer_text_is_language_dependent = true;
    layout.address_field_justification = 2;
    layout.address_field_additional_spacing = 5;
    layout.address_field_additional_spacing_unit = QStringLiteral("cm");
    layout.address_field_width = 85;
    layout.address_field_width_unit = QStringLiteral("cm");
    layout.address_field_spacing_to_letter = 12;
    layout.created_at = stamp(11);
    layout.updated_at = stamp(12);
    c.letter_layouts << layout;

    DocumentDesign design;
    design.id = 22;
    design.name = QStringLiteral("Modern");
    design.is_default = true;
    design.primary_color = QStringLiteral("#000000");
    design.margin_left = 30;
    design.created_at = stamp(13);
    c.document_defaults << design;

    Agent agent;
    agent.id = 23;
    agent.name = QStringLiteral("Reisebüro");
    agent.company = QStringLiteral("Reise GmbH");
    agent.email = QStringLiteral("r@example.org");
    agent.phone = QStringLiteral("01");
    agent.commission_rate = 12.5;
    agent.address = QStringLiteral("Gasse 3");
    agent.city = QStringLiteral("Wien");
    agent.postal_code = QStringLiteral("1010");
    agent.country = QStringLiteral("AT");
    agent.notes = QStringLiteral("gut");
    agent.is_active = false;
    agent.created_at = stamp(14);
    c.agents << agent;

    BookingGuest bookingGuest;
    bookingGuest.id = 24;
    bookingGuest.booking_id = 11;
    bookingGuest.guest_id = 16;
    bookingGuest.is_main_guest = true;
    bookingGuest.check_in_date = QDate(2024, 7, 1);
    bookingGuest.check_out_date = QDate(2024, 7, 4);
    bookingGuest.notes = QStringLiteral("Kind");
    bookingGuest.created_at = stamp(15);
    c.booking_guests << bookingGuest;

    GuestGroup guestGroup;
    guestGroup.id = 25;
    guestGroup.name = QStringLiteral("Stammgäste");
    guestGroup.type = QStringLiteral("custom");
    guestGroup.icon = QStringLiteral("star");
    guestGroup.filter_criteria = QStringLiteral("bookings>3");
    guestGroup.sort_order = 2;
    guestGroup.created_at = stamp(16);
    guestGroup.updated_at = stamp(17);
    c.guest_groups << guestGroup;

    c.guest_communications << GuestCommunication{26, 16, QStringLiteral("email"), QStringLiteral("a@b.de"), true, stamp(18)};
    c.guest_notes << GuestNote{27, 16, stamp(19), QStringLiteral("Allergie"), QStringLiteral("admin"), stamp(19, 10)};
    c.guest_group_memberships.insert(GuestGroupMembership(16, 25), true);
    c.guest_group_memberships.insert(GuestGroupMembership(3, 25), true);

    InvoiceTemplate invoiceTemplate;
    invoiceTemplate.id = 28;
    invoiceTemplate.name = QStringLiteral("Standard");
    invoiceTemplate.language = QStringLiteral("de");
    invoiceTemplate.letter_layout_id = QStringLiteral("LAY-1");
    invoiceTemplate.design = QStringLiteral("Modern");
    invoiceTemplate.salutation = QStringLiteral("Hallo");
    invoiceTemplate.header_text = QStringLiteral("Kopf");
    invoiceTemplate.footer_text = QStringLiteral("Fuß");
    invoiceTemplate.begin_string = QStringLiteral("Anfang");
    invoiceTemplate.end_string = QStringLiteral("Ende");
    invoiceTemplate.payment_terms_string = QStringLiteral("14 Tage");
    invoiceTemplate.invoice_number_text = QStringLiteral("Nr. [NUMBER]");
    invoiceTemplate.invoice_date_text = QStringLiteral("Datum [DATE]");
    invoiceTemplate.header_description = QStringLiteral("Beschreibung");
    invoiceTemplate.header_people = QStringLiteral("Personen");
    invoiceTemplate.header_quantity = QStringLiteral("Menge");
    invoiceTemplate.header_unit_price = QStringLiteral("Einzel");
    invoiceTemplate.header_tax = QStringLiteral("MwSt");
    invoiceTemplate.header_total = QStringLiteral("Gesamt");
    invoiceTemplate.end_subtotal = QStringLiteral("Zwischensumme");
    invoiceTemplate.end_total = QStringLiteral("Summe");
    invoiceTemplate.tax_explanatory_text = QStringLiteral("enthält");
    invoiceTemplate.currency_symbol = QStringLiteral("€");
    invoiceTemplate.currency_format = QStringLiteral("%n %u");
    invoiceTemplate.currency_iso = QStringLiteral("EUR");
    invoiceTemplate.print_inclusive_extra_items = true;
    invoiceTemplate.print_flat_fee_extra_items = false;
    invoiceTemplate.print_bundle_equal_extra_items = true;
    invoiceTemplate.print_bundle_equal_logis = true;
    invoiceTemplate.with_round_function = true;
    invoiceTemplate.unit_price_decimal_places = 3;
    invoiceTemplate.address_format = QStringLiteral("DE");
    invoiceTemplate.giro_code_iban = QStringLiteral("DE00");
    invoiceTemplate.giro_code_bic = QStringLiteral("BIC");
    invoiceTemplate.giro_code_recipient = QStringLiteral("Hotel");
    invoiceTemplate.giro_code_purpose = QStringLiteral("[NUMBER]");
    invoiceTemplate.giro_code_show_in_payment_text = true;
    invoiceTemplate.giro_code_show_in_address_area = true;
    invoiceTemplate.giro_code_size = 120;
    invoiceTemplate.is_active = false;
    invoiceTemplate.created_at = stamp(20);
    invoiceTemplate.updated_at = stamp(21);
    c.invoice_templates << invoiceTemplate;

    EmailTemplate mail;
    mail.id = 29;
    mail.name = QStringLiteral("Bestätigung");
    mail.type = QStringLiteral("booking_confirmation");
    mail.subject = QStringLiteral("Ihre Buchung");
    mail.body = QStringLiteral("<p>Hallo</p>");
    mail.language = QStringLiteral("en");
    mail.is_default = true;
    mail.is_html = true;
    mail.is_active = false;
    mail.created_at = stamp(22);
    mail.updated_at = stamp(23);
    c.email_templates << mail;

    PaymentPlanEntry entry;
    entry.id = 1;
    entry.invoice_id = 12;
    entry.due_date = QDate(2024, 9, 1);
    entry.amount_cents = 3333;
    entry.is_paid = true;
    entry.paid_date = stamp(24);
    entry.payment_method_id = 20;
    entry.notes = QStringLiteral("erste Rate");
    entry.created_at = stamp(24, 8);
    PaymentPlan plan;
    plan.id = 30;
    plan.invoice_id = 12;
    plan.name = QStringLiteral("Raten");
    plan.total_installments = 3;
    plan.entries << entry << PaymentPlanEntry();
    plan.is_active = false;
    plan.created_at = stamp(25);
    plan.updated_at = stamp(26);
    c.payment_plans << plan;

    SeasonalPrice season;
    season.id = 1;
    season.room_type_id = 2;
    season.name = QStringLiteral("Sommer");
    season.start_date = QDate(2024, 6, 1);
    season.end_date = QDate(2024, 8, 31);
    season.price = 9900;
    season.weekend_price = 11900;
    season.min_nights = 3;
    season.notes = QStringLiteral("Hochsaison");
    season.is_active = false;
    c.seasonal_prices << season;
    c.has_seasonal_prices = true;
    return c;
}

void TestJsonPersistenceDocuments::everyFieldRoundTrip()
{
    const ModelData before = everyField();
    const ModelData after = JsonPersistence::contentFromJson(throughText(JsonPersistence::contentToJson(before)));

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
    QVERIFY(after.has_seasonal_prices);
    QVERIFY(after.seasonal_prices == before.seasonal_prices);
}

void TestJsonPersistenceDocuments::invoiceMembersLeftOut()
{
    Invoice invoice;
    invoice.reminder_history << QDateTime() << QDateTime();
    const QJsonObject o = JsonPersistence::invoiceToJson(invoice);
    for (const char *key : {"paid_date", "storno_date", "zq_key", "last_reminder_date", "reminder_history"})
        QVERIFY2(!o.contains(QLatin1String(key)), key);
    QCOMPARE(o.value(QStringLiteral("issue_date")), QJsonValue(QString()));
    QCOMPARE(o.value(QStringLiteral("created_at")), QJsonValue(QString()));
    QVERIFY(!o.contains(QStringLiteral("updated_at")));

    InvoicePosition line;
    invoice.positions << line;
    const QJsonObject lineObject =
        JsonPersistence::invoiceToJson(invoice).value(QStringLiteral("positions")).toArray().at(0).toObject();
    QCOMPARE(lineObject.keys(), (QStringList{QStringLiteral("amount"), QStringLiteral("label"),
                                             QStringLiteral("people_count"), QStringLiteral("total_amount"),
                                             QStringLiteral("unit_price"), QStringLiteral("vat_rate")}));
}

void TestJsonPersistenceDocuments::offerDatesWrittenAsEmptyText()
{
    const QJsonObject o = JsonPersistence::offerToJson(Offer());
    for (const char *key : {"issue_date", "valid_until", "accepted_date", "created_at"})
        QCOMPARE(o.value(QLatin1String(key)), QJsonValue(QString()));
    QVERIFY(JsonPersistence::offerFromJson(o) == Offer());
    for (const char *key : {"design", "begin_string", "end_string"})
        QVERIFY(!o.contains(QLatin1String(key)));

    const QJsonObject group = JsonPersistence::bookingGroupToJson(BookingGroup());
    QCOMPARE(group.value(QStringLiteral("start_date")), QJsonValue(QString()));
    QCOMPARE(group.value(QStringLiteral("end_date")), QJsonValue(QString()));
    QVERIFY(JsonPersistence::bookingGroupFromJson(group) == BookingGroup());
}

void TestJsonPersistenceDocuments::documentReadings()
{
    QCOMPARE(JsonPersistence::offerFromJson(parse(R"({"currency_code":""})")).currency_code, QStringLiteral("EUR"));
    QCOMPARE(JsonPersistence::confirmationFromJson(parse("{}")).currency_code, QStringLiteral("EUR"));
    QCOMPARE(JsonPersistence::invoiceFromJson(parse(R"({"currency_code":5})")).currency_code, QStringLiteral("EUR"));
    QCOMPARE(JsonPersistence::invoiceFromJson(parse(R"({"correspondence_language":"en"})")).language,
             QStringLiteral("en"));
    QCOMPARE(JsonPersistence::invoiceFromJson(parse(R"({"language":"fr","correspondence_language":"en"})")).language,
             QStringLiteral("fr"));

    const Invoice money = JsonPersistence::invoiceFromJson(parse(R"({"total_amount":19.99,"paid_amount":"19,99"})"));
    QCOMPARE(money.total_amount, qint64(1999));
    QCOMPARE(money.paid_amount, qint64(1999));
    QCOMPARE(JsonPersistence::invoiceToJson(money).value(QStringLiteral("total_amount")).toDouble(), 19.99);

    const Offer offer = JsonPersistence::offerFromJson(parse(R"({"positions":[{"amount":1.5},7]})"));
    QCOMPARE(offer.positions.size(), 2);
    QCOMPARE(offer.positions.at(0).amount_hundredths, qint64(150));
    QVERIFY(offer.positions.at(1) == OfferPosition());
    QCOMPARE(JsonPersistence::offerToJson(offer).value(QStringLiteral("positions")).toArray().at(0).toObject()
                 .value(QStringLiteral("amount")).toDouble(),
             1.5);

    // A payment on an invoice keeps its defaults for what the file does not hold.
    const Invoice withPayment = JsonPersistence::invoiceFromJson(parse(R"({"payments":[{"amount":5}]})"));
    QCOMPARE(withPayment.payments.value(0).status, 1);
    QCOMPARE(withPayment.payments.value(0).amount_cents, qint64(500));
}

void TestJsonPersistenceDocuments::reminderHistory()
{
    Invoice invoice;
    invoice.reminder_history << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)) << QDateTime();
    const QJsonObject o = JsonPersistence::invoiceToJson(invoice);
    QCOMPARE(o.value(QStringLiteral("reminder_history")).toArray().size(), 1);

    const Invoice read =
        JsonPersistence::invoiceFromJson(parse(R"({"reminder_history":["kein Datum",5,"2024-01-02T03:04:05"]})"));
    QCOMPARE(read.reminder_history.size(), 3);
    QVERIFY(!read.reminder_history.at(0).isValid());
    QVERIFY(!read.reminder_history.at(1).isValid());
    QCOMPARE(read.reminder_history.at(2), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

void TestJsonPersistenceDocuments::invoiceLineQuantity_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("quantity");
    QTest::newRow("missing") << QByteArray("{}") << 0;
    QTest::newRow("fraction") << QByteArray(R"({"amount":2.9})") << 2;
    QTest::newRow("negative fraction") << QByteArray(R"({"amount":-2.9})") << -2;
    QTest::newRow("comma text") << QByteArray(R"({"amount":"3,5"})") << 3;
    QTest::newRow("huge") << QByteArray(R"({"amount":1e12})") << 0;
    QTest::newRow("not an object") << QByteArray("4") << 0;
}

void TestJsonPersistenceDocuments::invoiceLineQuantity()
{
    QFETCH(QByteArray, line);
    QFETCH(int, quantity);
    const Invoice invoice = JsonPersistence::invoiceFromJson(parse("{\"positions\":[" + line + "]}"));
    QCOMPARE(invoice.positions.size(), 1);
    QCOMPARE(invoice.positions.at(0).amount, quantity);
}

void TestJsonPersistenceDocuments::letterLayouts()
{
    ModelData c;
    LetterLayout kept;
    kept.uid = 1;
    kept.footer_height_unit.clear();
    LetterLayout gone;
    gone.uid = 2;
    gone.deleted = true;
    c.letter_layouts << kept << gone;
    const QJsonObject root = JsonPersistence::contentToJson(c);
    const QJsonArray written = root.value(QStringLiteral("letter_layouts")).toArray();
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
    QCOMPARE(flagged.letter_layouts.at(0).preprinted_header_height_unit, QStringLiteral("mm"));
    QCOMPARE(flagged.letter_layouts.at(0).picture_scale_value, 100);
    QVERIFY(JsonPersistence::contentToJson(flagged).value(QStringLiteral("letter_layouts")).toArray().isEmpty());

    // Agents write a missing creation time as "", payment methods leave it out.
    QCOMPARE(JsonPersistence::agentToJson(Agent()).value(QStringLiteral("created_at")), QJsonValue(QString()));
    QVERIFY(!JsonPersistence::paymentMethodToJson(PaymentMethod()).contains(QStringLiteral("created_at")));
    QCOMPARE(JsonPersistence::agentFromJson(parse(R"({"commission_rate":"7,5"})")).commission_rate, 7.5);

    const ModelData designs = JsonPersistence::contentFromJson(parse(R"({"document_defaults":["x"]})"));
    QCOMPARE(designs.document_defaults.size(), 1);
    QVERIFY(designs.document_defaults.at(0) == DocumentDesign());
}

void TestJsonPersistenceDocuments::cityTaxConfigs()
{
    QMap<QString, CityTaxConfig> map;
    map.insert(QStringLiteral("old"), CityTaxConfig());
    cityTaxConfigsFromJson(parse(R"({"a":[{"city_name":"Köln","amount":1},{"city_name":"Köln","amount":2},
        {"amount":3},{"city_name":""},{"city_name":"Bonn"},{"city_name":"bonn"}]})")
                               .value(QStringLiteral("a"))
                               .toArray(),
                           map);
    QCOMPARE(map.keys(), (QStringList{QStringLiteral("Bonn"), QStringLiteral("Köln"), QStringLiteral("bonn")}));
    QCOMPARE(map.value(QStringLiteral("Köln")).amount, 2.0);
    const CityTaxConfig bare = map.value(QStringLiteral("Bonn"));
    QCOMPARE(bare.amount, 0.0);
    QCOMPARE(bare.amount_type, QString());
    QCOMPARE(bare.accounting_account, QString());
    QVERIFY(bare.vat_applicable);

    const QJsonArray written = cityTaxConfigsToJson(map);
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(0).toObject().value(QStringLiteral("city_name")).toString(), QStringLiteral("Bonn"));
    QCOMPARE(written.at(2).toObject().value(QStringLiteral("city_name")).toString(), QStringLiteral("bonn"));
    QCOMPARE(written.at(0).toObject().size(), 10);
}

void TestJsonPersistenceDocuments::packagesAndRates()
{
    const Package defaults = JsonPersistence::packageFromJson(QJsonObject());
    QCOMPARE(defaults.duration_days, 1);
    QVERIFY(defaults.is_active);
    QCOMPARE(JsonPersistence::packageFromJson(parse(R"({"duration_days":0})")).duration_days, 0);
    QCOMPARE(JsonPersistence::packageFromJson(parse(R"({"duration_days":2.5})")).duration_days, 0);
    QCOMPARE(JsonPersistence::packageFromJson(parse(R"({"base_price":120.5})")).base_price, qint64(12050));
    QCOMPARE(JsonPersistence::vatRateFromJson(parse(R"({"rate":7})")).rate, 7.0);

    const QJsonObject empty = JsonPersistence::contentToJson(ModelData());
    for (const char *key : {"booking_groups", "packages", "booking_labels", "vat_rates", "city_tax_configs"})
        QCOMPARE(empty.value(QLatin1String(key)), QJsonValue(QJsonArray()));
}

void TestJsonPersistenceDocuments::memberships()
{
    const GuestGroupMemberships read = JsonPersistence::membershipsFromJson(
        parse(R"({"m":[{"guest_id":5,"group_id":0},{"guest_id":5,"group_id":2},{"guest_id":5,"group_id":2},
                  {"guest_id":3,"group_id":9},{"guest_id":-1,"group_id":4},"x"]})")
            .value(QStringLiteral("m"))
            .toArray());
    QCOMPARE(read.size(), 2);
    const QJsonArray written = JsonPersistence::membershipsToJson(read);
    QCOMPARE(written.at(0).toObject(), parse(R"({"guest_id":3,"group_id":9})"));
    QCOMPARE(written.at(1).toObject(), parse(R"({"guest_id":5,"group_id":2})"));
}

void TestJsonPersistenceDocuments::templateDefaults()
{
    const InvoiceTemplate t = JsonPersistence::invoiceTemplateFromJson(QJsonObject());
    QVERIFY(t.name.isEmpty());
    QVERIFY(t.print_flat_fee_extra_items);
    QVERIFY(!t.print_inclusive_extra_items);
    QCOMPARE(t.unit_price_decimal_places, 2);
    QVERIFY(t.is_active);
    QCOMPARE(JsonPersistence::invoiceTemplateFromJson(parse(R"({"unit_price_decimal_places":"4"})"))
                 .unit_price_decimal_places,
             4);
    QCOMPARE(JsonPersistence::invoiceTemplateToJson(InvoiceTemplate()).size(), 40);

    QCOMPARE(JsonPersistence::emailTemplateFromJson(QJsonObject()).language, QString());
    QVERIFY(JsonPersistence::emailTemplateFromJson(QJsonObject()).is_active);
    QVERIFY(!JsonPersistence::emailTemplateToJson(EmailTemplate()).contains(QStringLiteral("created_at")));

    const QJsonObject guest = JsonPersistence::bookingGuestToJson(BookingGuest());
    QCOMPARE(guest.value(QStringLiteral("check_in_date")), QJsonValue(QString()));
    QCOMPARE(guest.value(QStringLiteral("check_out_date")), QJsonValue(QString()));
    QVERIFY(JsonPersistence::bookingGuestFromJson(guest) == BookingGuest());
}

void TestJsonPersistenceDocuments::planEntries()
{
    const PaymentPlan plan = JsonPersistence::paymentPlanFromJson(
        parse(R"({"entries":[{"amount":33.33},{"amount":"33,33"},{"due_date":""}]})"));
    QCOMPARE(plan.total_installments, 1);
    QCOMPARE(plan.entries.size(), 3);
    QCOMPARE(plan.entries.at(0).amount_cents, qint64(3333));
    QCOMPARE(plan.entries.at(1).amount_cents, qint64(3333));
    QVERIFY(!plan.entries.at(2).due_date.isValid());
    QVERIFY(JsonPersistence::paymentPlanFromJson(QJsonObject()).entries.isEmpty());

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
    QVERIFY(!c.has_seasonal_prices);

    // All 52 members of the file plus the seasons, always written.
    const QJsonObject written = JsonPersistence::contentToJson(ModelData());
    QCOMPARE(written.size(), 53);
    QCOMPARE(written.keys().first(), QStringLiteral("accounting_export_settings"));
    QCOMPARE(written.keys().last(), QStringLiteral("vat_rates"));
}

QTEST_GUILESS_MAIN(TestJsonPersistenceDocuments)
#include "TestJsonPersistenceDocuments.moc"
