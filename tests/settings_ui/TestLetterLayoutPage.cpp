/*
 * Drives the letter layout page through adding, editing, removing and choosing a default. The page
 * works directly on the store's layouts, which a table and a combo box both show, while the
 * default's id is kept in the print settings. LetterLayoutFixture fills the store, opens the
 * window and picks the page. Each question dialog has to get its answer registered before the
 * button that opens it is pressed, and the data file is checked with a timeout because it is
 * written later.
 */
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "model/referencedata.h"
#include "model/referencerecords.h"

#include <QComboBox>
#include <QInputDialog>
#include <QTableView>
#include <QTest>

namespace {

struct LetterLayoutFixture {
    // Layouts and print settings go into the store before the window opens, so the page meets them
    // as existing data and not as a change. The widgets can be looked up only after the page was
    // chosen.
    explicit LetterLayoutFixture(const QList<LetterLayout> &layouts = {}, const QVariantMap &print = {})
    {
        for (LetterLayout layout : layouts)
            f.store.reference().addLetterLayout(layout);
        f.store.setSettings(ModelData::PrintSettings, print);
        f.open();
        page = f.choose("Brieflayout");
        table = page->findChild<QTableView *>(QStringLiteral("letterLayouts"));
        combo = page->findChild<QComboBox *>(QStringLiteral("default_letter_layout_id"));
    }
    // Answers the next text question, or cancels it.
    void answer(const QString &title, const QString &text, bool accept = true, QString *proposed = nullptr)
    {
        // Captures by value because the dialog appears after answer() has returned. A proposed
        // pointer must therefore stay valid until the dialog is answered.
        onNextModal<QInputDialog>(page, [=](QInputDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), title);
            if (proposed)
                *proposed = dialog->textValue();
            // The text is entered even when cancelling, so a cancelled question shows that typed
            // text is dropped.
            dialog->setTextValue(text);
            accept ? dialog->accept() : dialog->reject();
        });
    }
    void press(const char *text) { buttonWithText(page, QString::fromUtf8(text))->click(); }
    // The answer has to be registered first: press() opens the dialog and comes back after it was
    // closed.
    void add(const QString &name, bool accept = true)
    {
        answer(QStringLiteral("Brieflayout hinzufügen"), name, accept);
        press("Hinzufügen");
    }
    // Read from the store and not from the table, so a test can compare the data with what the
    // page shows.
    QStringList ids() const
    {
        QStringList ids;
        for (const LetterLayout &layout : f.store.letterLayouts())
            ids.append(layout.id);
        return ids;
    }
    int rowCount() const { return table->model()->rowCount(); }
    QString cell(int row, int column) const { return table->model()->index(row, column).data().toString(); }
    QVariant storedDefault() const
    {
        return f.store.settings(ModelData::PrintSettings).value(QStringLiteral("default_letter_layout_id"));
    }

    SettingsFixture f;
    // Plain pointers to widgets that the fixture finds but does not delete.
    SettingsPage *page = nullptr;
    QTableView *table = nullptr;
    QComboBox *combo = nullptr;
};

LetterLayout layout(const char *id, const char *name, bool deleted = false)
{
    LetterLayout l;
    l.id = QString::fromUtf8(id);
    l.name = QString::fromUtf8(name);
    l.deleted = deleted;
    return l;
}

} // namespace

class TestLetterLayoutPage : public QObject
{
    Q_OBJECT

private slots:
    void addTakesTheStoredLetterheadAndMakesIdsUnique();
    void editChangesHeaderAndFooterOnlyWhenBothAreConfirmed();
    void removeTakesTheCurrentLayout();
    void storedDefaultIsChosen_data();
    void storedDefaultIsChosen();
    void chosenDefaultIsStoredAndKeptAcrossChanges();
    void followsLayoutsChangedElsewhere();
};

