#pragma once

#include "settings_ui/settingspage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "API / OAuth2": the REST API and OAuth2 server preferences. Edits mark
// the window dirty and go to the per-user preferences with the window's
// apply; the servers read them when they are created. The API key is
// kept there only in the protected form of the data file's passwords and
// is shown only on request.
class ApiAccessPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit ApiAccessPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;
    // Writes the preferences; nothing goes into the model's groups.
    QVariantMap takeEdits() override;

private:
    void requestClientsDialog();

    QCheckBox *m_restEnabled = nullptr;
    QSpinBox *m_restPort = nullptr;
    QLineEdit *m_apiKey = nullptr;
    QPushButton *m_showKey = nullptr;
    QCheckBox *m_oauthEnabled = nullptr;
    QSpinBox *m_oauthPort = nullptr;
};
