/*
 * Shows the hits of one kind as a sortable table whose rows are positions in a search index held
 * elsewhere. setHits() replaces index, money format and positions inside one reset, sort()
 * reorders the same positions under a layout change, and both rely on sortPositions(). That method
 * sorts formatted amounts by themselves, sorts a few hits directly, or picks many hits out of a
 * cached order of the whole kind. prepareOrder() can fill that cache before the model is given the
 * index.
 */
#include "app/globalsearchresultmodel.h"

#include "documents/currencyformat.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// columnCount() is the length of this list, so a title added without a matching slot in fieldOf()
// would make that method read past its array. The default case serves the invoices.
QStringList headersOf(GlobalSearchIndex::Kind kind)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("GlobalSearchDialog", text); };
    switch (kind) {
    case GlobalSearchIndex::GuestHit:
        return {tr("Name"), tr("Kontakt"), tr("Ort"), tr("ID")};
    case GlobalSearchIndex::BookingHit:
        return {tr("ID"), tr("Gast"), tr("Zimmer"), tr("Zeitraum"), tr("Status"), tr("Betrag")};
    case GlobalSearchIndex::RoomHit:
        return {tr("Name"), tr("Typ"), tr("Etage"), tr("Gebäude"), tr("ID")};
    default:
        return {tr("ID"), tr("Rechnungsnr."), tr("Gast"), tr("Betrag"), tr("Status"), tr("Fällig")};
    }
}

} // namespace

GlobalSearchResultModel::GlobalSearchResultModel(GlobalSearchIndex::Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
}

int GlobalSearchResultModel::idColumn() const
{
    switch (m_kind) {
    case GlobalSearchIndex::GuestHit:
        return 3;
    case GlobalSearchIndex::RoomHit:
        return 4;
    default:
        return 0;
    }
}

QList<int> GlobalSearchResultModel::stretchedColumns() const
{
    switch (m_kind) {
    case GlobalSearchIndex::GuestHit:
        return {0, 1};
    case GlobalSearchIndex::BookingHit:
        return {1, 2};
    case GlobalSearchIndex::RoomHit:
        return {0};
    default:
        return {1, 2};
    }
}

// The index is kept as a plain pointer and must stay alive while the model uses it; with null,
// data() returns nothing. The format is stored before sorting because an amount column is sorted
// by its formatted text.
void GlobalSearchResultModel::setHits(const GlobalSearchIndex *index, QList<int> positions,
                                      const CurrencyFormat &money)
{
    beginResetModel();
    m_index = index;
    m_money = money;
    m_positions = std::move(positions);
    sortPositions();
    endResetModel();
}

