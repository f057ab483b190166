#include "storage/sqlitetables.h"

using namespace ColumnKind;

namespace {

// A table of one record list: its columns, then the row's place in the
// list. The rows are read in stored order and put in list order in memory,
// which is cheaper than a sort inside SQLite.
template<typename R>
Table<R> listTable(const char *name, Columns<R> columns)
{
    columns.placed("list_index", "INTEGER", [](const RowPlace &p) { return p.index; });
    Table<R> table;
    table.name = QString::fromLatin1(name);
    table.columns = columns.take();
    return table;
}

// A list keyed by its records' ids.
template<typename R>
Table<R> keyedList(const char *name)
{
    return listTable(name, Columns<R>().key(&R::id));
}

// A table of the lines of records, the owner's id behind the line's own:
// keyed by that id and the line's place, so lines of two owners never
// replace each other.
template<typename R>
Table<R> childTable(const char *name, const char *owner, Columns<R> columns)
{
    columns.placed(&R::id, owner, "INTEGER", [](const RowPlace &p) { return p.ownerId; });
    Table<R> table = listTable(name, std::move(columns));
    table.key = QStringLiteral("PRIMARY KEY (%1, list_index)").arg(QLatin1String(owner));
    table.orderBy = QStringLiteral("%1, list_index").arg(QLatin1String(owner));
    return table;
}

// A table without list places: its key orders it.
template<typename R>
Table<R> keyedTable(const char *name, Columns<R> columns, QString key = {})
{
    Table<R> table;
    table.name = QString::fromLatin1(name);
    table.columns = columns.take();
    table.key = std::move(key);
    return table;
}

} // namespace

