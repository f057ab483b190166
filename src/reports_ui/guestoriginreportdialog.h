#pragma once

#include "reports/guestoriginreport.h"
#include "reports_ui/reportdialog.h"

// "Gast-Herkunft": guests, bookings, overnight stays and revenue by
// country, German federal state or both.
class GuestOriginReportDialog : public ReportDialogWithRows<QList<GuestOriginRow>>
{
    Q_OBJECT

public:
    explicit GuestOriginReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *groupingSelector() const { return m_grouping; }

private:
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    QComboBox *m_grouping = nullptr;
};
