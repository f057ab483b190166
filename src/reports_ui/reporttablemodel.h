#pragma once

#include "ui/linetablemodel.h"

// A report's result table. The report fills a new set of rows on every
// computation; publish() shows them, telling the view only of rows that
// came, went or show other figures, so a report that follows the model
// keeps its selection and scroll position. A row is known by its first
// cell (a month, a room, a country), counted where that repeats.
class ReportTableModel : public LineTableModel
{
    Q_OBJECT

public:
    explicit ReportTableModel(QObject *parent = nullptr);

    // Starts a new set of rows; the shown ones stay until publish().
    void beginFill();
    void setFillHeaders(const QStringList &headers);
    // values: the numbers behind the cells under valueRole (invalid: none).
    void addFillRow(const QStringList &cells, const QList<QVariant> &values, int valueRole);
    int fillRowCount() const { return int(m_fill.size()); }
    // A role on a cell of the last row filled; column -1: every cell.
    void setFillRole(int column, int role, const QVariant &value);
    void publish();

protected:
    QStringList headers() const override { return m_headers; }
    QList<Line> computeLines() const override { return m_lines; }
    Touch touchedBy(const ModelChange &) const override { return Touch::nothing(); }

private:
    QStringList m_headers;
    QList<Line> m_lines;
    QStringList m_fillHeaders;
    QList<Line> m_fill;
    QHash<QString, int> m_fillKeys;
};
