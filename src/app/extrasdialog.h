#pragma once

#include <QDialog>

class DataStore;
class QTableWidget;

// The global services (extra items with booking id 0) offered for every
// booking: listed, added, renamed, re-priced and deleted. Changes go to the
// model only; the main window's next save writes them.
class ExtrasDialog : public QDialog
{
    Q_OBJECT

public:
    ExtrasDialog(DataStore *store, QWidget *parent = nullptr);

    void addExtra();
    void editExtra();
    void deleteExtra();

private:
    void fill();
    void appendRow(int id, const QString &name, double price, const QString &unit, const QString &category);
    int currentId() const;

    DataStore *m_store;
    QTableWidget *m_table = nullptr;
};
