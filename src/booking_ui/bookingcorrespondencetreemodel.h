#pragma once

#include "booking_ui/bookingdocumentrecords.h"
#include "model/modelchange.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <array>

class DataStore;
class CorrespondenceGroupModel;

// The booking's offers, confirmations, invoices, corrections and letters
// under one group row each, following DataStore::changed: a document made,
// changed or removed elsewhere joins, changes or leaves its group row by
// row, so a view keeps its selection. A correction is an invoice too and
// shows in both groups. The groups of offers, confirmations and invoices
// show only while they hold a document.
class BookingCorrespondenceTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Of an entry: the record's id and what it is ("Angebot",
    // "bestätigung", "Rechnung", "Anzahlungsrechnung", "Korrekturrechnung"
    // or "Brief").
    enum Role { IdRole = Qt::UserRole, KindRole };
    enum Group { Offers, Confirmations, Invoices, Corrections, Letters, GroupCount };

    explicit BookingCorrespondenceTreeModel(QObject *parent = nullptr);

    void setDataStore(DataStore *store);
    void setBooking(int bookingId);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void reload();
    void onModelChanged(const ModelChange &change);
    void forward(Group group);
    bool shown(Group group) const;
    // The top-level row of a shown group, or where it would go.
    int groupRow(Group group) const;
    Group groupAt(int row) const;
    QModelIndex groupIndex(Group group) const;

    QPointer<DataStore> m_store;
    int m_bookingId = 0;
    BookingDocumentRecords m_records;
    std::array<CorrespondenceGroupModel *, GroupCount> m_groups{};
    // The entries a view holds on to across a reorder of one group.
    QModelIndexList m_movingIndexes;
    QList<int> m_movingIds;
};
