#pragma once

#include "reports/vatreport.h"
#include "reports_ui/periodselector.h"
#include "reports_ui/reportdialog.h"

// "USt-Voranmeldung": net revenue and VAT of the invoices by rate column,
// per month, quarter or for the year.
class VatReportDialog : public ReportDialogWithRows<QList<VatReportRow>>
{
    Q_OBJECT

public:
    explicit VatReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }

private:
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    PeriodSelector *m_period = nullptr;
};
