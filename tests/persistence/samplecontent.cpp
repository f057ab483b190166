/*
 * Builds model content for data-file tests out of the shared full records. The two private helpers
 * append to the content they are given and clear nothing, so each public function starts from a
 * default ModelData. everything() can run both on one object because they fill different lists.
 */
#include "samplecontent.h"

#include "fixtures/fullrecords.h"

using namespace Fixtures;

namespace SampleContent {

namespace {

void addRecords(ModelData &c)
{
    c.room_types << fullRoomType();
    c.properties << fullProperty();
    c.rooms << fullRoom() << Room();
    c.guests << fullGuest() << Guest();
    c.bookings << fullBooking() << Booking();
    c.payments << fullPayment() << Payment();
    // Changed only after a copy went into services: the booking's service keeps its id, the global
    // one gets id 12 and booking 0.
    Service service = fullService();
    c.services << service << Service();
    service.id = 12;
    service.booking_id = 0;
    c.global_services << service;
    c.correspondences << fullCorrespondence() << Correspondence();

    c.settings[ModelData::ProxySettings].insert(QStringLiteral("host"), QStringLiteral("proxy.local"));
    c.settings[ModelData::PosSystemSettings].insert(QStringLiteral("enabled"), true);
    c.settings[ModelData::TaxSettings].insert(QStringLiteral("rate"), 19.5);
    c.next_id = 14;
}

void addDocuments(ModelData &c)
{
    c.offers << fullOffer();
    c.invoices << fullInvoice();
    c.confirmations << fullConfirmation();
    c.booking_groups << fullBookingGroup();
    c.packages << fullPackage();
    c.booking_labels << fullBookingLabel();
    c.vat_rates << fullVatRate();
    // Held in a local because the map's key is the record's own city name.
    const CityTaxConfig tax = fullCityTaxConfig();
    c.city_tax_configs.insert(tax.city_name, tax);
    c.payment_methods << fullPaymentMethod();
    c.letter_layouts << fullLetterLayout();
    c.document_defaults << fullDocumentDesign();
    c.agents << fullAgent();
    c.booking_guests << fullBookingGuest();
    c.guest_groups << fullGuestGroup();
    c.guest_communications << fullGuestCommunication();
    c.guest_notes << fullGuestNote();
    // Two keys that differ in the first number only; both have to stay as entries of their own.
    c.guest_group_memberships.insert(GuestGroupMembership(16, 25), true);
    c.guest_group_memberships.insert(GuestGroupMembership(3, 25), true);
    c.invoice_templates << fullInvoiceTemplate();
    c.email_templates << fullEmailTemplate();
    c.payment_plans << fullPaymentPlan();
    c.seasonal_prices << fullSeasonalPrice();
    // Appending to the list does not touch this flag, so it is set by hand.
    c.has_seasonal_prices = true;
}

} // namespace

ModelData records()
{
    ModelData c;
    addRecords(c);
    return c;
}

ModelData documents()
{
    ModelData c;
    addDocuments(c);
    return c;
}

ModelData everything()
{
    ModelData c;
    addRecords(c);
    addDocuments(c);
    return c;
}

} // namespace SampleContent
