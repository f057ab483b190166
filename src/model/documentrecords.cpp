// Offers, confirmations and the invoice and e-mail templates.

#include "model/documentrecords.h"

#include "model/bookingrepository.h"
#include "model/guestrepository.h"
#include "model/recordlistops.h"
#include "foundation/money.h"

#include <QReadLocker>
#include <QWriteLocker>

using namespace RecordListOps;

// ---- Offers -----------------------------------------------------------------

int DocumentRecords::addOffer(const Offer &offer)
{
    ChangeNotice notice(m_store, ModelChange::Offer, ModelChange::Added);
    QWriteLocker locker(lock());
    Offer copy = offer;
    stampIfUnset(copy.created_at, QDateTime::currentDateTime());
    return notice.added(appendWithNextId(d().offers, copy, d().next_id));
}

bool DocumentRecords::updateOffer(const Offer &offer)
{
    ChangeNotice notice(m_store, ModelChange::Offer, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(replaceRecord(d().offers, offer) != nullptr, offer.id);
}

bool DocumentRecords::deleteOffer(int id)
{
    ChangeNotice notice(m_store, ModelChange::Offer, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().offers, id), id);
}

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
    ChangeNotice notice(m_store, ModelChange::Confirmation, ModelChange::Added);
    QWriteLocker locker(lock());
    Confirmation copy = confirmation;
    if (!copy.confirmation_number.isEmpty())
        copy.confirmation_number = freeConfirmationNumberNoLock(copy.confirmation_number, 0);
    stampIfUnset(copy.created_at, QDateTime::currentDateTime());
    return notice.added(appendWithNextId(d().confirmations, copy, d().next_id));
}

QString DocumentRecords::freeConfirmationNumber(const QString &base, int exceptId) const
{
    QReadLocker locker(lock());
    return freeConfirmationNumberNoLock(base, exceptId);
}

QString DocumentRecords::freeConfirmationNumberNoLock(const QString &base, int exceptId) const
{
    const auto taken = [this, exceptId](const QString &number) {
        for (const Confirmation &existing : d().confirmations) {
            if (existing.id != exceptId && existing.confirmation_number == number)
                return true;
        }
        return false;
    };
    QString number = base;
    for (int suffix = 2; taken(number); ++suffix)
        number = QStringLiteral("%1-%2").arg(base).arg(suffix);
    return number;
}

bool DocumentRecords::updateConfirmation(const Confirmation &confirmation)
{
    ChangeNotice notice(m_store, ModelChange::Confirmation, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(replaceRecord(d().confirmations, confirmation) != nullptr, confirmation.id);
}

bool DocumentRecords::deleteConfirmation(int id)
{
    ChangeNotice notice(m_store, ModelChange::Confirmation, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().confirmations, id), id);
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
    ChangeNotice notice(m_store, ModelChange::InvoiceTemplate, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(addInvoiceTemplateNoLock(invoiceTemplate));
}

int DocumentRecords::addInvoiceTemplateNoLock(InvoiceTemplate &invoiceTemplate)
{
    invoiceTemplate.id = RecordIds::take(d().next_id);
    if (invoiceTemplate.id == 0)
        return 0; // no id left
    const QDateTime now = QDateTime::currentDateTime();
    stampIfUnset(invoiceTemplate.created_at, now);
    stampIfUnset(invoiceTemplate.updated_at, now);
    d().invoice_templates.append(invoiceTemplate);
    return invoiceTemplate.id;
}

bool DocumentRecords::updateInvoiceTemplate(const InvoiceTemplate &invoiceTemplate)
{
    ChangeNotice notice(m_store, ModelChange::InvoiceTemplate, ModelChange::Changed);
    QWriteLocker locker(lock());
    InvoiceTemplate *stored = replaceRecord(d().invoice_templates, invoiceTemplate);
    if (!stored)
        return false;
    stored->updated_at = QDateTime::currentDateTime();

    notice.add(invoiceTemplate.id);
    return true;
}

bool DocumentRecords::deleteInvoiceTemplate(int id)
{
    ChangeNotice notice(m_store, ModelChange::InvoiceTemplate, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().invoice_templates, id), id);
}

InvoiceTemplate *DocumentRecords::invoiceTemplateById(int id)
{
    return find(d().invoice_templates, &InvoiceTemplate::id, id);
}

const InvoiceTemplate *DocumentRecords::invoiceTemplateById(int id) const
{
    return find(d().invoice_templates, &InvoiceTemplate::id, id);
}

QList<InvoiceTemplate> DocumentRecords::invoiceTemplates() const
{
    QReadLocker locker(lock());
    return d().invoice_templates;
}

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
    ChangeNotice notice(m_store, ModelChange::EmailTemplate, ModelChange::Added);
    QWriteLocker locker(lock());
    emailTemplate.id = RecordIds::take(d().next_id);
    if (emailTemplate.id == 0)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    stampIfUnset(emailTemplate.created_at, now);
    stampIfUnset(emailTemplate.updated_at, now);
    if (emailTemplate.is_default)
        clearOtherDefaults(d().email_templates, emailTemplate.type, emailTemplate.id);
    d().email_templates.append(emailTemplate);
    return notice.added(emailTemplate.id);
}

bool DocumentRecords::updateEmailTemplate(const EmailTemplate &emailTemplate)
{
    ChangeNotice notice(m_store, ModelChange::EmailTemplate, ModelChange::Changed);
    QWriteLocker locker(lock());
    EmailTemplate *stored = replaceRecord(d().email_templates, emailTemplate);
    if (!stored)
        return false;
    stored->updated_at = QDateTime::currentDateTime();
    if (emailTemplate.is_default)
        clearOtherDefaults(d().email_templates, emailTemplate.type, emailTemplate.id);

    notice.add(emailTemplate.id);
    return true;
}

bool DocumentRecords::deleteEmailTemplate(int id)
{
    ChangeNotice notice(m_store, ModelChange::EmailTemplate, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().email_templates, id), id);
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

EmailTemplate *DocumentRecords::emailTemplateForType(const QString &type)
{
    return emailTemplateOfType(d().email_templates, type);
}

const EmailTemplate *DocumentRecords::emailTemplateForType(const QString &type) const
{
    return emailTemplateOfType(d().email_templates, type);
}
