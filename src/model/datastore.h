#pragma once

#include "model/bookingundostack.h"
#include "model/records.h"
#include "settings/exchangerateservice.h"
#include "users/usermanager.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class BookingRepository;
class GuestRepository;

// The one in-memory model of an open data file: every collection of
// business records, the 22 settings groups, the single id counter, the
// services that belong to the data, the two repositories and the undo stack.
//
// Locking (one non-recursive read/write lock for the whole model):
// - Public operations that change anything hold the write lock for their
//   whole run; public operations that return copies, counts or totals hold
//   the read lock. Work on other threads uses only those.
// - Look-ups by id (pointers) and the list accessors (const references)
//   take no lock. They are for immediate use on the GUI thread, where every
//   change is made; never keep them across a change or hand them to
//   another thread.
// - A public operation that holds the lock calls only lock-free forms
//   (the repositories directly, or the private *NoLock members), never a
//   locking public operation: the lock is not recursive.
// - Caches filled by readers have mutexes of their own, taken inside the
//   model lock and never the other way round.
//
// The definition is split by concern: datastore.cpp (construction, caches,
// plain accessors), datastore_settings.cpp, datastore_bookings.cpp, and
// further datastore_<concern>.cpp files.
class DataStore
{
public:
    DataStore();
    ~DataStore();

    DataStore(const DataStore &) = delete;
    DataStore &operator=(const DataStore &) = delete;

    // ======================================================================
    // Whole-list copies and plain accessors (datastore.cpp)
    // ======================================================================

    // Read-locked copies; they share data with the model until one side
    // changes, so they are cheap.
    QList<Room> rooms() const;
    QList<Booking> bookings() const;
    QList<RoomType> roomTypes() const;
    QList<Property> properties() const;
    QList<Invoice> invoices() const;
    QList<Agent> agents() const;
    QList<BookingGroup> bookingGroups() const;
    QList<LetterLayout> letterLayouts() const;
    QList<PaymentMethod> paymentMethods() const;

    int roomCount() const;
    int bookingCount() const;
    int invoiceCount() const;
    int nextId() const;
    QString lastError() const;

    // Lock-free list accessors (GUI thread, immediate use).
    const QList<Room> &roomList() const { return m_rooms; }
    const QList<Booking> &bookingList() const { return m_bookings; }
    const QList<Payment> &paymentList() const { return m_payments; }
    const QList<Service> &serviceList() const { return m_services; }
    const QList<Correspondence> &correspondenceList() const { return m_correspondences; }

    UserManager &userManager() { return m_userManager; }
    const UserManager &userManager() const { return m_userManager; }
    ExchangeRateService &exchangeRateService() { return m_exchangeRateService; }
    const ExchangeRateService &exchangeRateService() const { return m_exchangeRateService; }

    // ======================================================================
    // Caches (datastore.cpp)
    // ======================================================================

    // Empties the city-tax cache without touching the model lock; for
    // sections that already hold the write lock.
    void resetCaches();
    // The same under the write lock.
    void invalidateCaches();
    void invalidateCityTaxCache();
    void invalidateAllCaches();

    // ======================================================================
    // Settings groups (datastore_settings.cpp)
    // Reads return a copy; writes merge the given keys into the group and
    // never remove one.
    // ======================================================================

