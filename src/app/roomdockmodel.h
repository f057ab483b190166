#pragma once

#include "model/modelchange.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>

class DataStore;

// The rooms of the room dock under their groups (the property, else the
// building, else the room type, else "Sonstige"), groups by name, rooms by name within them,
// each as "name (guests tonight/capacity)". Every room is a row, inactive
// ones too; RoomDockFilter decides what shows. A booking change recounts
// tonight's guests and touches only the rooms whose count moved; a change
// of rooms, room types or properties touches the rooms it altered, and
// builds the tree anew only when a group comes or goes or a room moves.
class RoomDockModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Qt::UserRole of a room holds its id; groups have none.
    struct RoomRow {
        int roomId = 0;
        QString name;
        QString nameLower;
        QString typeNameLower;
        int capacity = 0;
        int guests = 0; // tonight
        bool active = true;

        bool available() const { return guests < capacity; }
    };
    struct Group {
        QString name;
        QColor color; // of the property of that name; invalid for none
        QList<RoomRow> rooms;
    };

    explicit RoomDockModel(QObject *parent = nullptr);

    void setDataStore(DataStore *store);
    void reload();

    // Null for an index that is a group.
    const RoomRow *roomAt(const QModelIndex &index) const;
    const Group &groupAt(int row) const { return m_groups.at(row); }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void onModelChanged(const ModelChange &change);
    QHash<int, int> guestsTonight() const;
    QList<Group> buildGroups() const;
    // Brings the rows to the model's rooms: rooms added or removed within
    // a group and rooms whose text changed are reported one by one.
    void update();
    // Recounts tonight's guests; only rooms whose count moved are reported.
    void recount();

    QPointer<DataStore> m_store;
    QList<Group> m_groups;
    QDate m_day;
};

// What the room dock shows of a RoomDockModel: the search looks at room and
// room-type names in any case; inactive rooms only when asked; with "only
// available" a full room is hidden but its group stays. A group shows while
// one of its rooms passes the search and the inactive choice.
class RoomDockFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RoomDockFilter(RoomDockModel *source, QObject *parent = nullptr);

    void setFilter(const QString &search, bool onlyAvailable, bool showInactive);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool passesSearch(const RoomDockModel::RoomRow &room) const;

    RoomDockModel *m_source;
    QString m_search; // lower case
    bool m_onlyAvailable = false;
    bool m_showInactive = false;
};
