#pragma once

#include "settings_ui/settingspage.h"

class QGroupBox;

// "Rechnungsoptionen": what invoices show, their standard values, footer
// and bank details.
class InvoiceOptionsPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit InvoiceOptionsPage(DataStore *store, QWidget *parent = nullptr);

private:
    // A titled box with one multi-line text bound to key.
    QGroupBox *textBox(const QString &title, int maximumHeight, const QString &placeholder, const QString &key);
};
