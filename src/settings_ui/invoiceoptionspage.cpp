/*
 * Lays out the invoice options in one scrolling column: check boxes for what an invoice shows, the
 * standard values, and two multi-line texts. Each field is bound to a key of the invoice settings
 * as it is created, so the base class can load it and collect its edits.
 */
#include "settings_ui/invoiceoptionspage.h"

#include "settings_ui/pagelayout.h"
#include "ui/amountspinbox.h"
#include "ui/countedsuffix.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

InvoiceOptionsPage::InvoiceOptionsPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::InvoiceSettings, SettingsCatalogue::invoiceOptionKeys(), parent)
{
    QVBoxLayout *column = PageLayout::insetScrollingColumn(this);

    auto *general = new QGroupBox(tr("Allgemeine Optionen"));
    auto *generalForm = new QFormLayout(general);
    // Pairs of settings key and visible text; the list order is the order on the page.
    const QList<QPair<QString, QString>> checks{
        {QStringLiteral("show_invoice_date"), tr("Rechnungsdatum anzeigen")},
        {QStringLiteral("show_invoice_number"), tr("Rechnungsnummer anzeigen")},
        {QStringLiteral("show_vat"), tr("Mehrwertsteuer anzeigen")},
        {QStringLiteral("show_bank_details"), tr("Bankverbindung anzeigen")},
        {QStringLiteral("auto_invoice_checkout"), tr("Automatisch Rechnung bei Checkout erstellen")},
    };
    for (const auto &check : checks)
        generalForm->addRow(bindCheck(new QCheckBox(check.second), check.first));
    column->addWidget(general);

    auto *standard = new QGroupBox(tr("Standardwerte"));
    auto *standardForm = new QFormLayout(standard);
    QSpinBox *dueDays = bindSpin(QStringLiteral("payment_due_days"), 0, 90);
    // The suffix depends on the number, since a translation with %n can have different forms for 1
    // day and for 14 days.
    countedSuffix(dueDays, [](int n) { return tr("%n Tage", nullptr, n); });
    standardForm->addRow(tr("Zahlungsziel:"), dueDays);
    // Range and decimals are set before the box is bound, so a value loaded later meets the final
    // limits of 0 to 30 with one decimal.
    auto *vat = new AmountSpinBox;
    vat->setRange(0.0, 30.0);
    vat->setDecimals(1);
    vat->setSuffix(tr(" %"));
    standardForm->addRow(tr("Standard-MwSt.-Satz:"), bindDouble(vat, QStringLiteral("default_vat_rate")));
    standardForm->addRow(tr("Rechnungsbetreff:"),
                         bindLine(QStringLiteral("invoice_subject"), tr("z.B. Rechnung für Ihren Aufenthalt")));
    column->addWidget(standard);

    column->addWidget(textBox(tr("Rechnungsfußzeile / Hinweistext"), 120,
                              tr("z.B.: Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf das unten "
                                 "angegebene Konto.\n\nMit freundlichen Grüßen\nIhr Team"),
                              QStringLiteral("invoice_footer")));
    column->addWidget(textBox(tr("Bankverbindung (für Rechnungen)"), 100,
                              tr("Bank: Sparkasse Musterstadt\nIBAN: DE89 3704 0044 0532 0130 00\n"
                                 "BIC: COBADEFFXXX\nKontoinhaber: Muster Hotel GmbH"),
                              QStringLiteral("bank_details")));
    // Takes up the spare height, so the boxes stay together at the top.
    column->addStretch();
}

// The placeholder is a hint and not a default: an untouched field stays empty, and the example
// text does not become the footer or the bank details. The height limit keeps a long text
// scrolling inside its own field.
QGroupBox *InvoiceOptionsPage::textBox(const QString &title, int maximumHeight, const QString &placeholder,
                                       const QString &key)
{
    auto *box = new QGroupBox(title);
    auto *boxLayout = new QVBoxLayout(box);
    auto *edit = new QPlainTextEdit;
    edit->setMaximumHeight(maximumHeight);
    edit->setPlaceholderText(placeholder);
    boxLayout->addWidget(bindText(edit, key));
    return box;
}
