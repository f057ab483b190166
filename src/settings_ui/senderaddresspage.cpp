#include "settings_ui/senderaddresspage.h"

#include "foundation/iban.h"
#include "ui/messageprompt.h"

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
    auto *iban = new QLineEdit;
    iban->setPlaceholderText(tr("z. B. CH44 3199 9123 0008 8901 2"));
    // Connected before the binding, so a refused text never counts as an
    // edit: it stays in the field to be corrected, the stored one stays.
    connect(iban, &QLineEdit::editingFinished, this, [this, iban] {
        if (!iban->isModified() || Iban::compact(iban->text()).isEmpty() || Iban::isValid(iban->text()))
            return;
        iban->setModified(false);
        MessagePrompt::warning(this, tr("Ungültige IBAN"),
                               tr("Die IBAN ist nicht gültig: Länderkennung, Länge oder Prüfziffern "
                                  "stimmen nicht. Bitte prüfen Sie die Eingabe."));
        iban->setFocus();
    });
    qrForm->addRow(tr("QR-IBAN / IBAN:"), bindLine(iban, QStringLiteral("qr_iban")));
}
