/*
 * Names the storage members once, as macros that apply a caller's macro X to row after row, so
 * code that must treat the members alike can be generated from the same rows. The caller defines X
 * and gets one expansion per row: with X giving "type getter() const;" the first row becomes
 * "QList<RoomType> roomTypes() const;". A type may hold no bare comma, which the preprocessor
 * would take as the start of the next argument, so the city tax map goes by an alias. That alias
 * can stand below the macros, because their text is not looked at until they are expanded.
 */
#pragma once

#include "model/modeldata.h"

// The members every storage backend carries, in slot order: the record
// type, the getter, the setter and the ModelData member it mirrors. One
// list, so the interface, the backends and the hand-off cannot drift.
#define QUELMONT_STORAGE_LISTS(X) \
    X(QList<RoomType>, roomTypes, setRoomTypes, room_types) \
    X(QList<Property>, properties, setProperties, properties) \
    X(QList<Room>, rooms, setRooms, rooms) \
    X(RecordList<Guest>, guests, setGuests, guests) \
    X(RecordList<Booking>, bookings, setBookings, bookings) \
    X(RecordList<Payment>, payments, setPayments, payments) \
    X(RecordList<Service>, services, setServices, services) \
    X(QList<Service>, globalServices, setGlobalServices, global_services) \
    X(RecordList<Correspondence>, correspondences, setCorrespondences, correspondences) \
    X(RecordList<Offer>, offers, setOffers, offers) \
    X(RecordList<Invoice>, invoices, setInvoices, invoices) \
    X(RecordList<Confirmation>, confirmations, setConfirmations, confirmations) \
    X(QList<BookingGroup>, bookingGroups, setBookingGroups, booking_groups) \
    X(QList<Package>, packages, setPackages, packages) \
    X(QList<BookingLabel>, bookingLabels, setBookingLabels, booking_labels) \
    X(QList<VatRate>, vatRates, setVatRates, vat_rates) \
    X(CityTaxConfigMap, cityTaxConfigs, setCityTaxConfigs, city_tax_configs)

// X takes three arguments here, not four: the getter, the setter and the name of the settings
// group, as in ModelData::InvoiceSettings. An X written for the lists above does not fit, so a
// user of both needs a second one.
#define QUELMONT_STORAGE_SETTINGS(X) \
    X(occupancySettings, setOccupancySettings, OccupancySettings) \
    X(bookingSettings, setBookingSettings, BookingSettings) \
    X(taxSettings, setTaxSettings, TaxSettings) \
    X(paymentSettings, setPaymentSettings, PaymentSettings) \
    X(currencySettings, setCurrencySettings, CurrencySettings) \
    X(emailSettings, setEmailSettings, EmailSettings) \
    X(printSettings, setPrintSettings, PrintSettings) \
    X(invoiceSettings, setInvoiceSettings, InvoiceSettings) \
    X(backupSettings, setBackupSettings, BackupSettings) \
    X(guestSettings, setGuestSettings, GuestSettings) \
    X(senderSettings, setSenderSettings, SenderSettings) \
    X(addressFormatSettings, setAddressFormatSettings, AddressFormatSettings) \
    X(confirmationSettings, setConfirmationSettings, ConfirmationSettings) \
    X(downPaymentSettings, setDownPaymentSettings, DownPaymentSettings) \
    X(updateSettings, setUpdateSettings, UpdateSettings) \
    X(proxySettings, setProxySettings, ProxySettings) \
    X(accountingExportSettings, setAccountingExportSettings, AccountingExportSettings) \
    X(tseSettings, setTseSettings, TseSettings) \
    X(rksvSettings, setRksvSettings, RksvSettings) \
    X(meldescheinSettings, setMeldescheinSettings, MeldescheinSettings) \
    X(lockSystemSettings, setLockSystemSettings, LockSystemSettings) \
    X(posSystemSettings, setPosSystemSettings, PosSystemSettings)

// Takes the same four arguments as the first macro, so one X can serve both. Each row but the last
// ends in a backslash: a row added at the end needs one on the row before it, and a line comment
// between the rows would swallow those that follow.
#define QUELMONT_STORAGE_TAIL(X) \
    X(QList<PaymentMethod>, paymentMethods, setPaymentMethods, payment_methods) \
    X(RecordList<BookingGuest>, bookingGuests, setBookingGuests, booking_guests) \
    X(QList<Agent>, agents, setAgents, agents) \
    X(QList<InvoiceTemplate>, invoiceTemplates, setInvoiceTemplates, invoice_templates) \
    X(QList<EmailTemplate>, emailTemplates, setEmailTemplates, email_templates) \
    X(QList<LetterLayout>, letterLayouts, setLetterLayouts, letter_layouts) \
    X(QList<GuestGroup>, guestGroups, setGuestGroups, guest_groups) \
    X(RecordList<GuestCommunication>, guestCommunications, setGuestCommunications, guest_communications) \
    X(RecordList<GuestNote>, guestNotes, setGuestNotes, guest_notes) \
    X(QList<PaymentPlan>, paymentPlans, setPaymentPlans, payment_plans) \
    X(GuestGroupMemberships, guestGroupMemberships, setGuestGroupMemberships, guest_group_memberships)

using CityTaxConfigMap = QMap<QString, CityTaxConfig>;
