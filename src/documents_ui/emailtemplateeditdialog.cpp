/*
 * Edits the fields of one e-mail template and helps to write them with a list of placeholder
 * tokens. The constructor builds the widgets first and then copies the template into them. Nothing
 * flows back by itself: Save merely accepts the dialog, and the caller fetches the form through
 * getTemplate. The tokens are inserted as plain text here and are not replaced by values.
 */
#include "documents_ui/emailtemplateeditdialog.h"

#include "documents_ui/templatelanguages.h"
#include "ui/thememanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

EmailTemplateEditDialog::EmailTemplateEditDialog(EmailTemplate *emailTemplate, QWidget *parent)
    : QDialog(parent)
    , m_template(emailTemplate)
{
    // A template without a positive id counts as not stored yet, so a prefilled new one also gets
    // the title for a new template.
    setWindowTitle(m_template && m_template->id > 0 ? tr("E-Mail-Vorlage bearbeiten") : tr("Neue E-Mail-Vorlage"));
    resize(900, 650);
    setupUi();
    setTemplate();
}

EmailTemplateEditDialog::~EmailTemplateEditDialog() = default;

// The pairs are built at each call, so the descriptions come in the language that is active at
// that moment. The tokens are not translated, since they end up in the stored text.
QList<QPair<QString, QString>> EmailTemplateEditDialog::placeholderVocabulary()
{
    return {
        { tr("Unterkunft"), QStringLiteral("[PROPERTY_NAME]") },
        { tr("Gast - Voller Name"), QStringLiteral("[GUEST_NAME]") },
        { tr("Gast - Vorname"), QStringLiteral("[GUEST_FIRST_NAME]") },
        { tr("Gast - Nachname"), QStringLiteral("[GUEST_LAST_NAME]") },
        { tr("Gast - E-Mail"), QStringLiteral("[GUEST_EMAIL]") },
        { tr("Gast - Telefon"), QStringLiteral("[GUEST_PHONE]") },
        { tr("Buchungs-ID"), QStringLiteral("[BOOKING_ID]") },
        { tr("Buchungsdaten"), QStringLiteral("[BOOKING_DATES]") },
        { tr("Check-in Datum"), QStringLiteral("[CHECK_IN]") },
        { tr("Check-out Datum"), QStringLiteral("[CHECK_OUT]") },
        { tr("Zimmername"), QStringLiteral("[ROOM_NAME]") },
        { tr("Zimmertyp"), QStringLiteral("[ROOM_TYPE]") },
        { tr("Gesamtbetrag"), QStringLiteral("[TOTAL_AMOUNT]") },
        { tr("Anzahl Nächte"), QStringLiteral("[TOTAL_NIGHTS]") },
        { tr("Rechnungsnummer"), QStringLiteral("[INVOICE_NUMBER]") },
        { tr("Rechnungsdatum"), QStringLiteral("[INVOICE_DATE]") },
        { tr("Fälligkeitsdatum"), QStringLiteral("[DUE_DATE]") },
        { tr("Zahlungsstatus"), QStringLiteral("[PAYMENT_STATUS]") },
        { tr("Absender - Name"), QStringLiteral("[SENDER_NAME]") },
        { tr("Absender - E-Mail"), QStringLiteral("[SENDER_EMAIL]") },
        { tr("Absender - Telefon"), QStringLiteral("[SENDER_PHONE]") },
        { tr("Aktuelles Datum"), QStringLiteral("[CURRENT_DATE]") },
    };
}

void EmailTemplateEditDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *basics = new QGroupBox(tr("Grundeinstellungen"), this);
    auto *form = new QFormLayout(basics);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_nameEdit = new QLineEdit;
    m_nameEdit->setPlaceholderText(tr("z.B. Buchungsbestätigung Standard"));
    form->addRow(tr("Name:"), m_nameEdit);
    m_typeCombo = new QComboBox;
    // Each entry carries an untranslated key beside its shown text. The key is what getTemplate
    // stores, so a record keeps its meaning when the interface language changes.
    m_typeCombo->addItem(tr("Buchungsbestätigung"), QStringLiteral("booking_confirmation"));
    m_typeCombo->addItem(tr("Rechnung"), QStringLiteral("invoice"));
    m_typeCombo->addItem(tr("Zahlungserinnerung / Mahnung"), QStringLiteral("payment_reminder"));
    m_typeCombo->addItem(tr("Angebot"), QStringLiteral("offer"));
    m_typeCombo->addItem(tr("Stornierung"), QStringLiteral("cancellation"));
    m_typeCombo->addItem(tr("Benutzerdefiniert"), QStringLiteral("custom"));
    form->addRow(tr("Typ:"), m_typeCombo);
    m_languageCombo = new QComboBox;
    // The languages must be in the box before setTemplate runs, because it looks the stored one up
    // among the entries.
    addTemplateLanguages(m_languageCombo);
    form->addRow(tr("Sprache:"), m_languageCombo);
    auto *flags = new QHBoxLayout;
    m_htmlCheck = new QCheckBox(tr("HTML-Format"));
    m_defaultCheck = new QCheckBox(tr("Standardvorlage für diesen Typ"));
    m_activeCheck = new QCheckBox(tr("Aktiv"));
    // This is the default for a dialog opened without a template; with one, setTemplate overwrites
    // it.
    m_activeCheck->setChecked(true);
    flags->addWidget(m_htmlCheck);
    flags->addWidget(m_defaultCheck);
    flags->addWidget(m_activeCheck);
    flags->addStretch();
    form->addRow(tr("Optionen:"), flags);
    layout->addWidget(basics, 0);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(8);
    auto *subjectRow = new QHBoxLayout;
    subjectRow->addWidget(new QLabel(tr("Betreff:")));
    m_subjectEdit = new QLineEdit;
    m_subjectEdit->setPlaceholderText(tr("z.B. Ihre Buchungsbestätigung [PROPERTY_NAME]"));
    subjectRow->addWidget(m_subjectEdit);
    leftLayout->addLayout(subjectRow);
    leftLayout->addWidget(new QLabel(tr("Nachrichtentext:")));
    m_bodyEdit = new QPlainTextEdit;
    m_bodyEdit->setPlaceholderText(tr("Hallo [GUEST_FIRST_NAME],\n\nvielen Dank für Ihre Buchung..."));
    // The body takes the spare height of the left side, while the subject row keeps its natural
    // one.
    leftLayout->addWidget(m_bodyEdit, 1);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 0, 0, 0);
    rightLayout->setSpacing(8);
    rightLayout->addWidget(new QLabel(tr("Verfügbare Platzhalter:")));
    m_placeholderList = new QListWidget;
    m_placeholderList->setMaximumWidth(280);
    rightLayout->addWidget(m_placeholderList);
    m_descriptionLabel = new QLabel;
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setStyleSheet(QStringLiteral("QLabel { color: #666; font-size: 11px; }"));
    rightLayout->addWidget(m_descriptionLabel);
    auto *insertButton = new QPushButton(tr("Einfügen"));
    rightLayout->addWidget(insertButton);
    rightLayout->addStretch();

    splitter->addWidget(left);
    splitter->addWidget(right);
    // These are starting widths. When the window grows, the stretch factors give the extra width
    // to the text side, and the placeholder side stays narrow.
    splitter->setSizes({ 650, 250 });
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    layout->addWidget(splitter, 1);

    // The list and the description label have to exist by now: this call fills the one and
    // connects handlers that write to the other.
    populatePlaceholders();
    connect(insertButton, &QPushButton::clicked, this, [this] {
        // There is no current item until the user picks one, and then the button does nothing.
        if (QListWidgetItem *item = m_placeholderList->currentItem())
            insertPlaceholder(item->data(Qt::UserRole).toString());
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    // Accepting writes nothing into the template, so Cancel needs no undo.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 0);

    // The dialog's own style sheets would otherwise win over the dark theme.
    if (ThemeManager::instance()->isDark())
        ThemeManager::instance()->applyStyleSheet();
}

// Fills the list and connects it. It is meant to run once: a second call would append the entries
// again and connect the handlers twice, so that one double click inserted the token two times.
void EmailTemplateEditDialog::populatePlaceholders()
{
    // Sorted by description, code unit by code unit.
    QMap<QString, QString> sorted;
    // The description is the key of the map, so two placeholders whose descriptions are equal,
    // even if only in a translation, would leave just the later one in the list.
    for (const auto &[description, token] : placeholderVocabulary())
        sorted.insert(description, token);
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it) {
        // Passing the list as parent appends the item, so the order of this loop is the order on
        // screen.
        auto *item = new QListWidgetItem(it.key() + QStringLiteral("  ") + it.value(), m_placeholderList);
        // The token is kept apart from the shown text, so inserting it does not depend on how the
        // entry is worded.
        item->setData(Qt::UserRole, it.value());
        item->setToolTip(tr("Doppelklick zum Einfügen: %1").arg(it.value()));
    }
    connect(m_placeholderList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertPlaceholder(item->data(Qt::UserRole).toString()); });
    connect(m_placeholderList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        // Qt reports a null current item when the selection goes away, for example when the list
        // is cleared.
        if (!current)
            return;
        m_descriptionLabel->setText(tr("Platzhalter: %1\nWird beim Versand durch den entsprechenden Wert ersetzt.")
                                        .arg(current->data(Qt::UserRole).toString()));
    });
}

