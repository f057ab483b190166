#include "app/globalservicelistmodel.h"

#include "documents/currencyformat.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"

GlobalServiceListModel::GlobalServiceListModel(QObject *parent)
    : RecordTableModel(parent)
{
}

QStringList GlobalServiceListModel::headers() const
{
    return {tr("ID"), tr("Bezeichnung"), tr("Preis"), tr("Einheit"), tr("Kategorie")};
}

QList<int> GlobalServiceListModel::currentIds() const
{
    QList<int> ids;
    for (const Service &service : dataStore()->records().globalServices())
        ids.append(service.id);
    return ids;
}

QVariant GlobalServiceListModel::cell(int id, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    DataStore *store = dataStore();
    const Service *service = store->records().globalServiceById(id);
    if (!service)
        return QVariant();
    switch (column) {
    case IdColumn:
        return QString::number(id);
    case NameColumn:
        return service->description;
    case PriceColumn:
        return CurrencyFormat::fromDataStore(store).format(service->unitPrice());
    case UnitColumn:
        return service->price_unit;
    case CategoryColumn:
        return service->category;
    default:
        return QVariant();
    }
}

RecordTableModel::Touch GlobalServiceListModel::touchedBy(const ModelChange &change) const
{
    switch (change.kind) {
    // The ids of a booking's services are never listed here.
    case ModelChange::Service:
        return change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
    case ModelChange::Settings:
        return Touch::everything();
    default:
        return Touch::nothing();
    }
}
