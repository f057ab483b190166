/*
 * Builds a tabbed form for one invoice template and moves values between its widgets and the
 * record. The add helpers create a widget and register it in a list with a pointer to the record
 * member it edits, so setupUi ties each text field and check box to its field. setTemplate and
 * getTemplate walk those lists in opposite directions; the language combo and the two spin boxes
 * are in no list, so both methods name them by hand. setupUi has to run first, since it creates
 * the widgets both use. OK merely closes the dialog and leaves the record as it was.
 */
#include "documents_ui/invoicetemplateeditdialog.h"

#include "documents_ui/templatelanguages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

InvoiceTemplateEditDialog::InvoiceTemplateEditDialog(InvoiceTemplate *invoiceTemplate, QWidget *parent)
    : QDialog(parent)
    , m_template(invoiceTemplate)
{
    setWindowTitle(tr("Rechnungsvorlage bearbeiten"));
    setMinimumSize(700, 550);
    setupUi();
    // Without a record the form keeps what setupUi gave it: empty texts, the default check marks,
    // 2 decimal places and a QR code size of 0.
    if (m_template)
        setTemplate();
}

InvoiceTemplateEditDialog::~InvoiceTemplateEditDialog() = default;

// Needs m_tabs to exist. The returned form belongs to the page, the page to the scroll area and
// that to the tab widget, so callers just add rows and delete nothing.
QFormLayout *InvoiceTemplateEditDialog::addTab(const QString &title)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(10);
    // The page must have its layout before this call, or it would not show. Rows added afterwards
    // still count, because a resizable scroll area follows the size hint of its page.
    scroll->setWidget(page);
    m_tabs->addTab(scroll, title);
    return form;
}

// Takes a pointer to a member, not a value, so the same entry can read from one record and write
// to another. The placeholder is just a grey example: a field left empty is stored as an empty
// string, not as that text. The widget is returned for extra settings such as a maximum width.
QLineEdit *InvoiceTemplateEditDialog::addLine(QFormLayout *form, const QString &label, const QString &placeholder,
                                              QString InvoiceTemplate::*field)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    form->addRow(label, edit);
    // A line edit missing from this list would be shown but neither loaded nor saved.
    m_lines.append({ edit, field });
    return edit;
}

// The multi-line counterpart of addLine, with a list of its own because QPlainTextEdit is read
// through toPlainText instead of text.
QPlainTextEdit *InvoiceTemplateEditDialog::addArea(QFormLayout *form, const QString &label,
                                                   const QString &placeholder, QString InvoiceTemplate::*field)
{
    auto *area = new QPlainTextEdit;
    area->setPlaceholderText(placeholder);
    // Caps the height so that five areas fit on one tab; longer text scrolls inside its area.
    area->setMaximumHeight(80);
    form->addRow(label, area);
    m_areas.append({ area, field });
    return area;
}

// Takes no form, unlike addLine, because the boxes go into different kinds of layout. The box has
// no parent yet, so the caller must add it to a layout, which then passes it to the dialog's
// widgets.
QCheckBox *InvoiceTemplateEditDialog::addCheck(const QString &text, bool InvoiceTemplate::*field)
{
    auto *check = new QCheckBox(text);
    check->setChecked(InvoiceTemplate().*field); // the record's own default
    m_checks.append({ check, field });
    return check;
}

void InvoiceTemplateEditDialog::addSeparator(QFormLayout *form)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.1);"));
    // A row of a single widget spans the label and field columns. The line is in no list, so
    // loading and saving pass it by.
    form->addRow(line);
}

