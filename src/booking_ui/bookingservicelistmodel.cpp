/*
 * Shows a booking's services, without the stay's own items, as text rows whose cells can be edited
 * apart from the total. Reading the ids filters the services into a snapshot from which the rows
 * are built. Typed text is not kept in the model: it is passed to the edit function, whose answer
 * decides whether the edit counts as done.
 */
#include "booking_ui/bookingservicelistmodel.h"

#include "booking_ui/celltext.h"
#include "booking_ui/pricetable.h"
#include "documents/currencyformat.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"

namespace {

bool isExtra(const Service &service)
{
    return service.category != QLatin1String("accommodation") && service.category != QLatin1String("tax");
}

} // namespace

BookingServiceListModel::BookingServiceListModel(Amounts amounts, QObject *parent)
    : BookingScopedModel(parent), m_amounts(amounts)
{
    // Amounts are formatted with the store's currency settings, so a change of settings matters as
    // well.
    follow(ModelChange::Service, {ModelChange::Settings});
}

QStringList BookingServiceListModel::headers() const
{
    // The two added headers must stay in the order of Column, and buildRow must supply its cells
    // in the same order.
    return PriceTable::headers() << tr("Menge") << tr("Gesamt");
}

QList<int> BookingServiceListModel::currentIds() const
{
    // The filter runs while the snapshot is filled, so an item left out has neither an id nor a
    // row.
    m_services.assign(dataStore()->records().servicesForBooking(bookingId()), isExtra);
    return m_services.ids();
}

QStringList BookingServiceListModel::buildRow(int id) const
{
    const Service *service = m_services.find(id);
    if (!service)
        return {};
    const CurrencyFormat money = CurrencyFormat::fromDataStore(dataStore());
    // Both amount styles go through this one place, so price, discount and total always read
    // alike.
    const auto amount = [&](double euros) {
        return m_amounts == Amounts::WithCurrency ? money.format(euros) : CellText::amountText(euros);
    };
    return {CellText::dateText(service->from_date), CellText::dateText(service->to_date), amount(service->unitPrice()),
            amount(service->discountAmount()), service->price_unit, service->description,
            QString::number(service->quantity), amount(service->totalPrice())};
}

QVariant BookingServiceListModel::cell(int id, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    // An editor opens with the very text the cell shows, so the edit function may get a currency
    // sign back in it.
    case Qt::EditRole:
        return text(id, column);
    case Qt::TextAlignmentRole:
        // Figures are set to the right, so that their digits line up; other columns keep the
        // view's default.
        return column == PriceTable::Amount || column == PriceTable::Discount || column == Quantity
                       || column == Total
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags BookingServiceListModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = RecordTableModel::flags(index);
    // The total is worked out by the service itself, so its column stays read-only.
    return index.isValid() && index.column() != Total ? base | Qt::ItemIsEditable : base;
}

bool BookingServiceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int id = idAt(index.row());
    // Id 0 means there is no record at this row; without an edit function every edit is refused.
    if (role != Qt::EditRole || id == 0 || !m_edit)
        return false;
    return m_edit(id, index.column(), value.toString());
}
