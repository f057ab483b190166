/*
 * Builds a form of one box whose three inputs are each tied to a settings key by the base class's
 * bind helpers, so loading and collecting need no code here.
 */
#include "settings_ui/numberrangespage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

NumberRangesPage::NumberRangesPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::InvoiceSettings, SettingsCatalogue::numberRangeKeys(), parent)
{
    auto *form = addFormBox(tr("Rechnungsnummernkreise"));
    form->addRow(tr("Präfix:"), bindLine(QStringLiteral("invoice_prefix")));
    form->addRow(bindCheck(new QCheckBox(tr("Jahr in Nummer einfügen")), QStringLiteral("invoice_year")));
    form->addRow(tr("Startnummer:"), bindSpin(QStringLiteral("invoice_start"), 1, 9999));
}
