#pragma once

#include "reports/paymentmethodreport.h"
#include "reports_ui/reportdialog.h"

// "Zahlungsarten-Report": payments and their sum per payment method, per
// month, quarter or for the whole range, with a bold totals row.
class PaymentMethodReportDialog : public ReportDialog
{
    Q_OBJECT

public:
    explicit PaymentMethodReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }
    QComboBox *methodFilter() const { return m_filter; }
    const QList<PaymentMethodRow> &rows() const { return m_rows; }

private slots:
    void onPeriodChanged();
    void onMethodFilterChanged();

private:
    void clearRows() override;
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    bool hasRows() const override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    // The totals row: the rows' cells summed period by period.
    PaymentMethodRow totals() const;

    QComboBox *m_period = nullptr;
    QComboBox *m_filter = nullptr;
    QList<PaymentMethodRow> m_rows;
};
