#pragma once

#include "documents/currencyformat.h"
#include "receivables/paymentreminderservice.h"
#include "ui/recordtablemodel.h"

#include <QHash>

// The overdue invoices of the dunning window, as the reminder service
// lists them. Column 0 carries the invoice id under Qt::UserRole and the
// dunning level under Qt::UserRole + 1. Every change that may move a
// candidate recounts the list; only rows whose figures moved are reported.
class ReminderListModel : public RecordTableModel
{
    Q_OBJECT

public:
    explicit ReminderListModel(QObject *parent = nullptr);

    // Null when the invoice is not listed.
    const ReminderCandidate *candidate(int invoiceId) const;
    // In list order.
    QList<ReminderCandidate> candidates() const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    bool refreshRow(int id) override;

private:
    // The list as last counted and as counted the time before.
    mutable QHash<int, ReminderCandidate> m_now;
    mutable QHash<int, ReminderCandidate> m_before;
    mutable CurrencyFormat m_format; // of the store, as at the last count
};
