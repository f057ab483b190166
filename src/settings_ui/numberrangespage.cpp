#include "settings_ui/numberrangespage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

NumberRangesPage::NumberRangesPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::InvoiceSettings, SettingsCatalogue::numberRangeKeys(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *box = new QGroupBox(tr("Rechnungsnummernkreise"));
    auto *form = new QFormLayout(box);
    form->addRow(tr("Präfix:"), bindLine(new QLineEdit, QStringLiteral("invoice_prefix")));
    form->addRow(bindCheck(new QCheckBox(tr("Jahr in Nummer einfügen")), QStringLiteral("invoice_year")));
    auto *start = new QSpinBox;
    start->setRange(1, 9999);
    form->addRow(tr("Startnummer:"), bindSpin(start, QStringLiteral("invoice_start")));
    layout->addWidget(box);
    layout->addStretch();
}
