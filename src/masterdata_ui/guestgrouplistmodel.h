#pragma once

#include "ui/recordtablemodel.h"

#include <QString>

// The guest groups of the window's sidebar: the system groups first, then
// the rest, each by its sort order. Column 0 carries the group id under
// Qt::UserRole and its type under TypeRole; system groups are greyed.
class GuestGroupListModel : public RecordTableModel
{
    Q_OBJECT

public:
    static constexpr int TypeRole = Qt::UserRole + 1;

    explicit GuestGroupListModel(QObject *parent = nullptr);

    // -1 when no listed group has this name and type.
    int rowOfGroup(const QString &name, const QString &type) const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
};