// A column outside the table leaves the rows in the order they have at that moment; the order
// given to setHits() is not restored.
void GlobalSearchResultModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Row numbers lose their meaning once the positions are sorted, so each persistent index is
    // noted by the position it shows. If row 0 showed position 40 and that ends up in row 7, rowOf
    // leads the index to row 7.
    QList<int> rowsBefore;
    for (const QModelIndex &index : before)
        rowsBefore << m_positions.value(index.row(), -1);
    sortPositions();
    // Selections and the current row stay on their hits.
    QHash<int, int> rowOf;
    if (!before.isEmpty()) {
        for (int row = 0; row < m_positions.size(); ++row)
            rowOf.insert(m_positions.at(row), row);
    }
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(rowOf.value(rowsBefore.at(i), -1), before.at(i).column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// The id's decimal text ordered as QString orders it, as a number: the
// digits moved to the left of ten places, then the length.
quint64 idTextKey(int id)
{
    int digits = 1;
    quint64 scaled = quint64(id);
    for (int v = id; v >= 10; v /= 10)
        ++digits;
    // The ids 7, 10 and 70 become 7000000000, 1000000000 and 7000000000, so 10 comes before 7, as
    // their texts do.
    for (int i = digits; i < 10; ++i)
        scaled *= 10;
    // The length settles the tie between 7 and 70: their keys end in 1 and 2, so the shorter text
    // comes first. An int has at most ten digits, so the count stays below 16 and the key fits
    // easily.
    return scaled * 16 + quint64(digits);
}

// Orders positions by a key made once per position; equal keys keep their order.
template <typename KeyOf>
void sortByKey(std::vector<int> &positions, bool descending, const KeyOf &keyOf)
{
    using Key = std::decay_t<decltype(keyOf(0))>;
    std::vector<std::pair<Key, int>> rows;
    rows.reserve(positions.size());
    for (int position : positions)
        rows.emplace_back(keyOf(position), position);
    // Descending swaps the operands instead of negating the result: equal keys must compare false
    // both ways, and so they keep their given order in both directions.
    std::stable_sort(rows.begin(), rows.end(), [descending](const auto &a, const auto &b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    for (std::size_t row = 0; row < rows.size(); ++row)
        positions[row] = rows[row].second;
}

} // namespace

void GlobalSearchResultModel::sortByField(const GlobalSearchIndex *index, std::vector<int> &positions,
                                          GlobalSearchIndex::Field field, Qt::SortOrder order) const
{
    const bool descending = order == Qt::DescendingOrder;
    bool numeric = field == GlobalSearchIndex::IdField;
    if (numeric) {
        // The number key matches the text order only for ids from zero up, so a single negative id
        // sends the whole list to text comparison.
        for (int position : positions)
            numeric = numeric && index->id(position) >= 0;
    }
    if (numeric)
        sortByKey(positions, descending, [index](int position) { return idTextKey(index->id(position)); });
    else
        sortByKey(positions, descending, [index, field](int position) { return index->text(position, field); });
}

void GlobalSearchResultModel::updateSortedEntries(GlobalSearchIndex::Field field)
{
    if (m_sortedGeneration != m_index->generation() || m_sortedColumn != m_sortColumn
        || m_sortedOrder != m_sortOrder)
        sortAll(m_index, field, m_sortColumn, m_sortOrder);
}

// Works on the index passed in, not on m_index, because prepareOrder() may run before the model
// holds one. The stamps set at the end are what updateSortedEntries() compares.
void GlobalSearchResultModel::sortAll(const GlobalSearchIndex *index, GlobalSearchIndex::Field field, int column,
                                      Qt::SortOrder order)
{
    const int begin = index->kindBegin(m_kind);
    const int end = index->kindEnd(m_kind);
    m_sortedEntries.resize(std::size_t(end - begin));
    // Starting from ascending positions puts equal texts in index order, the same tie rule the
    // few-hits path in sortPositions() follows.
    for (int position = begin; position < end; ++position)
        m_sortedEntries[std::size_t(position - begin)] = position;
    sortByField(index, m_sortedEntries, field, order);
    m_sortedGeneration = index->generation();
    m_sortedColumn = column;
    m_sortedOrder = order;
}

void GlobalSearchResultModel::prepareOrder(const GlobalSearchIndex *index, int column, Qt::SortOrder order)
{
    // The range test has to come before fieldOf(), which indexes its arrays unchecked. Amount
    // columns get no cached order.
    if (!index || column < 0 || column >= int(headersOf(m_kind).size()) || fieldOf(column) < 0)
        return;
    sortAll(index, GlobalSearchIndex::Field(fieldOf(column)), column, order);
}

void GlobalSearchResultModel::sortPositions()
{
    if (!m_index || m_sortColumn < 0 || m_sortColumn >= columnCount())
        return;
    const int field = fieldOf(m_sortColumn);
    if (field < 0) {
        if (m_positions.size() < 2)
            return;
        // Formatted when shown (amounts): keyed for this sort only.
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        struct Keyed {
            int position;
            QString key;
        };
        std::vector<Keyed> rows;
        rows.reserve(m_positions.size());
        for (int position : m_positions)
            rows.push_back({position, text(m_index->entry(position), m_sortColumn)});
        // Unlike the paths below, this starts from the present row order, so equal texts stay as
        // they last stood.
        std::stable_sort(rows.begin(), rows.end(), [descending](const Keyed &a, const Keyed &b) {
            return descending ? b.key < a.key : a.key < b.key;
        });
        for (int row = 0; row < int(rows.size()); ++row)
            m_positions[row] = rows[row].position;
        return;
    }
    const auto byField = GlobalSearchIndex::Field(field);
    const int begin = m_index->kindBegin(m_kind);
    const int end = m_index->kindEnd(m_kind);
    // A few hits are ordered themselves, in the order the whole kind would
    // give them: from index order, stably.
    if (m_positions.size() * 16 < end - begin) {
        // In a kind with 1600 entries, 99 hits give 1584 and are sorted here; 100 hits give 1600,
        // which is not less, and take the path below.
        std::vector<int> hits(m_positions.cbegin(), m_positions.cend());
        std::sort(hits.begin(), hits.end());
        sortByField(m_index, hits, byField, m_sortOrder);
        std::copy(hits.cbegin(), hits.cend(), m_positions.begin());
        return;
    }
    // Many: picked out of every entry of this kind in that order.
    updateSortedEntries(byField);
    // One flag per entry, counted from begin: in a kind starting at 500, position 505 uses flag 5.
    // Hits must lie between begin and end and occur once, since the last loop writes one row per
    // flagged entry.
    std::vector<bool> hit(std::size_t(end - begin), false);
    for (int position : m_positions)
        hit[std::size_t(position - begin)] = true;
    int row = 0;
    for (int position : m_sortedEntries) {
        if (hit[std::size_t(position - begin)])
            m_positions[row++] = position;
    }
}

int GlobalSearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int GlobalSearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headersOf(m_kind).size());
}

