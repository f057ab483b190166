#pragma once

#include "app/recordlistparts.h"

class CashBookTableModel;
class DataStore;
class QDateEdit;
class QLabel;
class QTableView;

// The booking payments of a date range with income, expenses and balance,
// and their CSV export. Reads the model only and follows its changes
// while open.
class CashBookDialog : public RecordListDialog
{
    Q_OBJECT

public:
    CashBookDialog(DataStore *store, const QString &dataDir, QWidget *parent = nullptr);

    void fillCashBook();
    void exportCashBookCsv();

private:
    void updateTotals();

private:
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QLabel *m_incomeLabel = nullptr;
    QLabel *m_expenseLabel = nullptr;
    QLabel *m_balanceLabel = nullptr;
    CashBookTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
};
