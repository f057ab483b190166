/*
 * Checks that the number ranges page shows the same defaults the invoice numbering uses, and that
 * edits on the page change the next number. The first test loads stored values into a bare page.
 * The second edits in the settings window, waits for the delayed apply and then asks the store's
 * invoicing for a number.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "model/invoiceservice.h"
#include "settings_ui/numberrangespage.h"

#include <QTest>

class TestNumberRangesPage : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredValuesOrTheNumberingsOwn_data();
    void showsStoredValuesOrTheNumberingsOwn();
    void chosenPrefixAndYearFormTheNextNumber();
};

void TestNumberRangesPage::showsStoredValuesOrTheNumberingsOwn_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("shown");

    // The numbering has no prefix until one is chosen; the page must not claim "R".
    QTest::newRow("no prefix") << QVariantMap() << "invoice_prefix" << QVariant(QString());
    // Without stored values the page shows the year switched on and a start of 1, matching the
    // "1/2025" that the numbering produces in the last test.
    QTest::newRow("year on") << QVariantMap() << "invoice_year" << QVariant(true);
    QTest::newRow("start 1") << QVariantMap() << "invoice_start" << QVariant(1);
    QTest::newRow("stored prefix") << QVariantMap{{"invoice_prefix", "RE-"}} << "invoice_prefix"
                                   << QVariant(QStringLiteral("RE-"));
    QTest::newRow("year off") << QVariantMap{{"invoice_year", false}} << "invoice_year" << QVariant(false);
    // The start is limited to 1 to 9999 when shown: 20000 becomes 9999 and 0 becomes 1.
    QTest::newRow("start too high") << QVariantMap{{"invoice_start", 20000}} << "invoice_start" << QVariant(9999);
    QTest::newRow("start 0") << QVariantMap{{"invoice_start", 0}} << "invoice_start" << QVariant(1);
}

void TestNumberRangesPage::showsStoredValuesOrTheNumberingsOwn()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, shown);
    DataStore store;
    store.setSettings(ModelData::InvoiceSettings, stored);
    NumberRangesPage page(&store);
    page.load();
    QCOMPARE(shownValue(page.findChild<QWidget *>(key)), shown);
    QVERIFY(!page.hasEdits());
}

void TestNumberRangesPage::chosenPrefixAndYearFormTheNextNumber()
{
    SettingsFixture f;
    f.open();
    SettingsPage *page = f.choose("Nummernkreise");
    QVERIFY(page);
    // With nothing stored the number is the start, a slash and the year, without a prefix.
    QCOMPARE(f.store.invoicing().nextInvoiceNumber(2025), QStringLiteral("1/2025"));

    userSets(page->findChild<QLineEdit *>(QStringLiteral("invoice_prefix")), QStringLiteral("R"));
    auto *year = page->findChild<QCheckBox *>(QStringLiteral("invoice_year"));
    // The box is already ticked by default, so ticking it again would change nothing. Switching it
    // off and on makes it an edit, and the year is stored although it ends at its default.
    userSets(year, false);
    userSets(year, true);
    // Two keys are the prefix and the year; the untouched start is not stored, and counting still
    // begins at 1.
    QTRY_COMPARE_WITH_TIMEOUT(f.store.settings(ModelData::InvoiceSettings).size(), 2, 2000);
    QCOMPARE(f.store.invoicing().nextInvoiceNumber(2025), QStringLiteral("R1/2025"));

    // Without the year the slash goes too, and the prefix stored before stays: "R1/2025" becomes
    // "R1".
    userSets(year, false);
    QTRY_COMPARE_WITH_TIMEOUT(f.store.invoicing().nextInvoiceNumber(2025), QStringLiteral("R1"), 2000);
}

QUELMONT_TEST_MAIN(TestNumberRangesPage)
#include "TestNumberRangesPage.moc"