void TestLetterLayoutPage::addTakesTheStoredLetterheadAndMakesIdsUnique()
{
    // The letterhead and footer of the print settings are what new layouts start with, as checked
    // for all three below.
    LetterLayoutFixture p({}, {{"letterhead", "Pension Gärtner · Seeweg 3"}, {"footer", "Bank: AT12 3456"}});
    QString proposed;
    p.answer(QStringLiteral("Brieflayout hinzufügen"), QStringLiteral("Standard"), true, &proposed);
    p.press("Hinzufügen");
    QCOMPARE(proposed, QStringLiteral("Standard"));
    // The name is trimmed, and its id is made from upper case letters with underscores for spaces:
    // "  Brief A4 quer " becomes "Brief A4 quer" with the id BRIEF_A4_QUER.
    p.add(QStringLiteral("  Brief A4 quer "));
    // In upper case this gives STANDARD, which the first layout already has, so the id gets the
    // suffix _2. The blank name and the cancelled dialog after it add nothing: five attempts leave
    // three layouts.
    p.add(QStringLiteral("standard"));
    p.add(QStringLiteral("   "));
    p.add(QStringLiteral("Rechnung"), false);

    QCOMPARE(p.ids(), (QStringList{"STANDARD", "BRIEF_A4_QUER", "STANDARD_2"}));
    const QList<LetterLayout> layouts = p.f.store.letterLayouts();
    QCOMPARE(layouts.at(1).name, QStringLiteral("Brief A4 quer"));
    for (const LetterLayout &added : layouts) {
        QCOMPARE(added.header_text, QStringLiteral("Pension Gärtner · Seeweg 3"));
        QCOMPARE(added.footer_text, QStringLiteral("Bank: AT12 3456"));
    }
    QCOMPARE(p.rowCount(), 3);
    QCOMPARE(p.cell(2, 0), QStringLiteral("STANDARD_2"));
    QCOMPARE(p.cell(1, 1), QStringLiteral("Brief A4 quer"));
    QCOMPARE(p.combo->count(), 3);
    // The added layouts reach the data file with the next write.
    QTRY_VERIFY_WITH_TIMEOUT(p.f.fileBytes().contains("\"STANDARD_2\""), 2000);
}

void TestLetterLayoutPage::editChangesHeaderAndFooterOnlyWhenBothAreConfirmed()
{
    LetterLayoutFixture p({layout("BRIEF", "Brief")});
    // No row chosen: nothing asked, nothing changed.
    p.press("Bearbeiten");
    QVERIFY(!QApplication::activeModalWidget());

    p.table->selectRow(0);
    const QString longHeader = QString(120, QLatin1Char('K'));
    p.answer(QStringLiteral("Kopfzeile bearbeiten"), longHeader);
    // Editing asks two questions in a row. The zero timer cannot fire until press() runs the first
    // dialog's event loop, so the footer's answer is registered after the header's and not
    // together with it.
    QTimer::singleShot(0, p.page, [&p] { p.answer(QStringLiteral("Fußzeile bearbeiten"), QStringLiteral("F"), false); });
    p.press("Bearbeiten");
    // Cancelling the footer also discards the header that was already confirmed; neither is stored
    // by halves.
    QCOMPARE(p.f.store.letterLayouts().first().header_text, QString());

    p.table->selectRow(0);
    p.answer(QStringLiteral("Kopfzeile bearbeiten"), longHeader);
    QTimer::singleShot(0, p.page, [&p] { p.answer(QStringLiteral("Fußzeile bearbeiten"), QStringLiteral("Fuß\nzweite Zeile")); });
    p.press("Bearbeiten");
    const LetterLayout edited = p.f.store.letterLayouts().first();
    QCOMPARE(edited.header_text, longHeader);
    QCOMPARE(edited.footer_text, QStringLiteral("Fuß\nzweite Zeile"));
    // The table shows the first 80 characters of the header, while the store keeps all 120.
    QCOMPARE(p.cell(0, 2), longHeader.left(80));
    QTRY_VERIFY_WITH_TIMEOUT(p.f.fileBytes().contains("zweite Zeile"), 2000);
}

