// DataStore: payments, services, correspondence, offers, invoices,
// confirmations, templates, booking groups and packages. One pattern for all:
// adds take the next id, updates replace by id, deletes remove by id.

#include "model/datastore.h"

#include "model/bookingrepository.h"
#include "model/datastore_lookup.h"
#include "model/guestrepository.h"
#include "foundation/money.h"
#include "users/auditlogger.h"

#include <QReadLocker>
#include <QWriteLocker>

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

namespace {

// Adds a copy of the record with the next id; the caller's record stays.
template<typename T>
int appendWithNextId(QList<T> &list, T record, int &nextId)
{
    // The counter comes in by reference and is shared by the lists: if a payment takes 7, an offer
    // added next takes 8. The caller must hold the write lock, since both the counter and the list
    // change.
    record.id = nextId++;
    list.append(record);
    return record.id;
}

// Overwrites the whole stored record, creation stamp included, so callers must pass a complete
// one. Returns the stored record, or null for an unknown id; callers use the pointer to stamp the
// record while they still hold the lock, or to decide whether to append.
template<typename T>
T *replaceRecord(QList<T> &list, const T &record)
{
    T *stored = find(list, &T::id, record.id);
    if (stored)
        *stored = record;
    return stored;
}

// Removes the first record with this id and returns false if there is none. Nothing that refers to
// the record is touched; deletes that have to log or unlink something do their own search instead.
template<typename T>
bool removeRecord(QList<T> &list, int id)
{
    const int position = indexOf(list, &T::id, id);
    if (position < 0)
        return false;
    list.removeAt(position);
    return true;
}

// Works for any record type with a booking_id. Returns copies in list order, which stay usable
// after the caller has released its lock; no match gives an empty list.
template<typename T>
QList<T> recordsOfBooking(const QList<T> &list, int bookingId)
{
    QList<T> result;
    for (const T &record : list) {
        if (record.booking_id == bookingId)
            result.append(record);
    }
    return result;
}

// A default-constructed QDateTime is invalid and counts as unset. A valid stamp survives, so a
// record that brings its own creation date keeps it.
void stampIfUnset(QDateTime &stamp, const QDateTime &now)
{
    if (!stamp.isValid())
        stamp = now;
}

// The list type is a template parameter so that one body serves both the const and the non-const
// accessor, the pointer type following from the list. If no template is active, the first one is
// returned although it is inactive; only an empty list gives null, as first() needs an element.
template<typename L>
auto firstActiveOrFirst(L &templates) -> decltype(&templates.first())
{
    for (auto &t : templates) {
        if (t.is_active)
            return &t;
    }
    return templates.isEmpty() ? nullptr : &templates.first();
}

// Prefers the active default of the type, then takes the first active template of that type. An
// inactive default is passed over: with A as inactive default and B merely active, B is returned.
// There is no fallback to another type, so the result can be null.
template<typename L>
auto emailTemplateOfType(L &templates, const QString &type) -> decltype(&templates.first())
{
    for (auto &t : templates) {
        if (t.type == type && t.is_default && t.is_active)
            return &t;
    }
    for (auto &t : templates) {
        if (t.type == type && t.is_active)
            return &t;
    }
    return nullptr;
}

// At most one default per e-mail template type.
void clearOtherDefaults(QList<EmailTemplate> &templates, const QString &type, int keepId)
{
    // Templates of other types keep their flag, as each type has its own default. The record with
    // keepId is left as it is, not set.
    for (EmailTemplate &t : templates) {
        if (t.id != keepId && t.type == type)
            t.is_default = false;
    }
}

const QString unknownName = QStringLiteral("(unbekannt)");

} // namespace

// Gives audit entries a name even when the booking is null or its guest cannot be found, so
// callers can pass the result of a booking look-up unchecked. Expects the caller to hold the lock.
QString DataStore::auditGuestNameNoLock(const Booking *booking) const
{
    if (!booking)
        return unknownName;
    const Guest *guest = std::as_const(*m_guestRepository).guestById(booking->guest_id);
    return guest ? guestDisplayName(*guest) : unknownName;
}

// ---- Payments ---------------------------------------------------------------

QList<Payment> DataStore::paymentsForBooking(int bookingId) const
{
    QReadLocker locker(&m_lock);
    return recordsOfBooking(m_payments, bookingId);
}

// Adds up whole cents and converts once at the end, so no rounding errors build up: payments of
// 1999 and 501 cents are summed to exactly 2500 before the conversion. A booking without payments
// has a sum of 0.
double DataStore::totalPaidForBooking(int bookingId) const
{
    QReadLocker locker(&m_lock);
    qint64 cents = 0;
    for (const Payment &payment : m_payments) {
        if (payment.booking_id == bookingId)
            cents += payment.amount_cents;
    }
    return Money::toEuros(cents);
}

