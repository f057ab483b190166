#include "settings_ui/senderaddresspage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

SenderAddressPage::SenderAddressPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::SenderSettings, SettingsCatalogue::senderKeys(), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *box = new QGroupBox(tr("Absenderadresse"));
    auto *form = new QFormLayout(box);
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("company"), tr("Firmenname:")}, {QStringLiteral("street"), tr("Straße:")},
        {QStringLiteral("zip"), tr("PLZ:")},            {QStringLiteral("city"), tr("Ort:")},
        {QStringLiteral("phone"), tr("Telefon:")},      {QStringLiteral("email"), tr("E-Mail:")},
        {QStringLiteral("website"), tr("Website:")},    {QStringLiteral("tax_id"), tr("USt-IdNr.:")},
    };
    for (const auto &row : rows)
        form->addRow(row.second, bindLine(new QLineEdit, row.first));
    layout->addWidget(box);
    layout->addStretch();
}