    QVariantMap occupancySettings() const;
    void setOccupancySettings(const QVariantMap &settings);
    QVariantMap bookingSettings() const;
    void setBookingSettings(const QVariantMap &settings);
    QVariantMap taxSettings() const;
    void setTaxSettings(const QVariantMap &settings);
    QVariantMap paymentSettings() const;
    void setPaymentSettings(const QVariantMap &settings);
    QVariantMap currencySettings() const;
    // Also hands the merged group to the exchange-rate service.
    void setCurrencySettings(const QVariantMap &settings);
    QVariantMap emailSettings() const;
    void setEmailSettings(const QVariantMap &settings);
    QVariantMap printSettings() const;
    void setPrintSettings(const QVariantMap &settings);
    QVariantMap invoiceSettings() const;
    void setInvoiceSettings(const QVariantMap &settings);
    QVariantMap backupSettings() const;
    void setBackupSettings(const QVariantMap &settings);
    QVariantMap guestSettings() const;
    void setGuestSettings(const QVariantMap &settings);
    QVariantMap senderSettings() const;
    void setSenderSettings(const QVariantMap &settings);
    QVariantMap addressFormatSettings() const;
    void setAddressFormatSettings(const QVariantMap &settings);
    QVariantMap confirmationSettings() const;
    void setConfirmationSettings(const QVariantMap &settings);
    QVariantMap downPaymentSettings() const;
    void setDownPaymentSettings(const QVariantMap &settings);
    QVariantMap updateSettings() const;
    void setUpdateSettings(const QVariantMap &settings);
    QVariantMap proxySettings() const;
    void setProxySettings(const QVariantMap &settings);
    QVariantMap accountingExportSettings() const;
    void setAccountingExportSettings(const QVariantMap &settings);
    QVariantMap tseSettings() const;
    void setTseSettings(const QVariantMap &settings);
    QVariantMap rksvSettings() const;
    void setRksvSettings(const QVariantMap &settings);
    QVariantMap meldescheinSettings() const;
    void setMeldescheinSettings(const QVariantMap &settings);
    QVariantMap lockSystemSettings() const;
    void setLockSystemSettings(const QVariantMap &settings);
    QVariantMap posSystemSettings() const;
    void setPosSystemSettings(const QVariantMap &settings);

    // ======================================================================
    // Bookings: forwarders to the booking repository (datastore_bookings.cpp)
    // ======================================================================

    // Fills an empty portal_access_code, then adds; returns the id.
    int addBooking(Booking &booking);
    bool updateBooking(const Booking &booking);
    bool deleteBooking(int id);
    Booking *bookingById(int id);
    const Booking *bookingById(int id) const;

    QList<Booking> bookingsForRoom(int roomId) const;
    QList<Booking> bookingsForGuest(int guestId) const;
    QList<Booking> bookingsInRange(const QDateTime &start, const QDateTime &end) const;
    QList<Booking> bookingsInGroup(int groupId) const;
    bool isRoomAvailable(int roomId, const QDateTime &start, const QDateTime &end,
                         int ignoredId = 0) const;
    bool overlapsOtherBooking(const Booking &booking, int ignoredId = 0) const;
    // German text naming the first booking in the way, or empty.
    QString conflictText(const Booking &booking, int ignoredId = 0) const;

    // Index upkeep without the lock: for the data-file reader and other
    // sections that already hold the write lock.
    void rebuildBookingIndexes();
    void invalidateBookingIndexes();

    // ---- Booking labels ----
    int addBookingLabel(BookingLabel &label);
    bool deleteBookingLabel(int id);
    BookingLabel *bookingLabelById(int id);
    QList<BookingLabel> bookingLabels() const;

    // ---- Booking groups and split ----
    int createGroupBooking(int bookingId, int contactGuestId = 0);
    bool addBookingToGroup(int bookingId, int groupId);
    bool removeBookingFromGroup(int bookingId);
    // First and second part; both with id 0 when the split is refused.
    QPair<Booking, Booking> splitBooking(int bookingId, const QDateTime &splitPoint);

    // ---- Main booking and related bookings ----
    int mainBookingId(int bookingId) const;
    QSet<int> relatedBookingIds(int bookingId) const;

    // ======================================================================
    // Guests: forwarders to the guest repository (datastore_guests.cpp)
    // ======================================================================
    // Changes hold the write lock, copies the read lock, pointer look-ups
    // none. Adds write the new id and stamps into the caller's record.

