#include "masterdata_ui/guestgrouplistmodel.h"

#include "model/datastore.h"
#include "model/guestservice.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace {

bool isSystem(const GuestGroup &group)
{
    return group.type == QLatin1String("system");
}

} // namespace

GuestGroupListModel::GuestGroupListModel(QObject *parent)
    : RecordTableModel(parent)
{
    follow(ModelChange::GuestGroup);
}

int GuestGroupListModel::rowOfGroup(const QString &name, const QString &type) const
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex at = index(row, 0);
        if (at.data().toString() == name && at.data(TypeRole).toString() == type)
            return row;
    }
    return -1;
}

QStringList GuestGroupListModel::headers() const
{
    return {tr("Gruppen")};
}

QList<int> GuestGroupListModel::currentIds() const
{
    QList<GuestGroup> groups = dataStore()->guestService().guestGroups();
    std::stable_sort(groups.begin(), groups.end(), [](const GuestGroup &a, const GuestGroup &b) {
        if (isSystem(a) != isSystem(b))
            return isSystem(a);
        return a.sort_order < b.sort_order;
    });
    QList<int> ids;
    ids.reserve(groups.size());
    for (const GuestGroup &group : std::as_const(groups))
        ids.append(group.id);
    return ids;
}

QVariant GuestGroupListModel::cell(int id, int column, int role) const
{
    const GuestGroup *group = column == 0 ? dataStore()->guestService().guestGroupById(id) : nullptr;
    if (!group)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return group->name;
    case Qt::ForegroundRole:
        return isSystem(*group) ? QVariant(QBrush(QColor(200, 200, 200))) : QVariant();
    case Qt::UserRole:
        return id;
    case TypeRole:
        return group->type;
    default:
        return QVariant();
    }
}
