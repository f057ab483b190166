#pragma once

#include <QDialog>

class DataStore;
class GlobalServiceListModel;
class QTableView;

// The global services (extra items with booking id 0) offered for every
// booking: listed, added, renamed, re-priced and deleted. Changes go to the
// model only; the main window's next save writes them. The list follows
// the model, so a change made elsewhere shows at once.
class ExtrasDialog : public QDialog
{
    Q_OBJECT

public:
    ExtrasDialog(DataStore *store, QWidget *parent = nullptr);

    void addExtra();
    void editExtra();
    void deleteExtra();

private:
    void fitColumns();
    int currentId() const;

    DataStore *m_store;
    QTableView *m_table = nullptr;
    GlobalServiceListModel *m_rows = nullptr;
};
