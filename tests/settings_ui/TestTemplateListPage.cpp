// The invoice and e-mail template lists: each button pressed, the records
// changed in the store at once, the default invoice template through the
// window's apply, and e-mail defaults exclusive per type.

#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "documents_ui/emailtemplateeditdialog.h"
#include "documents_ui/invoicetemplateeditdialog.h"
#include "model/documentrecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Returns the id the store gave the new template, which is what the default setting refers to.
int addInvoice(DataStore &store, const QString &name, const QString &salutation = QString())
{
    InvoiceTemplate t;
    t.name = name;
    t.language = QStringLiteral("de");
    t.salutation = salutation;
    return store.documents().addInvoiceTemplate(t);
}

int addEmail(DataStore &store, const QString &name, const QString &type, bool isDefault)
{
    EmailTemplate t;
    t.name = name;
    t.type = type;
    t.is_default = isDefault;
    return store.documents().addEmailTemplate(t);
}

// Finds the button by its role, so the tests do not depend on its label. The dialog needs a button
// box that holds this role.
void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>()->button(which)->click();
}

// Fixture for one list page. Records can be put in the store before open, to test what the page
// loads, or afterwards, to test what it follows.
struct Lists {
    SettingsPage *open(const char *category)
    {
        // A delay of one minute keeps the automatic apply out of the test, so the dirty flag stays
        // as the page left it and writing happens when apply is called.
        f.open(60000);
        page = f.choose(category);
        return page;
    }
    // Searched by type alone, which relies on the page's list being the first table found in it.
    QTableView *table() const { return page->findChild<QTableView *>(); }
    int rowCount() const { return table()->model()->rowCount(); }
    // Exists for the invoice templates; the e-mail tests do not use it, as their default is a mark
    // on each record.
    QComboBox *choice() const { return page->findChild<QComboBox *>(QStringLiteral("default_invoice_template_id")); }
    QPushButton *button(const char *text) const { return buttonWithText(page, QString::fromUtf8(text)); }
    QString cell(int row, int column) const { return table()->model()->index(row, column).data().toString(); }
    void select(int row) { table()->selectRow(row); }
    void apply() { buttonWithText(f.window.get(), QStringLiteral("Anwenden"))->click(); }
    // Reads the setting from the store, not from the combo box, so it changes only once the choice
    // has been applied.
    QVariant storedDefault() const
    {
        return f.store.settings(ModelData::InvoiceSettings).value(QStringLiteral("default_invoice_template_id"));
    }

    SettingsFixture f;
    SettingsPage *page = nullptr;
};

} // namespace

class TestTemplateListPage : public QObject
{
    Q_OBJECT

private slots:
    void emptyStoreShowsEmptyListsAndDisabledButtons();
    void invoiceListShowsRowsAndTheStoredDefault();
    void addInvoiceTemplate_data();
    void addInvoiceTemplate();
    void editAndRemoveInvoiceTemplate();
    void removingTheDefaultStoresTheFirstRemaining();
    void addEmailTemplateOnlyWhenSaved();
    void emailDefaultIsExclusivePerType();
    void listsFollowChangesMadeElsewhere();
};

void TestTemplateListPage::emptyStoreShowsEmptyListsAndDisabledButtons()
{
    for (const char *category : {"Rechnungsvorlagen", "E-Mail-Vorlagen"}) {
        // A new fixture for each category, so neither page can inherit a dirty flag or records
        // from the other.
        Lists l;
        l.open(category);
        QCOMPARE(l.rowCount(), 0);
        QVERIFY(l.button("Hinzufügen")->isEnabled());
        QVERIFY(!l.button("Bearbeiten")->isEnabled());
        QVERIFY(!l.button("Entfernen")->isEnabled());
        // Pressed without a row they do nothing.
        l.button("Bearbeiten")->click();
        l.button("Entfernen")->click();
        QVERIFY(!l.f.window->isDirty());
    }
    Lists l;
    l.open("Rechnungsvorlagen");
    QCOMPARE(l.choice()->count(), 0);
}

