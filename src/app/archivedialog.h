#pragma once

#include "model/archivelist.h"

#include <QDialog>

class DataStore;
class QComboBox;
class QTableWidget;

// The finished bookings of one year, by status, with their CSV export.
// Reads the model only; a double click asks for the booking to be opened.
class ArchiveDialog : public QDialog
{
    Q_OBJECT

public:
    ArchiveDialog(DataStore *store, const QString &dataDir, QWidget *parent = nullptr);

    void fillArchiveTable();
    void openArchivedBooking(int row, int column);
    void exportArchiveCsv();

signals:
    void bookingOpened(int bookingId);

private:
    DataStore *m_store;
    QString m_dataDir;
    QComboBox *m_yearCombo = nullptr;
    QComboBox *m_statusCombo = nullptr;
    QTableWidget *m_table = nullptr;
    QList<ArchiveList::Row> m_rows; // what the table shows, for the export
};
