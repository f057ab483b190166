#pragma once

#include "settings_ui/settingspage.h"

class RecordTableModel;
class QListView;

// "Buchungen": labelling and labels, what the booking window saves and
// warns about, what each status allows, duplicates, splits and discounts.
class BookingsPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit BookingsPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;

private:
    QWidget *createDisplayTab();
    QWidget *createOptionsTab();
    QWidget *createEditingTab();
    QWidget *createPricesTab();

    // After the page's own change: no label is chosen.
    void clearLabelChoice();
    void addLabel();
    void removeLabel();

    RecordTableModel *m_labelModel = nullptr;
    QListView *m_labels = nullptr;
};