void TestTemplateListPage::invoiceListShowsRowsAndTheStoredDefault()
{
    Lists l;
    // The list shows only the first 60 characters of the salutation, so 70 are stored to make the
    // cut visible.
    addInvoice(l.f.store, "A", QString(70, QLatin1Char('x')));
    const int second = addInvoice(l.f.store, "B");
    // Set before the page opens: B is the second template, so seeing it chosen proves that the
    // setting was read and not just the first entry taken.
    l.f.store.setSettings(ModelData::InvoiceSettings, {{"default_invoice_template_id", second}});
    l.open("Rechnungsvorlagen");
    QCOMPARE(l.rowCount(), 2);
    QCOMPARE(l.cell(0, 1), QStringLiteral("A"));
    QCOMPARE(l.cell(0, 2), QStringLiteral("de"));
    QCOMPARE(l.cell(0, 3), QString(60, QLatin1Char('x')));
    QCOMPARE(l.choice()->currentText(), QStringLiteral("B"));
    QVERIFY(!l.f.window->isDirty());

    // An id no template has leaves the choice on the first one.
    Lists unknown;
    addInvoice(unknown.f.store, "A");
    unknown.f.store.setSettings(ModelData::InvoiceSettings, {{"default_invoice_template_id", 99}});
    unknown.open("Rechnungsvorlagen");
    QCOMPARE(unknown.choice()->currentText(), QStringLiteral("A"));
    // Falling back to the first template only affects what is shown; opening the page must not
    // count as a change.
    QVERIFY(!unknown.f.window->isDirty());
}

void TestTemplateListPage::addInvoiceTemplate_data()
{
    QTest::addColumn<QString>("typed"); // empty: keep the preset
    QTest::addColumn<bool>("accept");
    // An empty name here means that no template may be created, as with blanks only or a cancelled
    // box.
    QTest::addColumn<QString>("added");
    QTest::newRow("preset") << QString() << true << "Standard-Rechnung";
    QTest::newRow("trimmed") << "  Gruppen  " << true << "Gruppen";
    QTest::newRow("blanks") << "   " << true << QString();
    QTest::newRow("cancel") << QString() << false << QString();
}

void TestTemplateListPage::addInvoiceTemplate()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, added);
    Lists l;
    l.open("Rechnungsvorlagen");
    // The lambda captures the row's values by reference. That holds because the box opens and
    // closes within the click below, while this function is still running.
    onNextModal<QInputDialog>(this, [&](QInputDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Rechnungsvorlage hinzufügen"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Name:"));
        QCOMPARE(dialog->textValue(), QStringLiteral("Standard-Rechnung"));
        if (!typed.isEmpty())
            dialog->setTextValue(typed);
        accept ? dialog->accept() : dialog->reject();
    });
    l.button("Hinzufügen")->click();
    const QList<InvoiceTemplate> templates = l.f.store.documents().invoiceTemplates();
    // Both refused cases end here: nothing stored and nothing to apply.
    if (added.isEmpty()) {
        QVERIFY(templates.isEmpty());
        QVERIFY(!l.f.window->isDirty());
        return;
    }
    QCOMPARE(templates.size(), 1);
    const InvoiceTemplate &t = templates.first();
    QCOMPARE(t.name, added);
    // Only the name comes from the box; the remaining fields are presets the page fills in, so a
    // new template is usable at once.
    QCOMPARE(t.language, QStringLiteral("de"));
    QCOMPARE(t.salutation, QStringLiteral("Sehr geehrte/r Herr/Frau"));
    QCOMPARE(t.payment_terms_string, QStringLiteral("Zahlung innerhalb von 14 Tagen ohne Abzug."));
    QCOMPARE(t.currency_format, QStringLiteral("%n %u"));
    QCOMPARE(t.currency_iso, QStringLiteral("EUR"));
    QVERIFY(t.is_active);
    QCOMPARE(l.rowCount(), 1);
    QVERIFY(l.f.window->isDirty());
    l.apply();
    // The first template becomes the chosen default without a further step, and applying stores
    // its id.
    QCOMPARE(l.storedDefault(), QVariant(t.id));
}

