#pragma once

#include "reports/paymentmethodreport.h"
#include "reports_ui/periodselector.h"
#include "reports_ui/reportdialog.h"

// "Zahlungsarten-Report": payments and their sum per payment method, per
// month, quarter or for the whole range, with a bold totals row.
class PaymentMethodReportDialog : public ReportDialogWithRows<QList<PaymentMethodRow>>
{
    Q_OBJECT

public:
    explicit PaymentMethodReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }
    QComboBox *methodFilter() const { return m_filter; }

private:
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    // The totals row: the rows' cells summed period by period.
    PaymentMethodRow totals() const;

    PeriodSelector *m_period = nullptr;
    QComboBox *m_filter = nullptr;
};
