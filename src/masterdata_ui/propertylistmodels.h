#pragma once

#include "ui/recordlisttable.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QString>

// A square of the property's colour, as the properties window shows it
// before properties and units.
QIcon propertySwatch(const QString &color);

// The properties, each a name with its colour. Column 0 carries the
// property id under Qt::UserRole.
RecordListTable *propertyList(QObject *parent = nullptr);

// The rental units of one property (or of all), each a name with its
// property's colour. Column 0 carries the unit id under Qt::UserRole.
class RoomListModel : public RecordTableModel
{
    Q_OBJECT

public:
    explicit RoomListModel(QObject *parent = nullptr);

    // Property 0 lists every unit; another property rebuilds the list.
    void setPropertyFilter(int propertyId);
    int propertyFilter() const { return m_propertyId; }

    // A unit edited in the window stays listed though it no longer matches
    // the filter, so the form is not taken from under the user; until
    // releaseKept() or another filter.
    void keepListed(int roomId);
    void releaseKept();

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;

private:
    int m_propertyId = 0;
    QSet<int> m_kept;
};
