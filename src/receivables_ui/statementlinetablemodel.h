#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

// The lines of a statement that the import window's filter admits, one row
// each. The cells come from the window, which knows how a line is shown;
// the model only holds which lines stand in which row, so a statement of
// thousands of lines costs no item per cell.
class StatementLineTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a cell of a line shows for a role; the line by its index in the
    // statement.
    using Cell = std::function<QVariant(int line, int column, int role)>;

    StatementLineTableModel(const QStringList &headers, Cell cell, QObject *parent = nullptr);

    // The lines shown, in this order.
    void setLines(const QList<int> &lines);
    // The statement index of a row, -1 outside.
    int lineAt(int row) const;
    // The row a statement line stands in, -1 when it is not shown.
    int rowOf(int line) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    Cell m_cell;
    QList<int> m_lines;
};
