#pragma once

#include "model/modelservice.h"

#include <QList>
#include <QString>

// Offers, confirmations, and the invoice and e-mail templates.
class DocumentRecords : public ModelService
{
public:
    explicit DocumentRecords(DataStore &store);

    // ---- Offers and confirmations ----
    int addOffer(const Offer &offer);
    bool updateOffer(const Offer &offer);
    bool deleteOffer(int id);
    Offer *offerById(int id);
    const Offer *offerById(int id) const;
    // A number another confirmation has already is stored with the first
    // free suffix ("-2", "-3" …), chosen under the same lock as the add;
    // read the stored record back for the number given.
    int addConfirmation(const Confirmation &confirmation);
    // base when no other confirmation than exceptId has it yet, else base
    // with the first free suffix "-2", "-3" …
    QString freeConfirmationNumber(const QString &base, int exceptId = 0) const;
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

    // ---- Lock-free forms (the caller holds the model lock) ----
    // The older-format invoice import adds templates inside its own
    // write-locked section.
    int addInvoiceTemplateNoLock(InvoiceTemplate &invoiceTemplate);

private:
    QString freeConfirmationNumberNoLock(const QString &base, int exceptId) const;
};
