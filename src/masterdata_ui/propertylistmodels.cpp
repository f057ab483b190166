/*
 * Supplies the list models for properties and rental units, with a colour square as the icon. The
 * property list is a RecordListTable assembled from functions, while RoomListModel adds a filter
 * to RecordTableModel. Its currentIds works out the listed units from the store, the filter and
 * the kept ids, so a change to either of the last two is followed by reload or update.
 */
#include "masterdata_ui/propertylistmodels.h"

#include "model/datastore.h"
#include "model/referencedata.h"

#include <QPixmap>

QIcon propertySwatch(const QString &color)
{
    QPixmap swatch(18, 18);
    swatch.fill(QColor(color));
    return QIcon(swatch);
}

RecordListTable *propertyList(QObject *parent)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{RoomListModel::tr("Name")}; };
    list.ids = [](DataStore &store) { return RecordListTable::idsOf(store.properties()); };
    list.cell = RecordListTable::nameColumn<Property>(
        [](DataStore &store, int id) { return store.reference().propertyById(id); },
        [](DataStore &, const Property &property, int role) {
            return role == Qt::DecorationRole ? QVariant(propertySwatch(property.color)) : QVariant();
        });
    list.listed = ModelChange::Property;
    return new RecordListTable(std::move(list), parent);
}

RoomListModel::RoomListModel(QObject *parent)
    : RecordTableModel(parent)
{
    follow(ModelChange::Room, {ModelChange::Property}); // the colours
}

void RoomListModel::setPropertyFilter(int propertyId)
{
    if (propertyId == m_propertyId)
        return;
    m_propertyId = propertyId;
    // Kept units were exceptions to the former filter and do not carry over to the new one.
    m_kept.clear();
    reload();
}

void RoomListModel::keepListed(int roomId)
{
    // Only a unit that is listed now can be kept, so this never brings in one that the filter
    // hides.
    if (rowOfId(roomId) >= 0)
        m_kept.insert(roomId);
}

void RoomListModel::releaseKept()
{
    if (m_kept.isEmpty())
        return;
    m_kept.clear();
    update(Touch::membership());
}

QStringList RoomListModel::headers() const
{
    return {tr("Name")};
}

QList<int> RoomListModel::currentIds() const
{
    QList<int> ids;
    for (const Room &room : dataStore()->roomList()) {
        // A filter below 1 lists everything. With filter 2, a unit moved to property 3 stays only
        // while its id is in m_kept.
        if (m_propertyId < 1 || room.property_id == m_propertyId || m_kept.contains(room.id))
            ids.append(room.id);
    }
    return ids;
}

QVariant RoomListModel::cell(int id, int column, int role) const
{
    // Built once and shared by all instances, so the functions capture nothing and get the store
    // as an argument.
    static const RecordListTable::CellFunction cells = RecordListTable::nameColumn<Room>(
        [](DataStore &store, int roomId) { return store.reference().roomById(roomId); },
        [](DataStore &store, const Room &room, int role) {
            const Property *property =
                role == Qt::DecorationRole ? store.reference().propertyById(room.property_id) : nullptr;
            return property ? QVariant(propertySwatch(property->color)) : QVariant();
        });
    return cells(*dataStore(), id, column, role);
}
