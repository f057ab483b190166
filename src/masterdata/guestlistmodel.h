#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

// The rows of the guest window's list ("Name", "Vorname"). Column 0 carries
// the guest id under Qt::UserRole. A plain model, so the window refills
// tens of thousands of rows in one reset instead of one item at a time.
class GuestListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row {
        int id = 0;
        QString name;
        QString firstName;
        QString toolTip;
    };

    explicit GuestListModel(QObject *parent = nullptr);

    void setRows(QList<Row> rows);
    int guestIdAt(int row) const;
    // -1 when the guest is not listed.
    int rowOfGuest(int guestId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<Row> m_rows;
    mutable QHash<int, int> m_rowById; // filled on first look-up
};
