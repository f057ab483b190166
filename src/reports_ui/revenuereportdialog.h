#pragma once

#include "reports/revenuereport.h"
#include "reports_ui/reportdialog.h"

// "Umsatz-Report": bookings, nights, guest nights and revenue per day,
// week, month or for the whole range.
class RevenueReportDialog : public ReportDialogWithRows<QList<RevenueRow>>
{
    Q_OBJECT

public:
    explicit RevenueReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }

private:
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    QComboBox *m_period = nullptr;
    int m_grouping = RevenueReport::Monthly;
};
