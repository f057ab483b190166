/*
 * Exercises the exchange rate service from its built-in table and conversions through settings and
 * XML parsing to a complete fetch over HTTP. The parsing tests hand XML straight to the service,
 * while the fetch tests go through a local server whose mode and body decide the answer; both
 * build their XML with the same helper. A fetch is asynchronous, so those tests set up the server
 * and the signal spies before they call fetchRates, then wait for a signal. Tests that need a
 * service make their own, so no rates carry over from one to the next.
 */
#include "settings/exchangerateservice.h"
#include "support/testmain.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// A tiny HTTP server on 127.0.0.1 that answers the rate feed request the
// way a test needs it.
class FakeFeedServer : public QObject
{
public:
    // Ok sends the body with its length, and NoLength leaves the length out so that only the
    // closed connection marks the end. Status500 ignores the body and sends an error page. Silent
    // reads the request and never answers, which leaves it to the client's timeout to end the
    // fetch.
    enum Mode { Ok, Status500, Silent, NoLength };

    FakeFeedServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until none is left. Each one is counted, which lets a test prove that a
            // second fetch was never sent.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
            }
        });
    }

    // Port 0 lets the system pick a free port, so url() is usable only after this has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/stats/eurofxref/eurofxref-daily.xml").arg(m_server.serverPort());
    }

    Mode mode = Ok;
    QByteArray body;
    QByteArray lastRequest;
    int connections = 0;

private:
    void onRead(QTcpSocket *socket)
    {
        // A request may arrive in pieces. They are gathered per socket until the blank line that
        // ends the headers; a GET has no body to wait for after that.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        lastRequest = buffer;
        // The request is already recorded at this point, but the socket stays open without an
        // answer.
        if (mode == Silent)
            return;
        const QByteArray status = mode == Status500 ? "500 Internal Server Error" : "200 OK";
        const QByteArray payload = mode == Status500 ? QByteArray("kaputt") : body;
        const QByteArray length =
            mode == NoLength ? QByteArray() : "Content-Length: " + QByteArray::number(payload.size()) + "\r\n";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\n" + length
                      + "Connection: close\r\n\r\n" + payload);
        // Closes only after the pending bytes are written, so even a large payload goes out in
        // full. In NoLength mode this close is what tells the client that the answer is complete.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Builds a feed document with one dated Cube around the rate rows. An empty list still gives
// well-formed XML, which is how the tests get a feed without currencies.
QByteArray feedXml(const QList<QPair<QString, QString>> &rates, const QString &day = QStringLiteral("2024-05-03"))
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
                     "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
                     "<gesmes:subject>Reference rates</gesmes:subject>\n<Cube>\n<Cube time='"
        + day.toLatin1() + "'>\n";
    for (const auto &r : rates)
        xml += "<Cube currency='" + r.first.toLatin1() + "' rate='" + r.second.toLatin1() + "'/>\n";
    xml += "</Cube>\n</Cube>\n</gesmes:Envelope>\n";
    return xml;
}

// The rate follows from the position, 1.5 plus the index: USD at 0 has 1.5, JPY at 1 has 2.5, ZAR
// at 29 has 30.5. The tests check these figures, so reordering the codes changes what they must
// expect.
QList<QPair<QString, QString>> thirtyRates()
{
    const char *codes[] = { "USD", "JPY", "BGN", "CZK", "DKK", "GBP", "HUF", "PLN", "RON", "SEK",
                            "CHF", "ISK", "NOK", "TRY", "AUD", "BRL", "CAD", "CNY", "HKD", "IDR",
                            "ILS", "INR", "KRW", "MXN", "MYR", "NZD", "PHP", "SGD", "THB", "ZAR" };
    QList<QPair<QString, QString>> rates;
    for (int i = 0; i < 30; ++i)
        rates << qMakePair(QString::fromLatin1(codes[i]), QString::number(1.5 + i, 'f', 4));
    return rates;
}

} // namespace

