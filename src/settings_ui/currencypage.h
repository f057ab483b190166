#pragma once

#include "settings_ui/settingspage.h"

class QTableWidget;

// "Währung": how amounts are shown, the base currency and the exchange
// rates relative to it.
class CurrencyPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit CurrencyPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;
    QVariantMap takeEdits() override;
    bool hasEdits() const override;

private:
    void fillRates(const QVariantMap &stored);
    void appendRate(const QString &code, const QString &name, double value);
    void rateCellChanged(int row, int column);
    void ratesEdited();

    QComboBox *m_base = nullptr;
    QTableWidget *m_rates = nullptr;
    bool m_ratesEdited = false;
};
