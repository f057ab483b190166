#pragma once

#include "reports/occupancyreport.h"
#include "reports_ui/reportdialog.h"

// "Belegungsstatistik": per active room of a month, or per month of a year,
// the room nights, occupied nights, rate, bookings, guests and revenue.
class OccupancyReportDialog : public ReportDialog
{
    Q_OBJECT

public:
    explicit OccupancyReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *viewSelector() const { return m_view; }
    const QList<OccupancyRow> &rows() const { return m_rows; }

    // Green from 80 %, orange from 50 %, red below.
    static QColor rateColour(double rate);

private slots:
    void onYearChanged();
    void onMonthChanged();

private:
    void clearRows() override;
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    bool hasRows() const override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    QComboBox *m_view = nullptr;
    QList<OccupancyRow> m_rows;
};
