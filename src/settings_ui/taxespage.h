#pragma once

#include "settings_ui/settingspage.h"

class CityTaxListModel;
class QListView;
class QTableView;
class QVBoxLayout;
class VatRateTableModel;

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
    void vatCellChanged(int id, int column, const QString &text);
    void makeDefault(int rateId);

    void refreshCities();
    void addCity();
    void removeCity();
    void showCity();
    QWidget *createCityEditor(const QString &city);
    void changeCity(const QString &city, const QString &field, const QVariant &value);

    // The current city, empty without one.
    QString currentCity() const;

    VatRateTableModel *m_vatModel = nullptr;
    QTableView *m_vatRates = nullptr;
    CityTaxListModel *m_cityModel = nullptr;
    QListView *m_cities = nullptr;
    QWidget *m_editorPanel = nullptr;
    QVBoxLayout *m_editorLayout = nullptr;
    QWidget *m_editor = nullptr;
};
