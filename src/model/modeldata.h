#pragma once

#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/documentdesign.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestside.h"
#include "model/paymentplan.h"
#include "model/recordlist.h"
#include "model/referencerecords.h"
#include "model/room.h"
#include "model/seasonalprice.h"
#include "model/templates.h"

#include <QList>
#include <QMap>
#include <QVariantMap>

#include <array>

// Every record collection, the settings groups and the id counter of one
// model, as plain containers. DataStore holds one; a reader fills one
// without touching any model, so a load can parse a whole file before it
// takes the model's lock; a writer works from a snapshot. QList, QMap and
// RecordList share their data on copy, so a snapshot copies no record; the
// large collections are RecordLists, so that the next change after a
// snapshot copies one chunk of its list, not the whole list.
struct ModelData {
    // Index of each settings group in `settings`, in file order.
    enum SettingsGroup {
        OccupancySettings,
        BookingSettings,
        TaxSettings,
        PaymentSettings,
        CurrencySettings,
        EmailSettings,
        PrintSettings,
        InvoiceSettings,
        BackupSettings,
        GuestSettings,
        SenderSettings,
        AddressFormatSettings,
        ConfirmationSettings,
        DownPaymentSettings,
        UpdateSettings,
        ProxySettings,
        AccountingExportSettings,
        TseSettings,
        RksvSettings,
        MeldescheinSettings,
        LockSystemSettings,
        PosSystemSettings,
        SettingsGroupCount
    };

    QList<RoomType> room_types;
    QList<Property> properties;
    QList<Room> rooms;
    RecordList<Guest> guests;
    RecordList<Booking> bookings;
    RecordList<Payment> payments;
    RecordList<Service> services;
    QList<Service> global_services;
    RecordList<Correspondence> correspondences;
    RecordList<Offer> offers;
    RecordList<Invoice> invoices;
    RecordList<Confirmation> confirmations;
    QList<BookingGroup> booking_groups;
    QList<Package> packages;
    QList<BookingLabel> booking_labels;
    QList<VatRate> vat_rates;
    QMap<QString, CityTaxConfig> city_tax_configs; // by city name

    std::array<QVariantMap, SettingsGroupCount> settings;

    QList<PaymentMethod> payment_methods;
    QList<LetterLayout> letter_layouts;
    QList<DocumentDesign> document_defaults;
    QList<Agent> agents;
    RecordList<BookingGuest> booking_guests;
    QList<GuestGroup> guest_groups;
    RecordList<GuestCommunication> guest_communications;
    RecordList<GuestNote> guest_notes;
    GuestGroupMemberships guest_group_memberships;
    QList<InvoiceTemplate> invoice_templates;
    QList<EmailTemplate> email_templates;
    QList<PaymentPlan> payment_plans;

    // Older files lack the member; then a load leaves the model's seasons
    // as they are.
    bool has_seasonal_prices = false;
    QList<SeasonalPrice> seasonal_prices;

    int next_id = 1;

    // Memory only: the older-format file found beside the loaded data file.
    QString linked_zqdb_path;

    QVariantMap &group(SettingsGroup g) { return settings[g]; }
    const QVariantMap &group(SettingsGroup g) const { return settings[g]; }

    // Highest record id drawn from the shared counter, 0 when there is none.
    int highestRecordId() const;
};
