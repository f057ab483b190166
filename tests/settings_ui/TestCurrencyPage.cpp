/*
 * Follows exchange rates and number format settings between the stored group, the currency page
 * and back. The group is flat, with a count and numbered keys per rate; rates() builds it and
 * rows() turns the table into comparable text. Two tests load a page directly on a store of their
 * own. The editing test goes through the settings window, as edits reach the store after a delay
 * and refused input raises a prompt.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "settings_ui/currencypage.h"

#include <QTableWidget>
#include <QTest>

namespace {

// The table's rows as "code|name|rate".
QStringList rows(QWidget *page)
{
    // The table has to exist and hold an item in columns 0 to 2 of every row, because the loop
    // reads their texts without checking.
    auto *table = page->findChild<QTableWidget *>(QStringLiteral("exchangeRates"));
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << QStringLiteral("%1|%2|%3").arg(table->item(row, 0)->text(), table->item(row, 1)->text(),
                                              table->item(row, 2)->text());
    return out;
}

// Inner lists are code, name and rate. With base "CHF" and one list "USD", "US Dollar", "1.1" the
// result has rate_count 1, rate_0_code "USD", rate_0_name "US Dollar" and rate_0_value 1.1.
QVariantMap rates(const char *base, const QList<QStringList> &list)
{
    QVariantMap group{{QStringLiteral("base_currency"), QString::fromLatin1(base)},
                      {QStringLiteral("rate_count"), int(list.size())}};
    for (int i = 0; i < list.size(); ++i) {
        group.insert(QStringLiteral("rate_%1_code").arg(i), list.at(i).at(0));
        group.insert(QStringLiteral("rate_%1_name").arg(i), list.at(i).at(1));
        group.insert(QStringLiteral("rate_%1_value").arg(i), list.at(i).at(2).toDouble());
    }
    return group;
}

} // namespace

class TestCurrencyPage : public QObject
{
    Q_OBJECT

private slots:
    void showsTheRateTable_data();
    void showsTheRateTable();
    void emptyGroupShowsTheFormatsDefaults();
    void editedRatesAreStoredAndNonNumbersRefused();
};

void TestCurrencyPage::showsTheRateTable_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty") << QVariantMap() << QStringList{"EUR|Euro|1,0000"};
    // A base currency is worth 1 of itself, so its stored 0.5 is overruled. The order of the rows
    // stays as stored.
    QTest::newRow("base reset to 1") << rates("EUR", {{"USD", "US Dollar", "1.08"}, {"EUR", "Euro", "0.5"}})
                                     << QStringList{"USD|US Dollar|1,0800", "EUR|Euro|1,0000"};
    // The stored list lacks its own base, so a row for it is appended: rate_count is 1, yet two
    // rows are shown.
    QTest::newRow("base row added") << rates("CHF", {{"USD", "US Dollar", "1.1"}})
                                    << QStringList{"USD|US Dollar|1,1000", "CHF|Swiss Franc|1,0000"};
    QTest::newRow("empty code skipped") << rates("EUR", {{"", "Leer", "2"}, {"GBP", "Pfund", "0.85"}})
                                        << QStringList{"GBP|Pfund|0,8500", "EUR|Euro|1,0000"};
}

void TestCurrencyPage::showsTheRateTable()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, shown);
    DataStore store;
    store.setSettings(ModelData::CurrencySettings, stored);
    CurrencyPage page(&store);
    page.load();
    QCOMPARE(rows(&page), shown);
    // Corrections made while loading, such as the base rate going from 0.5 to 1, do not count as
    // edits; otherwise just opening the page would change the settings.
    QVERIFY(!page.hasEdits());
}

void TestCurrencyPage::emptyGroupShowsTheFormatsDefaults()
{
    DataStore store;
    // The group is not quite empty: it holds a "currency" of JPY, and the page still has to show
    // EUR. That key alone does not decide what is displayed.
    store.setSettings(ModelData::CurrencySettings, {{QStringLiteral("currency"), QStringLiteral("JPY (¥)")}});
    CurrencyPage page(&store);
    page.load();
    QCOMPARE(shownValue(page.findChild<QWidget *>(QStringLiteral("currency"))), QVariant(QStringLiteral("EUR (€)")));
    QCOMPARE(shownValue(page.findChild<QWidget *>(QStringLiteral("decimals"))), QVariant(2));
    QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("symbol_position"))->currentIndex(), 0);
    QCOMPARE(shownValue(page.findChild<QWidget *>(QStringLiteral("thousands_separator"))), QVariant(true));
    QCOMPARE(shownValue(page.findChild<QWidget *>(QStringLiteral("base_currency"))), QVariant(QStringLiteral("EUR")));
}

void TestCurrencyPage::editedRatesAreStoredAndNonNumbersRefused()
{
    SettingsFixture f;
    f.open();
    SettingsPage *page = f.choose("Währung");
    QVERIFY(page);
    auto *table = page->findChild<QTableWidget *>(QStringLiteral("exchangeRates"));
    buttonWithText(page, QStringLiteral("Hinzufügen"))->click();
    // The new row comes after the EUR base row, which makes it row 1 in the steps below. It starts
    // with a rate of 1.
    QCOMPARE(rows(page).last(), QStringLiteral("USD|US Dollar|1,0000"));
    // Setting the item's text takes the same path as typing into the cell: the page reads the
    // comma number and writes it back with four decimals.
    table->item(1, 2)->setText(QStringLiteral("1,08"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("1,0800"));
    // Text that is no number brings the previous rate back and raises one prompt.
    table->item(1, 2)->setText(QStringLiteral("eins"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("1,0800"));
    QCOMPARE(f.prompts.requests.size(), 1);
    // Zero is a number but no usable rate, so it raises the second prompt. The stored 1.08 checked
    // below shows that it did not replace the old rate.
    table->item(1, 2)->setText(QStringLiteral("0"));
    QCOMPARE(f.prompts.requests.size(), 2);
    page->findChild<QComboBox *>(QStringLiteral("symbol_position"))->setCurrentIndex(1);

    // Edits are applied after a delay. The group starts without rate_count, so its appearance
    // marks that the page has been stored.
    QTRY_VERIFY_WITH_TIMEOUT(f.store.settings(ModelData::CurrencySettings).contains(QStringLiteral("rate_count")),
                             2000);
    const QVariantMap stored = f.store.settings(ModelData::CurrencySettings);
    QCOMPARE(stored.value(QStringLiteral("rate_count")), QVariant(2));
    QCOMPARE(stored.value(QStringLiteral("rate_0_code")), QVariant(QStringLiteral("EUR")));
    QCOMPARE(stored.value(QStringLiteral("rate_1_value")).toDouble(), 1.08);
    QCOMPARE(stored.value(QStringLiteral("symbol_position")), QVariant(1));
    // Saving writes the keys the page works with and does not bring the "currency" key into the
    // group.
    QVERIFY(!stored.contains(QStringLiteral("currency")));

    // "Entfernen" without a current row removes nothing.
    table->setCurrentCell(-1, -1);
    buttonWithText(page, QStringLiteral("Entfernen"))->click();
    QCOMPARE(table->rowCount(), 2);
    // Selecting a row also makes it the current one, which is what the button acts on. Removing
    // USD leaves the base row, hence the count of 1.
    table->selectRow(1);
    buttonWithText(page, QStringLiteral("Entfernen"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.store.settings(ModelData::CurrencySettings).value(QStringLiteral("rate_count")),
                              QVariant(1), 2000);
}

QUELMONT_TEST_MAIN(TestCurrencyPage)
#include "TestCurrencyPage.moc"
