#include "settings_ui/numberrangespage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

NumberRangesPage::NumberRangesPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::InvoiceSettings, SettingsCatalogue::numberRangeKeys(), parent)
{
    auto *form = addFormBox(tr("Rechnungsnummernkreise"));
    form->addRow(tr("Präfix:"), bindLine(new QLineEdit, QStringLiteral("invoice_prefix")));
    form->addRow(bindCheck(new QCheckBox(tr("Jahr in Nummer einfügen")), QStringLiteral("invoice_year")));
    auto *start = new QSpinBox;
    start->setRange(1, 9999);
    form->addRow(tr("Startnummer:"), bindSpin(start, QStringLiteral("invoice_start")));
}
