#pragma once

#include "settings_ui/templatelistpages.h"

class QComboBox;

// "Brieflayout": the letter layouts, changed in the store at once, and
// the default layout, kept in "print_settings" beside the print page's keys.
class LetterLayoutPage : public TemplateListPage
{
    Q_OBJECT

public:
    explicit LetterLayoutPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;

protected:
    // The choice of the default lists the layouts the table shows.
    void refresh() override;
    void add() override;
    void edit() override;
    void remove() override;

private:
    QComboBox *m_default = nullptr;
};