int GlobalSearchResultModel::fieldOf(int column) const
{
    using Index = GlobalSearchIndex;
    // Handled first, so guests need slots only for columns 0 to 2 and rooms for 0 to 3. The
    // leading -1 of bookings and invoices merely fills the place of their ID column; the later -1
    // marks the amount. Callers must pass a column within the table.
    if (column == idColumn())
        return Index::IdField;
    switch (m_kind) {
    case Index::GuestHit: {
        const int fields[] = {Index::TitleField, Index::SubtitleField, Index::DetailsField};
        return fields[column];
    }
    case Index::BookingHit: {
        const int fields[] = {-1, Index::SubtitleField, Index::DetailsField, Index::DateField, Index::StateField, -1};
        return fields[column];
    }
    case Index::RoomHit: {
        const int fields[] = {Index::TitleField, Index::SubtitleField, Index::DetailsField, Index::StateField};
        return fields[column];
    }
    default: {
        const int fields[] = {-1, Index::TitleField, Index::SubtitleField, -1, Index::StateField, Index::DueField};
        return fields[column];
    }
    }
}

QString GlobalSearchResultModel::text(const GlobalSearchIndex::Entry &e, int column) const
{
    const int field = fieldOf(column);
    if (field >= 0)
        return GlobalSearchIndex::field(e, GlobalSearchIndex::Field(field));
    // The amounts follow the currency settings of the search.
    return m_money.format(e.amount);
}

QVariant GlobalSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!m_index || !index.isValid() || index.row() >= m_positions.size() || index.column() >= columnCount())
        return {};
    const GlobalSearchIndex::Entry &e = m_index->entry(m_positions.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return text(e, index.column());
    case Qt::UserRole:
        return index.column() == idColumn() ? QVariant(e.id) : QVariant();
    case Qt::ForegroundRole: {
        // Column 4 is the status for bookings and invoices, but the ID for rooms, whose state
        // field holds the building.
        const bool stateColumn = (m_kind == GlobalSearchIndex::BookingHit || m_kind == GlobalSearchIndex::InvoiceHit)
                                 && index.column() == 4;
        if (stateColumn && e.stateColor.isValid())
            return e.stateColor;
        return {};
    }
    default:
        return {};
    }
}

QVariant GlobalSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headersOf(m_kind).value(section);
}
