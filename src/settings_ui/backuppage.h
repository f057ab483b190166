#pragma once

#include "settings_ui/settingspage.h"

// "Backup": the automatic save with its backup copy, how often and where.
class BackupPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit BackupPage(DataStore *store, QWidget *parent = nullptr);
};
