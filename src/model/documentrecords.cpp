// Offers, confirmations and the invoice and e-mail templates.

#include "model/documentrecords.h"

#include "model/bookingrepository.h"
#include "model/guestrepository.h"
#include "model/recordwrites.h"
#include "foundation/money.h"

#include <QReadLocker>
#include <QWriteLocker>

using namespace RecordListOps;

// ---- Offers -----------------------------------------------------------------

int DocumentRecords::addOffer(const Offer &offer)
{
    // The argument is const, so nothing is written back into the caller's offer; the returned int
    // is what identifies the stored one.
    return addCopyTo(ModelChange::Offer, &ModelData::offers, offer, stampCreated);
}

bool DocumentRecords::updateOffer(const Offer &offer)
{
    return updateIn(ModelChange::Offer, &ModelData::offers, offer);
}

bool DocumentRecords::deleteOffer(int id)
{
    return removeFrom(ModelChange::Offer, &ModelData::offers, id);
}

// Takes no lock and gives out a pointer to the record in the list, not a copy. Adding or removing
// offers can leave it dangling, so it should not be kept across such calls. Changes meant to go
// through the model's write path belong in updateOffer().
Offer *DocumentRecords::offerById(int id)
{
    return find(d().offers, &Offer::id, id);
}

const Offer *DocumentRecords::offerById(int id) const
{
    return find(d().offers, &Offer::id, id);
}

// ---- Confirmations ----------------------------------------------------------

int DocumentRecords::addConfirmation(const Confirmation &confirmation)
{
    return addCopyTo(ModelChange::Confirmation, &ModelData::confirmations, confirmation,
                     [this](Confirmation &added) {
                         // Runs as part of the add, where the model is already locked. The
                         // lock-free form is needed because freeConfirmationNumber() would ask for
                         // the lock a second time. An empty number is left empty, so several
                         // confirmations may have none.
                         if (!added.confirmation_number.isEmpty())
                             added.confirmation_number =
                                 freeConfirmationNumberNoLock(added.confirmation_number, 0);
                         stampCreated(added);
                     });
}

// The result is not reserved: once the read lock is gone, another add can take the same number.
// addConfirmation() therefore chooses again for itself.
QString DocumentRecords::freeConfirmationNumber(const QString &base, int exceptId) const
{
    QReadLocker locker(lock());
    return freeConfirmationNumberNoLock(base, exceptId);
}

// The caller must hold the model lock, since the search walks the list of confirmations, possibly
// several times.
QString DocumentRecords::freeConfirmationNumberNoLock(const QString &base, int exceptId) const
{
    const auto taken = [this, exceptId](const QString &number) {
        for (const Confirmation &existing : d().confirmations) {
            // Skipping exceptId lets a confirmation that is being edited keep its own number
            // instead of colliding with itself. The comparison is exact, including upper and lower
            // case.
            if (existing.id != exceptId && existing.confirmation_number == number)
                return true;
        }
        return false;
    };
    // The base itself is tried first, then suffixes from 2 upwards. With "BE-7" and "BE-7-2"
    // stored, base "BE-7" gives "BE-7-3". The suffix is always added to the base as given, so a
    // taken "BE-7-2" passed as base gives "BE-7-2-2". A gap left by a deleted confirmation is
    // filled again.
    QString number = base;
    for (int suffix = 2; taken(number); ++suffix)
        number = QStringLiteral("%1-%2").arg(base).arg(suffix);
    return number;
}

// Stores the number as given, without the search for a free one that the add does. A caller
// changing it can ask freeConfirmationNumber() first, with this record's id as exceptId.
bool DocumentRecords::updateConfirmation(const Confirmation &confirmation)
{
    return updateIn(ModelChange::Confirmation, &ModelData::confirmations, confirmation);
}

bool DocumentRecords::deleteConfirmation(int id)
{
    return removeFrom(ModelChange::Confirmation, &ModelData::confirmations, id);
}

Confirmation *DocumentRecords::confirmationById(int id)
{
    return find(d().confirmations, &Confirmation::id, id);
}

const Confirmation *DocumentRecords::confirmationById(int id) const
{
    return find(d().confirmations, &Confirmation::id, id);
}

