/*
 * Describes the list of guest groups to a general record table through callbacks for the headers,
 * the ordered ids and the cells, and names the kind of change it follows. The ids callback alone
 * fixes the order; the cell callback looks each group up again by its id. rowOfGroup searches the
 * table through the roles the cells answer.
 */
#include "masterdata_ui/guestgrouplistmodel.h"

#include "model/datastore.h"
#include "model/guestservice.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

#include <algorithm>

namespace {

struct GuestGroupListTexts {
    Q_DECLARE_TR_FUNCTIONS(GuestGroupListTexts)
};

bool isSystem(const GuestGroup &group)
{
    return group.type == QLatin1String("system");
}

} // namespace

int GuestGroupList::rowOfGroup(const RecordTableModel &list, const QString &name, const QString &type)
{
    // Both must match, so a group that merely shares a system group's name is passed over.
    for (int row = 0; row < list.rowCount(); ++row) {
        const QModelIndex at = list.index(row, 0);
        if (at.data().toString() == name && at.data(TypeRole).toString() == type)
            return row;
    }
    return -1;
}

RecordListTable *GuestGroupList::create(QObject *parent)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{GuestGroupListTexts::tr("Gruppen")}; };
    list.ids = [](DataStore &store) {
        QList<GuestGroup> groups = store.guestService().guestGroups();
        std::stable_sort(groups.begin(), groups.end(), [](const GuestGroup &a, const GuestGroup &b) {
            // The type decides before the sort order: a system group with order 9 stands above
            // another group with order 1.
            if (isSystem(a) != isSystem(b))
                return isSystem(a);
            return a.sort_order < b.sort_order;
        });
        return RecordListTable::idsOf(groups);
    };
    list.cell = RecordListTable::nameColumn<GuestGroup>(
        [](DataStore &store, int id) { return store.guestService().guestGroupById(id); },
        [](DataStore &, const GuestGroup &group, int role) {
            if (role == TypeRole)
                return QVariant(group.type);
            return role == Qt::ForegroundRole && isSystem(group) ? QVariant(QBrush(QColor(200, 200, 200))) : QVariant();
        });
    list.listed = ModelChange::GuestGroup;
    return new RecordListTable(std::move(list), parent);
}
