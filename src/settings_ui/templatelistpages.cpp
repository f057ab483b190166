/*
 * Implements a common page with a record table and buttons to add, edit and remove, and two pages
 * built on it for invoice and e-mail templates. The buttons call the add(), edit() and remove() of
 * the concrete page, which write the template records to the store directly and finish in
 * changed(), where the selection is dropped and the page marked as edited. The invoice page also
 * has a combo box for the default template, the one value here that is written as a settings key.
 * Its items follow the stored templates, so it must be refilled before a stored default can be
 * found in it.
 */
#include "settings_ui/templatelistpages.h"

#include "documents_ui/emailtemplateeditdialog.h"
#include "documents_ui/invoicetemplateeditdialog.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "settings_ui/templatelistmodels.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString defaultKey = QStringLiteral("default_invoice_template_id");
// The e-mail page writes no settings key; its changes only mark the window.
const QString recordsKey = QStringLiteral("templates");
} // namespace

TemplateListPage::TemplateListPage(DataStore *store, ModelData::SettingsGroup group, QList<SettingsKey> catalogue,
                                   const QString &title, const QString &intro, RecordTableModel *model,
                                   QWidget *parent)
    : SettingsPage(store, group, std::move(catalogue), parent)
    , m_model(model)
{
    // The concrete pages hand in a model created without a parent, and from here on the page owns
    // it.
    m_model->setParent(this);
    m_model->setDataStore(store);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *groupBox = new QGroupBox(title);
    // Kept so that a derived page can add to the box. InvoiceTemplatePage casts its layout to
    // QVBoxLayout, so the layout must stay of that type.
    m_box = groupBox;
    auto *inner = new QVBoxLayout(groupBox);
    if (!intro.isEmpty()) {
        auto *label = new QLabel(intro);
        label->setWordWrap(true);
        inner->addWidget(label);
    }

    m_table = new QTableView;
    m_table->setModel(m_model);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inner->addWidget(m_table);

    auto *buttons = new QHBoxLayout;
    auto *addButton = new QPushButton(tr("Hinzufügen"));
    m_edit = new QPushButton(tr("Bearbeiten"));
    m_remove = new QPushButton(tr("Entfernen"));
    buttons->addWidget(addButton);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    inner->addLayout(buttons);
    layout->addWidget(groupBox);
    layout->addStretch();

    connect(addButton, &QPushButton::clicked, this, [this] { add(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { edit(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    // Must come after setModel(), which creates the selection model connected here.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TemplateListPage::selectionChanged);
    // No selection signal has come yet, so this call gives the edit and remove buttons their first
    // state.
    selectionChanged();
}

// refresh() runs first because on the invoice page it fills the combo box in which the stored
// default is then looked up.
void TemplateListPage::load()
{
    whileLoading([this] { refresh(); });
    SettingsPage::load();
    selectionChanged();
}

// Without a current row the index is invalid and its row is -1. Callers treat an id of 0 or less
// as no record.
int TemplateListPage::currentId() const
{
    return m_model->idAt(m_table->currentIndex().row());
}

void TemplateListPage::refresh()
{
    m_table->resizeColumnsToContents();
}

// Common end of adding, editing and removing. The record is already in the store by then; touch()
// only makes the page count as edited.
void TemplateListPage::changed()
{
    // A change made here leaves no row chosen.
    m_table->setCurrentIndex(QModelIndex());
    // Current row and selection are separate in Qt, and selectionChanged() looks at both.
    m_table->clearSelection();
    refresh();
    selectionChanged();
    touch(recordsKey);
}

// Calls `refill` for store changes of the given kind, whether they began on this page or
// elsewhere. With the page as context object the connection ends when the page is destroyed.
void TemplateListPage::followChanges(ModelChange::Kind kind, std::function<void()> refill)
{
    if (store()) {
        connect(store(), &DataStore::changed, this, [kind, refill = std::move(refill)](const ModelChange &change) {
            if (change.touches(kind))
                refill();
        });
    }
}

// Edits the current record through the given lookup and update functions of DocumentRecords.
// Callers name only the dialog type; the record type is deduced from the two member pointers.
template<typename Dialog, typename Record>
void TemplateListPage::editTemplate(const Record *(DocumentRecords::*find)(int) const,
                                    bool (DocumentRecords::*update)(const Record &))
{
    const int id = currentId();
    if (!store() || id <= 0)
        return;
    const Record *found = (store()->documents().*find)(id);
    if (!found)
        return;
    // The dialog works on a copy, so cancelling leaves the stored record as it was. The found
    // pointer isn't used after exec(), whose event loop could let the store change.
    Record copy = *found;
    Dialog dialog(&copy, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.getTemplate(&copy);
    (store()->documents().*update)(copy);
    changed();
}

void TemplateListPage::removeTemplate(bool (DocumentRecords::*remove)(int))
{
    const int id = currentId();
    if (!store() || id <= 0)
        return;
    (store()->documents().*remove)(id);
    changed();
}

void TemplateListPage::selectionChanged()
{
    const bool current = m_table->currentIndex().isValid() && m_table->selectionModel()->hasSelection();
    m_edit->setEnabled(current);
    m_remove->setEnabled(current);
}

// The settings key defaults to 0, which means that no default template is set.
InvoiceTemplatePage::InvoiceTemplatePage(DataStore *store, QWidget *parent)
    : TemplateListPage(store, ModelData::InvoiceSettings, {{defaultKey, 0}}, tr("Rechnungsvorlagen"),
                       tr("Erstellen und verwalten Sie Vorlagen für Rechnungen. Jede Vorlage kann eigene Texte, "
                          "Anreden und Zahlungsbedingungen enthalten."),
                       TemplateLists::invoiceTemplates(), parent)
{
    m_default = new QComboBox;
    m_default->setObjectName(defaultKey);
    auto *form = new QFormLayout;
    form->addRow(tr("Standard-Vorlage:"), m_default);
    qobject_cast<QVBoxLayout *>(box()->layout())->addLayout(form);
    // The setter ignores 0 and ids that no item carries, leaving the combo box on what it already
    // shows. load() then notices the difference.
    bind(defaultKey, [this] { return QVariant(shownDefault()); },
         [this](const QVariant &value) {
             const int index = value.toInt() > 0 ? m_default->findData(value.toInt()) : -1;
             if (index >= 0)
                 m_default->setCurrentIndex(index);
         });
    connect(m_default, &QComboBox::currentIndexChanged, this, [this] { touch(defaultKey); });
    followChanges(ModelChange::InvoiceTemplate, [this] { refillChoice(); });
}

// Compares the stored default with the one shown once everything is loaded. If 7 is stored but
// only templates 3 and 5 exist, the combo box shows 3 and the flag is set. With nothing stored and
// no templates both sides are 0 and it stays clear.
void InvoiceTemplatePage::load()
{
    TemplateListPage::load();
    m_defaultDiffers = storedGroup().value(defaultKey, 0).toInt() != shownDefault();
}

// Adds the shown default when it differs from the stored one, even if the user never touched the
// combo box. The flag is cleared so that the value is handed out only once.
QVariantMap InvoiceTemplatePage::takeEdits()
{
    QVariantMap edits = TemplateListPage::takeEdits();
    if (m_defaultDiffers)
        edits.insert(defaultKey, shownDefault());
    m_defaultDiffers = false;
    return edits;
}

bool InvoiceTemplatePage::hasEdits() const
{
    return TemplateListPage::hasEdits() || m_defaultDiffers;
}

// An empty combo box has index -1 and counts as 0, the same value as a missing key.
int InvoiceTemplatePage::shownDefault() const
{
    return m_default->currentIndex() >= 0 ? m_default->currentData().toInt() : 0;
}

void InvoiceTemplatePage::refresh()
{
    TemplateListPage::refresh();
    refillChoice();
}

// Rebuilds the items and keeps the chosen template by id, so renaming it doesn't lose the choice.
// With 5 chosen and templates 3, 5 and 8, row 1 is selected and nothing is touched. If 5 is gone,
// row 0 with id 3 is shown and the key is touched.
void InvoiceTemplatePage::refillChoice()
{
    if (!store())
        return;
    const int kept = shownDefault();
    const QList<InvoiceTemplate> templates = store()->documents().invoiceTemplates();
    {
        // Refilling is no choice of the user's; a lost default is (below).
        const QSignalBlocker blockChoice(m_default);
        m_default->clear();
        for (const InvoiceTemplate &t : templates)
            m_default->addItem(t.name, t.id);
        const int index = m_default->findData(kept);
        m_default->setCurrentIndex(index >= 0 ? index : (templates.isEmpty() ? -1 : 0));
    }
    // Stands outside the block so that signals work again, and compares ids because the row may
    // move without the choice changing. Adding the first template also gets here, as the shown id
    // goes from 0 to the new one.
    if (shownDefault() != kept)
        touch(defaultKey);
}

// Asks only for a name and stores the template with standard texts and euro as currency; the rest
// is changed later through edit(). A name of nothing but spaces is trimmed to empty and adds
// nothing.
void InvoiceTemplatePage::add()
{
    if (!store())
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Rechnungsvorlage hinzufügen"));
    dialog.setLabelText(tr("Name:"));
    dialog.setTextEchoMode(QLineEdit::Normal);
    dialog.setTextValue(tr("Standard-Rechnung"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.textValue().trimmed();
    if (name.isEmpty())
        return;
    InvoiceTemplate t;
    t.name = name;
    t.language = QStringLiteral("de");
    t.salutation = tr("Sehr geehrte/r Herr/Frau");
    t.begin_string = tr("Wir erlauben uns, Ihnen folgende Rechnung zu stellen:");
    t.end_string = tr("Mit freundlichen Grüßen");
    t.payment_terms_string = tr("Zahlung innerhalb von 14 Tagen ohne Abzug.");
    t.currency_symbol = QStringLiteral("€");
    t.currency_format = QStringLiteral("%n %u");
    t.currency_iso = QStringLiteral("EUR");
    t.is_active = true;
    store()->documents().addInvoiceTemplate(t);
    changed();
}

void InvoiceTemplatePage::edit()
{
    editTemplate<InvoiceTemplateEditDialog>(&DocumentRecords::invoiceTemplateById,
                                            &DocumentRecords::updateInvoiceTemplate);
}

void InvoiceTemplatePage::remove()
{
    removeTemplate(&DocumentRecords::deleteInvoiceTemplate);
}

// Passes an empty catalogue because this page has no settings key of its own, so the base class's
// loading and edit handling suffice.
EmailTemplatePage::EmailTemplatePage(DataStore *store, QWidget *parent)
    : TemplateListPage(store, ModelData::EmailSettings, {}, tr("E-Mail-Vorlagen"),
                       tr("Erstellen und verwalten Sie Vorlagen für automatische E-Mails (Buchungsbestätigung, "
                          "Rechnung, Mahnung etc.). Platzhalter wie [GAST_NAME] werden beim Versand automatisch "
                          "ersetzt."),
                       TemplateLists::emailTemplates(), parent)
{
}

// Opens the full edit dialog on a prefilled local template, where the invoice page asks for a name
// alone. The template reaches the store only when the dialog is accepted.
void EmailTemplatePage::add()
{
    if (!store())
        return;
    EmailTemplate t;
    t.name = tr("Neue E-Mail-Vorlage");
    t.type = QStringLiteral("custom");
    t.subject = tr("Betreff");
    t.body = tr("Nachrichtentext...");
    t.language = QStringLiteral("de");
    t.is_active = true;
    EmailTemplateEditDialog dialog(&t, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.getTemplate(&t);
    store()->documents().addEmailTemplate(t);
    changed();
}

void EmailTemplatePage::edit()
{
    editTemplate<EmailTemplateEditDialog>(&DocumentRecords::emailTemplateById, &DocumentRecords::updateEmailTemplate);
}

void EmailTemplatePage::remove()
{
    removeTemplate(&DocumentRecords::deleteEmailTemplate);
}
