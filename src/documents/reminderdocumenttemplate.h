#pragma once

#include "documents/documenttemplate.h"

#include <QCoreApplication>

class DataStore;
struct Guest;
struct Invoice;

// The body of a payment reminder for one invoice at dunning level 1, 2 or
// 3. It shows the open amount and the days overdue it is given; it
// computes neither. The records are not owned.
class ReminderDocumentTemplate : public DocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit ReminderDocumentTemplate(const StyleDefaults &style);

    void setInvoice(const Invoice *invoice) { m_invoice = invoice; }
    void setGuest(const Guest *guest) { m_guest = guest; }
    void setDataStore(const DataStore *store) { m_store = store; }
    // Held within 1 to 3.
    void setLevel(int level);
    void setOpenAmount(double amount) { m_openAmount = amount; }
    void setDaysOverdue(int days) { m_daysOverdue = days; }

    int level() const { return m_level; }
    const DataStore *dataStore() const { return m_store; }

    QString generateContent() const override;

    QString recipientAddress() const;

private:
    const Invoice *m_invoice = nullptr;
    const Guest *m_guest = nullptr;
    const DataStore *m_store = nullptr;
    int m_level = 1;
    double m_openAmount = 0.0;
    int m_daysOverdue = 0;
};
