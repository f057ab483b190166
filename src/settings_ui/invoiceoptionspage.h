#pragma once

#include "settings_ui/settingspage.h"

// "Rechnungsoptionen": what invoices show, their standard values, footer
// and bank details.
class InvoiceOptionsPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit InvoiceOptionsPage(DataStore *store, QWidget *parent = nullptr);
};
