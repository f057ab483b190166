#pragma once

#include "reports/reportcsv.h"

#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ChartGenerator;
class DataStore;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

// The frame every report dialog is built on: year and month selectors and
// the report's own, a table, two charts, a summary line, CSV and Excel
// export and print. A report fills in its texts and the four steps of a
// refresh; the frame computes on opening, on every selector change and
// after the model changed.
class ReportDialog : public QDialog
{
    Q_OBJECT

public:
    // What differs between the reports' exports. %1 in the patterns and
    // texts: the year of the last computation, or the chosen path.
    struct Texts {
        QString windowTitle;
        QString csvTitle;
        QString csvPattern;
        QString xlsxTitle;
        QString xlsxPattern;
        QString sheetName;
        QString successText;
        // The VAT and city-tax files write a decimal comma.
        bool decimalComma = false;

        // The titles after the report's name, the files after a stem
        // ("umsatz": umsatz_2025.csv and umsatz_2025.xlsx).
        static Texts named(const QString &name, const QString &fileStem, const QString &successText);
    };

    ~ReportDialog() override;

    QTableView *table() const { return m_table; }
    ChartGenerator *leftChart() const { return m_leftChart; }
    ChartGenerator *rightChart() const { return m_rightChart; }
    QLabel *summaryLabel() const { return m_summary; }
    QComboBox *yearSelector() const { return m_year; }
    QComboBox *monthSelector() const { return m_month; }
    int computedYear() const { return m_computedYear; }
    int computedMonth() const { return m_computedMonth; }

    // The file's content as the CSV export writes it.
    QByteArray csvData() const;
    // The summary and the table as printed.
    QString printHtml() const;

    static int daysInMonth(int year, int month);

signals:
    // After every refresh; for tests and timing.
    void refreshed();

public slots:
    void refreshReport();
    void onExportCsv();
    void onExportExcel();
    void onPrintReport();

protected:
    ReportDialog(DataStore *store, const Texts &texts, QWidget *parent);

    // Adds a label and selector of the report's own after the month
    // selector; call before finishConstruction.
    void addSelector(const QString &label, QComboBox *selector);
    // The same for a new selector of these texts and their data.
    QComboBox *addSelector(const QString &label, const QList<QPair<QString, int>> &items);
    // Every selector recomputes the report from here on; computes the first.
    void finishConstruction();

    // The four steps of a refresh. calculateRows gets the store (never
    // null) and the year and month just read (month 0: whole year).
    virtual void clearRows() = 0;
    virtual void calculateRows(const DataStore &store, int year, int month) = 0;
    virtual void fillTable() = 0;
    virtual void fillChart() = 0;
    virtual bool hasRows() const = 0;
    virtual QString summaryText() const = 0;
    // The summary without rows.
    virtual QString noDataText() const;

    // The CSV file: header and one record per computed row.
    virtual QStringList csvHeader() const = 0;
    virtual QList<QList<ReportCsv::Cell>> csvRecords() const = 0;

    // Helpers for the steps.
    void setTableHeaders(const QStringList &labels);
    // values: the numbers behind the cells for the workbook (invalid: the text).
    void addTableRow(const QStringList &cells, const QList<QVariant> &values = {});
    // A role (a colour, a font) on a cell of the row added last; column -1:
    // every cell.
    void setLastRowRole(int column, int role, const QVariant &value);
    // Chart types as ChartGenerator takes them.
    void setUpCharts(const QString &leftTitle, int leftType, const QString &rightTitle, int rightType);
    // A row on both charts: its label and the value each chart shows.
    struct ChartPoint {
        QString label;
        double left = 0.0;
        double right = 0.0;
    };
    void setCharts(const QList<ChartPoint> &points);
    template<typename Range, typename Point>
    void setCharts(const Range &rows, Point point)
    {
        QList<ChartPoint> points;
        for (const auto &row : rows)
            points.append(point(row));
        setCharts(points);
    }
    QString formatAmount(double amount) const;
    static QString monthName(int month);
    // The counts of the summaries with their plural form: "1 Buchung", "2 Buchungen".
    enum class Counted { Bookings, Nights, Guests, Invoices, Origins, Payments };
    static QString countText(Counted what, qint64 n);
    // "Jahr 2024" for the whole year, else "März 2024".
    QString periodHeading() const;

    DataStore *store() const { return m_store; }

private:
    ReportCsv makeCsv() const;
    void scheduleRefresh();

    DataStore *m_store;
    Texts m_texts;
    QComboBox *m_year = nullptr;
    QComboBox *m_month = nullptr;
    QHBoxLayout *m_selectorRow = nullptr;
    int m_ownSelectorPosition = 0;
    QList<QComboBox *> m_ownSelectors;
    ReportTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    bool m_refreshPending = false;
    QLabel *m_summary = nullptr;
    ChartGenerator *m_leftChart = nullptr;
    ChartGenerator *m_rightChart = nullptr;
    int m_computedYear = 0;
    int m_computedMonth = 0;
};

// A report dialog whose result is one list of rows (or a record of lists):
// it keeps them and empties them before each refresh.
template<typename Rows>
class ReportDialogWithRows : public ReportDialog
{
public:
    const Rows &rows() const { return m_rows; }

protected:
    using ReportDialog::ReportDialog;

    void clearRows() override { m_rows = Rows(); }
    bool hasRows() const override { return !m_rows.isEmpty(); }

    Rows m_rows;
};
