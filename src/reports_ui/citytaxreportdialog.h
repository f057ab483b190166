#pragma once

#include "reports/citytaxreport.h"
#include "reports_ui/periodselector.h"
#include "reports_ui/reportdialog.h"

// "CityTax / Kurtaxe": stays, nights, guests, city tax and lodging revenue
// per period, or per city of the properties.
class CityTaxReportDialog : public ReportDialogWithRows<CityTaxRows>
{
    Q_OBJECT

public:
    enum View { ByPeriod = 0, ByCity = 1 };

    explicit CityTaxReportDialog(DataStore *store, QWidget *parent = nullptr);

    QComboBox *periodSelector() const { return m_period; }
    QComboBox *viewSelector() const { return m_view; }

private:
    void calculateRows(const DataStore &store, int year, int month) override;
    void fillTable() override;
    void fillChart() override;
    QString summaryText() const override;
    QString noDataText() const override;
    QStringList csvHeader() const override;
    QList<QList<ReportCsv::Cell>> csvRecords() const override;

    bool byCity() const;
    // The rows of the current view: the label or city and its figures.
    QList<QPair<QString, CityTaxFigures>> viewRows() const;

    PeriodSelector *m_period = nullptr;
    QComboBox *m_view = nullptr;
};
