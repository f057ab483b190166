#pragma once

#include "model/documents.h"
#include "ui/recordtablemodel.h"

#include <QHash>

// The rows of the open-invoices list: every open invoice and unpaid down
// payment issued in the chosen year and month (0: any), oldest first.
// Column 0 carries the invoice id under Qt::UserRole and the booking id
// under Qt::UserRole + 1.
class OpenInvoiceListModel : public RecordTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Issued, Due, GuestName, Unit, Amount, Open, Level, State, ColumnCount };

    explicit OpenInvoiceListModel(QObject *parent = nullptr);

    void setPeriod(int year, int month);
    // The listed invoice with its payment state brought up to date; null
    // when the id is not listed.
    const Invoice *invoiceAt(int row) const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    void forget(int id) override { m_invoices.remove(id); }
    void forgetAll() override { m_invoices.clear(); }

private:
    const Invoice *invoice(int id) const;

    int m_year = 0;
    int m_month = 0;
    mutable QHash<int, Invoice> m_invoices;
};