    int addGuest(Guest &guest);
    bool updateGuest(const Guest &guest);
    bool deleteGuest(int id);
    // Moves every reference of removeId to keepId (bookings, further-guest
    // entries, memberships, notes, contact entries, booking-group contacts;
    // documents stay with their bookings), then deletes removeId.
    bool mergeGuests(int keepId, int removeId);
    Guest *guestById(int id);
    const Guest *guestById(int id) const;
    QList<Guest> guests() const;
    int guestCount() const;
    const QList<Guest> &guestList() const { return m_guests; }
    QList<Guest> findDuplicateGuests(const Guest &guest, int excludeId = 0,
                                     bool strict = false) const;
    QList<Booking> guestBookingHistory(int guestId) const;
    double guestPaymentTotal(int guestId) const;
    void migrateGuestData();

    int addGuestGroup(GuestGroup &group);
    bool updateGuestGroup(const GuestGroup &group);
    bool deleteGuestGroup(int id);
    GuestGroup *guestGroupById(int id);
    const GuestGroup *guestGroupById(int id) const;
    QList<GuestGroup> guestGroups() const;
    bool addGuestToGroup(int guestId, int groupId);
    bool removeGuestFromGroup(int guestId, int groupId);
    QList<Guest> guestsInGroup(int groupId) const;
    void rebuildSystemGuestGroups();
    QList<Guest> upcomingBirthdays(int days) const;
    static bool isBirthdayToday(const QDate &birthday);
    static int daysUntilBirthday(const QDate &birthday);

    int addGuestCommunication(GuestCommunication &communication);
    bool updateGuestCommunication(const GuestCommunication &communication);
    bool deleteGuestCommunication(int id);
    QList<GuestCommunication> guestCommunications(int guestId) const;

    // An empty author becomes noteAuthor().
    int addGuestNote(GuestNote &note);
    bool updateGuestNote(const GuestNote &note);
    bool deleteGuestNote(int id);
    QList<GuestNote> guestNotes(int guestId) const;
    // The logged-in user's name; "USERNAME" from the environment only when
    // nobody is logged in; "System" when that is empty too.
    QString noteAuthor() const;

    int addBookingGuest(BookingGuest &bookingGuest);
    bool updateBookingGuest(const BookingGuest &bookingGuest);
    bool deleteBookingGuest(int id);
    BookingGuest *bookingGuestById(int id);
    const BookingGuest *bookingGuestById(int id) const;
    QList<BookingGuest> bookingGuestsForBooking(int bookingId) const;


    // ======================================================================
    // Record operations: payments, services, correspondence, documents,
    // templates, booking groups, packages (datastore_records.cpp)
    // ======================================================================
    // Adds hold the write lock and return the new id from next_id; "into a
    // copy" adds leave the caller's record alone, the others write the id
    // (and stamps) back. Updates and deletes of an unknown id return false
    // and change nothing. Per-booking lists are read-locked copies in list
    // order; pointer look-ups take no lock.

    // ---- Payments (audited) ----
    QList<Payment> paymentsForBooking(int bookingId) const;
    double totalPaidForBooking(int bookingId) const;
    int addPayment(const Payment &payment);
    bool deletePayment(int id);

    // ---- Services of bookings, global services (booking_id 0) ----
    QList<Service> servicesForBooking(int bookingId) const;
    int addService(const Service &service);
    bool updateService(const Service &service);
    bool deleteService(int id);
    QList<Service> globalServices() const;
    int addGlobalService(const Service &service);
    bool updateGlobalService(const Service &service);
    bool deleteGlobalService(int id);
    Service *globalServiceById(int id);

    // ---- Correspondence ----
    QList<Correspondence> correspondencesForBooking(int bookingId) const;
    int addCorrespondence(const Correspondence &correspondence);
    bool updateCorrespondence(const Correspondence &correspondence);
    bool deleteCorrespondence(int id);

