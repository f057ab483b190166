#pragma once

#include "model/globalsearchindex.h"

#include <QAbstractTableModel>
#include <QList>

// The hits of one kind as a table: the rows are positions in the index,
// the cells its prepared texts. The "ID" column carries the record id
// under the user role.
class GlobalSearchResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    GlobalSearchResultModel(GlobalSearchIndex::Kind kind, QObject *parent = nullptr);

    GlobalSearchIndex::Kind kind() const { return m_kind; }
    int idColumn() const;
    // Columns that take the free width; the others fit their contents.
    QList<int> stretchedColumns() const;

    void setHits(const GlobalSearchIndex *index, QList<int> positions);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const GlobalSearchIndex::Entry &entry, int column) const;

    GlobalSearchIndex::Kind m_kind;
    const GlobalSearchIndex *m_index = nullptr;
    QList<int> m_positions;
};
