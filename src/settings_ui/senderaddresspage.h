#pragma once

#include "settings_ui/settingspage.h"

// "Absenderadresse": the business's own address, the sender of documents.
class SenderAddressPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit SenderAddressPage(DataStore *store, QWidget *parent = nullptr);
};