    // ---- Offers, invoices (audited), confirmations ----
    int addOffer(const Offer &offer);
    bool updateOffer(const Offer &offer);
    bool deleteOffer(int id);
    Offer *offerById(int id);
    const Offer *offerById(int id) const;
    int addInvoice(const Invoice &invoice);
    // Stamps updated_at; the payment state is not recomputed here.
    bool updateInvoice(const Invoice &invoice);
    bool deleteInvoice(int id);
    Invoice *invoiceById(int id);
    const Invoice *invoiceById(int id) const;
    int addConfirmation(const Confirmation &confirmation);
    bool updateConfirmation(const Confirmation &confirmation);
    bool deleteConfirmation(int id);
    Confirmation *confirmationById(int id);
    const Confirmation *confirmationById(int id) const;

    // ---- Invoice and e-mail templates ----
    int addInvoiceTemplate(InvoiceTemplate &invoiceTemplate);
    bool updateInvoiceTemplate(const InvoiceTemplate &invoiceTemplate);
    bool deleteInvoiceTemplate(int id);
    InvoiceTemplate *invoiceTemplateById(int id);
    const InvoiceTemplate *invoiceTemplateById(int id) const;
    QList<InvoiceTemplate> invoiceTemplates() const;
    // The first active template, else the first one; null for none.
    InvoiceTemplate *activeInvoiceTemplate();
    const InvoiceTemplate *activeInvoiceTemplate() const;
    // A default template takes the flag from the others of its type.
    int addEmailTemplate(EmailTemplate &emailTemplate);
    bool updateEmailTemplate(const EmailTemplate &emailTemplate);
    bool deleteEmailTemplate(int id);
    EmailTemplate *emailTemplateById(int id);
    const EmailTemplate *emailTemplateById(int id) const;
    QList<EmailTemplate> emailTemplates() const;
    // The active default of the type, else its first active one, else null.
    EmailTemplate *emailTemplateForType(const QString &type);
    const EmailTemplate *emailTemplateForType(const QString &type) const;

    // ---- Booking groups ----
    // Add-or-update: id 0 takes next_id, a given id is kept as it is.
    int saveBookingGroup(BookingGroup &group);
    bool updateBookingGroup(const BookingGroup &group);
    // The group's bookings keep their group_id.
    bool deleteBookingGroup(int id);
    BookingGroup *bookingGroupById(int id);
    const BookingGroup *bookingGroupById(int id) const;
    // Spans the group's dates over its bookings; a group without bookings
    // keeps its dates.
    void updateBookingGroupDates(int groupId);

    // ---- Packages ----
    int addPackage(Package &package);
    bool updatePackage(const Package &package);
    // Bookings using the package lose it (package_id 0).
    bool deletePackage(int id);
    Package *packageById(int id);
    const Package *packageById(int id) const;
    QList<Package> packages(bool activeOnly = false) const;
    QList<Booking> bookingsWithPackage(int packageId) const;


    // ======================================================================
    // Properties and rooms (datastore_properties.cpp)
    // ======================================================================
    // Adds write the new id into the caller's record. A room of an
    // existing property carries the property's name as its building text.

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


    // ======================================================================
    // VAT rates, city tax, agents, payment methods, letter layouts,
    // document designs, seasonal prices (datastore_reference.cpp,
    // datastore_layouts.cpp)
    // Adds and saves write the assigned id back into the caller's record.
    // Pointer look-ups take no lock (GUI thread, immediate use).
    // ======================================================================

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

    bool updateRoomType(const RoomType &roomType);

    // ======================================================================
    // Invoices, payment state and invoice data (datastore_invoices.cpp,
    // datastore_invoicedata.cpp, datastore_consolidation.cpp)
    // Amounts that differ by at most one cent count as equal.
    // ======================================================================

    // ---- Invoice numbers ----
    // Next number from "invoice_prefix", "invoice_year" (per-year counting,
    // "R8/2025") and "invoice_start" of the invoice settings. A year below 1
    // means this year.
    QString nextInvoiceNumber(int year = 0) const;

