#pragma once

#include "model/cashbook.h"

#include <QDialog>

class DataStore;
class QDateEdit;
class QLabel;
class QTableWidget;

// The booking payments of a date range with income, expenses and balance,
// and their CSV export. Reads the model only.
class CashBookDialog : public QDialog
{
    Q_OBJECT

public:
    CashBookDialog(DataStore *store, const QString &dataDir, QWidget *parent = nullptr);

    void fillCashBook();
    void exportCashBookCsv();

private:
    DataStore *m_store;
    QString m_dataDir;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QLabel *m_incomeLabel = nullptr;
    QLabel *m_expenseLabel = nullptr;
    QLabel *m_balanceLabel = nullptr;
    QTableWidget *m_table = nullptr;
    QList<CashBook::Row> m_rows; // what the table shows, for the export
};
