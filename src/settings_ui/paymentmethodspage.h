#pragma once

#include "settings_ui/settingspage.h"

class QTableWidget;

// "Zahlungsarten": the payment methods and the one chosen by default.
// Adding and removing change the model at once; names, abbreviations and
// flags typed into the table are written with the other edits.
class PaymentMethodsPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit PaymentMethodsPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;
    QVariantMap takeEdits() override;
    bool hasEdits() const override;

private:
    void refreshTable();
    void addMethod();
    void removeMethod();
    void makeDefault(int row);
    void methodsEdited();

    QTableWidget *m_table = nullptr;
    QComboBox *m_default = nullptr;
    bool m_methodsEdited = false;
};