// ---- Invoice templates ------------------------------------------------------

int DocumentRecords::addInvoiceTemplate(InvoiceTemplate &invoiceTemplate)
{
    // Shares its body with callers that already hold the lock, so templates added either way get
    // their id and stamps alike.
    return writeAdded(ModelChange::InvoiceTemplate,
                      [&] { return addInvoiceTemplateNoLock(invoiceTemplate); });
}

// The write lock must be held: the list and next_id, the counter from which records of other kinds
// also take their ids, change together here.
int DocumentRecords::addInvoiceTemplateNoLock(InvoiceTemplate &invoiceTemplate)
{
    return addWithNextId(d().invoice_templates, invoiceTemplate, d().next_id, stampAdded);
}

bool DocumentRecords::updateInvoiceTemplate(const InvoiceTemplate &invoiceTemplate)
{
    return updateIn(ModelChange::InvoiceTemplate, &ModelData::invoice_templates, invoiceTemplate,
                    stampUpdated);
}

bool DocumentRecords::deleteInvoiceTemplate(int id)
{
    return removeFrom(ModelChange::InvoiceTemplate, &ModelData::invoice_templates, id);
}

InvoiceTemplate *DocumentRecords::invoiceTemplateById(int id)
{
    return find(d().invoice_templates, &InvoiceTemplate::id, id);
}

const InvoiceTemplate *DocumentRecords::invoiceTemplateById(int id) const
{
    return find(d().invoice_templates, &InvoiceTemplate::id, id);
}

// A copy made under the read lock, so the caller can walk it without a lock. Changing it does not
// change the model.
QList<InvoiceTemplate> DocumentRecords::invoiceTemplates() const
{
    QReadLocker locker(lock());
    return d().invoice_templates;
}

// As with invoiceTemplateById(), the pointer leads into the model's list and no lock is taken
// here.
InvoiceTemplate *DocumentRecords::activeInvoiceTemplate()
{
    return firstActiveOrFirst(d().invoice_templates);
}

const InvoiceTemplate *DocumentRecords::activeInvoiceTemplate() const
{
    return firstActiveOrFirst(d().invoice_templates);
}

// ---- E-mail templates -------------------------------------------------------

int DocumentRecords::addEmailTemplate(EmailTemplate &emailTemplate)
{
    return addTo(ModelChange::EmailTemplate, &ModelData::email_templates, emailTemplate,
                 [this](EmailTemplate &added) {
                     stampAdded(added);
                     // Part of the same write as the add, so the new default and the loss of the
                     // flag elsewhere belong to one change.
                     clearOtherDefaults(d().email_templates, added);
                 });
}

bool DocumentRecords::updateEmailTemplate(const EmailTemplate &emailTemplate)
{
    // The callback gets the stored record rather than the caller's const argument, so the new time
    // stamp appears only in the model.
    return updateIn(ModelChange::EmailTemplate, &ModelData::email_templates, emailTemplate,
                    [this](EmailTemplate &stored) {
                        stampUpdated(stored);
                        clearOtherDefaults(d().email_templates, stored);
                    });
}

// The default flag is not passed on to another template. After the default of a type is deleted,
// emailTemplateForType() falls back to the first active one of that type.
bool DocumentRecords::deleteEmailTemplate(int id)
{
    return removeFrom(ModelChange::EmailTemplate, &ModelData::email_templates, id);
}

EmailTemplate *DocumentRecords::emailTemplateById(int id)
{
    return find(d().email_templates, &EmailTemplate::id, id);
}

const EmailTemplate *DocumentRecords::emailTemplateById(int id) const
{
    return find(d().email_templates, &EmailTemplate::id, id);
}

QList<EmailTemplate> DocumentRecords::emailTemplates() const
{
    QReadLocker locker(lock());
    return d().email_templates;
}

// Returns null when the type has no active template, so callers must check. The pointer leads into
// the list and is subject to the same limits as one from emailTemplateById().
EmailTemplate *DocumentRecords::emailTemplateForType(const QString &type)
{
    return emailTemplateOfType(d().email_templates, type);
}

const EmailTemplate *DocumentRecords::emailTemplateForType(const QString &type) const
{
    return emailTemplateOfType(d().email_templates, type);
}
