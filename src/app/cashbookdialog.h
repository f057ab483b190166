#pragma once

#include <QDialog>

class CashBookTableModel;
class DataStore;
class QDateEdit;
class QLabel;
class QTableView;

// The booking payments of a date range with income, expenses and balance,
// and their CSV export. Reads the model only and follows its changes
// while open.
class CashBookDialog : public QDialog
{
    Q_OBJECT

public:
    CashBookDialog(DataStore *store, const QString &dataDir, QWidget *parent = nullptr);

    void fillCashBook();
    void exportCashBookCsv();

private:
    void updateTotals();

private:
    DataStore *m_store;
    QString m_dataDir;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QLabel *m_incomeLabel = nullptr;
    QLabel *m_expenseLabel = nullptr;
    QLabel *m_balanceLabel = nullptr;
    CashBookTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
};
