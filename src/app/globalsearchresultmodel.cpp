#include "app/globalsearchresultmodel.h"

#include "documents/currencyformat.h"

#include <QCoreApplication>

namespace {

QString money(double amount)
{
    if (const CurrencyFormat *format = CurrencyFormat::defaultInstance())
        return format->format(amount);
    return CurrencyFormat().format(amount);
}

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

void GlobalSearchResultModel::setHits(const GlobalSearchIndex *index, QList<int> positions)
{
    beginResetModel();
    m_index = index;
    m_positions = std::move(positions);
    endResetModel();
}

int GlobalSearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int GlobalSearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headersOf(m_kind).size());
}

QString GlobalSearchResultModel::text(const GlobalSearchIndex::Entry &e, int column) const
{
    if (column == idColumn())
        return QString::number(e.id);
    switch (m_kind) {
    case GlobalSearchIndex::GuestHit:
        return column == 0 ? e.title : column == 1 ? e.subtitle : e.details;
    case GlobalSearchIndex::BookingHit: {
        const QString cells[] = {QString(), e.subtitle, e.details, e.dateText, e.state, money(e.amount)};
        return cells[column];
    }
    case GlobalSearchIndex::RoomHit: {
        const QString cells[] = {e.title, e.subtitle, e.details, e.state};
        return cells[column];
    }
    default: {
        const QString cells[] = {QString(), e.title, e.subtitle, money(e.amount), e.state, e.due};
        return cells[column];
    }
    }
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