    // ---- Payment state ----
    // Derives is_paid, paid_amount and paid_date from the payment entries;
    // a cancelled invoice counts as paid in full. Touches no list.
    static void updateInvoicePaymentState(Invoice &invoice);
    // Every stored invoice, then the city-tax cache. No lock: for sections
    // that hold the write lock.
    void recomputeAllInvoicePaymentStates();
    // The same under the write lock.
    void updateInvoicePaymentStates();
    // Cancelled, marked paid, or paid up to the total.
    static bool isInvoiceSettled(const Invoice &invoice);

    // ---- Paying (false for an unknown invoice) ----
    // Records what is still open as one entry dated paidDate (today when
    // invalid); on an invoice its entries already settle it only moves the
    // settling entry to the new date.
    bool markInvoicePaid(int invoiceId, const QDate &paidDate, int paymentMethodId = 0);
    // Clears the paid state and every payment entry.
    bool markInvoiceUnpaid(int invoiceId);
    // Refuses amounts of 0 or less and invalid dates.
    bool addInvoicePayment(int invoiceId, double amount, const QDate &date,
                           int paymentMethodId = 0, const QString &note = QString());
    // Removing entries until they no longer settle the invoice makes it
    // unpaid again.
    bool removeInvoicePayment(int invoiceId, int index);

    // ---- Lists ----
    // Every unsettled, uncancelled regular invoice with a total, earliest
    // due first (equal due dates: later issue first).
    QList<Invoice> openInvoices() const;
    // The documents of the booking and of every booking of its group, each
    // once. Documents without a number are kept apart by their id.
    QList<Invoice> invoicesForBooking(int bookingId) const;
    QList<Offer> offersForBooking(int bookingId) const;
    QList<Confirmation> confirmationsForBooking(int bookingId) const;

    // ---- Payment plans (instalments numbered 1, 2, 3 within the plan) ----
    int addPaymentPlan(int invoiceId, const PaymentPlan &plan);
    bool updatePaymentPlan(const PaymentPlan &plan);
    bool deletePaymentPlan(int id);
    PaymentPlan *paymentPlanById(int id);
    const PaymentPlan *paymentPlanById(int id) const;
    // First active plan of the invoice, or null.
    PaymentPlan *activePaymentPlanForInvoice(int invoiceId);
    const PaymentPlan *activePaymentPlanForInvoice(int invoiceId) const;

    // ---- Older file format ----
    // Takes and clears the older-format file linked by the last load, syncs
    // from it and recomputes the payment states; false when none was linked
    // or nothing changed.
    bool syncInvoicesFromLinkedZqdb();
    // False while the program has no reader for that format: nothing is
    // read and nothing changes.
    bool syncInvoicesFromZqdb(const QString &path);

    // ---- Invoice data and city tax ----
    // "accommodation", "services", "down_payments" (lists of item hashes)
    // and "city_tax" when some is still to invoice; a grouped booking
    // brings its whole group. What earlier invoices billed is left out.
    QHash<QString, QVariant> invoiceDataForBooking(int bookingId) const;
    // City tax of the whole stay in euros; cached per booking.
    double cityTaxForBooking(int bookingId) const;
    // City tax of the one night starting on date.
    double cityTaxForBookingOnDate(int bookingId, const QDate &date) const;
    // "city_tax_enabled" of the tax settings, default false.
    bool isCityTaxEnabled() const;
    // Services other than "accommodation" and "tax".
    double extrasTotalForBooking(int bookingId) const;
    // Regular (not down-payment) invoices of the booking and its group.
    double invoicedTotalForBooking(int bookingId) const;

    // ---- Group documents ----
    // Moves every document to its group's main booking and merges copies;
    // idempotent.
    void consolidateGroupDocuments();

    // Key that tells documents apart: the number, or the id when there is
    // none.
    static QString documentKey(const QString &number, int id);

