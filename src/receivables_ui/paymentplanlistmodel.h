#pragma once

#include "receivables_ui/invoicerowsmodel.h"

#include <QColor>
#include <QStringList>

struct PaymentPlanEntry;

// One instalment as its row shows it.
struct PaymentPlanListRow {
    QStringList texts;
    QColor statusColor; // invalid: the view's own

    bool operator==(const PaymentPlanListRow &other) const
    {
        return texts == other.texts && statusColor == other.statusColor;
    }
};

// The instalments of an invoice's active payment plan ("Rate", "Fällig am",
// "Betrag", "Status", notes); a settled invoice owes no instalment.
class PaymentPlanListModel : public InvoiceRowsModel<PaymentPlanListRow>
{
    Q_OBJECT

public:
    explicit PaymentPlanListModel(QObject *parent = nullptr);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    PaymentPlanListRow buildRow(int id) const override;
};
