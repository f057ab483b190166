#pragma once

#include "settings_ui/settingspage.h"

class QListWidget;
class QTableWidget;
class QVBoxLayout;

// "Steuern": the VAT rates, the city-tax switch and one city-tax rule per
// city. Rates and rules are changed in the model at once; the switch is
// written with the other edits.
class TaxesPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit TaxesPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;

private:
    void refreshVatRates();
    void addVatRate();
    void vatCellChanged(int row, int column);
    void makeDefault(int rateId);

    void refreshCities();
    void addCity();
    void removeCity();
    void showCity();
    QWidget *createCityEditor(const QString &city);
    void changeCity(const QString &city, const QString &field, const QVariant &value);

    QTableWidget *m_vatRates = nullptr;
    QListWidget *m_cities = nullptr;
    QWidget *m_editorPanel = nullptr;
    QVBoxLayout *m_editorLayout = nullptr;
    QWidget *m_editor = nullptr;
};
