#pragma once

#include "ui/recordlisttable.h"

#include <QString>

namespace GuestGroupList {

// Column 0's group type.
constexpr int TypeRole = Qt::UserRole + 1;

// The guest groups of the window's sidebar: the system groups first, then
// the rest, each by its sort order. Column 0 carries the group id under
// Qt::UserRole and its type under TypeRole; system groups are greyed.
RecordListTable *create(QObject *parent = nullptr);

// The row of the listed group with this name and type; -1 for none.
int rowOfGroup(const RecordTableModel &list, const QString &name, const QString &type);

} // namespace GuestGroupList
