#pragma once

#include "settings_ui/settingspage.h"

class QComboBox;
class QTableWidget;

// "Brieflayout": the letter layouts, changed in the store at once, and
// the default layout, kept in "print_settings" beside the print page's keys.
class LetterLayoutPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit LetterLayoutPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;

private:
    void refreshTable();
    void addLayout();
    void editLayout();
    void removeLayout();
    // The uid of the current row, 0 without one.
    int currentUid() const;
    // A layout changed in the store: the window is to save it.
    void changed();

    QTableWidget *m_table = nullptr;
    QComboBox *m_default = nullptr;
};
