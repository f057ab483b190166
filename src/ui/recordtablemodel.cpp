/*
 * Keeps m_ids, the shown ids in row order, and m_rowOfId, the row of each id, in step with what
 * currentIds() gives. A store change comes in through onModelChanged(), where touchedBy() turns it
 * into a Touch; sync() then compares the ids and tells the view in a fixed order: removals, moves,
 * insertions, changed cells. Each step counts on the one before, since the row numbers in a signal
 * must fit the list as it stands at that moment. While ids are read, m_reading holds back further
 * changes.
 */
#include "ui/recordtablemodel.h"

#include "model/datastore.h"

#include <algorithm>

RecordTableModel::RecordTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordTableModel::setDataStore(DataStore *store)
{
    // Setting the same store twice must not leave two connections, or each change would be handled
    // twice.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &DataStore::changed, this, &RecordTableModel::onModelChanged);
    reload();
}

void RecordTableModel::reload()
{
    beginResetModel();
    forgetAll();
    m_ids = listing() ? readIds() : QList<int>();
    m_rowOfId.clear();
    rebuildRowIndex(0);
    endResetModel();
}

void RecordTableModel::resync()
{
    // A destroyed store nulls m_store but leaves the ids in place; reload() then empties the list.
    if (!listing()) {
        reload();
        return;
    }
    sync(Touch::everything());
}

void RecordTableModel::update(const Touch &touch)
{
    if (!listing() || m_reading)
        return;
    if (touch.scope != Touch::Nothing)
        sync(touch);
}

RecordTableModel::Touch RecordTableModel::touchedBy(const ModelChange &change) const
{
    // All in m_listed stands for no listed kind. This rule goes before m_shown when both hold the
    // kind, so a change that names its ids touches just those rows.
    if (m_listed != ModelChange::All && change.kind == m_listed)
        return Touch::following(change, m_listed, {});
    return m_shown.contains(change.kind) ? Touch::everything() : Touch::nothing();
}

void RecordTableModel::follow(ModelChange::Kind listed, const QList<ModelChange::Kind> &shown)
{
    m_listed = listed;
    m_shown = shown;
}

void RecordTableModel::followEvery(const QList<ModelChange::Kind> &kinds)
{
    follow(ModelChange::All, kinds);
}

void RecordTableModel::onModelChanged(const ModelChange &change)
{
    // A read that brings derived state up to date may report it; what it
    // reports is in the list being read already.
    if (!m_store || m_reading)
        return;
    if (change.kind == ModelChange::All) {
        reload();
        return;
    }
    const Touch touch = touchedBy(change);
    if (touch.scope != Touch::Nothing)
        sync(touch);
}

bool RecordTableModel::listingKept(const Touch &touch)
{
    if (!touch.inPlace || touch.scope != Touch::Rows)
        return false;
    m_reading = true;
    // A record without an answer, or one that joined or left the list, makes this false and has
    // the whole list read: id 7 is shown, say, but listedNow(7) gives false.
    const bool kept = std::all_of(touch.ids.cbegin(), touch.ids.cend(), [this](int id) {
        const std::optional<bool> listed = listedNow(id);
        return listed && *listed == m_rowOfId.contains(id);
    });
    m_reading = false;
    return kept;
}