int DataStore::addPayment(const Payment &payment)
{
    QWriteLocker locker(&m_lock);
    // The caller's payment is const and does not get the id; it has to use the return value.
    const int id = appendWithNextId(m_payments, payment, m_nextId);
    resetCaches();
    // The payment is stored even if its booking is unknown; only the audit entry depends on the
    // booking.
    if (const Booking *booking = m_bookingRepository->bookingById(payment.booking_id)) {
        AuditLogger::instance().logPaymentReceived(payment.booking_id,
                                                   auditGuestNameNoLock(booking),
                                                   payment.amount());
    }
    return id;
}

bool DataStore::deletePayment(int id)
{
    QWriteLocker locker(&m_lock);
    const int position = indexOf(m_payments, &Payment::id, id);
    if (position < 0)
        return false;
    // A reference into the list, not a copy. The audit entry must therefore be written before
    // removeAt, after which the reference no longer stands for this payment.
    const Payment &payment = m_payments.at(position);
    if (const Booking *booking = m_bookingRepository->bookingById(payment.booking_id)) {
        AuditLogger::instance().logPaymentDeleted(payment.id, auditGuestNameNoLock(booking),
                                                  payment.amount());
    }
    m_payments.removeAt(position);
    resetCaches();
    return true;
}

// ---- Services ---------------------------------------------------------------

QList<Service> DataStore::servicesForBooking(int bookingId) const
{
    QReadLocker locker(&m_lock);
    return recordsOfBooking(m_services, bookingId);
}

// Returns the new id, which the caller's own record does not receive.
int DataStore::addService(const Service &service)
{
    QWriteLocker locker(&m_lock);
    return appendWithNextId(m_services, service, m_nextId);
}

// False means that no service has this id; nothing is added in that case.
bool DataStore::updateService(const Service &service)
{
    QWriteLocker locker(&m_lock);
    return replaceRecord(m_services, service) != nullptr;
}

bool DataStore::deleteService(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_services, id);
}

// Hands out a copy of the list, so the caller can go through it after the lock is released.
// Changes go through the add, update and delete methods or globalServiceById.
QList<Service> DataStore::globalServices() const
{
    QReadLocker locker(&m_lock);
    return m_globalServices;
}

int DataStore::addGlobalService(const Service &service)
{
    QWriteLocker locker(&m_lock);
    // Works on a copy because the parameter is const. Whatever booking the passed service belonged
    // to, the global one is stored with booking 0, so a booking's service can serve as the model
    // for a global one.
    Service global = service;
    global.booking_id = 0;
    return appendWithNextId(m_globalServices, global, m_nextId);
}

bool DataStore::updateGlobalService(const Service &service)
{
    QWriteLocker locker(&m_lock);
    return replaceRecord(m_globalServices, service) != nullptr;
}

bool DataStore::deleteGlobalService(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_globalServices, id);
}

// The pointer leads to the stored service itself, so writing through it changes the store; null
// for an unknown id. It must not be kept across adds or deletes, which can move the list's
// elements.
Service *DataStore::globalServiceById(int id)
{
    return find(m_globalServices, &Service::id, id);
}

// ---- Correspondence ---------------------------------------------------------

QList<Correspondence> DataStore::correspondencesForBooking(int bookingId) const
{
    QReadLocker locker(&m_lock);
    return recordsOfBooking(m_correspondences, bookingId);
}

int DataStore::addCorrespondence(const Correspondence &correspondence)
{
    QWriteLocker locker(&m_lock);
    return appendWithNextId(m_correspondences, correspondence, m_nextId);
}

// Replaces the entry as a whole, the booking it belongs to included, so a changed booking_id moves
// it to the other booking's list.
bool DataStore::updateCorrespondence(const Correspondence &correspondence)
{
    QWriteLocker locker(&m_lock);
    return replaceRecord(m_correspondences, correspondence) != nullptr;
}

bool DataStore::deleteCorrespondence(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_correspondences, id);
}

// ---- Offers -----------------------------------------------------------------

int DataStore::addOffer(const Offer &offer)
{
    QWriteLocker locker(&m_lock);
    // The stamp goes into a copy, as the caller's offer is const. An offer that already has a
    // creation time keeps it.
    Offer copy = offer;
    stampIfUnset(copy.created_at, QDateTime::currentDateTime());
    return appendWithNextId(m_offers, copy, m_nextId);
}

