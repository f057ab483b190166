#pragma once

#include "settings_ui/settingspage.h"

class QListWidget;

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

    void refreshLabelList();
    void addLabel();
    void removeLabel();

    QListWidget *m_labels = nullptr;
};
