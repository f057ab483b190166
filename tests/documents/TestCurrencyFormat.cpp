/*
 * Checks how an amount becomes text with currency sign, decimal comma and grouping dots. The
 * settings go in as a map at construction, or fromDataStore() reads them from a store. Settings
 * that are absent fall back to euro, two decimals, grouping and the sign after the amount. The
 * data functions list settings or currency texts with the expected result, and the test functions
 * of the same name run once for each row.
 */
#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "support/testmain.h"

#include <QTest>

// The one amount formatter, built from the settings of the model it shows.
class TestCurrencyFormat : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void codeFromCurrencyText_data();
    void codeFromCurrencyText();
    void formatWithOtherCode();
    void readsTheStoresCurrencySettings();
    void followsAChangeOfTheStoresSettings();
};

void TestCurrencyFormat::format_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");

    const QVariantMap none;
    QTest::newRow("grouped millions") << none << 1234567.891 << QStringLiteral("1.234.567,89 €");
    QTest::newRow("zero") << none << 0.0 << QStringLiteral("0,00 €");
    QTest::newRow("negative grouped") << none << -1234.5 << QStringLiteral("-1.234,50 €");
    // The minus must not count as a digit, or the grouping would put a dot right behind it.
    QTest::newRow("no separator after the minus") << none << -123.45 << QStringLiteral("-123,45 €");
    QTest::newRow("one thousand") << none << 1000.0 << QStringLiteral("1.000,00 €");
    QTest::newRow("no grouping")
        << QVariantMap{{"thousands_separator", false}} << 1234567.891 << QStringLiteral("1234567,89 €");
    QTest::newRow("symbol before") << QVariantMap{{"symbol_position", 1}} << 1234.5 << QStringLiteral("€ 1.234,50");
    QTest::newRow("dollar before")
        << QVariantMap{{"symbol_position", 1}, {"currency", "USD ($)"}} << 1234.5 << QStringLiteral("$ 1.234,50");
    QTest::newRow("no decimals, still grouped") << QVariantMap{{"decimals", 0}} << 1234.4 << QStringLiteral("1.234 €");
    QTest::newRow("francs") << QVariantMap{{"currency", "CHF (Fr.)"}} << 5.0 << QStringLiteral("5,00 Fr.");
    // The number of decimals is capped at 10, so 400 still gives ten digits after the comma. A
    // negative number counts as 0, which rounds 7.6 to 8.
    QTest::newRow("decimals from a hostile file are bounded")
        << QVariantMap{{"decimals", 400}} << 1.0 << QStringLiteral("1,0000000000 €");
    QTest::newRow("negative decimals count as none") << QVariantMap{{"decimals", -3}} << 7.6 << QStringLiteral("8 €");
}

void TestCurrencyFormat::format()
{
    QFETCH(QVariantMap, settings);
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(CurrencyFormat(settings).format(amount), expected);
}

// The code is the text before a parenthesis or blank, without outer blanks: "GBP Pfund Sterling"
// gives GBP. If nothing is left, EUR applies. An unknown code is kept but shown with the euro
// sign.
void TestCurrencyFormat::codeFromCurrencyText_data()
{
    QTest::addColumn<QVariant>("currency");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("absent") << QVariant() << QStringLiteral("EUR") << QStringLiteral("€");
    QTest::newRow("code and sign") << QVariant("EUR (€)") << QStringLiteral("EUR") << QStringLiteral("€");
    QTest::newRow("francs") << QVariant("CHF (Fr.)") << QStringLiteral("CHF") << QStringLiteral("Fr.");
    QTest::newRow("code, blank, name") << QVariant("GBP Pfund Sterling") << QStringLiteral("GBP") << QStringLiteral("£");
    QTest::newRow("nothing before the parenthesis") << QVariant("(€)") << QStringLiteral("EUR") << QStringLiteral("€");
    QTest::newRow("empty") << QVariant("") << QStringLiteral("EUR") << QStringLiteral("€");
    QTest::newRow("unknown code kept as written") << QVariant("xyz") << QStringLiteral("xyz") << QStringLiteral("€");
    // The look-up finds the sign in either case, while code() returns the letters as typed.
    QTest::newRow("look-up ignores case") << QVariant("  czk ") << QStringLiteral("czk") << QStringLiteral("Kč");
}

void TestCurrencyFormat::codeFromCurrencyText()
{
    QFETCH(QVariant, currency);
    QFETCH(QString, code);
    QFETCH(QString, symbol);
    QVariantMap settings;
    // An invalid QVariant stands for a missing key, so the map stays empty, whereas the row with
    // an empty string does insert the key. Both must end in euro.
    if (currency.isValid())
        settings.insert(QStringLiteral("currency"), currency);
    const CurrencyFormat format(settings);
    QCOMPARE(format.code(), code);
    QCOMPARE(format.symbol(), symbol);
}

void TestCurrencyFormat::formatWithOtherCode()
{
    const CurrencyFormat euro{QVariantMap()};
    // The other code changes the sign for this one amount; decimal comma and sign position stay
    // those of the euro formatter.
    QCOMPARE(euro.formatWithCode(12.5, QStringLiteral("usd")), QStringLiteral("12,50 $"));
    QCOMPARE(CurrencyFormat::symbolForCode(QStringLiteral("NOK")), QStringLiteral("kr"));
    QCOMPARE(CurrencyFormat::symbolForCode(QStringLiteral("BGN")), QStringLiteral("лв"));
    QCOMPARE(CurrencyFormat::symbolForCode(QString()), QStringLiteral("€"));
}

void TestCurrencyFormat::readsTheStoresCurrencySettings()
{
    // A null store is allowed and gives the default format.
    QCOMPARE(CurrencyFormat::fromDataStore(nullptr).format(5), QStringLiteral("5,00 €"));

    DataStore store;
    store.setSettings(ModelData::CurrencySettings,
                      {{"currency", "USD ($)"}, {"symbol_position", 1}, {"thousands_separator", false}});
    const CurrencyFormat format = CurrencyFormat::fromDataStore(&store);
    QCOMPARE(format.code(), QStringLiteral("USD"));
    // Dollar amounts keep the decimal comma, because the currency decides the sign and not the
    // number style.
    QCOMPARE(format.format(1234.5), QStringLiteral("$ 1234,50"));
}

void TestCurrencyFormat::followsAChangeOfTheStoresSettings()
{
    // Nothing is kept between two formats: the next one reads the new setting.
    DataStore store;
    // The whole part is zero here, so the minus has to come from the amount itself.
    QCOMPARE(CurrencyFormat::fromDataStore(&store).format(-0.5), QStringLiteral("-0,50 €"));
    // A code without a sign in parentheses is enough: Fr. is then found by the code.
    store.setSettings(ModelData::CurrencySettings, {{"currency", "CHF"}});
    QCOMPARE(CurrencyFormat::fromDataStore(&store).format(1234.5), QStringLiteral("1.234,50 Fr."));
    store.setSettings(ModelData::CurrencySettings, {{"currency", "GBP"}, {"decimals", 1}});
    QCOMPARE(CurrencyFormat::fromDataStore(&store).format(1), QStringLiteral("1,0 £"));
}

QUELMONT_TEST_GUILESS_MAIN(TestCurrencyFormat)
#include "TestCurrencyFormat.moc"
