/*
 * Drives the payment methods page through its own controls and checks that the table, the
 * default_method combo and the store agree. A fixture opens the settings window, chooses the page
 * and answers the dialog that adding a method brings up. Added and removed methods are looked for
 * in the store at once, while ticks, cell edits and the combo's choice are waited for, because the
 * window hands them over after a delay. The last test does without the window and loads the page
 * on a bare store to see which entry a stored name selects.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "model/referencedata.h"
#include "settings_ui/paymentmethodspage.h"

#include <QInputDialog>
#include <QTableWidget>
#include <QTest>

namespace {

struct PaymentMethodsFixture {
    PaymentMethodsFixture()
    {
        // The order matters: the page can be chosen only in an open window, and its children can
        // be found by object name only once the page is there.
        window = f.open();
        page = f.choose("Zahlungsarten");
        table = page->findChild<QTableWidget *>(QStringLiteral("paymentMethods"));
        combo = page->findChild<QComboBox *>(QStringLiteral("default_method"));
    }
    // The answer is registered before the click, because anything after the click would come too
    // late for a modal dialog.
    void add(const QString &typed, bool accept = true)
    {
        onNextModal<QInputDialog>(page, [typed, accept](QInputDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Zahlungsart hinzufügen"));
            dialog->setTextValue(typed);
            // The text is set before rejecting too, so the cancelled case shows that typed text
            // alone adds nothing.
            accept ? dialog->accept() : dialog->reject();
        });
        buttonWithText(page, QStringLiteral("Hinzufügen"))->click();
    }
    // The box sits inside a container widget in the cell, so it is searched for below the cell
    // widget. Column 2 holds the active tick, column 3 the default tick.
    QCheckBox *check(int row, int column) const { return table->cellWidget(row, column)->findChild<QCheckBox *>(); }
    // Asks the store at each call, so a QTRY check that repeats the call sees a value the delayed
    // apply has just put there.
    QList<PaymentMethod> methods() const { return f.store.paymentMethods(); }

    SettingsFixture f;
    SettingsWindow *window = nullptr;
    SettingsPage *page = nullptr;
    QTableWidget *table = nullptr;
    QComboBox *combo = nullptr;
};

} // namespace

class TestPaymentMethodsPage : public QObject
{
    Q_OBJECT

private slots:
    void addsMethodsWithAbbreviationAndOneDefault();
    void standardBoxesActLikeRadioButtonsAndAreStored();
    void tableEditsAreStoredWithTheDefaultMethod();
    void removesTheCurrentMethodOnly();
    void storedDefaultMethodIsChosen_data();
    void storedDefaultMethodIsChosen();
};

void TestPaymentMethodsPage::addsMethodsWithAbbreviationAndOneDefault()
{
    PaymentMethodsFixture p;
    // Four attempts give two methods: "  Bar " is trimmed and abbreviated to "BAR", "ec" gets
    // "EC", the blank name is dropped and the cancelled "Karte" never arrives.
    p.add(QStringLiteral("  Bar "));
    p.add(QStringLiteral("ec"));
    p.add(QStringLiteral("   "));
    p.add(QStringLiteral("Karte"), false);

    const QList<PaymentMethod> methods = p.methods();
    QCOMPARE(methods.size(), 2);
    QCOMPARE(methods.at(0).name, QStringLiteral("Bar"));
    QCOMPARE(methods.at(0).abbreviation, QStringLiteral("BAR"));
    QVERIFY(methods.at(0).is_active);
    QVERIFY(methods.at(0).is_default);
    QCOMPARE(methods.at(1).abbreviation, QStringLiteral("EC"));
    // The first method became the default; a later one must not take that over.
    QVERIFY(!methods.at(1).is_default);
    QCOMPARE(p.table->rowCount(), 2);
    QVERIFY(p.check(0, 3)->isChecked());
    QVERIFY(!p.check(1, 3)->isChecked());
    QCOMPARE(p.combo->count(), 2);
    QCOMPARE(p.combo->currentText(), QStringLiteral("Bar"));
    // The added methods reach the data file with the next write.
    QTRY_VERIFY_WITH_TIMEOUT(p.f.fileBytes().contains("\"EC\""), 2000);
}

void TestPaymentMethodsPage::standardBoxesActLikeRadioButtonsAndAreStored()
{
    PaymentMethodsFixture p;
    p.add(QStringLiteral("Bar"));
    p.add(QStringLiteral("Karte"));
    // Waits until the added methods are applied, so that the dirty state checked below can only
    // come from the clicks.
    QTRY_VERIFY_WITH_TIMEOUT(!p.window->isDirty(), 2000);

    p.check(1, 3)->click();
    QVERIFY(!p.check(0, 3)->isChecked());
    QVERIFY(p.check(1, 3)->isChecked());
    p.check(1, 3)->click(); // unticking the default keeps it
    QVERIFY(p.check(1, 3)->isChecked());
    QVERIFY(p.window->isDirty());
    // The boxes switch at once, but the stored flags follow with the delayed apply.
    QTRY_VERIFY_WITH_TIMEOUT(p.methods().at(1).is_default, 2000);
    QVERIFY(!p.methods().at(0).is_default);
}

void TestPaymentMethodsPage::tableEditsAreStoredWithTheDefaultMethod()
{
    PaymentMethodsFixture p;
    p.add(QStringLiteral("Bar"));
    p.add(QStringLiteral("Karte"));
    QTRY_VERIFY_WITH_TIMEOUT(!p.window->isDirty(), 2000);

    p.table->item(1, 0)->setText(QStringLiteral("Kreditkarte"));
    p.table->item(1, 1)->setText(QStringLiteral("KK"));
    p.check(0, 2)->click();
    // The default is stored by name. Index 1 is the method renamed just above, so "Kreditkarte"
    // has to be stored and not "Karte".
    p.combo->setCurrentIndex(1);
    QTRY_COMPARE_WITH_TIMEOUT(p.methods().at(1).name, QStringLiteral("Kreditkarte"), 2000);
    QCOMPARE(p.methods().at(1).abbreviation, QStringLiteral("KK"));
    QVERIFY(!p.methods().at(0).is_active);
    QCOMPARE(p.f.store.settings(ModelData::PaymentSettings).value(QStringLiteral("default_method")),
             QVariant(QStringLiteral("Kreditkarte")));
}

void TestPaymentMethodsPage::removesTheCurrentMethodOnly()
{
    PaymentMethodsFixture p;
    p.add(QStringLiteral("Bar"));
    p.add(QStringLiteral("Karte"));
    // Cell (-1, -1) means no current cell, so removing has no row to act on and both methods stay.
    p.table->setCurrentCell(-1, -1);
    buttonWithText(p.page, QStringLiteral("Entfernen"))->click();
    QCOMPARE(p.methods().size(), 2);

    // Row 0 is "Bar", the entry the combo shows, so the combo has to move on to the method that is
    // left.
    p.table->selectRow(0);
    buttonWithText(p.page, QStringLiteral("Entfernen"))->click();
    QCOMPARE(p.methods().size(), 1);
    QCOMPARE(p.methods().first().name, QStringLiteral("Karte"));
    QCOMPARE(p.table->rowCount(), 1);
    QCOMPARE(p.combo->currentText(), QStringLiteral("Karte"));
}

void TestPaymentMethodsPage::storedDefaultMethodIsChosen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("second") << "Karte" << "Karte";
    // A name that matches no method exactly falls back to the first entry: "Scheck" is unknown and
    // "karte" differs in case, so both show "Bar".
    QTest::newRow("unknown") << "Scheck" << "Bar";
    QTest::newRow("other case") << "karte" << "Bar";
}

void TestPaymentMethodsPage::storedDefaultMethodIsChosen()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    DataStore store;
    for (const char *name : {"Bar", "Karte"}) {
        PaymentMethod method;
        method.name = QString::fromUtf8(name);
        store.reference().addPaymentMethod(method);
    }
    store.setSettings(ModelData::PaymentSettings, {{QStringLiteral("default_method"), stored}});
    PaymentMethodsPage page(&store);
    page.load();
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("default_method"))->currentText(), shown);
    // Even the fallback must not count as an edit, or merely opening the page would replace the
    // stored name.
    QVERIFY(!page.hasEdits());
}

QUELMONT_TEST_MAIN(TestPaymentMethodsPage)
#include "TestPaymentMethodsPage.moc"