// The stored offer takes over every field as passed, so created_at has to come along from the
// record being edited.
bool DataStore::updateOffer(const Offer &offer)
{
    QWriteLocker locker(&m_lock);
    return replaceRecord(m_offers, offer) != nullptr;
}

bool DataStore::deleteOffer(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_offers, id);
}

Offer *DataStore::offerById(int id)
{
    return find(m_offers, &Offer::id, id);
}

const Offer *DataStore::offerById(int id) const
{
    return find(m_offers, &Offer::id, id);
}

// ---- Invoices ---------------------------------------------------------------

int DataStore::addInvoice(const Invoice &invoice)
{
    QWriteLocker locker(&m_lock);
    Invoice copy = invoice;
    // One reading of the clock serves both stamps, so an invoice without its own creation time
    // starts with created_at equal to updated_at. updated_at is set in any case, whatever the
    // caller passed.
    const QDateTime now = QDateTime::currentDateTime();
    stampIfUnset(copy.created_at, now);
    copy.updated_at = now;
    const int id = appendWithNextId(m_invoices, copy, m_nextId);
    // Unlike a payment, an invoice is logged even if its booking is not found; the entry then
    // carries the placeholder name. The amount is converted to euros for the log only.
    AuditLogger::instance().logInvoiceCreated(
        id, auditGuestNameNoLock(m_bookingRepository->bookingById(copy.booking_id)),
        Money::toEuros(copy.total_amount));
    return id;
}

bool DataStore::updateInvoice(const Invoice &invoice)
{
    QWriteLocker locker(&m_lock);
    Invoice *stored = replaceRecord(m_invoices, invoice);
    if (!stored)
        return false;
    // Must come after the replacement, which has just copied the caller's old updated_at into the
    // store. The caller's own record does not see the new time.
    stored->updated_at = QDateTime::currentDateTime();
    return true;
}

bool DataStore::deleteInvoice(int id)
{
    QWriteLocker locker(&m_lock);
    const int position = indexOf(m_invoices, &Invoice::id, id);
    if (position < 0)
        return false;
    const Invoice &invoice = m_invoices.at(position);
    // Logged before the removal, because the reference and with it the invoice number are gone
    // afterwards.
    AuditLogger::instance().logInvoiceDeleted(
        id, auditGuestNameNoLock(m_bookingRepository->bookingById(invoice.booking_id)),
        invoice.invoice_number);
    m_invoices.removeAt(position);
    return true;
}

Invoice *DataStore::invoiceById(int id)
{
    return find(m_invoices, &Invoice::id, id);
}

const Invoice *DataStore::invoiceById(int id) const
{
    return find(m_invoices, &Invoice::id, id);
}

// ---- Confirmations ----------------------------------------------------------

int DataStore::addConfirmation(const Confirmation &confirmation)
{
    QWriteLocker locker(&m_lock);
    // Stamped in a copy like an offer; id and creation time are therefore found in the stored
    // record, not in the caller's.
    Confirmation copy = confirmation;
    stampIfUnset(copy.created_at, QDateTime::currentDateTime());
    return appendWithNextId(m_confirmations, copy, m_nextId);
}

bool DataStore::updateConfirmation(const Confirmation &confirmation)
{
    QWriteLocker locker(&m_lock);
    return replaceRecord(m_confirmations, confirmation) != nullptr;
}

bool DataStore::deleteConfirmation(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_confirmations, id);
}

Confirmation *DataStore::confirmationById(int id)
{
    return find(m_confirmations, &Confirmation::id, id);
}

const Confirmation *DataStore::confirmationById(int id) const
{
    return find(m_confirmations, &Confirmation::id, id);
}

// ---- Invoice templates ------------------------------------------------------

int DataStore::addInvoiceTemplate(InvoiceTemplate &invoiceTemplate)
{
    QWriteLocker locker(&m_lock);
    return addInvoiceTemplateNoLock(invoiceTemplate);
}

// Expects the caller to hold the write lock. Id and stamps are written to the caller's object too.
// Here updated_at is filled in only if unset, so a template that brings both times keeps them.
int DataStore::addInvoiceTemplateNoLock(InvoiceTemplate &invoiceTemplate)
{
    invoiceTemplate.id = m_nextId++;
    const QDateTime now = QDateTime::currentDateTime();
    stampIfUnset(invoiceTemplate.created_at, now);
    stampIfUnset(invoiceTemplate.updated_at, now);
    m_invoiceTemplates.append(invoiceTemplate);
    return invoiceTemplate.id;
}