// Must run just once: a second run would append every field to the lists again. A new text or
// check box field needs one add call here and nothing in setTemplate or getTemplate; any other
// kind of widget needs a line in both.
void InvoiceTemplateEditDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs, 1);

    QFormLayout *texts = addTab(tr("Texte"));
    addLine(texts, tr("Name:"), tr("z.B. Standard-Rechnung"), &InvoiceTemplate::name);
    m_languageCombo = new QComboBox;
    // The entries carry the language value as item data; setTemplate searches that data and
    // getTemplate stores it, so the visible text never reaches the record.
    addTemplateLanguages(m_languageCombo);
    texts->addRow(tr("Sprache:"), m_languageCombo);
    addLine(texts, tr("Brieflayout-ID:"), QStringLiteral("DEFAULT"), &InvoiceTemplate::letter_layout_id);
    addLine(texts, tr("Design:"), QStringLiteral("ZidezuRuzid_01"), &InvoiceTemplate::design);
    addLine(texts, tr("Anrede:"), tr("Sehr geehrte/r Herr/Frau"), &InvoiceTemplate::salutation);
    addArea(texts, tr("Einleitungstext:"), tr("Wir erlauben uns, Ihnen folgende Rechnung zu stellen:"),
            &InvoiceTemplate::begin_string);
    addArea(texts, tr("Schlusstext:"), tr("Mit freundlichen Grüßen"), &InvoiceTemplate::end_string);
    addArea(texts, tr("Zahlungsbedingungen:"), tr("Zahlung innerhalb von 14 Tagen ohne Abzug."),
            &InvoiceTemplate::payment_terms_string);
    addArea(texts, tr("Kopftext:"), tr("Kopftext (optional, z.B. Hinweis zur Buchung)"), &InvoiceTemplate::header_text);
    addArea(texts, tr("Fußtext:"), tr("Fußtext (optional)"), &InvoiceTemplate::footer_text);

    QFormLayout *headings = addTab(tr("Spaltenüberschriften"));
    // The bracketed marks are stored exactly as typed; this dialog does not replace them.
    addLine(headings, tr("Rechnungsnummer-Text:"), tr("Rechnungsnummer: [NUMBER]"), &InvoiceTemplate::invoice_number_text);
    addLine(headings, tr("Rechnungsdatum-Text:"), tr("Rechnungsdatum: [DATE]"), &InvoiceTemplate::invoice_date_text);
    addSeparator(headings);
    addLine(headings, tr("Spalte 'Bezeichnung':"), tr("Bezeichnung"), &InvoiceTemplate::header_description);
    addLine(headings, tr("Spalte 'Personen':"), tr("Pers."), &InvoiceTemplate::header_people);
    addLine(headings, tr("Spalte 'Menge':"), tr("Menge"), &InvoiceTemplate::header_quantity);
    addLine(headings, tr("Spalte 'E-Preis':"), tr("E-Preis"), &InvoiceTemplate::header_unit_price);
    addLine(headings, tr("Spalte 'Mwst.':"), tr("Mwst."), &InvoiceTemplate::header_tax);
    addLine(headings, tr("Spalte 'Gesamt':"), tr("Gesamt"), &InvoiceTemplate::header_total);
    addSeparator(headings);
    addLine(headings, tr("Zwischensumme-Text:"), tr("Zwischensumme (inkl. Mwst.):"), &InvoiceTemplate::end_subtotal);
    addLine(headings, tr("Gesamt-Text:"), tr("Gesamt (inkl. Mwst.):"), &InvoiceTemplate::end_total);
    addLine(headings, tr("Steuer-Erklärungstext:"), tr("Der Rechnungsbetrag setzt sich wie folgt zusammen:"),
            &InvoiceTemplate::tax_explanatory_text);

    QFormLayout *options = addTab(tr("Optionen"));
    auto *currencyGroup = new QGroupBox(tr("Währung"));
    // The group box has its own form. Since addLine takes the form as an argument, fields nested
    // in a group still land in the same m_lines list.
    auto *currency = new QFormLayout(currencyGroup);
    addLine(currency, tr("Symbol:"), QStringLiteral("€"), &InvoiceTemplate::currency_symbol)->setMaximumWidth(80);
    // tr is called without a count, so its %n stays in the label as written. By that label, "%n
    // %u" with the amount 12,50 and the symbol € stands for "12,50 €".
    addLine(currency, tr("Format (%n = Betrag, %u = Symbol):"), QStringLiteral("%n %u"), &InvoiceTemplate::currency_format);
    addLine(currency, tr("ISO-Code:"), QStringLiteral("EUR"), &InvoiceTemplate::currency_iso)->setMaximumWidth(80);
    options->addRow(currencyGroup);

    auto *printGroup = new QGroupBox(tr("Druckoptionen"));
    auto *print = new QVBoxLayout(printGroup);
    print->addWidget(addCheck(tr("Inklusive-Extrapositionen drucken"), &InvoiceTemplate::print_inclusive_extra_items));
    print->addWidget(addCheck(tr("Pauschal-Extrapositionen drucken"), &InvoiceTemplate::print_flat_fee_extra_items));
    print->addWidget(addCheck(tr("Bundle-gleiche Extrapositionen drucken"), &InvoiceTemplate::print_bundle_equal_extra_items));
    print->addWidget(addCheck(tr("Bundle-gleiche Logis drucken"), &InvoiceTemplate::print_bundle_equal_logis));
    options->addRow(printGroup);

    auto *calculationGroup = new QGroupBox(tr("Berechnung"));
    auto *calculation = new QFormLayout(calculationGroup);
    calculation->addRow(addCheck(tr("Rundungsfunktion aktivieren"), &InvoiceTemplate::with_round_function));
    m_decimalPlacesSpin = new QSpinBox;
    // The spin box clamps what it is given: a record with 6 places would load as 4, and
    // getTemplate would then write 4.
    m_decimalPlacesSpin->setRange(0, 4);
    m_decimalPlacesSpin->setValue(2);
    calculation->addRow(tr("Dezimalstellen E-Preis:"), m_decimalPlacesSpin);
    options->addRow(calculationGroup);

    QFormLayout *qr = addTab(tr("QR-Code"));
    auto *hint = new QLabel(tr("GiroCode (EPC-QR-Code) ermöglicht das scannen der Zahlungsdaten mit Banking-Apps. "
                               "IBAN und Empfänger sind Pflichtfelder."));
    hint->setWordWrap(true);
    hint->setProperty("variant", QStringLiteral("secondary"));
    qr->addRow(hint);
    addLine(qr, tr("IBAN:"), QStringLiteral("DE89 3704 0044 0532 0130 00"), &InvoiceTemplate::giro_code_iban);
    addLine(qr, tr("BIC (optional):"), QStringLiteral("COBADEFFXXX"), &InvoiceTemplate::giro_code_bic);
    addLine(qr, tr("Empfänger:"), tr("Muster GmbH"), &InvoiceTemplate::giro_code_recipient);
    addLine(qr, tr("Verwendungszweck:"), tr("Rechnung [NUMBER]"), &InvoiceTemplate::giro_code_purpose);
    m_giroCodeSizeSpin = new QSpinBox;
    m_giroCodeSizeSpin->setRange(0, 200);
    m_giroCodeSizeSpin->setValue(0);
    m_giroCodeSizeSpin->setSuffix(QStringLiteral(" px"));
    // Shown in place of the number at the minimum of the range, so 0 reads "Standard" and 1 reads
    // "1 px". The stored value is still 0.
    m_giroCodeSizeSpin->setSpecialValueText(tr("Standard"));
    qr->addRow(tr("QR-Code-Größe:"), m_giroCodeSizeSpin);
    qr->addRow(addCheck(tr("GiroCode im Zahlungstext anzeigen"), &InvoiceTemplate::giro_code_show_in_payment_text));
    qr->addRow(addCheck(tr("GiroCode im Adressbereich anzeigen"), &InvoiceTemplate::giro_code_show_in_address_area));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0);
}

