#pragma once

#include "documents/currencyformat.h"
#include "model/globalsearchindex.h"

#include <QAbstractTableModel>
#include <QList>

#include <utility>
#include <vector>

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

    // money is the house's money text at the time of the search.
    void setHits(const GlobalSearchIndex *index, QList<int> positions, const CurrencyFormat &money);

    // Orders every entry of the index's kind by the column ahead of the
    // first search with many hits. Touches only this model's order and
    // reads the index, so the models of one index may do it side by side,
    // on other threads while the model holds no index.
    void prepareOrder(const GlobalSearchIndex *index, int column, Qt::SortOrder order);
    // The sort column (-1: none) and order, as prepareOrder() takes them.
    std::pair<int, Qt::SortOrder> sortOrder() const { return {m_sortColumn, m_sortOrder}; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by a column's text, as compared by QString; the
    // order is kept for the hits of later searches.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString text(const GlobalSearchIndex::Entry &entry, int column) const;
    // The entry's text a column shows as it is held; -1 for the columns
    // that are formatted when shown.
    int fieldOf(int column) const;
    void sortPositions();
    // Every entry of this kind in the order of the sort column, made when
    // the index or the order changed.
    void updateSortedEntries(GlobalSearchIndex::Field field);
    // Orders positions (in index order) by the field's text, stably.
    void sortByField(const GlobalSearchIndex *index, std::vector<int> &positions, GlobalSearchIndex::Field field,
                     Qt::SortOrder order) const;
    void sortAll(const GlobalSearchIndex *index, GlobalSearchIndex::Field field, int column, Qt::SortOrder order);

    GlobalSearchIndex::Kind m_kind;
    const GlobalSearchIndex *m_index = nullptr;
    CurrencyFormat m_money;
    QList<int> m_positions;
    // Every entry of this kind in the order of the sort column, made once
    // per index: a search then only picks its hits out of it.
    std::vector<int> m_sortedEntries;
    int m_sortedGeneration = -1;
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortedOrder = Qt::AscendingOrder;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
