/*
 * Checks a postal-code service: look-ups by code and by city, completion lines such as "10115 —
 * Berlin", clean-up of typed codes, and loading. The look-up and completion cases get the service
 * from loaded(), which loads the table if needed, and compare against fixed entries, so changing
 * the built-in table can change their results. The last two cases replace or empty the table
 * through parseJson. The normalizing case needs no table, as it calls static functions only.
 */
#include "masterdata_ui/postalcodeservice.h"
#include "support/testmain.h"

#include <QTest>

// The built-in postal-code table and its look-ups. Each case works on a
// service of its own, filled from the table or from a small document.
class TestPostalCodeService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order and calls a slot ending in _data first to get
    // the rows for its namesake.
    void builtInTable();
    void completions_data();
    void completions();
    void lookUps();
    void normalizing_data();
    void normalizing();
    void rowsThatAreSkipped();
    void failedLoadKeepsTrying();

private:
    static PostalCodeService *loaded();
};

// Loads only when the service reports that it holds no table. A case that has emptied the service
// with parseJson("[]") therefore does not stop a later one from getting a full table here.
PostalCodeService *TestPostalCodeService::loaded()
{
    PostalCodeService *service = PostalCodeService::instance();
    if (!service->isLoaded())
        service->load();
    return service;
}

void TestPostalCodeService::builtInTable()
{
    PostalCodeService *service = loaded();
    QVERIFY(service->isLoaded());
    const QStringList codes = service->allPostalCodes();
    QVERIFY(codes.size() > 500);
    // The order is that of text, not of numbers: "1010" comes before "10115" because the fourth
    // characters differ, 0 against 1.
    QVERIFY(std::is_sorted(codes.cbegin(), codes.cend()));
    // Codes of several places and the rows that occur twice.
    QCOMPARE(service->findByZip(QStringLiteral("22761")).size(), 2);
    // findByZip keeps both rows of this code, while citiesForZip names each city once.
    QCOMPARE(service->citiesForZip(QStringLiteral("22761")), QStringList{QStringLiteral("Hamburg")});
    QCOMPARE(service->citiesForZip(QStringLiteral("52538")),
             (QStringList{QStringLiteral("Gangelt"), QStringLiteral("Selfkant")}));
    const QList<PostalCodeEntry> dresden = service->findByZip(QStringLiteral("01067"));
    // The size is checked first because first() must not be called on an empty list.
    QCOMPARE(dresden.size(), 1);
    QCOMPARE(dresden.first().city, QStringLiteral("Dresden"));
    QCOMPARE(dresden.first().state, QStringLiteral("Sachsen"));
    QCOMPARE(dresden.first().country, QStringLiteral("DE"));
    QCOMPARE(service->cityForZip(QStringLiteral("52152")), QStringLiteral("Simmerath"));
    QCOMPARE(service->stateForZip(QStringLiteral("8001")), QStringLiteral("Zürich"));
    // Reading again is not needed.
    QVERIFY(service->load());
}

void TestPostalCodeService::completions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("code prefix in key order")
        << QStringLiteral("101") << 15
        << QStringList{"1010 — Wien", "10115 — Berlin", "10117 — Berlin", "10178 — Berlin", "10179 — Berlin"};
    QTest::newRow("duplicate rows once") << QStringLiteral("22761") << 15 << QStringList{"22761 — Hamburg"};
    // The limit keeps the first lines in key order, so these are the first three of the five that
    // "101" gives above.
    QTest::newRow("limit") << QStringLiteral("10") << 3
                           << QStringList{"1010 — Wien", "10115 — Berlin", "10117 — Berlin"};
    QTest::newRow("limit below one still gives one") << QStringLiteral("80") << 0 << QStringList{"8000 — Zürich"};
    // Completion does not drop inner blanks as normalizeZip does; otherwise "10 1" would become
    // "101" and give five lines.
    QTest::newRow("inner blank matches nothing") << QStringLiteral("10 1") << 15 << QStringList{};
    QTest::newRow("unknown city") << QStringLiteral("zz") << 15 << QStringList{};
    QTest::newRow("blank") << QStringLiteral("  ") << 15 << QStringList{};
}

void TestPostalCodeService::completions()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QCOMPARE(loaded()->completions(text, limit), expected);
}

void TestPostalCodeService::lookUps()
{
    PostalCodeService *service = loaded();
    const QStringList koeln = service->completions(QStringLiteral("kö"), 15);
    // Without this check the loop below would also pass on an empty list. The exact size shows
    // that the limit was reached.
    QCOMPARE(koeln.size(), 15);
    for (const QString &line : koeln)
        QVERIFY2(line.endsWith(QStringLiteral(" — Köln")), qPrintable(line));
    const QStringList frankfurt = service->completions(QStringLiteral("Frankfurt"), 2);
    QCOMPARE(frankfurt, (QStringList{"60306 — Frankfurt am Main", "60308 — Frankfurt am Main"}));

    const QString completion = service->completions(QStringLiteral("10115"), 1).first();
    QCOMPARE(PostalCodeService::zipFromCompletion(completion), QStringLiteral("10115"));
    // cityForZip takes a whole completion line as well as a bare code, unlike stateForZip below.
    QCOMPARE(service->cityForZip(completion), QStringLiteral("Berlin"));
    QCOMPARE(service->cityForZip(QStringLiteral("  10115 ")), QStringLiteral("Berlin"));
    QCOMPARE(service->stateForZip(QStringLiteral("10115")), QStringLiteral("Berlin"));
    // An unknown code gives an empty string; QString compares null and empty as equal, so either
    // would pass.
    QCOMPARE(service->stateForZip(QStringLiteral("99999")), QString());
    QCOMPARE(service->stateForZip(completion), QString()); // callers pass the bare code

    const QList<PostalCodeEntry> aachen = service->findByCityPrefix(QStringLiteral("aach"));
    QCOMPARE(aachen.size(), 10);
    QVERIFY(service->findByCityPrefix(QString()).isEmpty());
}

