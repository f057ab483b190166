#pragma once

#include "settings_ui/settingspage.h"

// "Drucken/PDF": letterhead and footer, font, the one page margin, the
// logo and the paper the document printer uses.
class PrintPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit PrintPage(DataStore *store, QWidget *parent = nullptr);

private:
    void chooseLogo();

    QLineEdit *m_logoPath = nullptr;
};
