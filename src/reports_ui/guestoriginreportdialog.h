#pragma once

#include "reports/guestoriginreport.h"
#include "reports_ui/reportdialog.h"

// "Gast-Herkunft": guests, bookings, overnight stays and revenue by
// country, German federal state or both.
class GuestOriginReportDialog : public ReportDialog
{
    Q_OBJECT

public:
    explicit GuestOriginReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *groupingSelector() const { return m_grouping; }
    const QList<GuestOriginRow> &rows() const { return m_rows; }

private slots:
    void onPeriodChanged();
    void onYearChanged();
    void onGroupByChanged();

private:
    void clearRows() override;
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    bool hasRows() const override;
    QString summaryText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    QComboBox *m_grouping = nullptr;
    QList<GuestOriginRow> m_rows;
};
