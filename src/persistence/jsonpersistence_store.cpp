// Moving content between the model and the data file: the lock-free
// snapshot for the writer and the one write-locked commit of a load.

#include "persistence/jsonpersistence.h"

#include "model/guestrepository.h"

#include <QWriteLocker>

#include <algorithm>

DataFileContent JsonPersistence::snapshot(const DataStore &s)
{
    DataFileContent c;
    c.room_types = s.m_roomTypes;
    c.properties = s.m_properties;
    c.rooms = s.m_rooms;
    c.guests = s.m_guests;
    c.bookings = s.m_bookings;
    c.payments = s.m_payments;
    c.services = s.m_services;
    c.global_services = s.m_globalServices;
    c.correspondences = s.m_correspondences;
    c.offers = s.m_offers;
    c.invoices = s.m_invoices;
    c.confirmations = s.m_confirmations;
    c.booking_groups = s.m_bookingGroups;
    c.packages = s.m_packages;
    c.booking_labels = s.m_bookingLabels;
    c.vat_rates = s.m_vatRates;
    c.city_tax_configs = s.m_cityTaxConfigs;

    c.settings[DataFileContent::OccupancySettings] = s.m_occupancySettings;
    c.settings[DataFileContent::BookingSettings] = s.m_bookingSettings;
    c.settings[DataFileContent::TaxSettings] = s.m_taxSettings;
    c.settings[DataFileContent::PaymentSettings] = s.m_paymentSettings;
    c.settings[DataFileContent::CurrencySettings] = s.m_currencySettings;
    c.settings[DataFileContent::EmailSettings] = s.m_emailSettings;
    c.settings[DataFileContent::PrintSettings] = s.m_printSettings;
    c.settings[DataFileContent::InvoiceSettings] = s.m_invoiceSettings;
    c.settings[DataFileContent::BackupSettings] = s.m_backupSettings;
    c.settings[DataFileContent::GuestSettings] = s.m_guestSettings;
    c.settings[DataFileContent::SenderSettings] = s.m_senderSettings;
    c.settings[DataFileContent::AddressFormatSettings] = s.m_addressFormatSettings;
    c.settings[DataFileContent::ConfirmationSettings] = s.m_confirmationSettings;
    c.settings[DataFileContent::DownPaymentSettings] = s.m_downPaymentSettings;
    c.settings[DataFileContent::UpdateSettings] = s.m_updateSettings;
    c.settings[DataFileContent::ProxySettings] = s.m_proxySettings;
    c.settings[DataFileContent::AccountingExportSettings] = s.m_accountingExportSettings;
    c.settings[DataFileContent::TseSettings] = s.m_tseSettings;
    c.settings[DataFileContent::RksvSettings] = s.m_rksvSettings;
    c.settings[DataFileContent::MeldescheinSettings] = s.m_meldescheinSettings;
    c.settings[DataFileContent::LockSystemSettings] = s.m_lockSystemSettings;
    c.settings[DataFileContent::PosSystemSettings] = s.m_posSystemSettings;

    c.payment_methods = s.m_paymentMethods;
    c.letter_layouts = s.m_letterLayouts;
    c.document_defaults = s.m_documentDesigns;
    c.agents = s.m_agents;
    c.booking_guests = s.m_bookingGuests;
    c.guest_groups = s.m_guestGroups;
    c.guest_communications = s.m_guestCommunications;
    c.guest_notes = s.m_guestNotes;
    c.guest_group_memberships = s.m_guestGroupMemberships;
    c.invoice_templates = s.m_invoiceTemplates;
    c.email_templates = s.m_emailTemplates;
    c.payment_plans = s.m_paymentPlans;
    c.has_seasonal_prices = true;
    c.seasonal_prices = s.m_seasonalPrices;
    c.next_id = s.m_nextId;
    return c;
}

namespace {

template<typename T>
int highestId(const QList<T> &records, int current)
{
    for (const T &record : records)
        current = std::max(current, record.id);
    return current;
}

} // namespace

int JsonPersistence::highestRecordId(const DataFileContent &c)
{
    // Every kind that draws its id from the shared counter. Lines and
    // instalments inside a record, and seasons, are numbered on their own.
    int top = 0;
    top = highestId(c.room_types, top);
    top = highestId(c.properties, top);
    top = highestId(c.rooms, top);
    top = highestId(c.guests, top);
    top = highestId(c.bookings, top);
    top = highestId(c.payments, top);
    top = highestId(c.services, top);
    top = highestId(c.global_services, top);
    top = highestId(c.correspondences, top);
    top = highestId(c.offers, top);
    top = highestId(c.invoices, top);
    top = highestId(c.confirmations, top);
    top = highestId(c.booking_groups, top);
    top = highestId(c.packages, top);
    top = highestId(c.booking_labels, top);
    top = highestId(c.vat_rates, top);
    top = highestId(c.payment_methods, top);
    top = highestId(c.document_defaults, top);
    top = highestId(c.agents, top);
    top = highestId(c.booking_guests, top);
    top = highestId(c.guest_groups, top);
    top = highestId(c.guest_communications, top);
    top = highestId(c.guest_notes, top);
    top = highestId(c.invoice_templates, top);
    top = highestId(c.email_templates, top);
    top = highestId(c.payment_plans, top);
    for (const LetterLayout &layout : c.letter_layouts)
        top = std::max(top, layout.uid);
    return top;
}

