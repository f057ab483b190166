#pragma once

#include "settings_ui/optionpage.h"

// "Rückbestätigungsoptionen": the confirmation that answers an accepted booking.
class ConfirmationPage : public OptionPage
{
    Q_OBJECT
public:
    explicit ConfirmationPage(DataStore *store, QWidget *parent = nullptr);
};

// "Anzahlungsoptionen": the defaults of a down payment.
class DownPaymentPage : public OptionPage
{
    Q_OBJECT
public:
    explicit DownPaymentPage(DataStore *store, QWidget *parent = nullptr);
};

// "Updates": the switches and the feed of the update check, which reads
// them from this group when it is built.
class UpdatePage : public OptionPage
{
    Q_OBJECT
public:
    explicit UpdatePage(DataStore *store, QWidget *parent = nullptr);
};

// "Proxy-Einstellungen": the proxy the main window sets after saving. A
// stored password is never shown: the field stays empty with a note, and
// typing a new one replaces it.
class ProxyPage : public OptionPage
{
    Q_OBJECT
public:
    explicit ProxyPage(DataStore *store, QWidget *parent = nullptr);
    void load() override;

private:
    QLineEdit *m_password = nullptr;
};
