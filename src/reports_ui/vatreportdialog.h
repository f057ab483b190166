#pragma once

#include "reports/vatreport.h"
#include "reports_ui/reportdialog.h"

// "USt-Voranmeldung": net revenue and VAT of the invoices by rate column,
// per month, quarter or for the year.
class VatReportDialog : public ReportDialog
{
    Q_OBJECT

public:
    explicit VatReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }
    const QList<VatReportRow> &rows() const { return m_rows; }

private slots:
    void onPeriodChanged();
    void onYearChanged();

private:
    void clearRows() override;
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    bool hasRows() const override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    QComboBox *m_period = nullptr;
    QList<VatReportRow> m_rows;
};
