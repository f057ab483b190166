#pragma once

#include "ui/recordtablemodel.h"

#include <QColor>
#include <QHash>
#include <QStringList>

struct PaymentPlanEntry;

// The instalments of an invoice's active payment plan ("Rate", "Fällig am",
// "Betrag", "Status", notes); a settled invoice owes no instalment.
class PaymentPlanListModel : public RecordTableModel
{
    Q_OBJECT

public:
    explicit PaymentPlanListModel(QObject *parent = nullptr);

    void setInvoice(int invoiceId);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    void forget(int id) override { m_rows.remove(id); }
    void forgetAll() override { m_rows.clear(); }
    bool refreshRow(int id) override;

private:
    struct Row {
        QStringList texts;
        QColor statusColor; // invalid: the view's own

        bool operator==(const Row &other) const
        {
            return texts == other.texts && statusColor == other.statusColor;
        }
    };
    Row buildRow(int id) const;
    const Row &row(int id) const;

    int m_invoiceId = 0;
    mutable QHash<int, Row> m_rows;
};