void TestPostalCodeService::normalizing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("fromCompletion");
    // A typed code keeps its blanks and hyphens; only lookups normalize.
    QTest::newRow("blanks around, hyphen") << QStringLiteral(" 10-115 ") << QStringLiteral("10115") << QStringLiteral("10-115");
    QTest::newRow("inner blank") << QStringLiteral("10 115") << QStringLiteral("10115") << QStringLiteral("10 115");
    QTest::newRow("British") << QStringLiteral("SW1A 1AA ") << QStringLiteral("SW1A1AA") << QStringLiteral("SW1A 1AA");
    QTest::newRow("Dutch") << QStringLiteral("1012 AB") << QStringLiteral("1012AB") << QStringLiteral("1012 AB");
    // The long dash is not a hyphen, so normalizeZip removes only the blanks beside it. A
    // completion line has to go through zipFromCompletion to yield its code.
    QTest::newRow("completion text") << QStringLiteral("10115 — Berlin") << QStringLiteral("10115—Berlin")
                                     << QStringLiteral("10115");
}

void TestPostalCodeService::normalizing()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QFETCH(QString, fromCompletion);
    QCOMPARE(PostalCodeService::normalizeZip(text), normalized);
    QCOMPARE(PostalCodeService::zipFromCompletion(text), fromCompletion);
    // The key is trimmed, lower-cased and cut to three characters: "  Köln " becomes "köln", then
    // "köl".
    QCOMPARE(PostalCodeService::cityKey(QStringLiteral("  Köln ")), QStringLiteral("köl"));
}

void TestPostalCodeService::rowsThatAreSkipped()
{
    PostalCodeService *service = loaded();
    // The first four rows are dropped: a code that is a number, an empty code, a blank city and an
    // entry that is no object. The last two are kept, since " 99 998 " is normalized to "99998".
    QVERIFY(service->parseJson(R"([
        {"zip": 10115, "city": "Zahl", "state": "X"},
        {"zip": "", "city": "Leer", "state": "X"},
        {"zip": "12345", "city": "  ", "state": "X"},
        "kein Objekt",
        {"zip": " 99 998 ", "city": " Testdorf ", "state": "Bayern", "country": "AT"},
        {"zip": "99998", "city": "Testdorf", "state": "Bayern"}
    ])"));
    // A single code is left, so parseJson replaces the earlier table instead of adding to it.
    QCOMPARE(service->allPostalCodes(), QStringList{QStringLiteral("99998")});
    const QList<PostalCodeEntry> entries = service->findByZip(QStringLiteral("99998"));
    QCOMPARE(entries.size(), 2);
    // Entries of one code keep the order of the document. The second row names no country and gets
    // DE.
    QCOMPARE(entries.first().country, QStringLiteral("AT"));
    QCOMPARE(entries.first().city, QStringLiteral("Testdorf"));
    // The German entry wins where a code is in several countries.
    QCOMPARE(entries.at(1).country, QStringLiteral("DE"));
    QVERIFY(service->cityForZip(QStringLiteral("99998")) == QStringLiteral("Testdorf"));

    // A broken or empty document changes nothing.
    QVERIFY(!service->parseJson("{"));
    // Valid JSON, but the top level has to be an array.
    QVERIFY(!service->parseJson("{\"zip\": \"1\"}"));
    QCOMPARE(service->allPostalCodes().size(), 1);
    // Unlike the two rejected documents before it, an empty array leaves the service not loaded.
    QVERIFY(!service->parseJson("[]"));
    QVERIFY(!service->isLoaded());
}

void TestPostalCodeService::failedLoadKeepsTrying()
{
    PostalCodeService *service = PostalCodeService::instance();
    // Empties the service, whatever an earlier case left in it. The result is not checked because
    // parseJson returns false for an empty array.
    service->parseJson("[]");
    QVERIFY(!service->isLoaded());
    QVERIFY(!service->loadFromFile(QStringLiteral("/nonexistent/postal_codes.json")));
    QVERIFY(!service->isLoaded());
    // load tries every source again, the built-in table first.
    QVERIFY(service->load());
    QVERIFY(service->isLoaded());
}

// The Q_OBJECT class is declared in this .cpp, so the moc output has to be included below for its
// meta-object code to be built.
QUELMONT_TEST_GUILESS_MAIN(TestPostalCodeService)
#include "TestPostalCodeService.moc"