void JsonPersistence::commit(DataStore &s, DataFileContent &&c, const QString &dataFilePath)
{
    // A counter at or below an id in the file would hand that id out again.
    int nextId = c.next_id;
    const int top = highestRecordId(c);
    if (top < std::numeric_limits<int>::max() && nextId <= top)
        nextId = top + 1;

    // Looked for before the lock is taken: the folders are outside the model.
    const QString linkedZqdb = findLinkedZqdb(dataFilePath);

    QWriteLocker locker(&s.m_lock);
    s.m_roomTypes = std::move(c.room_types);
    s.m_properties = std::move(c.properties);
    s.m_rooms = std::move(c.rooms);
    s.m_guests = std::move(c.guests);
    s.m_bookings = std::move(c.bookings);
    s.m_payments = std::move(c.payments);
    s.m_services = std::move(c.services);
    s.m_globalServices = std::move(c.global_services);
    s.m_correspondences = std::move(c.correspondences);
    s.m_offers = std::move(c.offers);
    s.m_invoices = std::move(c.invoices);
    s.m_confirmations = std::move(c.confirmations);
    s.m_bookingGroups = std::move(c.booking_groups);
    s.m_packages = std::move(c.packages);
    s.m_bookingLabels = std::move(c.booking_labels);
    s.m_vatRates = std::move(c.vat_rates);
    s.m_cityTaxConfigs = std::move(c.city_tax_configs);

    s.m_occupancySettings = std::move(c.settings[DataFileContent::OccupancySettings]);
    s.m_bookingSettings = std::move(c.settings[DataFileContent::BookingSettings]);
    s.m_taxSettings = std::move(c.settings[DataFileContent::TaxSettings]);
    s.m_paymentSettings = std::move(c.settings[DataFileContent::PaymentSettings]);
    s.m_currencySettings = std::move(c.settings[DataFileContent::CurrencySettings]);
    s.m_emailSettings = std::move(c.settings[DataFileContent::EmailSettings]);
    s.m_printSettings = std::move(c.settings[DataFileContent::PrintSettings]);
    s.m_invoiceSettings = std::move(c.settings[DataFileContent::InvoiceSettings]);
    s.m_backupSettings = std::move(c.settings[DataFileContent::BackupSettings]);
    s.m_guestSettings = std::move(c.settings[DataFileContent::GuestSettings]);
    s.m_senderSettings = std::move(c.settings[DataFileContent::SenderSettings]);
    s.m_addressFormatSettings = std::move(c.settings[DataFileContent::AddressFormatSettings]);
    s.m_confirmationSettings = std::move(c.settings[DataFileContent::ConfirmationSettings]);
    s.m_downPaymentSettings = std::move(c.settings[DataFileContent::DownPaymentSettings]);
    s.m_updateSettings = std::move(c.settings[DataFileContent::UpdateSettings]);
    s.m_proxySettings = std::move(c.settings[DataFileContent::ProxySettings]);
    s.m_accountingExportSettings = std::move(c.settings[DataFileContent::AccountingExportSettings]);
    s.m_tseSettings = std::move(c.settings[DataFileContent::TseSettings]);
    s.m_rksvSettings = std::move(c.settings[DataFileContent::RksvSettings]);
    s.m_meldescheinSettings = std::move(c.settings[DataFileContent::MeldescheinSettings]);
    s.m_lockSystemSettings = std::move(c.settings[DataFileContent::LockSystemSettings]);
    s.m_posSystemSettings = std::move(c.settings[DataFileContent::PosSystemSettings]);

    s.m_paymentMethods = std::move(c.payment_methods);
    s.m_letterLayouts = std::move(c.letter_layouts);
    s.m_documentDesigns = std::move(c.document_defaults);
    s.m_agents = std::move(c.agents);
    s.m_bookingGuests = std::move(c.booking_guests);
    s.m_guestGroups = std::move(c.guest_groups);
    s.m_guestCommunications = std::move(c.guest_communications);
    s.m_guestNotes = std::move(c.guest_notes);
    s.m_guestGroupMemberships = std::move(c.guest_group_memberships);
    s.m_invoiceTemplates = std::move(c.invoice_templates);
    s.m_emailTemplates = std::move(c.email_templates);
    s.m_paymentPlans = std::move(c.payment_plans);
    // Files from before seasons were stored leave the model's seasons alone.
    if (c.has_seasonal_prices)
        s.m_seasonalPrices = std::move(c.seasonal_prices);
    s.m_nextId = nextId;

    // The exchange rates follow the loaded currency group, as they do when
    // the group is set through the model.
    s.m_exchangeRateService.loadFromSettings(s.m_currencySettings);

    s.ensureDefaultPaymentMethods();
    s.invalidateBookingIndexes();
    s.rebuildBookingIndexes();
    if (s.m_guestRepository)
        s.m_guestRepository->invalidateBirthdayCache();
    s.resetCaches();
    s.linkRoomsToProperties();
    s.m_linkedZqdbPath = linkedZqdb;
}
