#include "app/globalsearchresultmodel.h"

#include "documents/currencyformat.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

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

void GlobalSearchResultModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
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

void GlobalSearchResultModel::sortPositions()
{
    if (!m_index || m_sortColumn < 0 || m_sortColumn >= columnCount())
        return;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    struct Keyed {
        int position;
        const QString *key;
    };
    const auto byKey = [descending](const Keyed &a, const Keyed &b) {
        return descending ? *b.key < *a.key : *a.key < *b.key;
    };
    // Every row of a kind keeps a column's text, or none does.
    GlobalSearchIndex::Entry probe;
    probe.kind = m_kind;
    const bool stored = storedText(probe, m_sortColumn) != nullptr;
    if (!stored) {
        if (m_positions.size() < 2)
            return;
        // Formatted when shown (amounts): keyed for this sort only.
        std::vector<QString> made;
        std::vector<Keyed> rows;
        made.reserve(m_positions.size());
        rows.reserve(m_positions.size());
        for (int position : m_positions) {
            made.push_back(text(m_index->entry(position), m_sortColumn));
            rows.push_back({position, &made.back()});
        }
        std::stable_sort(rows.begin(), rows.end(), byKey);
        for (int row = 0; row < int(rows.size()); ++row)
            m_positions[row] = rows[row].position;
        return;
    }
    if (m_sortedGeneration != m_index->generation() || m_sortedColumn != m_sortColumn
        || m_sortedOrder != m_sortOrder) {
        std::vector<Keyed> all;
        for (int position = 0; position < m_index->size(); ++position) {
            const GlobalSearchIndex::Entry &entry = m_index->entry(position);
            if (entry.kind == m_kind)
                all.push_back({position, storedText(entry, m_sortColumn)});
        }
        std::stable_sort(all.begin(), all.end(), byKey);
        m_sortedEntries.clear();
        m_sortedEntries.reserve(all.size());
        for (const Keyed &keyed : all)
            m_sortedEntries.push_back(keyed.position);
        m_sortedGeneration = m_index->generation();
        m_sortedColumn = m_sortColumn;
        m_sortedOrder = m_sortOrder;
    }
    std::vector<bool> hit(m_index->size(), false);
    for (int position : m_positions)
        hit[position] = true;
    int row = 0;
    for (int position : m_sortedEntries) {
        if (hit[position])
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

const QString *GlobalSearchResultModel::storedText(const GlobalSearchIndex::Entry &e, int column) const
{
    if (column == idColumn())
        return &e.idText;
    switch (m_kind) {
    case GlobalSearchIndex::GuestHit: {
        const QString *cells[] = {&e.title, &e.subtitle, &e.details};
        return cells[column];
    }
    case GlobalSearchIndex::BookingHit: {
        const QString *cells[] = {nullptr, &e.subtitle, &e.details, &e.dateText, &e.state, nullptr};
        return cells[column];
    }
    case GlobalSearchIndex::RoomHit: {
        const QString *cells[] = {&e.title, &e.subtitle, &e.details, &e.state};
        return cells[column];
    }
    default: {
        const QString *cells[] = {nullptr, &e.title, &e.subtitle, nullptr, &e.state, &e.due};
        return cells[column];
    }
    }
}

QString GlobalSearchResultModel::text(const GlobalSearchIndex::Entry &e, int column) const
{
    if (const QString *stored = storedText(e, column))
        return *stored;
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