void TestLetterLayoutPage::removeTakesTheCurrentLayout()
{
    LetterLayoutFixture p({layout("A", "Alpha"), layout("B", "Beta")});
    p.press("Entfernen");
    // No row was selected yet, so the button has nothing to act on and both layouts stay.
    QCOMPARE(p.ids(), (QStringList{"A", "B"}));
    p.table->selectRow(1);
    p.press("Entfernen");
    QCOMPARE(p.ids(), QStringList{"A"});
    QCOMPARE(p.rowCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!p.f.fileBytes().contains("\"Beta\""), 2000);
}

void TestLetterLayoutPage::storedDefaultIsChosen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none stored") << QString() << "Alpha";
    QTest::newRow("second") << "B" << "Beta";
    // Ids are compared with their case. An id that matches none of the offered layouts, whether
    // unknown or marked deleted, makes the combo box show the first one.
    QTest::newRow("lower case matches nothing") << "b" << "Alpha";
    QTest::newRow("deleted layout is not offered") << "C" << "Alpha";
}

void TestLetterLayoutPage::storedDefaultIsChosen()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    LetterLayoutFixture p({layout("A", "Alpha"), layout("B", "Beta"), layout("C", "Gelöscht", true)},
           {{"default_letter_layout_id", stored}});
    // Three layouts are stored, but the deleted one is missing from both the table and the combo
    // box.
    QCOMPARE(p.rowCount(), 2);
    QCOMPARE(p.combo->count(), 2);
    QCOMPARE(p.combo->currentText(), shown);
    // Showing the first layout in place of an unmatched default must not be saved by itself. Three
    // apply delays leave enough time for such a write to show up.
    QTest::qWait(3 * p.f.window->applyDelay());
    QVERIFY(!p.f.window->isDirty());
    QCOMPARE(p.f.writes, 0);
}

void TestLetterLayoutPage::chosenDefaultIsStoredAndKeptAcrossChanges()
{
    LetterLayoutFixture p({layout("A", "Alpha"), layout("B", "Beta")});
    p.combo->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(p.storedDefault(), QVariant(QStringLiteral("B")), 2000);
    // Adding keeps the choice; it is not silently moved to the first layout.
    p.add(QStringLiteral("Gamma"));
    QCOMPARE(p.combo->currentText(), QStringLiteral("Beta"));
    // The default removed: the first layout is shown and stored.
    p.table->selectRow(1);
    p.press("Entfernen");
    // Unlike an unmatched default at loading, a default removed on this page is replaced in the
    // store too, so that the settings do not keep the id of a removed layout.
    QCOMPARE(p.combo->currentText(), QStringLiteral("Alpha"));
    QTRY_COMPARE_WITH_TIMEOUT(p.storedDefault(), QVariant(QStringLiteral("A")), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(p.f.fileBytes().contains("\"default_letter_layout_id\": \"A\""), 2000);
}

void TestLetterLayoutPage::followsLayoutsChangedElsewhere()
{
    LetterLayoutFixture p({layout("A", "Alpha")});
    LetterLayout added = layout("B", "Beta");
    // The change bypasses the page and goes straight to the store. The checks follow without
    // waiting, so table and combo box have to update during the call.
    p.f.store.reference().addLetterLayout(added);
    QCOMPARE(p.rowCount(), 2);
    QCOMPARE(p.cell(1, 1), QStringLiteral("Beta"));
    QCOMPARE(p.combo->itemText(1), QStringLiteral("Beta"));
    // Marked deleted, it leaves the list and the choice.
    added.deleted = true;
    // Updating finds the layout by its id, B, and leaves Alpha as the one remaining entry.
    p.f.store.reference().updateLetterLayout(added);
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(p.combo->count(), 1);
}

QUELMONT_TEST_MAIN(TestLetterLayoutPage)
#include "TestLetterLayoutPage.moc"