void InvoiceTemplateEditDialog::setTemplate()
{
    if (!m_template)
        return;
    // An unknown language leaves the choice as it stands.
    const int language = m_languageCombo->findData(m_template->language);
    if (language >= 0)
        m_languageCombo->setCurrentIndex(language);
    // Each pair holds the widget and the member pointer; applying the pointer to m_template picks
    // the field. Anything typed before this call is overwritten.
    for (const auto &[edit, field] : m_lines)
        edit->setText(m_template->*field);
    for (const auto &[area, field] : m_areas)
        area->setPlainText(m_template->*field);
    for (const auto &[check, field] : m_checks)
        check->setChecked(m_template->*field);
    m_decimalPlacesSpin->setValue(m_template->unit_price_decimal_places);
    m_giroCodeSizeSpin->setValue(m_template->giro_code_size);
}

// The target need not be the record given at construction. Fields without a widget here keep what
// the target already holds, so pass a full copy of the record rather than a blank one if they
// matter.
void InvoiceTemplateEditDialog::getTemplate(InvoiceTemplate *target) const
{
    if (!target)
        return;
    // Trimming affects the ends only: " EUR " becomes "EUR", while blanks inside an IBAN stay. In
    // the areas below, inner line breaks stay too.
    for (const auto &[edit, field] : m_lines)
        target->*field = edit->text().trimmed();
    for (const auto &[area, field] : m_areas)
        target->*field = area->toPlainText().trimmed();
    // With no entry selected the data is invalid and the language becomes an empty string.
    target->language = m_languageCombo->currentData().toString();
    for (const auto &[check, field] : m_checks)
        target->*field = check->isChecked();
    target->unit_price_decimal_places = m_decimalPlacesSpin->value();
    target->giro_code_size = m_giroCodeSizeSpin->value();
    // Stamped on every call, even when no field differs from before.
    target->updated_at = QDateTime::currentDateTime();
}
