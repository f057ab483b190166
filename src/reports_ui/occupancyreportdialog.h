#pragma once

#include "reports/occupancyreport.h"
#include "reports_ui/reportdialog.h"

// "Belegungsstatistik": per active room of a month, or per month of a year,
// the room nights, occupied nights, rate, bookings, guests and revenue.
class OccupancyReportDialog : public ReportDialogWithRows<QList<OccupancyRow>>
{
    Q_OBJECT

public:
    explicit OccupancyReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *viewSelector() const { return m_view; }

    // Green from 80 %, orange from 50 %, red below.
    static QColor rateColour(double rate);

private:
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    QComboBox *m_view = nullptr;
};
