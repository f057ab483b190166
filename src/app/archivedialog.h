#pragma once

#include "app/recordlistparts.h"

class ArchiveTableModel;
class DataStore;
class QComboBox;
class QTableView;

// The finished bookings of one year, by status, with their CSV export.
// Reads the model only and follows its changes while open; a double click
// asks for the booking to be opened.
class ArchiveDialog : public RecordListDialog
{
    Q_OBJECT

public:
    ArchiveDialog(DataStore *store, const QString &dataDir, QWidget *parent = nullptr);

    void fillArchiveTable();
    void openArchivedBooking(int row, int column);
    void exportArchiveCsv();

private:
    void updateSpan();

signals:
    void bookingOpened(int bookingId);

private:
    QComboBox *m_yearCombo = nullptr;
    QComboBox *m_statusCombo = nullptr;
    ArchiveTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
};
