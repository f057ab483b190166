/*
 * Decides whether an invoice may go ahead without bank details, asking the user at most until the
 * first "Ja". The answer lives in one flag for the whole program, shared by all windows and
 * stores.
 */
#include "ui/bankdetailscheck.h"

#include "foundation/iban.h"
#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QCoreApplication>

namespace {

bool g_confirmed = false;

} // namespace

namespace BankDetailsCheck {

bool present(const DataStore &store)
{
    const QVariantMap invoices = store.settings(ModelData::InvoiceSettings);
    // A missing show_bank_details counts as shown; details that are hidden or only blanks do not
    // count, which leaves the Swiss IBAN to decide.
    if (invoices.value(QStringLiteral("show_bank_details"), true).toBool()
        && !invoices.value(QStringLiteral("bank_details")).toString().trimmed().isEmpty())
        return true;
    return Iban::isSwiss(store.settings(ModelData::SenderSettings).value(QStringLiteral("qr_iban")).toString());
}

bool confirmMissing(QWidget *parent, const DataStore *store)
{
    // The null test must come first, since present() is handed the dereferenced store.
    if (!store || g_confirmed || present(*store))
        return true;
    const QString text = QCoreApplication::translate(
        "BankDetailsCheck",
        "Für Rechnungen ist keine Bankverbindung hinterlegt. Die Rechnung nennt dann kein Konto für die "
        "Überweisung.\n\nSie können die Bankverbindung unter Einstellungen › Rechnungsoptionen eintragen.\n\n"
        "Trotzdem fortfahren?");
    if (MessagePrompt::question(parent, QCoreApplication::translate("BankDetailsCheck", "Keine Bankverbindung"),
                                text, QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    g_confirmed = true;
    return true;
}

void forgetAnswer()
{
    g_confirmed = false;
}

} // namespace BankDetailsCheck
