#pragma once

#include "settings_ui/settingspage.h"

#include <QMap>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// "Länderadressformat": one address template per country and whether the
// postcode comes before the town. The group holds one entry per country
// code. An edit stays with its country when the user picks another one,
// and is collected with the others.
class AddressFormatPage : public SettingsPage
{
    Q_OBJECT

public:
    explicit AddressFormatPage(DataStore *store, QWidget *parent = nullptr);

    void load() override;
    QVariantMap takeEdits() override;
    bool hasEdits() const override { return !m_pending.isEmpty(); }

private:
    void showCountry(const QString &code);
    void onFieldsEdited();
    QString currentCode() const;

    QListWidget *m_countries = nullptr;
    QLineEdit *m_template = nullptr;
    QComboBox *m_order = nullptr;
    QString m_shownCode;
    QMap<QString, QVariantMap> m_pending; // country code -> edited entry
};