bool DataStore::updateInvoiceTemplate(const InvoiceTemplate &invoiceTemplate)
{
    QWriteLocker locker(&m_lock);
    InvoiceTemplate *stored = replaceRecord(m_invoiceTemplates, invoiceTemplate);
    if (!stored)
        return false;
    // Set after the replacement so that the time passed by the caller does not remain.
    stored->updated_at = QDateTime::currentDateTime();
    return true;
}

bool DataStore::deleteInvoiceTemplate(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_invoiceTemplates, id);
}

InvoiceTemplate *DataStore::invoiceTemplateById(int id)
{
    return find(m_invoiceTemplates, &InvoiceTemplate::id, id);
}

const InvoiceTemplate *DataStore::invoiceTemplateById(int id) const
{
    return find(m_invoiceTemplates, &InvoiceTemplate::id, id);
}

QList<InvoiceTemplate> DataStore::invoiceTemplates() const
{
    QReadLocker locker(&m_lock);
    return m_invoiceTemplates;
}

// Several templates may be active, as neither add nor update clears the flag of the others; the
// first active one in the list then counts. Without an active one the first template is used, and
// null means there are none.
InvoiceTemplate *DataStore::activeInvoiceTemplate()
{
    return firstActiveOrFirst(m_invoiceTemplates);
}

const InvoiceTemplate *DataStore::activeInvoiceTemplate() const
{
    return firstActiveOrFirst(m_invoiceTemplates);
}

// ---- E-mail templates -------------------------------------------------------

int DataStore::addEmailTemplate(EmailTemplate &emailTemplate)
{
    QWriteLocker locker(&m_lock);
    emailTemplate.id = m_nextId++;
    const QDateTime now = QDateTime::currentDateTime();
    stampIfUnset(emailTemplate.created_at, now);
    stampIfUnset(emailTemplate.updated_at, now);
    // The new template is not in the list yet, so this clears the flag of every earlier one of its
    // type. It is appended afterwards with its own flag intact.
    if (emailTemplate.is_default)
        clearOtherDefaults(m_emailTemplates, emailTemplate.type, emailTemplate.id);
    m_emailTemplates.append(emailTemplate);
    return emailTemplate.id;
}

bool DataStore::updateEmailTemplate(const EmailTemplate &emailTemplate)
{
    QWriteLocker locker(&m_lock);
    EmailTemplate *stored = replaceRecord(m_emailTemplates, emailTemplate);
    if (!stored)
        return false;
    stored->updated_at = QDateTime::currentDateTime();
    // The updated template is already in the list here, and passing its id is what spares it.
    // Taking the flag away from a template appoints no successor; emailTemplateForType then falls
    // back to the first active one of the type.
    if (emailTemplate.is_default)
        clearOtherDefaults(m_emailTemplates, emailTemplate.type, emailTemplate.id);
    return true;
}

// Removing a type's default does not promote another template; the look-up by type copes with a
// missing default.
bool DataStore::deleteEmailTemplate(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_emailTemplates, id);
}

EmailTemplate *DataStore::emailTemplateById(int id)
{
    return find(m_emailTemplates, &EmailTemplate::id, id);
}

const EmailTemplate *DataStore::emailTemplateById(int id) const
{
    return find(m_emailTemplates, &EmailTemplate::id, id);
}

QList<EmailTemplate> DataStore::emailTemplates() const
{
    QReadLocker locker(&m_lock);
    return m_emailTemplates;
}

// Can return null even if templates of the type exist, namely when all of them are inactive.
EmailTemplate *DataStore::emailTemplateForType(const QString &type)
{
    return emailTemplateOfType(m_emailTemplates, type);
}

const EmailTemplate *DataStore::emailTemplateForType(const QString &type) const
{
    return emailTemplateOfType(m_emailTemplates, type);
}

// ---- Booking groups ---------------------------------------------------------

int DataStore::saveBookingGroup(BookingGroup &group)
{
    QWriteLocker locker(&m_lock);
    // A group with id 0 is new and gets its id in the caller's object. Any other id is looked up
    // first: a match is overwritten, otherwise the group is appended under the id it brought.
    if (group.id == 0)
        group.id = m_nextId++;
    if (!replaceRecord(m_bookingGroups, group))
        m_bookingGroups.append(group);
    return group.id;
}

// Unlike saveBookingGroup, an unknown id is refused here instead of being appended.
bool DataStore::updateBookingGroup(const BookingGroup &group)
{
    QWriteLocker locker(&m_lock);
    return replaceRecord(m_bookingGroups, group) != nullptr;
}

