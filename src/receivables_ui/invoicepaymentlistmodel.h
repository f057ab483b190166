#pragma once

#include "receivables_ui/invoicerowsmodel.h"

#include <QStringList>

struct InvoicePayment;

// The payment entries of one invoice ("Datum", "Betrag", "Zahlungsart",
// "Notizen", the delete mark), in the invoice's order. An entry is known by
// its id, or by its place when it has none.
class InvoicePaymentListModel : public InvoiceRowsModel<QStringList>
{
    Q_OBJECT

public:
    explicit InvoicePaymentListModel(QObject *parent = nullptr);

    // The entry's place in the invoice, -1 for none.
    int entryIndexAt(int row) const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    QStringList buildRow(int id) const override;

private:
    const InvoicePayment *entry(int id, int *index = nullptr) const;
};
