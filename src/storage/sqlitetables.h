#pragma once

#include "model/records.h"
#include "storage/sqlitecolumns.h"

#include <QStringList>

// The tables of the database file, one function per table, in file order.
// A record table holds a column for every member the data file keeps, as
// the record's field table gives them (see Columns), then the row's place
// in its list; where the first layout's columns came otherwise, they still do.
namespace SqliteTables {

// "2": the layout with the further columns, the list places and the keys
// of the child rows.
QString version();

const Table<RoomType> &roomTypes();
const Table<Property> &properties();
const Table<Room> &rooms();
const Table<Guest> &guests();
const Table<Booking> &bookings();
const Table<Payment> &payments();
const Table<Service> &services();
const Table<Correspondence> &correspondences();
const Table<Offer> &offers();
const Table<Invoice> &invoices();
const Table<InvoicePosition> &invoicePositions();
const Table<InvoicePayment> &invoicePayments();
const Table<Confirmation> &confirmations();
const Table<ConfirmationPosition> &confirmationPositions();
const Table<BookingGroup> &bookingGroups();
const Table<Package> &packages();
const Table<BookingLabel> &bookingLabels();
const Table<VatRate> &vatRates();
const Table<CityTaxConfig> &cityTaxConfigs();
const Table<PaymentMethod> &paymentMethods();
const Table<BookingGuest> &bookingGuests();
const Table<Agent> &agents();
const Table<InvoiceTemplate> &invoiceTemplates();
const Table<EmailTemplate> &emailTemplates();
const Table<LetterLayout> &letterLayouts();
const Table<GuestGroup> &guestGroups();
const Table<GuestCommunication> &guestCommunications();
const Table<GuestNote> &guestNotes();
const Table<GuestGroupMembership> &guestGroupMemberships();
const Table<PaymentPlan> &paymentPlans();
const Table<PaymentPlanEntry> &paymentPlanEntries();

// The whole schema script: the pragma, then the 33 CREATE statements, each
// ending in ";" and none holding one of its own.
QString schemaScript();

// The category name of each settings group, in group order.
const QStringList &settingsCategories();

} // namespace SqliteTables
