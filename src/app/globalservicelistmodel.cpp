#include "app/globalservicelistmodel.h"

#include "documents/currencyformat.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"

// Every touched service's row is reported, drawn yet or not.
GlobalServiceListModel::GlobalServiceListModel(QObject *parent)
    : CachedTextTableModel(parent, Tell::Touched)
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

QStringList GlobalServiceListModel::buildRow(int id) const
{
    DataStore *store = dataStore();
    const Service *service = store->records().globalServiceById(id);
    if (!service)
        return {};
    // In Column order.
    return {QString::number(id), service->description,
            CurrencyFormat::fromDataStore(store).format(service->unitPrice()), service->price_unit, service->category};
}

RecordTableModel::Touch GlobalServiceListModel::touchedBy(const ModelChange &change) const
{
    // The ids of a booking's services are never listed here.
    return Touch::following(change, ModelChange::Service, {ModelChange::Settings});
}