void TestTemplateListPage::editAndRemoveInvoiceTemplate()
{
    Lists l;
    const int first = addInvoice(l.f.store, "A");
    addInvoice(l.f.store, "B");
    l.open("Rechnungsvorlagen");
    // No default was stored, so the choice starts on the first template.
    QCOMPARE(l.choice()->currentText(), QStringLiteral("A"));

    l.select(1);
    QVERIFY(l.button("Bearbeiten")->isEnabled());
    // Rejected: nothing changes.
    onNextModal<InvoiceTemplateEditDialog>(this, [](InvoiceTemplateEditDialog *d) { press(d, QDialogButtonBox::Cancel); });
    l.button("Bearbeiten")->click();
    QVERIFY(!l.f.window->isDirty());
    onNextModal<InvoiceTemplateEditDialog>(this, [](InvoiceTemplateEditDialog *d) {
        // Finds the field by the text it shows, which also proves that the dialog was opened on
        // the selected row's template.
        editShowing(d, QStringLiteral("B"))->setText(QStringLiteral("B2"));
        press(d, QDialogButtonBox::Ok);
    });
    l.button("Bearbeiten")->click();
    QCOMPARE(l.cell(1, 1), QStringLiteral("B2"));
    QVERIFY(l.f.window->isDirty());
    // Not the default: the choice stays.
    QCOMPARE(l.choice()->currentText(), QStringLiteral("A"));

    // Selected again, so the removal does not rely on the edit having kept the current row.
    l.select(1);
    l.button("Entfernen")->click();
    QCOMPARE(l.f.store.documents().invoiceTemplates().size(), 1);
    QCOMPARE(l.choice()->currentText(), QStringLiteral("A"));
    l.apply();
    // Applying stores the id of A, although the setting was never written before and A was never
    // picked by hand.
    QCOMPARE(l.storedDefault(), QVariant(first));
}

void TestTemplateListPage::removingTheDefaultStoresTheFirstRemaining()
{
    Lists l;
    const int a = addInvoice(l.f.store, "A");
    const int b = addInvoice(l.f.store, "B");
    // Makes the second row the default, so removing it forces the page to pick another.
    l.f.store.setSettings(ModelData::InvoiceSettings, {{"default_invoice_template_id", b}});
    l.open("Rechnungsvorlagen");
    l.select(1);
    l.button("Entfernen")->click();
    l.apply();
    // The setting must not keep the id of a deleted template, so it moves to the first one left.
    QCOMPARE(l.storedDefault(), QVariant(a));
    l.select(0);
    l.button("Entfernen")->click();
    l.apply();
    // With no template left, 0 is stored to stand for no default.
    QCOMPARE(l.storedDefault(), QVariant(0));
    QCOMPARE(l.choice()->count(), 0);
}

void TestTemplateListPage::addEmailTemplateOnlyWhenSaved()
{
    Lists l;
    l.open("E-Mail-Vorlagen");
    // Cancelling comes first, while the store is still empty, so a record created before the
    // dialog was confirmed would show up.
    onNextModal<EmailTemplateEditDialog>(this, [](EmailTemplateEditDialog *d) { press(d, QDialogButtonBox::Cancel); });
    l.button("Hinzufügen")->click();
    QVERIFY(l.f.store.documents().emailTemplates().isEmpty());
    QVERIFY(!l.f.window->isDirty());

    onNextModal<EmailTemplateEditDialog>(this, [](EmailTemplateEditDialog *d) {
        QVERIFY(editShowing(d, QStringLiteral("Neue E-Mail-Vorlage")));
        press(d, QDialogButtonBox::Save);
    });
    l.button("Hinzufügen")->click();
    const QList<EmailTemplate> templates = l.f.store.documents().emailTemplates();
    QCOMPARE(templates.size(), 1);
    QCOMPARE(templates.first().type, QStringLiteral("custom"));
    QCOMPARE(l.cell(0, 0), QString::number(templates.first().id));
    // Column 4 shows the default mark as Ja or Nein; a new template does not claim it.
    QCOMPARE(l.cell(0, 4), QStringLiteral("Nein"));
    QVERIFY(l.f.window->isDirty());
    l.apply();
    // A second store loaded from the file proves that apply reached the disk; the window's own
    // store would hold the template either way.
    DataStore onDisk;
    QVERIFY(JsonPersistence::loadFromFile(onDisk, l.f.path));
    QCOMPARE(onDisk.documents().emailTemplates().size(), 1);
}