    // ======================================================================
    // Undo stack (datastore_undo.cpp)
    // GUI thread only; not guarded by the model lock. undo() and redo()
    // call the locking booking operations, so never call them while the
    // lock is held. The booking add, update and delete record entries.
    // ======================================================================

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    // The reverted (re-applied) entry, or a placeholder when there is none.
    BookingUndoEntry undo();
    BookingUndoEntry redo();
    // Ignored while an undo or redo is being applied.
    void pushUndo(const BookingUndoEntry &entry);
    void clearUndo();

    // ======================================================================
    // Defaults and demo data (datastore_demo.cpp)
    // ======================================================================

    // These three take no lock: the data-file reader calls them while it
    // holds the write lock; other callers use them on a model that is not
    // shared yet.
    // Adds "Bar", "EC-Karte", "Überweisung" to an empty list.
    void ensureDefaultPaymentMethods();
    // Adds "Mein Hotel" when there is no property at all.
    void ensureDefaultProperty();
    // The first rate marked default; an empty list first gets the three
    // built-in rates; rates without a default give null.
    VatRate *ensureDefaultVatRates();
    // Adds the sample hotel (room types, rooms, guests, bookings around
    // today). Meant for an empty model; every call adds a further set.
    void loadDemoData();

    // ======================================================================
    // Bulk guest import (datastore_bulkguests.cpp)
    // ======================================================================

    // Outcome of a bulk import; also used by the bulk booking import.
    struct BulkImportResult {
        int total = 0;
        int imported = 0;
        int skipped = 0;
        int invalid = 0;
        QHash<QString, int> errorCounts; // error code -> entries with it
        QStringList messages;            // summary first, then one per entry
    };

    // Imports guest objects; duplicates go by normalised e-mail address.
    // With allowUpdate an entry matching a stored guest patches the
    // members it carries into that guest. Never fails as a whole.
    BulkImportResult bulkImportGuests(const QJsonArray &entries, bool allowUpdate = false);

    // ======================================================================
    // Data file and storage hand-off
    // ======================================================================

private:
    friend class JsonPersistence;

    // ---- Lock-free forms (the caller holds the model lock) ----
    int addBookingNoLock(Booking &booking);
    int mainBookingIdNoLock(int bookingId) const;
    QSet<int> relatedBookingIdsNoLock(int bookingId) const;

    // ---- Properties and rooms (datastore_properties.cpp) ----
    int addPropertyNoLock(Property &property);
    void applyPropertyNameToRoomsNoLock(int propertyId);

    // ---- Record operations (datastore_records.cpp) ----
    // The older-format invoice import adds templates inside its own
    // write-locked section.
    int addInvoiceTemplateNoLock(InvoiceTemplate &invoiceTemplate);
    // Display name of the booking's guest for audit entries, or
    // "(unbekannt)".
    QString auditGuestNameNoLock(const Booking *booking) const;

    // ---- Invoices and invoice data (datastore_invoices.cpp, datastore_invoicedata.cpp) ----
    QList<Invoice> invoicesForBookingNoLock(int bookingId) const;
    double cityTaxForBookingNoLock(int bookingId) const;
    bool isCityTaxEnabledNoLock() const;
    // The configuration of the booking's property's city, when it charges.
    const CityTaxConfig *cityTaxConfigForBookingNoLock(const Booking &booking) const;
    double withCityTaxVatNoLock(const CityTaxConfig &config, double tax) const;
    // Finds the invoice, lets change() work on a copy and stores it with a
    // fresh updated_at, all under the write lock; false when there is no
    // such invoice or change() refuses.
    bool changeInvoice(int invoiceId, const std::function<bool(Invoice &)> &change);

    // ---- Reference records, undo feeding (datastore_reference.cpp, datastore_undo.cpp) ----
    double vatRateForBookingNoLock(const Booking &booking) const;
    // Records a booking change unless an undo or redo is being applied.
    void recordBookingChange(int action, const Booking &before, const Booking &after);