// Each table follows its record's field table; what a table lists below
// is only where its columns differ from the fields.
namespace SqliteTables {

QString version() { return QStringLiteral("2"); }

const Table<RoomType> &roomTypes()
{
    static const Table<RoomType> table = keyedList<RoomType>("room_types");
    return table;
}

const Table<Property> &properties()
{
    static const Table<Property> table = [] {
        using P = Property;
        // The first layout read its times by the ISO rule, which also takes "HH:mm".
        return listTable("properties",
                         Columns<P>().key(&P::id).kind<Time>(&P::check_in_from).kind<Time>(&P::check_out_until));
    }();
    return table;
}

const Table<Room> &rooms()
{
    static const Table<Room> table = keyedList<Room>("rooms");
    return table;
}

const Table<Guest> &guests()
{
    static const Table<Guest> table = keyedList<Guest>("guests");
    return table;
}

const Table<Booking> &bookings()
{
    // The nights' prices of the few stays over a change of season stand
    // in the meta table, so a file of an older layout still loads.
    static const Table<Booking> table =
        listTable("bookings", Columns<Booking>().key(&Booking::id).elsewhere(&Booking::night_prices));
    return table;
}

const Table<Payment> &payments()
{
    static const Table<Payment> table = keyedList<Payment>("payments");
    return table;
}

const Table<Service> &services()
{
    static const Table<Service> table = [] {
        Columns<Service> c;
        // A global service keeps booking id 0 in the file, whatever it holds.
        c.custom(
             &Service::booking_id,
             [](const Service &s, const RowPlace &p, BoundValue &out) { out.setInteger(p.global ? 0 : s.booking_id); },
             [](Service &s, const QVariant &v) { s.booking_id = v.toInt(); })
            .placed("is_global", "INTEGER", [](const RowPlace &p) { return p.global ? 1 : 0; }, "DEFAULT 0");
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
    static const Table<Correspondence> table = keyedList<Correspondence>("correspondences");
    return table;
}

const Table<Offer> &offers()
{
    static const Table<Offer> table = [] {
        using O = Offer;
        // The first layout's columns lead, in its order.
        Columns<O> c;
        c.key(&O::id)
            .rename(&O::valid_until, "expiry_date")
            .after(&O::booking_id, &O::offer_number)
            .after(&O::issue_date, &O::valid_until)
            .after(&O::total_amount, &O::is_accepted)
            .after(&O::created_at, &O::currency_code)
            .blank(&O::created_at, "updated_at", "TEXT");
        return listTable("offers", c);
    }();
    return table;
}

const Table<Invoice> &invoices()
{
    // The texts typed in the invoice window stand in the meta table, as
    // the nights' prices do.
    static const Table<Invoice> table = listTable("invoices", Columns<Invoice>()
                                                                  .key(&Invoice::id)
                                                                  .elsewhere(&Invoice::positions)
                                                                  .elsewhere(&Invoice::payments)
                                                                  .elsewhere(&Invoice::salutation)
                                                                  .elsewhere(&Invoice::closing_text));
    return table;
}

const Table<InvoicePosition> &invoicePositions()
{
    static const Table<InvoicePosition> table = [] {
        using P = InvoicePosition;
        // The table keeps what the data file leaves out.
        Columns<P> c;
        c.keep(&P::id, "id")
            .keep(&P::invoice_number, "invoice_number")
            .kind<Quantity>(&P::amount)
            .keep(&P::position_id, "position_id")
            .keep(&P::pos_number, "pos_number")
            .keep(&P::booking_type, "booking_type")
            .keep(&P::booking_type_id, "booking_type_id")
            .keep(&P::zl_row_id, "zl_row_id")
            .keep(&P::belongs_to_pos_number, "belongs_to_pos_number")
            .keep(&P::inclusive, "inclusive")
            .keep(&P::flat_fee, "flat_fee")
            .keep(&P::account, "account")
            .keep(&P::rentable_unit_id, "rentable_unit_id")
            .keep(&P::object_id, "object_id")
            .keep(&P::original_price_for_price_label, "original_price_for_price_label")
            .keep(&P::inclusive_unit_price, "inclusive_unit_price")
            .keep(&P::inclusive_total_price, "inclusive_total_price")
            .keep(&P::item_print_line_bold, "item_print_line_bold");
        return childTable("invoice_positions", "invoice_id", c);
    }();
    return table;
}

const Table<InvoicePayment> &invoicePayments()
{
    static const Table<InvoicePayment> table = [] {
        using P = InvoicePayment;
        // The table keeps what the data file leaves out.
        Columns<P> c;
        c.keep(&P::financial_account, "financial_account")
            .keep(&P::exported_for_bookkeeping, "exported_for_bookkeeping")
            .keep(&P::paid_overdue_fines, "paid_overdue_fines")
            .keep(&P::dunning_account, "dunning_account")
            .keep(&P::status, "status");
        return childTable("invoice_payments", "invoice_id", c);
    }();
    return table;
}

const Table<Confirmation> &confirmations()
{
    static const Table<Confirmation> table = [] {
        using C = Confirmation;
        // The first layout's columns lead, in its order.
        Columns<C> c;
        c.key(&C::id)
            .elsewhere(&C::positions)
            .rename(&C::correspondence_language, "language")
            .after(&C::booking_id, &C::confirmation_number)
            .after(&C::issue_date, &C::correspondence_language, &C::notes, &C::created_at)
            .blank(&C::created_at, "updated_at", "TEXT");
        return listTable("confirmations", c);
    }();
    return table;
}

const Table<ConfirmationPosition> &confirmationPositions()
{
    static const Table<ConfirmationPosition> table = [] {
        using P = ConfirmationPosition;
        // The first layout's columns lead, in its order and under its names.
        Columns<P> c;
        c.rename(&P::label, "description")
            .rename(&P::amount_hundredths, "quantity")
            .rename(&P::total_amount, "total")
            .after(&P::label, &P::date_from, &P::date_to, &P::unit_price, &P::amount_hundredths)
            .after(&P::total_amount, &P::confirmation_number);
        return childTable("confirmation_positions", "confirmation_id", c);
    }();
    return table;
}

const Table<BookingGroup> &bookingGroups()
{
    static const Table<BookingGroup> table = keyedList<BookingGroup>("booking_groups");
    return table;
}

const Table<Package> &packages()
{
    static const Table<Package> table = keyedList<Package>("packages");
    return table;
}

const Table<BookingLabel> &bookingLabels()
{
    static const Table<BookingLabel> table = keyedList<BookingLabel>("booking_labels");
    return table;
}

const Table<VatRate> &vatRates()
{
    static const Table<VatRate> table = keyedList<VatRate>("vat_rates");
    return table;
}

const Table<CityTaxConfig> &cityTaxConfigs()
{
    // A map by city name.
    static const Table<CityTaxConfig> table =
        keyedTable("city_tax_configs", Columns<CityTaxConfig>().key(&CityTaxConfig::city_name));
    return table;
}

const Table<PaymentMethod> &paymentMethods()
{
    static const Table<PaymentMethod> table = keyedList<PaymentMethod>("payment_methods");
    return table;
}

const Table<BookingGuest> &bookingGuests()
{
    static const Table<BookingGuest> table = keyedList<BookingGuest>("booking_guests");
    return table;
}

const Table<Agent> &agents()
{
    static const Table<Agent> table = keyedList<Agent>("agents");
    return table;
}

const Table<InvoiceTemplate> &invoiceTemplates()
{
    static const Table<InvoiceTemplate> table = [] {
        using T = InvoiceTemplate;
        // The first layout's columns lead, in its order.
        Columns<T> c;
        c.key(&T::id)
            .after(&T::currency_iso, &T::is_active, &T::created_at, &T::updated_at)
            .blank(&T::is_active, "is_default", "INTEGER");
        return listTable("invoice_templates", c);
    }();
    return table;
}

const Table<EmailTemplate> &emailTemplates()
{
    static const Table<EmailTemplate> table = keyedList<EmailTemplate>("email_templates");
    return table;
}

const Table<LetterLayout> &letterLayouts()
{
    static const Table<LetterLayout> table =
        listTable("letter_layouts", Columns<LetterLayout>().key(&LetterLayout::uid));
    return table;
}

const Table<GuestGroup> &guestGroups()
{
    static const Table<GuestGroup> table = keyedList<GuestGroup>("guest_groups");
    return table;
}

const Table<GuestCommunication> &guestCommunications()
{
    static const Table<GuestCommunication> table = keyedList<GuestCommunication>("guest_communications");
    return table;
}

const Table<GuestNote> &guestNotes()
{
    static const Table<GuestNote> table = keyedList<GuestNote>("guest_notes");
    return table;
}

const Table<GuestGroupMembership> &guestGroupMemberships()
{
    static const Table<GuestGroupMembership> table = keyedTable(
        "guest_group_memberships", Columns<GuestGroupMembership>(), QStringLiteral("PRIMARY KEY (guest_id, group_id)"));
    return table;
}

const Table<PaymentPlan> &paymentPlans()
{
    static const Table<PaymentPlan> table =
        listTable("payment_plans", Columns<PaymentPlan>().key(&PaymentPlan::id).elsewhere(&PaymentPlan::entries));
    return table;
}

const Table<PaymentPlanEntry> &paymentPlanEntries()
{
    static const Table<PaymentPlanEntry> table = [] {
        using E = PaymentPlanEntry;
        // The invoice id came after the first layout, behind its columns.
        Columns<E> c;
        c.after(&E::created_at, &E::invoice_id);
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