void TestTemplateListPage::emailDefaultIsExclusivePerType()
{
    Lists l;
    // Rows 0 and 1 share a type and row 2 has another. Each type starts with one default, so the
    // test can tell a reset within a type from a reset of everything.
    addEmail(l.f.store, "Alt", "invoice", true);
    addEmail(l.f.store, "Neu", "invoice", false);
    addEmail(l.f.store, "Andere", "payment_reminder", true);
    l.open("E-Mail-Vorlagen");
    QCOMPARE(l.cell(0, 4), QStringLiteral("Ja"));
    l.select(1);
    onNextModal<EmailTemplateEditDialog>(this, [](EmailTemplateEditDialog *d) {
        for (QCheckBox *box : d->findChildren<QCheckBox *>()) {
            // The box is found by its label, as the dialog may hold other check boxes.
            if (box->text() == QStringLiteral("Standardvorlage für diesen Typ"))
                box->setChecked(true);
        }
        press(d, QDialogButtonBox::Save);
    });
    l.button("Bearbeiten")->click();
    // Alt loses the mark to Neu, while Andere keeps its own because its type differs.
    QCOMPARE(l.cell(0, 4), QStringLiteral("Nein"));
    QCOMPARE(l.cell(1, 4), QStringLiteral("Ja"));
    QCOMPARE(l.cell(2, 4), QStringLiteral("Ja"));

    l.select(2);
    l.button("Entfernen")->click();
    QCOMPARE(l.rowCount(), 2);
}

void TestTemplateListPage::listsFollowChangesMadeElsewhere()
{
    Lists l;
    addInvoice(l.f.store, "A");
    l.open("Rechnungsvorlagen");
    // Selects a row before the store changes, to check below that refilling the list does not lose
    // it.
    l.select(0);
    const int added = addInvoice(l.f.store, "B");
    QCOMPARE(l.rowCount(), 2);
    QCOMPARE(l.cell(1, 1), QStringLiteral("B"));
    // Each entry of the choice carries the template's id as its data, so it can be found without
    // going by name.
    QCOMPARE(l.choice()->findData(added), 1);
    // Works on a copy, so the store learns of the new name only through the update call, which is
    // what tells the page.
    InvoiceTemplate renamed = *l.f.store.documents().invoiceTemplateById(added);
    renamed.name = QStringLiteral("Gruppe");
    l.f.store.documents().updateInvoiceTemplate(renamed);
    QCOMPARE(l.cell(1, 1), QStringLiteral("Gruppe"));
    QCOMPARE(l.choice()->itemText(1), QStringLiteral("Gruppe"));
    // The row chosen stays chosen.
    QCOMPARE(l.table()->currentIndex().row(), 0);
    QVERIFY(l.button("Bearbeiten")->isEnabled());

    // A separate fixture with its own store and window, so the invoice records above play no part.
    Lists mail;
    const int first = addEmail(mail.f.store, "Alt", "invoice", true);
    mail.open("E-Mail-Vorlagen");
    // Added directly to the store, without the dialog: the rule of one default per type is kept by
    // the store itself.
    addEmail(mail.f.store, "Neu", "invoice", true);
    QCOMPARE(mail.rowCount(), 2);
    // The new default took the mark from the old one.
    QCOMPARE(mail.cell(1, 4), QStringLiteral("Ja"));
    QCOMPARE(mail.cell(0, 4), QStringLiteral("Nein"));
    mail.f.store.documents().deleteEmailTemplate(first);
    QCOMPARE(mail.rowCount(), 1);
}

QUELMONT_TEST_MAIN(TestTemplateListPage)
#include "TestTemplateListPage.moc"