    // Members in this order; the data-file key is in the comment.
    QList<RoomType> m_roomTypes;                 // room_types
    QList<Property> m_properties;                // properties
    QList<Room> m_rooms;                         // rooms
    QList<Guest> m_guests;                       // guests
    QList<Booking> m_bookings;                   // bookings
    QList<Payment> m_payments;                   // payments
    QList<Service> m_services;                   // services
    QList<Service> m_globalServices;             // global_services (booking_id 0)
    QList<Correspondence> m_correspondences;     // correspondences
    QList<Offer> m_offers;                       // offers
    QList<Invoice> m_invoices;                   // invoices
    QList<Confirmation> m_confirmations;         // confirmations
    QList<BookingGroup> m_bookingGroups;         // booking_groups
    QList<Package> m_packages;                   // packages
    QList<BookingLabel> m_bookingLabels;         // booking_labels
    QList<VatRate> m_vatRates;                   // vat_rates
    QMap<QString, CityTaxConfig> m_cityTaxConfigs; // city_tax_configs, by city name

    QVariantMap m_occupancySettings;             // occupancy_settings
    QVariantMap m_bookingSettings;               // booking_settings
    QVariantMap m_taxSettings;                   // tax_settings
    QVariantMap m_printSettings;                 // print_settings
    QVariantMap m_invoiceSettings;               // invoice_settings
    QVariantMap m_backupSettings;                // backup_settings
    QVariantMap m_paymentSettings;               // payment_settings

    ExchangeRateService m_exchangeRateService;
    std::unique_ptr<GuestRepository> m_guestRepository;
    std::unique_ptr<BookingRepository> m_bookingRepository;
    UserManager m_userManager;

    QVariantMap m_currencySettings;              // currency_settings
    QVariantMap m_emailSettings;                 // email_settings
    QVariantMap m_guestSettings;                 // guest_settings
    QVariantMap m_senderSettings;                // sender_settings
    QVariantMap m_addressFormatSettings;         // address_format_settings
    QVariantMap m_confirmationSettings;          // confirmation_settings
    QVariantMap m_downPaymentSettings;           // down_payment_settings
    QVariantMap m_updateSettings;                // update_settings
    QVariantMap m_proxySettings;                 // proxy_settings
    QVariantMap m_accountingExportSettings;      // accounting_export_settings
    QVariantMap m_tseSettings;                   // tse_settings
    QVariantMap m_rksvSettings;                  // rksv_settings
    QVariantMap m_meldescheinSettings;           // meldeschein_settings
    QVariantMap m_lockSystemSettings;            // lock_system_settings
    QVariantMap m_posSystemSettings;             // pos_system_settings

    QList<PaymentMethod> m_paymentMethods;       // payment_methods
    BookingUndoStack m_undoStack{50};
    bool m_undoReplaying = false;                // no undo entries while replaying
    QList<BookingGuest> m_bookingGuests;         // booking_guests
    QList<Agent> m_agents;                       // agents
    QList<InvoiceTemplate> m_invoiceTemplates;   // invoice_templates
    QList<EmailTemplate> m_emailTemplates;       // email_templates
    QList<LetterLayout> m_letterLayouts;         // letter_layouts
    QList<DocumentDesign> m_documentDesigns;     // document_defaults
    QList<GuestGroup> m_guestGroups;             // guest_groups
    QList<GuestCommunication> m_guestCommunications; // guest_communications
    QList<GuestNote> m_guestNotes;               // guest_notes
    QList<SeasonalPrice> m_seasonalPrices;       // memory only, not in the data file
    QList<PaymentPlan> m_paymentPlans;           // payment_plans
    GuestGroupMemberships m_guestGroupMemberships; // guest_group_memberships
    int m_nextId = 1;                            // next_id, shared by every record kind
    QString m_lastError;                         // last load error
    QString m_linkedZqdbPath;                    // older-format file found beside the data file

    mutable QReadWriteLock m_lock{QReadWriteLock::NonRecursive};
    mutable QHash<int, double> m_cityTaxCache;   // booking id -> city tax in euros
    mutable QMutex m_cityTaxCacheMutex;          // guards m_cityTaxCache only
};
