#pragma once

#include "model/modelchange.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

class DataStore;
struct Guest;

// The rows of the guest dock: one per guest, in the model's list order,
// with the rooms of the guest's stays and tonight's status. The rows follow
// the model's change signal for the guests a change touches; only a model
// filled anew (or a change that does not say what it touched) resets it.
class GuestDockModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, RoomsColumn, StatusColumn, ColumnCount };
    // Qt::UserRole of the name column holds the guest id.

    struct Row {
        int guestId = 0;
        QString name;
        QString rooms;
        QString status;
        // For the search and the status filter.
        QString firstNameLower;
        QString lastNameLower;
        int currentStatus = -1; // status of the first stay covering tonight, -1 for none
        bool hasCancellation = false;
    };

    explicit GuestDockModel(QObject *parent = nullptr);

    // Follows this model's changes from now on; null empties the rows.
    void setDataStore(DataStore *store);
    // Builds every row anew.
    void reload();

    const Row &rowAt(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void onModelChanged(const ModelChange &change);
    bool groupedSetting() const;
    Row buildRow(const Guest &guest) const;
    void refreshGuests(const QSet<int> &guestIds);
    // Every row anew in its place (a new "tonight" or grouping).
    void refreshAll();
    // False when the added guests are not the last of the model's list.
    bool appendGuests(const QList<int> &ids);
    void removeGuests(const QList<int> &ids);
    void followBookings(const QList<int> &bookingIds);
    void followRooms(const QList<int> &roomIds);
    void indexBookingsOfModel();

    QPointer<DataStore> m_store;
    QList<Row> m_rows;
    QHash<int, int> m_rowOfGuest;
    // booking id -> guest id as last seen, so that a booking that moved to
    // another guest or went away still names the row it left.
    QHash<int, int> m_guestOfBooking;
    QDate m_day;          // "tonight" the rows were built for
    bool m_grouped = true;
};

// The dock's search (first or last name, any case) and status choice over
// a GuestDockModel. A new search or choice filters every row in one pass.
class GuestDockFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GuestDockFilter(GuestDockModel *source, QObject *parent = nullptr);

    // Keys: "all", "checkedIn", "checkedOut", "reserved", "cancelled".
    void setFilter(const QString &search, const QString &statusKey);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    enum class Status { All, CheckedIn, CheckedOut, Reserved, Cancelled };

    GuestDockModel *m_source;
    QString m_search; // lower case
    Status m_status = Status::All;
};
