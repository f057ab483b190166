#pragma once

#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencerecords.h"
#include "model/room.h"

#include <QList>
#include <QMap>
#include <QVariantMap>

#include <array>

// Everything the data file holds, as plain containers. The reader fills one
// of these without touching any model, so a load can parse the whole file
// before it takes the model's lock; the writer builds the file from one.
// QList and QMap share their data on copy, so filling this from a model
// copies no record.
struct DataFileContent {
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
    QList<Guest> guests;
    QList<Booking> bookings;
    QList<Payment> payments;
    QList<Service> services;
    QList<Service> global_services;
    QList<Correspondence> correspondences;

    std::array<QVariantMap, SettingsGroupCount> settings;

    int next_id = 1;
};
