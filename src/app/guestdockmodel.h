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
// with the rooms of the guest's stays and tonight's status. A row's texts
// are made when a view or the filter first asks for them and kept until a
// change touches that guest, so handing over a model with tens of
// thousands of guests costs their ids only. Only a model filled anew (or a
// change that does not say what it touched) resets the rows.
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
    // Takes the guests anew; their texts are made again when asked for.
    void reload();

    Row rowAt(int row) const { return cachedRow(row); }
    int guestIdAt(int row) const { return m_ids.at(row); }
    // True when the guest's first or last name holds `lower` (lower case),
    // read from the guest itself: a search makes no row texts.
    bool nameContains(int row, const QString &lower) const;
    // How many rows have their texts made (the rest wait to be shown).
    qsizetype madeRows() const { return m_made.size(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Rows never have children: the tree lays out tens of thousands of
    // them without asking each one for any.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // What every row's cells allow, the same for each.
    static Qt::ItemFlags rowFlags();

private:
    void onModelChanged(const ModelChange &change);
    bool groupedSetting() const;
    Row buildRow(const Guest &guest) const;
    const Row &cachedRow(int row) const;
    int rowOfGuest(int guestId) const;
    // Drops the made texts of these guests and tells the views.
    void refreshGuests(const QSet<int> &guestIds);
    // Every row anew in its place (a new "tonight" or grouping).
    void refreshAll();
    void forget(int guestId);
    // False when the added guests are not the last of the model's list.
    bool appendGuests(const QList<int> &ids);
    void removeGuests(const QList<int> &ids);
    void followBookings(const QList<int> &bookingIds);
    void followRooms(const QList<int> &roomIds);

    QPointer<DataStore> m_store;
    // The model's guest ids in its list order: one per row.
    QList<int> m_ids;
    // guest id -> the row texts made for it so far.
    mutable QHash<int, Row> m_made;
    // booking id -> guest id for the bookings of the made rows, so that a
    // booking that moved to another guest or went away still names the
    // row it left.
    mutable QHash<int, int> m_guestOfBooking;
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

    // Every row's, without a look into the source: the view asks for each
    // of the 50,000 rows at every layout.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    enum class Status { All, CheckedIn, CheckedOut, Reserved, Cancelled };

    GuestDockModel *m_source;
    QString m_search; // lower case
    Status m_status = Status::All;
};