void EmailTemplateEditDialog::insertPlaceholder(const QString &token)
{
    if (m_subjectEdit->hasFocus()) {
        m_subjectEdit->insert(token);
        return;
    }
    // Text selected in the body is replaced by the token. The focus then moves to the body, so the
    // user can go on typing right behind it.
    m_bodyEdit->insertPlainText(token);
    m_bodyEdit->setFocus();
}

void EmailTemplateEditDialog::setTemplate()
{
    if (!m_template)
        return;
    m_nameEdit->setText(m_template->name);
    m_subjectEdit->setText(m_template->subject);
    m_bodyEdit->setPlainText(m_template->body);
    m_languageCombo->setCurrentIndex(m_languageCombo->findData(m_template->language));
    m_htmlCheck->setChecked(m_template->is_html);
    m_defaultCheck->setChecked(m_template->is_default);
    m_activeCheck->setChecked(m_template->is_active);
    // Older records may hold the shown text instead of the key.
    int type = m_typeCombo->findData(m_template->type);
    // The text is tried only after the key has failed. A record holding "Rechnung" is not found as
    // a key, but matches the shown text of the second entry when the interface is German; reading
    // the form back then yields the key "invoice".
    if (type < 0 && !m_template->type.isEmpty())
        type = m_typeCombo->findText(m_template->type);
    // A type found neither way leaves the box on the entry it already shows instead of clearing
    // it.
    if (type >= 0)
        m_typeCombo->setCurrentIndex(type);
}

// Only the fields that the form shows are written. The id and whatever else the target holds stay
// untouched, so the caller can pass the stored record or a copy of it.
void EmailTemplateEditDialog::getTemplate(EmailTemplate *target) const
{
    if (!target)
        return;
    target->name = m_nameEdit->text().trimmed();
    target->subject = m_subjectEdit->text().trimmed();
    target->body = m_bodyEdit->toPlainText().trimmed();
    // The key is read here, not the translated text the user sees.
    target->type = m_typeCombo->currentData().toString();
    target->language = m_languageCombo->currentData().toString();
    target->is_html = m_htmlCheck->isChecked();
    target->is_default = m_defaultCheck->isChecked();
    target->is_active = m_activeCheck->isChecked();
}
