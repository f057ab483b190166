/*
 * Presents the booking labels as a one-column table model. currentIds() fixes the rows as label
 * ids, cell() looks each label up again by its id, and touchedBy() tells the base class how much a
 * store change affects.
 */
#include "settings_ui/bookinglabellistmodel.h"

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QBrush>
#include <QColor>

BookingLabelListModel::BookingLabelListModel(QObject *parent)
    : RecordTableModel(parent)
{
}

QStringList BookingLabelListModel::headers() const
{
    return {tr("Etiketten")};
}

QList<int> BookingLabelListModel::currentIds() const
{
    QList<int> ids;
    for (const BookingLabel &label : dataStore()->bookingService().bookingLabels())
        ids.append(label.id);
    return ids;
}

QVariant BookingLabelListModel::cell(int id, int column, int role) const
{
    // Another column, or an id whose label no longer exists, ends up as null and gives an empty
    // cell.
    const BookingLabel *label = column == 0 ? dataStore()->bookingService().bookingLabelById(id) : nullptr;
    if (!label)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return label->name;
    case Qt::ForegroundRole:
        return QBrush(QColor(label->color));
    case Qt::UserRole:
        return id;
    default:
        return QVariant();
    }
}

RecordTableModel::Touch BookingLabelListModel::touchedBy(const ModelChange &change) const
{
    if (change.kind != ModelChange::BookingLabel)
        return Touch::nothing();
    // A change without ids does not say which labels it means, so the whole list counts as
    // touched.
    return change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
}
