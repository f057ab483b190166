#pragma once

#include "settings_ui/settingspage.h"

// "Nummernkreise": how invoice numbers are formed.
class NumberRangesPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit NumberRangesPage(DataStore *store, QWidget *parent = nullptr);
};
