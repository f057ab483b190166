#include "storage/sqlitetables.h"

using namespace ColumnKind;

namespace {

constexpr const char *Key = "PRIMARY KEY";

// A table of one record list: its further members, then the row's place in
// the list. The rows are read in stored order and put in list order in
// memory, which is cheaper than a sort inside SQLite.
template<typename R>
Table<R> listTable(const char *name, Columns<R> &columns)
{
    columns.rest().placed("list_index", "INTEGER", [](const RowPlace &p) { return p.index; });
    Table<R> table;
    table.name = QString::fromLatin1(name);
    table.columns = columns.take();
    return table;
}

// A table of the lines of records: keyed by the owner's id and the line's
// place, so lines of two owners never replace each other.
template<typename R>
Table<R> childTable(const char *name, const char *owner, Columns<R> &columns)
{
    Table<R> table = listTable(name, columns);
    table.key = QStringLiteral("PRIMARY KEY (%1, list_index)").arg(QLatin1String(owner));
    table.orderBy = QStringLiteral("%1, list_index").arg(QLatin1String(owner));
    return table;
}

int ownerId(const RowPlace &place) { return place.ownerId; }

} // namespace

namespace SqliteTables {

QString version() { return QStringLiteral("2"); }

const Table<RoomType> &roomTypes()
{
    static const Table<RoomType> table = [] {
        Columns<RoomType> c;
        // The other columns follow the field table, by its keys.
        c.add<Int>("id", &RoomType::id, Key);
        return listTable("room_types", c);
    }();
    return table;
}

const Table<Property> &properties()
{
    static const Table<Property> table = [] {
        Columns<Property> c;
        c.add<Int>("id", &Property::id, Key)
            .add<Text>("name", &Property::name)
            .add<Text>("color", &Property::color)
            .add<Text>("timezone", &Property::timezone)
            .add<Time>("check_in_from", &Property::check_in_from)
            .add<Time>("check_out_until", &Property::check_out_until);
        // The columns after the check-out time follow the field table.
        return listTable("properties", c);
    }();
    return table;
}

const Table<Room> &rooms()
{
    static const Table<Room> table = [] {
        Columns<Room> c;
        // The other columns follow the field table, by its keys.
        c.add<Int>("id", &Room::id, Key);
        return listTable("rooms", c);
    }();
    return table;
}

const Table<Guest> &guests()
{
    static const Table<Guest> table = [] {
        Columns<Guest> c;
        // The other columns follow the guest's field table, by its keys.
        c.add<Int>("id", &Guest::id, Key);
        return listTable("guests", c);
    }();
    return table;
}

const Table<Booking> &bookings()
{
    static const Table<Booking> table = [] {
        Columns<Booking> c;
        // The other columns follow the field table, in its SQLite order.
        c.add<Int>("id", &Booking::id, Key);
        return listTable("bookings", c);
    }();
    return table;
}

const Table<Payment> &payments()
{
    static const Table<Payment> table = [] {
        Columns<Payment> c;
        c.add<Int>("id", &Payment::id, Key)
            .add<Int>("booking_id", &Payment::booking_id)
            .add<DateTime>("payment_date", &Payment::payment_date)
            .add<Euros>("amount", &Payment::amount_cents)
            .add<Text>("method", &Payment::method)
            .add<Text>("notes", &Payment::notes);
        return listTable("payments", c);
    }();
    return table;
}

const Table<Service> &services()
{
    static const Table<Service> table = [] {
        // A global service keeps booking id 0 in the file, whatever it holds.
        Column<Service> booking;
        booking.name = QStringLiteral("booking_id");
        booking.declaration = QStringLiteral("INTEGER");
        booking.bind = [](const Service &s, const RowPlace &p, BoundValue &out) { out.setInteger(p.global ? 0 : s.booking_id); };
        booking.read = [](Service &s, const QVariant &v) { s.booking_id = v.toInt(); };
        booking.offset = memberOffset<Service>(&Service::booking_id);

        Columns<Service> c;
        c.add<Int>("id", &Service::id)
            .custom(booking)
            .add<Date>("from_date", &Service::from_date)
            .add<Date>("to_date", &Service::to_date)
            .add<Euros>("unit_price", &Service::unit_price)
            .add<Text>("price_unit", &Service::price_unit)
            .add<Text>("description", &Service::description)
            .add<Euros>("discount_amount", &Service::discount_amount)
            .add<Int>("quantity", &Service::quantity)
            .add<Number>("vat_rate", &Service::vat_rate)
            .add<Text>("category", &Service::category)
            .placed("is_global", "INTEGER DEFAULT 0", [](const RowPlace &p) { return p.global ? 1 : 0; });
        // An extra and a global service of one id are two rows.
        Table<Service> t = listTable("services", c);
        t.key = QStringLiteral("PRIMARY KEY (is_global, booking_id, list_index)");
        t.orderBy = QStringLiteral("is_global, list_index");
        return t;
    }();
    return table;
}

const Table<Correspondence> &correspondences()
{
    static const Table<Correspondence> table = [] {
        Columns<Correspondence> c;
        c.add<Int>("id", &Correspondence::id, Key)
            .add<Int>("booking_id", &Correspondence::booking_id)
            .add<Text>("type", &Correspondence::type)
            .add<Text>("subject", &Correspondence::subject)
            .add<Text>("content", &Correspondence::content)
            .add<DateTime>("date", &Correspondence::date)
            .add<Number>("amount", &Correspondence::amount)
            .add<Text>("status", &Correspondence::status);
        return listTable("correspondences", c);
    }();
    return table;
}

const Table<Offer> &offers()
{
    static const Table<Offer> table = [] {
        Columns<Offer> c;
        c.add<Int>("id", &Offer::id, Key)
            .add<Int>("booking_id", &Offer::booking_id)
            .add<Text>("offer_number", &Offer::offer_number)
            .add<DateTime>("issue_date", &Offer::issue_date)
            .add<DateTime>("expiry_date", &Offer::valid_until)
            .add<Euros>("total_amount", &Offer::total_amount)
            .add<Flag>("is_accepted", &Offer::is_accepted)
            .add<Text>("notes", &Offer::notes)
            .add<DateTime>("created_at", &Offer::created_at)
            .blank("updated_at", "TEXT");
        return listTable("offers", c);
    }();
    return table;
}

const Table<Invoice> &invoices()
{
    static const Table<Invoice> table = [] {
        Columns<Invoice> c;
        // The other columns follow the field table, in its SQLite order.
        c.add<Int>("id", &Invoice::id, Key).elsewhere(&Invoice::positions).elsewhere(&Invoice::payments);
        return listTable("invoices", c);
    }();
    return table;
}

const Table<InvoicePosition> &invoicePositions()
{
    static const Table<InvoicePosition> table = [] {
        using P = InvoicePosition;
        Columns<P> c;
        c.add<Int>("id", &P::id)
            .placed("invoice_id", "INTEGER", ownerId)
            .add<Text>("invoice_number", &P::invoice_number)
            .add<Text>("label", &P::label)
            .add<Quantity>("amount", &P::amount)
            .add<Euros>("unit_price", &P::unit_price)
            .add<Number>("vat_rate", &P::vat_rate)
            .add<Euros>("total_amount", &P::total_amount)
            .add<Int>("position_id", &P::position_id)
            .add<Int>("pos_number", &P::pos_number)
            .add<Int>("booking_type", &P::booking_type)
            .add<Int>("booking_type_id", &P::booking_type_id)
            .add<Int>("zl_row_id", &P::zl_row_id)
            .add<Int>("belongs_to_pos_number", &P::belongs_to_pos_number)
            .add<Int>("people_count", &P::people_count)
            .add<Flag>("inclusive", &P::inclusive)
            .add<Flag>("flat_fee", &P::flat_fee)
            .add<Int>("account", &P::account)
            .add<Int>("rentable_unit_id", &P::rentable_unit_id)
            .add<Int>("object_id", &P::object_id)
            .add<Date>("date_from", &P::date_from)
            .add<Date>("date_to", &P::date_to)
            .add<Euros>("original_price_for_price_label", &P::original_price_for_price_label)
            .add<Euros>("inclusive_unit_price", &P::inclusive_unit_price)
            .add<Euros>("inclusive_total_price", &P::inclusive_total_price)
            .add<Flag>("item_print_line_bold", &P::item_print_line_bold);
        return childTable("invoice_positions", "invoice_id", c);
    }();
    return table;
}

const Table<InvoicePayment> &invoicePayments()
{
    static const Table<InvoicePayment> table = [] {
        using P = InvoicePayment;
        Columns<P> c;
        c.add<Int>("id", &P::id)
            .placed("invoice_id", "INTEGER", ownerId)
            .add<Text>("invoice_number", &P::invoice_number)
            .add<DateTime>("payment_date", &P::payment_date)
            .add<Euros>("amount", &P::amount_cents)
            .add<Int>("payment_method_id", &P::payment_method_id)
            .add<Int>("financial_account", &P::financial_account)
            .add<Text>("notes", &P::notes)
            .add<Flag>("exported_for_bookkeeping", &P::exported_for_bookkeeping)
            .add<Euros>("paid_overdue_fines", &P::paid_overdue_fines)
            .add<Int>("dunning_account", &P::dunning_account)
            .add<Int>("status", &P::status);
        return childTable("invoice_payments", "invoice_id", c);
    }();
    return table;
}

const Table<Confirmation> &confirmations()
{
    static const Table<Confirmation> table = [] {
        Columns<Confirmation> c;
        c.add<Int>("id", &Confirmation::id, Key)
            .add<Int>("booking_id", &Confirmation::booking_id)
            .add<Text>("confirmation_number", &Confirmation::confirmation_number)
            .add<DateTime>("issue_date", &Confirmation::issue_date)
            .add<Text>("language", &Confirmation::correspondence_language)
            .add<Text>("notes", &Confirmation::notes)
            .add<DateTime>("created_at", &Confirmation::created_at)
            .blank("updated_at", "TEXT")
            .elsewhere(&Confirmation::positions);
        return listTable("confirmations", c);
    }();
    return table;
}

const Table<ConfirmationPosition> &confirmationPositions()
{
    static const Table<ConfirmationPosition> table = [] {
        using P = ConfirmationPosition;
        Columns<P> c;
        c.add<Int>("id", &P::id)
            .placed("confirmation_id", "INTEGER", ownerId)
            .add<Text>("description", &P::label)
            .add<Date>("date_from", &P::date_from)
            .add<Date>("date_to", &P::date_to)
            .add<Euros>("unit_price", &P::unit_price)
            .add<Euros>("quantity", &P::amount_hundredths)
            .add<Number>("vat_rate", &P::vat_rate)
            .add<Euros>("total", &P::total_amount);
        return childTable("confirmation_positions", "confirmation_id", c);
    }();
    return table;
}

const Table<BookingGroup> &bookingGroups()
{
    static const Table<BookingGroup> table = [] {
        using G = BookingGroup;
        Columns<G> c;
        c.add<Int>("id", &G::id, Key)
            .add<Text>("name", &G::name)
            .add<Text>("description", &G::description)
            .add<Text>("group_type", &G::group_type)
            .add<Int>("contact_guest_id", &G::contact_guest_id)
            .add<Date>("start_date", &G::start_date)
            .add<Date>("end_date", &G::end_date)
            .add<Text>("notes", &G::notes)
            .add<DateTime>("created_at", &G::created_at)
            .add<DateTime>("updated_at", &G::updated_at);
        return listTable("booking_groups", c);
    }();
    return table;
}

const Table<Package> &packages()
{
    static const Table<Package> table = [] {
        Columns<Package> c;
        c.add<Int>("id", &Package::id, Key)
            .add<Text>("name", &Package::name)
            .add<Text>("description", &Package::description)
            .add<Euros>("base_price", &Package::base_price)
            .add<Int>("duration_days", &Package::duration_days)
            .add<Flag>("is_active", &Package::is_active)
            .add<Date>("valid_from", &Package::valid_from)
            .add<Date>("valid_to", &Package::valid_to)
            .add<DateTime>("created_at", &Package::created_at)
            .add<DateTime>("updated_at", &Package::updated_at);
        return listTable("packages", c);
    }();
    return table;
}

const Table<BookingLabel> &bookingLabels()
{
    static const Table<BookingLabel> table = [] {
        Columns<BookingLabel> c;
        c.add<Int>("id", &BookingLabel::id, Key)
            .add<Text>("name", &BookingLabel::name)
            .add<Text>("color", &BookingLabel::color);
        return listTable("booking_labels", c);
    }();
    return table;
}

const Table<VatRate> &vatRates()
{
    static const Table<VatRate> table = [] {
        Columns<VatRate> c;
        c.add<Int>("id", &VatRate::id, Key)
            .add<Text>("name", &VatRate::name)
            .add<Text>("abbreviation", &VatRate::abbreviation)
            .add<Number>("rate", &VatRate::rate)
            .add<Flag>("is_default", &VatRate::is_default)
            .add<Flag>("is_locked", &VatRate::is_locked);
        return listTable("vat_rates", c);
    }();
    return table;
}

const Table<CityTaxConfig> &cityTaxConfigs()
{
    static const Table<CityTaxConfig> table = [] {
        using C = CityTaxConfig;
        Columns<C> c;
        c.add<Text>("city_name", &C::city_name, Key)
            .add<Number>("amount", &C::amount)
            .add<Text>("amount_type", &C::amount_type)
            .add<Text>("amount_source", &C::amount_source)
            .add<Text>("amount_addition", &C::amount_addition)
            .add<Flag>("vat_applicable", &C::vat_applicable)
            .add<Int>("vat_rate_id", &C::vat_rate_id)
            .add<Text>("vat_addition", &C::vat_addition)
            .add<Text>("placement", &C::placement)
            .add<Text>("accounting_account", &C::accounting_account)
            .rest();
        // A map by city name: its key orders it.
        Table<C> t;
        t.name = QStringLiteral("city_tax_configs");
        t.columns = c.take();
        return t;
    }();
    return table;
}

const Table<PaymentMethod> &paymentMethods()
{
    static const Table<PaymentMethod> table = [] {
        using M = PaymentMethod;
        Columns<M> c;
        c.add<Int>("id", &M::id, Key)
            .add<Text>("name", &M::name)
            .add<Text>("abbreviation", &M::abbreviation)
            .add<Flag>("is_active", &M::is_active)
            .add<Flag>("is_default", &M::is_default)
            .add<Int>("sort_order", &M::sort_order)
            .add<DateTime>("created_at", &M::created_at)
            .add<DateTime>("updated_at", &M::updated_at);
        return listTable("payment_methods", c);
    }();
    return table;
}

const Table<BookingGuest> &bookingGuests()
{
    static const Table<BookingGuest> table = [] {
        using B = BookingGuest;
        Columns<B> c;
        c.add<Int>("id", &B::id, Key)
            .add<Int>("booking_id", &B::booking_id)
            .add<Int>("guest_id", &B::guest_id)
            .add<Flag>("is_main_guest", &B::is_main_guest)
            .add<Date>("check_in_date", &B::check_in_date)
            .add<Date>("check_out_date", &B::check_out_date)
            .add<Text>("notes", &B::notes)
            .add<DateTime>("created_at", &B::created_at);
        return listTable("booking_guests", c);
    }();
    return table;
}

const Table<Agent> &agents()
{
    static const Table<Agent> table = [] {
        Columns<Agent> c;
        c.add<Int>("id", &Agent::id, Key)
            .add<Text>("name", &Agent::name)
            .add<Text>("company", &Agent::company)
            .add<Text>("email", &Agent::email)
            .add<Text>("phone", &Agent::phone)
            .add<Number>("commission_rate", &Agent::commission_rate)
            .add<Text>("address", &Agent::address)
            .add<Text>("city", &Agent::city)
            .add<Text>("postal_code", &Agent::postal_code)
            .add<Text>("country", &Agent::country)
            .add<Text>("notes", &Agent::notes)
            .add<Flag>("is_active", &Agent::is_active)
            .add<DateTime>("created_at", &Agent::created_at);
        return listTable("agents", c);
    }();
    return table;
}

const Table<InvoiceTemplate> &invoiceTemplates()
{
    static const Table<InvoiceTemplate> table = [] {
        using T = InvoiceTemplate;
        Columns<T> c;
        c.add<Int>("id", &T::id, Key)
            .add<Text>("name", &T::name)
            .add<Text>("language", &T::language)
            .add<Text>("letter_layout_id", &T::letter_layout_id)
            .add<Text>("design", &T::design)
            .add<Text>("salutation", &T::salutation)
            .add<Text>("header_text", &T::header_text)
            .add<Text>("footer_text", &T::footer_text)
            .add<Text>("begin_string", &T::begin_string)
            .add<Text>("end_string", &T::end_string)
            .add<Text>("payment_terms_string", &T::payment_terms_string)
            .add<Text>("invoice_number_text", &T::invoice_number_text)
            .add<Text>("invoice_date_text", &T::invoice_date_text)
            .add<Text>("header_description", &T::header_description)
            .add<Text>("header_people", &T::header_people)
            .add<Text>("header_quantity", &T::header_quantity)
            .add<Text>("header_unit_price", &T::header_unit_price)
            .add<Text>("header_tax", &T::header_tax)
            .add<Text>("header_total", &T::header_total)
            .add<Text>("end_subtotal", &T::end_subtotal)
            .add<Text>("end_total", &T::end_total)
            .add<Text>("tax_explanatory_text", &T::tax_explanatory_text)
            .add<Text>("currency_symbol", &T::currency_symbol)
            .add<Text>("currency_format", &T::currency_format)
            .add<Text>("currency_iso", &T::currency_iso)
            .add<Flag>("is_active", &T::is_active)
            .blank("is_default", "INTEGER")
            .add<DateTime>("created_at", &T::created_at)
            .add<DateTime>("updated_at", &T::updated_at);
        return listTable("invoice_templates", c);
    }();
    return table;
}

const Table<EmailTemplate> &emailTemplates()
{
    static const Table<EmailTemplate> table = [] {
        using T = EmailTemplate;
        Columns<T> c;
        c.add<Int>("id", &T::id, Key)
            .add<Text>("name", &T::name)
            .add<Text>("type", &T::type)
            .add<Text>("subject", &T::subject)
            .add<Text>("body", &T::body)
            .add<Text>("language", &T::language)
            .add<Flag>("is_default", &T::is_default)
            .add<Flag>("is_html", &T::is_html)
            .add<Flag>("is_active", &T::is_active)
            .add<DateTime>("created_at", &T::created_at)
            .add<DateTime>("updated_at", &T::updated_at);
        return listTable("email_templates", c);
    }();
    return table;
}

const Table<LetterLayout> &letterLayouts()
{
    static const Table<LetterLayout> table = [] {
        using L = LetterLayout;
        Columns<L> c;
        c.add<Int>("uid", &L::uid, Key)
            .add<Text>("id", &L::id)
            .add<Text>("name", &L::name)
            .add<Flag>("print_return_address", &L::print_return_address)
            .add<Flag>("preprinted_letter_paper", &L::preprinted_letter_paper)
            .add<Int>("preprinted_footer_height", &L::preprinted_footer_height)
            .add<Int>("preprinted_header_height", &L::preprinted_header_height)
            .add<Text>("preprinted_header_height_unit", &L::preprinted_header_height_unit)
            .add<Text>("preprinted_footer_height_unit", &L::preprinted_footer_height_unit)
            .add<Flag>("header_as_styled_text", &L::header_as_styled_text)
            .add<Text>("header_text", &L::header_text)
            .add<Flag>("header_adjust_to_text", &L::header_adjust_to_text)
            .add<Flag>("header_text_print_all_pages", &L::header_text_print_all_pages)
            .add<Flag>("header_text_is_language_dependent", &L::header_text_is_language_dependent);
        return listTable("letter_layouts", c);
    }();
    return table;
}

const Table<GuestGroup> &guestGroups()
{
    static const Table<GuestGroup> table = [] {
        using G = GuestGroup;
        Columns<G> c;
        c.add<Int>("id", &G::id, Key)
            .add<Text>("name", &G::name)
            .add<Text>("type", &G::type)
            .add<Text>("icon", &G::icon)
            .add<Text>("filter_criteria", &G::filter_criteria)
            .add<Int>("sort_order", &G::sort_order)
            .add<DateTime>("created_at", &G::created_at)
            .add<DateTime>("updated_at", &G::updated_at);
        return listTable("guest_groups", c);
    }();
    return table;
}

const Table<GuestCommunication> &guestCommunications()
{
    static const Table<GuestCommunication> table = [] {
        using G = GuestCommunication;
        Columns<G> c;
        c.add<Int>("id", &G::id, Key)
            .add<Int>("guest_id", &G::guest_id)
            .add<Text>("type", &G::type)
            .add<Text>("value", &G::value)
            .add<Flag>("is_primary", &G::is_primary)
            .add<DateTime>("created_at", &G::created_at);
        return listTable("guest_communications", c);
    }();
    return table;
}

const Table<GuestNote> &guestNotes()
{
    static const Table<GuestNote> table = [] {
        using G = GuestNote;
        Columns<G> c;
        c.add<Int>("id", &G::id, Key)
            .add<Int>("guest_id", &G::guest_id)
            .add<DateTime>("date", &G::date)
            .add<Text>("content", &G::content)
            .add<Text>("author", &G::author)
            .add<DateTime>("created_at", &G::created_at);
        return listTable("guest_notes", c);
    }();
    return table;
}

const Table<GuestGroupMembership> &guestGroupMemberships()
{
    static const Table<GuestGroupMembership> table = [] {
        using M = GuestGroupMembership;
        Columns<M> c;
        c.add<Int>("guest_id", &M::guest_id).add<Int>("group_id", &M::group_id);
        Table<M> t;
        t.name = QStringLiteral("guest_group_memberships");
        t.columns = c.take();
        t.key = QStringLiteral("PRIMARY KEY (guest_id, group_id)");
        return t;
    }();
    return table;
}

const Table<PaymentPlan> &paymentPlans()
{
    static const Table<PaymentPlan> table = [] {
        using P = PaymentPlan;
        Columns<P> c;
        c.add<Int>("id", &P::id, Key)
            .add<Int>("invoice_id", &P::invoice_id)
            .add<Text>("name", &P::name)
            .add<Int>("total_installments", &P::total_installments)
            .add<Flag>("is_active", &P::is_active)
            .add<DateTime>("created_at", &P::created_at)
            .add<DateTime>("updated_at", &P::updated_at)
            .elsewhere(&P::entries);
        return listTable("payment_plans", c);
    }();
    return table;
}

const Table<PaymentPlanEntry> &paymentPlanEntries()
{
    static const Table<PaymentPlanEntry> table = [] {
        using E = PaymentPlanEntry;
        Columns<E> c;
        c.add<Int>("id", &E::id)
            .placed("plan_id", "INTEGER", ownerId)
            .add<Date>("due_date", &E::due_date)
            .add<Euros>("amount", &E::amount_cents)
            .add<Flag>("is_paid", &E::is_paid)
            .add<DateTime>("paid_date", &E::paid_date)
            .add<Int>("payment_method_id", &E::payment_method_id)
            .add<Text>("notes", &E::notes)
            .add<DateTime>("created_at", &E::created_at);
        return childTable("payment_plan_entries", "plan_id", c);
    }();
    return table;
}

QString schemaScript()
{
    QStringList statements;
    statements << QStringLiteral("PRAGMA foreign_keys = ON");
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS Quelmont_meta (\n    key TEXT PRIMARY KEY,\n    value TEXT\n)");
    statements << roomTypes().createStatement() << properties().createStatement() << rooms().createStatement()
               << guests().createStatement() << bookings().createStatement() << payments().createStatement()
               << services().createStatement() << correspondences().createStatement()
               << offers().createStatement() << invoices().createStatement()
               << invoicePositions().createStatement() << invoicePayments().createStatement()
               << confirmations().createStatement() << confirmationPositions().createStatement()
               << bookingGroups().createStatement() << packages().createStatement()
               << bookingLabels().createStatement() << vatRates().createStatement()
               << cityTaxConfigs().createStatement() << paymentMethods().createStatement()
               << bookingGuests().createStatement() << agents().createStatement()
               << invoiceTemplates().createStatement() << emailTemplates().createStatement()
               << letterLayouts().createStatement() << guestGroups().createStatement()
               << guestCommunications().createStatement() << guestNotes().createStatement()
               << guestGroupMemberships().createStatement() << paymentPlans().createStatement()
               << paymentPlanEntries().createStatement();
    // The type of a settings value travels beside its text.
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS settings (\n    category TEXT,\n    key TEXT,\n"
                                 "    value TEXT,\n    value_type TEXT,\n    PRIMARY KEY (category, key)\n)");
    return statements.join(QStringLiteral(";\n\n")) + QStringLiteral(";\n");
}

const QStringList &settingsCategories()
{
    static const QStringList names = {
        QStringLiteral("occupancy"), QStringLiteral("booking"), QStringLiteral("tax"),
        QStringLiteral("payment"), QStringLiteral("currency"), QStringLiteral("email"),
        QStringLiteral("print"), QStringLiteral("invoice"), QStringLiteral("backup"),
        QStringLiteral("guest"), QStringLiteral("sender"), QStringLiteral("address_format"),
        QStringLiteral("confirmation"), QStringLiteral("down_payment"), QStringLiteral("update"),
        QStringLiteral("proxy"), QStringLiteral("accounting_export"), QStringLiteral("tse"),
        QStringLiteral("rksv"), QStringLiteral("meldeschein"), QStringLiteral("lock_system"),
        QStringLiteral("pos_system"),
    };
    return names;
}

} // namespace SqliteTables
