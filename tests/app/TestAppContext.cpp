/*
 * Checks that an application context keeps its exchange rates and money format in step with the
 * currency settings of the data store it holds at the moment. The tests hand a store to the
 * context through setModel, change or load settings in it or swap it for another, and read the
 * outcome back from the context. No refresh call stands between a change and its check, so the
 * context must have followed by the time the changing call returns. Each test builds its own
 * context and stores, so none depends on what another left behind.
 */
#include "app/appcontext.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "persistence/jsonpersistence.h"
#include "settings/exchangerateservice.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestAppContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newModelHasEuroRates();
    void currencySettingsFeedExchangeRates();
    void loadedCurrencySettingsReachExchangeRates();
    void replacingTheModelLetsGoOfTheOld();
    void moneyTextFollowsTheHousesCurrency();
};

// Qt Test runs this slot once before the test functions, so the first AppContext is already built
// with the standard paths redirected.
void TestAppContext::initTestCase()
{
    // The user store reads its users file from the per-user folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestAppContext::newModelHasEuroRates()
{
    AppContext context;
    context.setModel(std::make_shared<DataStore>());
    QCOMPARE(context.exchangeRates().baseCurrency(), QStringLiteral("EUR"));
}

void TestAppContext::currencySettingsFeedExchangeRates()
{
    AppContext context;
    context.setModel(std::make_shared<DataStore>());
    DataStore &store = *context.model();
    // Codes go in as lower case and must come back as upper case: "chf" is read as "CHF", and the
    // rate given for "usd" is found under "USD".
    store.setSettings(ModelData::CurrencySettings, {
        {QStringLiteral("base_currency"), QStringLiteral("chf")},
        {QStringLiteral("rate_count"), 1},
        {QStringLiteral("rate_0_code"), QStringLiteral("usd")},
        {QStringLiteral("rate_0_value"), 1.25},
    });
    QCOMPARE(context.exchangeRates().baseCurrency(), QStringLiteral("CHF"));
    QCOMPARE(context.exchangeRates().rate(QStringLiteral("USD")), 1.25);

    // A later call with other keys hands the whole merged group on, so the
    // base currency and the rate given before survive it.
    store.setSettings(ModelData::CurrencySettings, {{QStringLiteral("decimals"), 2}});
    QCOMPARE(context.exchangeRates().baseCurrency(), QStringLiteral("CHF"));
    QCOMPARE(context.exchangeRates().rate(QStringLiteral("USD")), 1.25);
    // Four keys from the first call plus "decimals" make five; a group that was replaced instead
    // of merged would hold one.
    QCOMPARE(store.settings(ModelData::CurrencySettings).size(), 5);
}

void TestAppContext::loadedCurrencySettingsReachExchangeRates()
{
    AppContext context;
    context.setModel(std::make_shared<DataStore>());
    const QJsonObject root = QJsonDocument::fromJson(
        R"({"currency_settings":{"base_currency":"chf","rate_count":1,"rate_0_code":"usd",
            "rate_0_value":1.25}})").object();
    QString error;
    // The load fills the store the context already holds, so the rates must follow it just as they
    // follow setSettings.
    QVERIFY(JsonPersistence::loadFromJsonObject(*context.model(), root, error));
    QCOMPARE(context.exchangeRates().baseCurrency(), QStringLiteral("CHF"));
    QCOMPARE(context.exchangeRates().rate(QStringLiteral("USD")), 1.25);

    // A model taken over brings its rates along.
    auto loaded = std::make_shared<DataStore>();
    // This store is filled before the context knows it, so setModel itself has to read the
    // settings. Its base differs from the CHF above, so a leftover value would show.
    QVERIFY(JsonPersistence::loadFromJsonObject(
        *loaded,
        QJsonDocument::fromJson(R"({"currency_settings":{"base_currency":"usd"}})").object(),
        error));
    context.setModel(loaded);
    QCOMPARE(context.exchangeRates().baseCurrency(), QStringLiteral("USD"));
}

void TestAppContext::replacingTheModelLetsGoOfTheOld()
{
    AppContext context;
    context.setModel(std::make_shared<DataStore>());
    // A weak pointer does not keep the store alive, so expired() below proves that the context
    // gave up its share.
    std::weak_ptr<DataStore> old = context.model();
    // The spy starts after the first setModel, so only the replacement is counted.
    QSignalSpy spy(&context, &AppContext::modelReplaced);

    auto next = std::make_shared<DataStore>();
    context.setModel(next);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(context.model(), next);
    QVERIFY(old.expired());

    // The old model no longer drives the context.
    context.setModel(nullptr);
    // A null model is ignored: the current store stays and no signal is sent.
    QCOMPARE(context.model(), next);
    QCOMPARE(spy.count(), 1);
}

void TestAppContext::moneyTextFollowsTheHousesCurrency()
{
    AppContext context;
    // Euro is the format before there is any model.
    QCOMPARE(context.currency().format(1234.5), QStringLiteral("1.234,50 €"));
    context.setModel(std::make_shared<DataStore>());
    // The text in brackets becomes the symbol, so "CHF (Fr.)" prints "Fr."; the bare code "USD"
    // further down prints "$".
    context.model()->setSettings(ModelData::CurrencySettings, {{QStringLiteral("currency"), QStringLiteral("CHF (Fr.)")}});
    QCOMPARE(context.currency().format(1234.5), QStringLiteral("1.234,50 Fr."));
    context.model()->setSettings(ModelData::CurrencySettings, {{QStringLiteral("currency"), QStringLiteral("USD")}});
    QCOMPARE(context.currency().format(2), QStringLiteral("2,00 $"));

    // A model opened after has its own setting.
    auto next = std::make_shared<DataStore>();
    next->setSettings(ModelData::CurrencySettings, {{QStringLiteral("currency"), QStringLiteral("GBP")}});
    context.setModel(next);
    QCOMPARE(context.currency().format(2), QStringLiteral("2,00 £"));
}

QUELMONT_TEST_GUILESS_MAIN(TestAppContext)
#include "TestAppContext.moc"
