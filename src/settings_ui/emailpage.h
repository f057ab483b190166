#pragma once

#include "settings_ui/settingspage.h"

// "E-Mail-Versand": the SMTP server, the login and the encryption.
class EmailPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit EmailPage(DataStore *store, QWidget *parent = nullptr);

    static QString storedPasswordHint();
};
