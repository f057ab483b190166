#pragma once

#include "model/modelservice.h"

#include <QDate>
#include <QList>
#include <QString>

// The records the others refer to: properties, room types and rooms, VAT
// rates, city tax, agents, payment methods, letter layouts, document
// designs and seasonal prices. Adds and saves write the assigned id back
// into the caller's record. Pointer look-ups take no lock.
class ReferenceData : public ModelService
{
public:
    explicit ReferenceData(DataStore &store);

    int addRoomType(RoomType &roomType);
    RoomType *roomTypeById(int id);
    const RoomType *roomTypeById(int id) const;

    int addRoom(Room &room);
    // Stores the room as given; the property name is not applied here.
    bool updateRoom(const Room &room);
    Room *roomById(int id);
    const Room *roomById(int id) const;
    QList<Room> roomsOfProperty(int propertyId) const;

    // Id 0 takes next_id; a given id stays and raises next_id above it. An
    // empty colour takes the default for the number of properties so far.
    int addProperty(Property &property);
    bool updateProperty(const Property &property);
    // Refused (false) while a room still belongs to the property.
    bool deleteProperty(int id);
    Property *propertyById(int id);
    const Property *propertyById(int id) const;
    void applyPropertyNameToRooms(int propertyId);
    static QString defaultPropertyColor(int index);
    // After a load: rooms without a property are linked to the property
    // named by their building text, which is created when missing. Takes no
    // lock; the data-file reader calls it while holding the write lock.
    void linkRoomsToProperties();

    // Below: adds and saves write the assigned id back into the caller's
    // record; pointer look-ups take no lock (GUI thread, immediate use).

    // ---- VAT rates ----
    // Adds (id 0 draws the next id) or replaces; other rates' default
    // flags stay as they are.
    int saveVatRate(VatRate &rate);
    bool updateVatRate(const VatRate &rate);
    // False for an unknown or a locked rate.
    bool deleteVatRate(int id);
    VatRate *vatRateById(int id);
    const VatRate *vatRateById(int id) const;
    QList<VatRate> vatRates() const;
    // Leaves exactly this rate marked default (none for an unknown id).
    void setDefaultVatRate(int id);
    // First rate marked default, or null.
    const VatRate *defaultVatRate() const;
    // The booking's own rate when above 0, else the default rate, else 0.
    double vatRateForBooking(const Booking &booking) const;
    // The full rate: the highest of the table, 19 with an empty table.
    double standardVatRate() const;
    // The rate a new service of this category starts with: lodging follows
    // the stay, everything else the full rate.
    double defaultServiceVatRate(const QString &category, const Booking &booking) const;

    // ---- City-tax configurations (keyed by exact city name) ----
    void saveCityTaxConfig(const CityTaxConfig &config);
    bool removeCityTaxConfig(const QString &cityName);
    CityTaxConfig *cityTaxConfig(const QString &cityName);
    const CityTaxConfig *cityTaxConfig(const QString &cityName) const;
    // In ascending city-name order.
    QList<CityTaxConfig> cityTaxConfigs() const;

    // ---- Agents ----
    // Adds or replaces; stamps created_at with the time of this save.
    int saveAgent(Agent &agent);
    bool updateAgent(const Agent &agent);
    // Unlinks the agent from every booking, then removes it.
    bool deleteAgent(int id);
    Agent *agentById(int id);
    const Agent *agentById(int id) const;

    // ---- Payment methods (at most one default) ----
    // Always added as a new record with the next id.
    int addPaymentMethod(PaymentMethod &method);
    bool updatePaymentMethod(const PaymentMethod &method);
    // Removing the default makes the first remaining method the default.
    bool deletePaymentMethod(int id);
    PaymentMethod *paymentMethodById(int id);
    const PaymentMethod *paymentMethodById(int id) const;

    // ---- Letter layouts (numeric uid from next_id, text id from the caller) ----
    int addLetterLayout(LetterLayout &layout);
    bool updateLetterLayout(const LetterLayout &layout);
    bool deleteLetterLayout(int uid);
    LetterLayout *letterLayoutByUid(int uid);
    const LetterLayout *letterLayoutByUid(int uid) const;
    // First layout whose text id equals the key exactly.
    LetterLayout *letterLayoutById(const QString &id);
    const LetterLayout *letterLayoutById(const QString &id) const;

    // ---- Document designs (one default while the list is not empty) ----
    int addDocumentTemplate(DocumentDesign &design);
    bool updateDocumentTemplate(const DocumentDesign &design);
    bool deleteDocumentTemplate(int id);
    DocumentDesign *documentTemplateById(int id);
    const DocumentDesign *documentTemplateById(int id) const;
    // The design marked default, else the first one, else null.
    DocumentDesign *defaultDocumentTemplate();
    const DocumentDesign *defaultDocumentTemplate() const;

    // ---- Seasonal prices of room types (numbered apart from next_id) ----
    int nextSeasonalPriceId() const;
    QList<SeasonalPrice> seasonalPricesForRoomType(int roomTypeId) const;
    // Replaces that room type's seasons; other room types keep theirs.
    void setSeasonalPricesForRoomType(int roomTypeId, const QList<SeasonalPrice> &prices);
    // The whole collection, for the data file.
    QList<SeasonalPrice> seasonalPrices() const;
    void setSeasonalPrices(const QList<SeasonalPrice> &prices);
    // The price per night, in cents, of a stay in that room from arrival
    // to departure by its room type's base price and seasons (StayRate);
    // 0 when the room, its type or a night's price is missing.
    qint64 stayRateCents(int roomId, const QDate &arrival, const QDate &departure) const;
    // The booking's stay priced by the same rates night by night: sets
    // price_per_night and night_prices (Booking::setNightRuns). False, and
    // the booking as it was, when the rates do not price its stay.
    bool priceByRates(Booking &booking) const;
    // Whether the booking's price is the one the rates give its stay.
    bool pricedByRates(const Booking &booking) const;
    // The booking at the price every window and document bills: as stored,
    // or, when it has no price yet (an older file), at its rates.
    Booking pricedStay(const Booking &booking) const;

    bool updateRoomType(const RoomType &roomType);

    // ---- Defaults ----
    // shared yet.
    // Adds "Bar", "EC-Karte", "Überweisung" to an empty list.
    void ensureDefaultPaymentMethods();
    // Adds "Mein Hotel" when there is no property at all.
    void ensureDefaultProperty();
    // The first rate marked default; an empty list first gets the three
    // built-in rates; rates without a default give null.
    VatRate *ensureDefaultVatRates();
    // Adds the sample hotel (room types, rooms, guests, bookings around

    // ---- Lock-free forms (the caller holds the model lock) ----
    int addPropertyNoLock(Property &property);
    void applyPropertyNameToRoomsNoLock(int propertyId);
    double vatRateForBookingNoLock(const Booking &booking) const;
    bool priceByRatesNoLock(Booking &booking) const;
    bool pricedByRatesNoLock(const Booking &booking) const;
};
