/*
 * Checks that the invoice options page shows defaults or stored values within its limits, and that
 * saving merges its edits into a settings group it shares with the number ranges. The loading test
 * works on a bare page. The saving test uses the settings window, first waiting to see that
 * opening writes nothing and then editing three controls.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "settings_ui/invoiceoptionspage.h"

#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QTest>

class TestInvoiceOptionsPage : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredValuesOrTheDefaults_data();
    void showsStoredValuesOrTheDefaults();
    void storesEditsBesideTheNumberRanges();
};

void TestInvoiceOptionsPage::showsStoredValuesOrTheDefaults_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("shown");

    const QVariantMap none;
    QTest::newRow("date") << none << "show_invoice_date" << QVariant(true);
    QTest::newRow("bank shown") << none << "show_bank_details" << QVariant(true);
    QTest::newRow("no auto invoice") << none << "auto_invoice_checkout" << QVariant(false);
    QTest::newRow("14 days") << none << "payment_due_days" << QVariant(14);
    QTest::newRow("19 %") << none << "default_vat_rate" << QVariant(19.0);
    QTest::newRow("no footer") << none << "invoice_footer" << QVariant(QString());
    // The stored value lies above the limit of 90 days and is shown as 90.
    QTest::newRow("days clamp") << QVariantMap{{"payment_due_days", 120}} << "payment_due_days" << QVariant(90);
    // The field has one decimal, so 7.24 is rounded to 7.2 for display.
    QTest::newRow("one decimal") << QVariantMap{{"default_vat_rate", 7.24}} << "default_vat_rate" << QVariant(7.2);
    // Bank details take several lines, and the line break has to survive loading.
    QTest::newRow("bank lines") << QVariantMap{{"bank_details", "Bank: A\nIBAN: B"}} << "bank_details"
                                << QVariant(QStringLiteral("Bank: A\nIBAN: B"));
    QTest::newRow("subject") << QVariantMap{{"invoice_subject", "Ihr Aufenthalt"}} << "invoice_subject"
                             << QVariant(QStringLiteral("Ihr Aufenthalt"));
}

void TestInvoiceOptionsPage::showsStoredValuesOrTheDefaults()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, shown);
    DataStore store;
    store.setSettings(ModelData::InvoiceSettings, stored);
    InvoiceOptionsPage page(&store);
    page.load();
    QCOMPARE(shownOptionValue(page.findChild<QWidget *>(key)), shown);
    // Showing 90 for a stored 120 is no edit; the stored value stays until the user changes the
    // field.
    QVERIFY(!page.hasEdits());
}

void TestInvoiceOptionsPage::storesEditsBesideTheNumberRanges()
{
    SettingsFixture f;
    // Stands for a value of the number ranges, set before the window opens. It must still be there
    // after this page has saved.
    f.store.setSettings(ModelData::InvoiceSettings, {{QStringLiteral("invoice_prefix"), QStringLiteral("R")}});
    SettingsWindow *window = f.open();
    SettingsPage *page = f.choose("Rechnungsoptionen");
    QVERIFY(page);
    // Waits three times the apply delay, so that a write triggered by merely opening the page
    // would have happened by now.
    QTest::qWait(3 * window->applyDelay());
    QCOMPARE(f.writes, 0);

    auto *footer = page->findChild<QPlainTextEdit *>(QStringLiteral("invoice_footer"));
    footer->setFocus();
    QTest::keyClicks(footer, QStringLiteral("Danke"));
    // Return starts a new line in this field instead of finishing the input, which gives
    // "Danke\nIhr Team".
    QTest::keyClick(footer, Qt::Key_Return);
    QTest::keyClicks(footer, QStringLiteral("Ihr Team"));
    auto *vat = page->findChild<QDoubleSpinBox *>(QStringLiteral("default_vat_rate"));
    // Selecting first makes the typed digits replace the old rate instead of being inserted into
    // it. The comma is the decimal sign here, so "7,5" is read as 7.5.
    vat->selectAll();
    QTest::keyClicks(vat, QStringLiteral("7,5"));
    userSets(page->findChild<QCheckBox *>(QStringLiteral("auto_invoice_checkout")), true);
    // Four keys are the prefix from before plus the three edited ones. Untouched controls, such as
    // the payment days, add no key for their default.
    QTRY_COMPARE_WITH_TIMEOUT(f.store.settings(ModelData::InvoiceSettings).size(), 4, 2000);

    const QVariantMap stored = f.store.settings(ModelData::InvoiceSettings);
    QCOMPARE(stored.value(QStringLiteral("invoice_prefix")), QVariant(QStringLiteral("R")));
    QCOMPARE(stored.value(QStringLiteral("invoice_footer")), QVariant(QStringLiteral("Danke\nIhr Team")));
    QCOMPARE(stored.value(QStringLiteral("default_vat_rate")).toDouble(), 7.5);
    QCOMPARE(stored.value(QStringLiteral("auto_invoice_checkout")), QVariant(true));
}

QUELMONT_TEST_MAIN(TestInvoiceOptionsPage)
#include "TestInvoiceOptionsPage.moc"
