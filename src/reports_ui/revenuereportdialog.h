#pragma once

#include "reports/revenuereport.h"
#include "reports_ui/reportdialog.h"

// "Umsatz-Report": bookings, nights, guest nights and revenue per day,
// week, month or for the whole range.
class RevenueReportDialog : public ReportDialog
{
    Q_OBJECT

public:
    explicit RevenueReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }
    const QList<RevenueRow> &rows() const { return m_rows; }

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
    QList<RevenueRow> m_rows;
    int m_grouping = RevenueReport::Monthly;
};
