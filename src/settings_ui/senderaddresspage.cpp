#include "settings_ui/senderaddresspage.h"

#include <QFormLayout>
#include <QLineEdit>

SenderAddressPage::SenderAddressPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::SenderSettings, SettingsCatalogue::senderKeys(), parent)
{
    auto *form = addFormBox(tr("Absenderadresse"));
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("company"), tr("Firmenname:")}, {QStringLiteral("street"), tr("Straße:")},
        {QStringLiteral("zip"), tr("PLZ:")},            {QStringLiteral("city"), tr("Ort:")},
        {QStringLiteral("country"), tr("Land:")},       {QStringLiteral("phone"), tr("Telefon:")},
        {QStringLiteral("email"), tr("E-Mail:")},       {QStringLiteral("website"), tr("Website:")},
        {QStringLiteral("tax_number"), tr("Steuernummer:")}, {QStringLiteral("tax_id"), tr("USt-IdNr.:")},
    };
    for (const auto &row : rows)
        form->addRow(row.second, bindLine(row.first));

    // The Swiss QR-bill names the sender above as its creditor and is paid
    // to this account.
    auto *qrForm = addFormBox(tr("QR-Rechnung (Schweiz)"));
    auto *iban = bindLine(QStringLiteral("qr_iban"), tr("z. B. CH44 3199 9123 0008 8901 2"));
    qrForm->addRow(tr("QR-IBAN / IBAN:"), iban);
}
