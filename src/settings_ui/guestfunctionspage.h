#pragma once

#include "settings_ui/settingspage.h"

// "Gastfunktionen": guests made by a new booking, the duplicate check and
// the default address format.
class GuestFunctionsPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit GuestFunctionsPage(DataStore *store, QWidget *parent = nullptr);
};