bool DataStore::deleteBookingGroup(int id)
{
    QWriteLocker locker(&m_lock);
    return removeRecord(m_bookingGroups, id);
}

BookingGroup *DataStore::bookingGroupById(int id)
{
    return find(m_bookingGroups, &BookingGroup::id, id);
}

const BookingGroup *DataStore::bookingGroupById(int id) const
{
    return find(m_bookingGroups, &BookingGroup::id, id);
}

// Sets the group's period to span its bookings: stays from 3 to 5 May and from 4 to 9 May give 3
// to 9 May. Works on the stored group, so the write lock is held for the whole run.
void DataStore::updateBookingGroupDates(int groupId)
{
    QWriteLocker locker(&m_lock);
    BookingGroup *group = find(m_bookingGroups, &BookingGroup::id, groupId);
    if (!group)
        return;
    const QDate today = QDate::currentDate();
    // Start values far outside the expected range, so that the first real date replaces them. The
    // two flags record whether that happened, which keeps these placeholders from ending up in the
    // group.
    QDate earliestStart = today.addYears(100);
    QDate latestEnd = today.addYears(-100);
    bool haveStart = false;
    bool haveEnd = false;
    for (const Booking &booking : std::as_const(m_bookings)) {
        if (booking.group_id != group->id)
            continue;
        // A booking without a date must not blank out the group's period.
        const QDate start = booking.start_date.date();
        const QDate end = booking.end_date.date();
        // Start and end are judged separately, so a booking with only one valid date still counts
        // for that side.
        if (start.isValid() && start < earliestStart) {
            earliestStart = start;
            haveStart = true;
        }
        if (end.isValid() && end > latestEnd) {
            latestEnd = end;
            haveEnd = true;
        }
    }
    // Without any usable date the group keeps its period and its updated_at. With only one side
    // found, the other keeps its old date.
    if (!haveStart && !haveEnd)
        return;
    if (haveStart)
        group->start_date = earliestStart;
    if (haveEnd)
        group->end_date = latestEnd;
    group->updated_at = QDateTime::currentDateTime();
}

// ---- Packages ---------------------------------------------------------------

int DataStore::addPackage(Package &package)
{
    QWriteLocker locker(&m_lock);
    package.id = m_nextId++;
    const QDateTime now = QDateTime::currentDateTime();
    // A creation time that came with the package stays, while updated_at is set to now regardless.
    // Both end up in the caller's object as well.
    stampIfUnset(package.created_at, now);
    package.updated_at = now;
    m_packages.append(package);
    return package.id;
}

bool DataStore::updatePackage(const Package &package)
{
    QWriteLocker locker(&m_lock);
    Package *stored = replaceRecord(m_packages, package);
    if (!stored)
        return false;
    stored->updated_at = QDateTime::currentDateTime();
    return true;
}

bool DataStore::deletePackage(int id)
{
    QWriteLocker locker(&m_lock);
    // Checked before any booking is touched, so an unknown id changes nothing. The position
    // remains valid through the loop, which alters bookings but not the package list.
    const int position = indexOf(m_packages, &Package::id, id);
    if (position < 0)
        return false;
    bool bookingsChanged = false;
    for (Booking &booking : m_bookings) {
        if (booking.package_id == id) {
            // 0 stands for no package. The bookings themselves stay and lose just the reference,
            // so none points at the package removed below.
            booking.package_id = 0;
            bookingsChanged = true;
        }
    }
    // The range cache holds copies of bookings; they must not keep the
    // removed package.
    if (bookingsChanged)
        m_bookingRepository->invalidateIndexes();
    m_packages.removeAt(position);
    return true;
}

Package *DataStore::packageById(int id)
{
    return find(m_packages, &Package::id, id);
}

const Package *DataStore::packageById(int id) const
{
    return find(m_packages, &Package::id, id);
}

// Returns copies in list order; with activeOnly set, inactive packages are left out.
QList<Package> DataStore::packages(bool activeOnly) const
{
    QReadLocker locker(&m_lock);
    if (!activeOnly)
        return m_packages;
    QList<Package> result;
    for (const Package &package : m_packages) {
        if (package.is_active)
            result.append(package);
    }
    return result;
}

// Goes through all bookings and returns copies. As 0 means no package, asking for 0 returns the
// bookings without one.
QList<Booking> DataStore::bookingsWithPackage(int packageId) const
{
    QReadLocker locker(&m_lock);
    QList<Booking> result;
    for (const Booking &booking : m_bookings) {
        if (booking.package_id == packageId)
            result.append(booking);
    }
    return result;
}
