#pragma once

#include "ui/recordtablemodel.h"

#include <QHash>
#include <QStringList>

struct InvoicePayment;

// The payment entries of one invoice ("Datum", "Betrag", "Zahlungsart",
// "Notizen", the delete mark), in the invoice's order. An entry is known by
// its id, or by its place when it has none.
class InvoicePaymentListModel : public RecordTableModel
{
    Q_OBJECT

public:
    explicit InvoicePaymentListModel(QObject *parent = nullptr);

    void setInvoice(int invoiceId);
    // The entry's place in the invoice, -1 for none.
    int entryIndexAt(int row) const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    void forget(int id) override { m_rows.remove(id); }
    void forgetAll() override { m_rows.clear(); }
    bool refreshRow(int id) override;

private:
    const InvoicePayment *entry(int id, int *index = nullptr) const;
    QStringList texts(int id) const;

    int m_invoiceId = 0;
    mutable QHash<int, QStringList> m_rows;
};
