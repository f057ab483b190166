/*
 * Describes the table of global services to RecordListTable and leaves the rest to that base
 * class. The description consists of callbacks that are handed the store on each call, so nothing
 * here holds on to one.
 */
#include "app/globalservicelistmodel.h"

#include "documents/currencyformat.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"

namespace {

RecordListTable::Description globalServices()
{
    RecordListTable::Description list;
    list.headers = [] {
        return QStringList{GlobalServiceListModel::tr("ID"), GlobalServiceListModel::tr("Bezeichnung"),
                           GlobalServiceListModel::tr("Preis"), GlobalServiceListModel::tr("Einheit"),
                           GlobalServiceListModel::tr("Kategorie")};
    };
    list.ids = [](DataStore &store) { return RecordListTable::idsOf(store.records().globalServices()); };
    list.row = [](DataStore &store, int id) -> QStringList {
        const Service *service = store.records().globalServiceById(id);
        // An id whose service is no longer found gives an empty list instead of a row of cells.
        if (!service)
            return {};
        // In Column order.
        return {QString::number(id), service->description,
                CurrencyFormat::fromDataStore(&store).format(service->unitPrice()), service->price_unit,
                service->category};
    };
    // The ids of a booking's services are never listed here.
    list.listed = ModelChange::Service;
    // The price text uses a currency format taken from the store, so a settings change can alter
    // rows although no service changed.
    list.shown = {ModelChange::Settings};
    // Every touched service's row is reported, drawn yet or not.
    list.tell = RecordListTable::Tell::Touched;
    return list;
}

} // namespace

GlobalServiceListModel::GlobalServiceListModel(QObject *parent)
    : RecordListTable(globalServices(), parent)
{
}