void RecordTableModel::sync(const Touch &touch)
{
    if (listingKept(touch)) {
        // Without columns the last column would be -1, which gives no valid index for dataChanged.
        if (columnCount() == 0)
            return;
        QList<int> listed;
        for (int id : touch.ids) {
            if (m_rowOfId.contains(id))
                listed.append(id);
        }
        reportChanged(listed);
        return;
    }

    const QList<int> next = readIds();
    const QSet<int> nextSet(next.cbegin(), next.cend());

    // Removed rows, from the bottom so the rows above keep their numbers.
    int firstMoved = int(m_ids.size());
    for (int row = int(m_ids.size()) - 1; row >= 0;) {
        if (nextSet.contains(m_ids.at(row))) {
            --row;
            continue;
        }
        // With 1, 2, 3, 4, 5 shown and 1, 4, 5 wanted, the run is rows 1 to 2 and goes out as one
        // removal. firstMoved becomes 1, and the index is rebuilt from there: 4 at row 1, 5 at row
        // 2.
        int first = row;
        while (first > 0 && !nextSet.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        for (int r = first; r <= row; ++r) {
            forget(m_ids.at(r));
            m_rowOfId.remove(m_ids.at(r));
        }
        m_ids.remove(first, row - first + 1);
        endRemoveRows();
        firstMoved = first;
        row = first - 1;
    }
    if (firstMoved < m_ids.size())
        rebuildRowIndex(firstMoved);

    // The rows that stayed must keep their order; a record that moved in
    // the list (a new sort key, say) is a layout change.
    QList<int> kept;
    kept.reserve(next.size());
    for (int id : next) {
        if (m_rowOfId.contains(id))
            kept.append(id);
    }
    // Compared by hand: Qt 6.4's list comparison hands memcmp a null
    // pointer for an empty list.
    if (kept.size() != m_ids.size() || !std::equal(kept.cbegin(), kept.cend(), m_ids.cbegin())) {
        // Views take their persistent indexes on the first signal.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        // Ids carry the indexes across the move: with 3, 5, 9 shown and 9, 3, 5 wanted, an index
        // on row 0 is remembered as id 3 and ends on row 1. This must be read before m_ids is
        // replaced.
        QList<int> beforeIds;
        beforeIds.reserve(before.size());
        for (const QModelIndex &index : before)
            beforeIds.append(idAt(index.row()));
        m_ids = kept;
        m_rowOfId.clear();
        rebuildRowIndex(0);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOfId(beforeIds.at(i)), before.at(i).column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Added rows, from the top, in runs.
    for (int row = 0; row < next.size();) {
        if (row < m_ids.size() && m_ids.at(row) == next.at(row)) {
            ++row;
            continue;
        }
        // The stayed rows are in order, so next.at(row) is new; the run
        // ends at the first id that is listed already.
        int last = row;
        while (last + 1 < next.size() && !m_rowOfId.contains(next.at(last + 1)))
            ++last;
        // From 1, 4 to 1, 7, 8, 4 this inserts rows 1 to 2 at once, and the loop goes on at row 3,
        // where 4 now stands.
        beginInsertRows(QModelIndex(), row, last);
        for (int r = row; r <= last; ++r) {
            // Cells cached while the id was not listed may be out of date.
            forget(next.at(r));
            m_ids.insert(r, next.at(r));
        }
        rebuildRowIndex(row);
        endInsertRows();
        row = last + 1;
    }

    // Changed rows that were listed before and still are.
    if (columnCount() == 0 || kept.isEmpty())
        return;
    if (touch.scope == Touch::Everything) {
        reportChanged(kept);
        return;
    }
    // A row just inserted is new to the view already.
    const QSet<int> stayed(kept.cbegin(), kept.cend());
    // A Membership touch carries no ids, so it ends here with nothing reported.
    QList<int> candidates;
    for (int id : touch.ids) {
        if (stayed.contains(id))
            candidates.append(id);
    }
    reportChanged(candidates);
}

void RecordTableModel::reportChanged(const QList<int> &ids)
{
    const int columns = columnCount();
    // The ids come in no particular order, so rows are gathered and sorted first. Rows 2, 3 and 5
    // give two signals, 2 to 3 and 5 alone; a row whose refreshRow() says false splits a run.
    QList<int> rows;
    for (int id : ids) {
        const int row = rowOfId(id);
        if (row >= 0 && refreshRow(id))
            rows.append(row);
    }
    // In runs of neighbouring rows.
    std::sort(rows.begin(), rows.end());
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        emit dataChanged(index(rows.at(i), 0), index(rows.at(j), columns - 1));
        i = j + 1;
    }
}

QList<int> RecordTableModel::readIds()
{
    m_reading = true;
    QList<int> ids = currentIds();
    m_reading = false;
    return ids;
}

void RecordTableModel::rebuildRowIndex(int fromRow)
{
    // Rows above fromRow must be right already. Ids that left the list are not dropped here;
    // callers remove them or clear the hash first.
    for (int row = fromRow; row < m_ids.size(); ++row)
        m_rowOfId.insert(m_ids.at(row), row);
}

int RecordTableModel::idAt(int row) const
{
    return (row >= 0 && row < m_ids.size()) ? m_ids.at(row) : 0;
}

int RecordTableModel::rowOfId(int id) const
{
    return m_rowOfId.value(id, -1);
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers().size());
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    // The ids outlive a destroyed store until the next reload, so listing() keeps cell() from
    // being called without one. The column is passed on unchecked.
    if (!index.isValid() || !listing() || index.row() >= m_ids.size())
        return QVariant();
    return cell(m_ids.at(index.row()), index.column(), role);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QStringList names = headers();
        return section >= 0 && section < names.size() ? QVariant(names.at(section)) : QVariant();
    }
    // Vertical headers get Qt's default, the row number counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}
