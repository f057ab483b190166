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
        {QStringLiteral("country"), tr("Land:")},       {QStringLiteral("phone"), tr("Telefon:")},
        {QStringLiteral("email"), tr("E-Mail:")},       {QStringLiteral("website"), tr("Website:")},
        {QStringLiteral("tax_number"), tr("Steuernummer:")}, {QStringLiteral("tax_id"), tr("USt-IdNr.:")},
    };
    for (const auto &row : rows)
        form->addRow(row.second, bindLine(new QLineEdit, row.first));
    layout->addWidget(box);

    // The Swiss QR-bill names the sender above as its creditor and is paid
    // to this account.
    auto *qrBox = new QGroupBox(tr("QR-Rechnung (Schweiz)"));
    auto *qrForm = new QFormLayout(qrBox);
    auto *iban = bindLine(new QLineEdit, QStringLiteral("qr_iban"));
    iban->setPlaceholderText(tr("z. B. CH44 3199 9123 0008 8901 2"));
    qrForm->addRow(tr("QR-IBAN / IBAN:"), iban);
    layout->addWidget(qrBox);
    layout->addStretch();
}