class TestExchangeRateService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The fake feed is on this machine; no proxy from the environment.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    void builtInTableAndConversion()
    {
        ExchangeRateService s;
        QCOMPARE(s.baseCurrency(), QStringLiteral("EUR"));
        QCOMPARE(s.allRates().size(), 13);
        QCOMPARE(ExchangeRateService::defaultCurrencies().first().code, QStringLiteral("EUR"));
        QCOMPARE(ExchangeRateService::defaultCurrencies().last().code, QStringLiteral("HRK"));
        QCOMPARE(ExchangeRateService::defaultCurrencies().at(11).symbol, QStringLiteral("лв"));
        QCOMPARE(s.convert(100, QStringLiteral("EUR"), QStringLiteral("USD")), 108.0);
        // Codes are matched without regard to case; 2.5 at 392 forint per euro gives 980.
        QCOMPARE(s.convert(2.5, QStringLiteral("eur"), QStringLiteral("huf")), 980.0);
        QCOMPARE(s.convert(12.34, QStringLiteral("usd"), QStringLiteral("USD")), 12.34);
        // To the base the amount is divided by the rate, 108 / 1.08 = 100; from the base it is
        // multiplied, 10 * 25.1 = 251.
        QCOMPARE(s.convertToBase(108, QStringLiteral("USD")), 100.0);
        QCOMPARE(s.convertFromBase(10, QStringLiteral("CZK")), 251.0);
        // An unknown code reads as rate 1.0, the same as the base, so only hasCurrency tells the
        // two apart.
        QCOMPARE(s.rate(QStringLiteral("XYZ")), 1.0);
        QVERIFY(!s.hasCurrency(QStringLiteral("XYZ")));
        QVERIFY(s.hasCurrency(QStringLiteral("chf")));

        // A rate of zero can't be divided by: the conversion falls back to one to one, and the
        // currency drops out of the available list.
        s.setRate(QStringLiteral("gbp"), 0.0);
        QCOMPARE(s.convert(50, QStringLiteral("EUR"), QStringLiteral("GBP")), 50.0);
        QVERIFY(!s.availableCurrencies().contains(QStringLiteral("GBP")));
        // The base stays at 1.0 and in the table, whatever setRate or removeCurrency ask for; the
        // other rates are relative to it.
        s.setRate(QStringLiteral("EUR"), 3.0);
        QCOMPARE(s.rate(QStringLiteral("EUR")), 1.0);
        s.removeCurrency(QStringLiteral("eur"));
        QVERIFY(s.hasCurrency(QStringLiteral("EUR")));
        s.removeCurrency(QStringLiteral("usd"));
        QVERIFY(!s.hasCurrency(QStringLiteral("USD")));

        // A code outside the built-in list is stored in upper case and serves as its own name. It
        // comes last because the rows are sorted by code.
        s.setRate(QStringLiteral("xyz"), 2.0, QDate(2024, 1, 1));
        const CurrencyRate xyz = s.allRates().last();
        QCOMPARE(xyz.code, QStringLiteral("XYZ"));
        QCOMPARE(xyz.name, QStringLiteral("XYZ"));
        QCOMPARE(xyz.date, QDate(2024, 1, 1));
        QCOMPARE(s.currencySymbol(QStringLiteral("chf")), QStringLiteral("Fr."));
    }

    void changingTheBaseRescalesTheRates()
    {
        ExchangeRateService s;
        const double before = s.convert(100, QStringLiteral("GBP"), QStringLiteral("HUF"));
        // Each rate is divided by the old rate of the new base: the euro goes from 1 to 1 / 1.08,
        // the pound from 0.85 to 0.85 / 1.08. The common factor cancels out in a conversion
        // between two currencies.
        s.setBaseCurrency(QStringLiteral("usd"));
        QCOMPARE(s.baseCurrency(), QStringLiteral("USD"));
        QCOMPARE(s.rate(QStringLiteral("USD")), 1.0);
        QVERIFY(qFuzzyCompare(s.rate(QStringLiteral("EUR")), 1.0 / 1.08));
        QVERIFY(qFuzzyCompare(s.rate(QStringLiteral("GBP")), 0.85 / 1.08));
        // Conversions between any two currencies are what they were.
        QVERIFY(qFuzzyCompare(s.convert(100, QStringLiteral("EUR"), QStringLiteral("USD")), 108.0));
        QVERIFY(qFuzzyCompare(s.convert(100, QStringLiteral("GBP"), QStringLiteral("HUF")), before));
        QVERIFY(qFuzzyCompare(s.convertToBase(100, QStringLiteral("EUR")), 108.0));
        // The base leads this list, although the rows of allRates() are sorted by code.
        QCOMPARE(s.availableCurrencies().first(), QStringLiteral("USD"));

        // A base without a known rate cannot rescale anything.
        ExchangeRateService t;
        t.setBaseCurrency(QStringLiteral("JPY"));
        QCOMPARE(t.baseCurrency(), QStringLiteral("JPY"));
        QCOMPARE(t.rate(QStringLiteral("USD")), 1.08);
    }

    void formatAmount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions") << 1234567.891 << "EUR" << 2 << "1.234.567,89 €";
        QTest::newRow("negative") << -1234.5 << "usd" << 2 << "-1.234,50 $";
        // The minus sign must not count as a digit when the thousands are grouped, or a dot would
        // follow it directly; the six-digit row below checks the same.
        QTest::newRow("negative short") << -123.0 << "CHF" << 0 << "-123 Fr.";
        QTest::newRow("unknown code") << 5.0 << "XYZ" << 0 << "5 XYZ";
        QTest::newRow("below one") << 0.5 << "GBP" << 2 << "0,50 £";
        QTest::newRow("thousand") << 1000.0 << "EUR" << 0 << "1.000 €";
        QTest::newRow("negative six digits") << -123456.0 << "EUR" << 0 << "-123.456 €";
        // Rounding comes before grouping: 999.995 with one decimal becomes 1000.0 and only then
        // has a fourth digit that calls for a dot.
        QTest::newRow("rounding up") << 999.995 << "EUR" << 1 << "1.000,0 €";
    }

    void formatAmount()
    {
        QFETCH(double, amount);
        QFETCH(QString, code);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(ExchangeRateService::formatAmount(amount, code, decimals), text);
    }

    void settingsRoundTrip()
    {
        ExchangeRateService s;
        const QVariantMap saved = s.saveToSettings();
        // Thirteen rows take the indexes 0 to 12 in the order of their codes, hence BGN first and
        // USD last.
        QCOMPARE(saved.value("rate_count").toInt(), 13);
        QCOMPARE(saved.value("rate_0_code").toString(), QStringLiteral("BGN"));
        QCOMPARE(saved.value("rate_12_code").toString(), QStringLiteral("USD"));
        QCOMPARE(saved.value("rate_12_value").toDouble(), 1.08);
        QCOMPARE(saved.value("rate_12_date").toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(saved.value("rate_12_auto").toBool(), false);
        QCOMPARE(saved.value("base_currency").toString(), QStringLiteral("EUR"));
        // Names are not saved; on loading they come from the built-in list again.
        QVERIFY(!saved.contains("rate_0_name"));

        ExchangeRateService t;
        // A different rate beforehand shows that loading replaces the table's value and does not
        // keep the present one.
        t.setRate(QStringLiteral("USD"), 2.0);
        t.loadFromSettings(saved);
        QCOMPARE(t.rate(QStringLiteral("USD")), 1.08);
        QCOMPARE(t.allRates().size(), 13);
    }

    void loadingSettings()
    {
        ExchangeRateService s;
        // A map without rate rows empties the table and does not bring the built-in rates back.
        // The base remains available, conversions run one to one, and currency names are still
        // known because they don't depend on the table.
        s.loadFromSettings(QVariantMap { { "other_key", 1 } });
        QCOMPARE(s.allRates().size(), 0);
        QCOMPARE(s.availableCurrencies(), QStringList { QStringLiteral("EUR") });
        QCOMPARE(s.convert(100, QStringLiteral("EUR"), QStringLiteral("USD")), 100.0);
        QCOMPARE(s.currencyName(QStringLiteral("USD")), QStringLiteral("US Dollar"));

        // Five rows go in and three come out: the one with a blank code is skipped, and the two
        // for CHF fall together because "chf" is put in upper case.
        s.loadFromSettings(QVariantMap {
            { "base_currency", "usd" }, { "rate_count", 5 },
            { "rate_0_code", "USD" }, { "rate_0_value", 1.08 },
            { "rate_1_code", "chf" }, { "rate_1_value", 0.9 }, { "rate_1_date", "2024-02-29" }, { "rate_1_auto", true },
            { "rate_2_code", "" }, { "rate_2_value", 7.0 },
            { "rate_3_code", "GBP" }, { "rate_3_value", 0.7 }, { "rate_3_date", "kein Datum" },
            { "rate_4_code", "CHF" }, { "rate_4_value", 0.95 }, { "rate_4_date", "2024-03-01" } });
        QCOMPARE(s.baseCurrency(), QStringLiteral("USD"));
        // USD is the base here, so its stored 1.08 gives way to 1.0.
        QCOMPARE(s.rate(QStringLiteral("USD")), 1.0);
        QCOMPARE(s.allRates().size(), 3);
        const QList<CurrencyRate> rows = s.allRates();
        QCOMPARE(rows[0].code, QStringLiteral("CHF"));
        QCOMPARE(rows[0].name, QStringLiteral("Swiss Franc"));
        QCOMPARE(rows[0].rate, 0.95); // the later index wins
        QCOMPARE(rows[0].date, QDate(2024, 3, 1));
        // GBP has a date that can't be read and USD has none; both are dated today.
        QCOMPARE(rows[1].date, QDate::currentDate());
        QCOMPARE(rows[2].code, QStringLiteral("USD"));
        QCOMPARE(rows[2].date, QDate::currentDate());
    }

    void parsingTheFeed()
    {
        ExchangeRateService s;
        QList<QPair<QString, QString>> rates = thirtyRates();
        // Two rows that must not count: the euro, which the feed's rates are based on, and one
        // whose rate is no number. That makes 32 rows in the feed and 30 taken over.
        rates.insert(3, qMakePair(QStringLiteral("EUR"), QStringLiteral("1.0")));
        rates.insert(5, qMakePair(QStringLiteral("XAU"), QStringLiteral("n/a")));
        QDate reference;
        QString error;
        QCOMPARE(s.parseRatesXml(feedXml(rates), &reference, &error), 30);
        QVERIFY(error.isEmpty());
        QCOMPARE(reference, QDate(2024, 5, 3));
        QCOMPARE(s.rate(QStringLiteral("USD")), 1.5);
        QCOMPARE(s.rate(QStringLiteral("ZAR")), 30.5);
        QVERIFY(!s.hasCurrency(QStringLiteral("XAU")));
        int autoRows = 0;
        // Only rows that came from the feed carry the flag, and they bear the feed's date, not
        // today's.
        for (const CurrencyRate &row : s.allRates()) {
            if (row.autoUpdated) {
                ++autoRows;
                QCOMPARE(row.date, QDate(2024, 5, 3));
            }
        }
        QCOMPARE(autoRows, 30);
        // JPY is not among the built-in names, so a rate from the feed gets the code as its name.
        QCOMPARE(s.currencyName(QStringLiteral("JPY")), QStringLiteral("JPY"));

        ExchangeRateService t;
        QCOMPARE(t.parseRatesXml("das ist kein XML", &reference, &error), 0);
        QVERIFY2(error.startsWith(QLatin1String("XML-Parse-Fehler: ")), qPrintable(error));

        // Rows read before the error stay.
        QByteArray broken = feedXml({ { "USD", "1.2" } });
        // The extra GBP row stands before the mismatched end tag, so the reader meets both rates
        // first and the error after them. The result is 0 all the same: a caller has to go by the
        // return value and the error, not by whether the table changed.
        broken.replace("</gesmes:Envelope>", "<Cube currency='GBP' rate='0.8'/></Oops>");
        error.clear();
        QCOMPARE(t.parseRatesXml(broken, &reference, &error), 0);
        QVERIFY(error.startsWith(QLatin1String("XML-Parse-Fehler: ")));
        QCOMPARE(t.rate(QStringLiteral("USD")), 1.2);
        QCOMPARE(t.rate(QStringLiteral("GBP")), 0.8);

        error.clear();
        // No rates in sound XML also gives 0, but without an error text, which sets it apart from
        // a parse failure.
        QCOMPARE(t.parseRatesXml(feedXml({}), &reference, &error), 0);
        QVERIFY(error.isEmpty());
    }

    void feedRatesFollowAnotherBase()
    {
        // The feed quotes per euro; with base USD the rows are re-expressed.
        ExchangeRateService s;
        s.setBaseCurrency(QStringLiteral("USD"));
        QDate reference;
        QString error;
        // At 1.25 dollars per euro, the pound becomes 0.75 / 1.25 = 0.6 and the euro, which the
        // feed doesn't list, 1 / 1.25 = 0.8.
        QCOMPARE(s.parseRatesXml(feedXml({ { "USD", "1.25" }, { "GBP", "0.75" } }), &reference, &error), 2);
        QCOMPARE(s.rate(QStringLiteral("USD")), 1.0);
        QCOMPARE(s.rate(QStringLiteral("GBP")), 0.6);
        QCOMPARE(s.rate(QStringLiteral("EUR")), 0.8);
        QVERIFY(qFuzzyCompare(s.convert(100, QStringLiteral("EUR"), QStringLiteral("GBP")), 75.0));

        const double gbp = s.rate(QStringLiteral("GBP"));
        // Without a row for the base there is nothing to divide by. No rate is taken over, and the
        // error names the currency that is missing.
        QCOMPARE(s.parseRatesXml(feedXml({ { "GBP", "0.5" } }), &reference, &error), 0);
        QVERIFY(error.contains(QLatin1String("USD")));
        QCOMPARE(s.rate(QStringLiteral("GBP")), gbp);
    }

    void fetchGoodFeed()
    {
        FakeFeedServer server;
        QVERIFY(server.listen());
        server.body = feedXml(thirtyRates(), QStringLiteral("2024-06-07"));
        ExchangeRateService s;
        QSignalSpy updated(&s, &ExchangeRateService::ratesUpdated);
        QSignalSpy failed(&s, &ExchangeRateService::fetchFailed);
        s.fetchRates(server.url());
        // fetchRates returns before any answer is there, and the service counts as fetching from
        // then until a signal reports the outcome.
        QVERIFY(s.isFetching());
        s.fetchRates(server.url()); // ignored while the first one runs
        // The wait runs the event loop, which the fake server needs as well since it lives in the
        // same thread; a blocking wait would never see an answer.
        QVERIFY(updated.wait(5000));
        QCOMPARE(updated.first().at(0).toInt(), 30);
        QCOMPARE(updated.first().at(1).toDate(), QDate(2024, 6, 7));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(server.connections, 1);
        QVERIFY(!s.isFetching());
        QCOMPARE(s.rate(QStringLiteral("JPY")), 2.5);

        // Header names may be written in either case in HTTP, so the request is compared in lower
        // case.
        const QByteArray request = server.lastRequest.toLower();
        QVERIFY(request.startsWith("get /stats/eurofxref/eurofxref-daily.xml http/1.1"));
        QVERIFY(request.contains("user-agent: quelmont/1.0 (exchangerateservice)"));
        QVERIFY(request.contains("accept: application/xml, text/xml"));
        // Gives a wrongly queued second fetch time to show itself before the signals are counted
        // again.
        QTest::qWait(50);
        QCOMPARE(updated.size(), 1);
    }

    void fetchFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("messageStart");
        // The Cube elements are never closed and hold no rate, so the parse fails without having
        // put anything into the table.
        QTest::newRow("malformed XML") << int(FakeFeedServer::Ok) << QByteArray("<Cube><Cube time='2024-01-01'>")
                                       << "XML-Parse-Fehler: ";
        QTest::newRow("empty answer") << int(FakeFeedServer::Ok) << QByteArray() << "Leere Antwort vom EZB-Server";
        // The parser gives no error text for a feed without rates, so the service has to supply
        // this message itself.
        QTest::newRow("no currencies") << int(FakeFeedServer::Ok) << feedXml({}) << "Unbekannter Parser-Fehler";
        QTest::newRow("server error") << int(FakeFeedServer::Status500) << QByteArray() << "";
        QTest::newRow("silence") << int(FakeFeedServer::Silent) << QByteArray() << "";
        // A valid feed, padded past the cap: read whole, it took any size.
        QByteArray huge = feedXml(thirtyRates());
        // 2 * 1024 * 1024 blanks make 2048 KB, twice the cap. They sit in an XML comment, so the
        // feed stays well-formed and size is the only ground for refusing it.
        huge.insert(huge.indexOf("<gesmes:subject>"), "<!--" + QByteArray(2 * 1024 * 1024, ' ') + "-->");
        const QString tooLarge = QStringLiteral("Die Antwort des Kursservers ist zu groß (mehr als 1024 KB).");
        QTest::newRow("too large") << int(FakeFeedServer::Ok) << huge << tooLarge;
        // With no Content-Length the size can't be known from the headers; the limit has to take
        // hold while the data comes in.
        QTest::newRow("too large, no length stated") << int(FakeFeedServer::NoLength) << huge << tooLarge;
    }

    void fetchFailures()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, body);
        QFETCH(QString, messageStart);
        FakeFeedServer server;
        QVERIFY(server.listen());
        server.mode = static_cast<FakeFeedServer::Mode>(mode);
        server.body = body;
        ExchangeRateService s;
        // Short enough for the silent server to run into the timeout well within the 5000 ms the
        // test waits.
        s.setTimeoutMs(300);
        // The saved settings serve as a snapshot of base, rates, dates and flags, so one
        // comparison shows that a failed fetch changed none of them.
        const QVariantMap before = s.saveToSettings();
        QSignalSpy updated(&s, &ExchangeRateService::ratesUpdated);
        QSignalSpy failed(&s, &ExchangeRateService::fetchFailed);
        s.fetchRates(server.url());
        QVERIFY(failed.wait(5000));
        const QString message = failed.first().at(0).toString();
        QVERIFY2(!message.isEmpty() && message.startsWith(messageStart), qPrintable(message));
        QCOMPARE(updated.size(), 0);
        QCOMPARE(s.saveToSettings(), before);
        QVERIFY(!s.isFetching());

        // A fetch after a failure is sent again.
        server.mode = FakeFeedServer::Ok;
        server.body = feedXml({ { "USD", "1.1" } });
        s.fetchRates(server.url());
        QVERIFY(updated.wait(5000));
    }

    void defaultFeedAddress()
    {
        // Only the scheme and the path are checked, and no request is sent, so the test needs no
        // network.
        const QString url = QString::fromLatin1(ExchangeRateService::DefaultFeedUrl);
        QVERIFY(url.startsWith(QLatin1String("https://")));
        QVERIFY(url.endsWith(QLatin1String("/stats/eurofxref/eurofxref-daily.xml")));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestExchangeRateService)
#include "TestExchangeRateService.moc"
