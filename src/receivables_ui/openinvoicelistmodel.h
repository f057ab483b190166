#pragma once

#include "model/documents.h"
#include "model/invoiceaccount.h"
#include "ui/recordtablemodel.h"

#include <QHash>
#include <QSet>

// The rows of the open-invoices list: every invoice, down payments
// included, with something open on its account, issued in the chosen year
// and month (0: any), oldest first. Open amount, overdue and status are the
// account's. Column 0 carries the invoice id under Qt::UserRole and the
// booking id under Qt::UserRole + 1.
class OpenInvoiceListModel : public RecordTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Issued, Due, GuestName, Unit, Amount, Open, Level, State, ColumnCount };

    explicit OpenInvoiceListModel(QObject *parent = nullptr);

    void setPeriod(int year, int month);
    // The listed invoice; null when the row holds none.
    const Invoice *invoiceAt(int row) const;
    // Its account (an empty one when the row holds none).
    InvoiceAccount accountAt(int row) const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    void forget(int id) override { m_rows.remove(id); }
    void forgetAll() override { m_rows.clear(); }

private:
    struct Row {
        Invoice invoice;
        InvoiceAccount account;
    };
    const Row *row(int id) const;
    // The listed invoices of these bookings and of their groups whose
    // account no longer is what their row shows.
    QSet<int> movedRowsOfBookings(const QSet<int> &bookingIds) const;

    int m_year = 0;
    int m_month = 0;
    mutable QHash<int, Row> m_rows;
    // Taken with the rows, so a row's account counts the booking payments
    // without a pass of its own.
    mutable InvoiceAccounts m_accounts;
};
