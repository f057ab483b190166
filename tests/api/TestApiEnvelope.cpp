/*
 * Pins the JSON envelope that ApiEnvelope puts round replies: headers, the success flag, the
 * paging block, the link objects and the exact bytes of the body. The cases call its functions
 * directly and need no server; replies are parsed back through json() and compared member by
 * member. Paging is table-driven, each row of pagination_data() feeding one run of pagination().
 * The last case hands whole bodies to the external jq tool, which has to be installed for it to
 * pass.
 */
#include "api/apienvelope.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

class TestApiEnvelope : public QObject
{
    Q_OBJECT

    static QJsonObject json(const ApiResponse &response)
    {
        // A body that does not parse, or is no object at the top, becomes an empty object, so the
        // comparisons fail on missing members.
        return QJsonDocument::fromJson(response.body).object();
    }

private slots:
    void successAndError()
    {
        const ApiResponse created = ApiEnvelope::successResponse(QJsonObject{{"id", 3}}, 201,
                                                                 {{"X-Extra", "1"}});
        // Extra headers join the default ones and do not replace them.
        QCOMPARE(created.headers.keys(), (QStringList{"Cache-Control", "Content-Type", "X-Extra"}));
        QCOMPARE(json(created).value("success").toBool(), true);
        // The success flag follows the status code and not the function called: 201 gives true,
        // 400 gives false even from successResponse().
        QCOMPARE(json(ApiEnvelope::successResponse(QJsonValue(), 400)).value("success").toBool(), false);

        const ApiResponse error = ApiEnvelope::errorResponse(404, "Not Found");
        QCOMPARE(error.headers.keys(), QStringList{"Content-Type"});
        // QJsonObject returns its keys sorted. The exact list also proves that request_id is left
        // out when no id is passed.
        QCOMPARE(json(error).keys(), (QStringList{"code", "error", "success", "timestamp"}));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                    .match(json(error).value("timestamp").toString()).hasMatch());
        QCOMPARE(json(ApiEnvelope::errorResponse(400, "x", "req_1")).value("request_id").toString(),
                 QStringLiteral("req_1"));
    }

    void pagination_data()
    {
        QTest::addColumn<qint64>("page");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<qint64>("shownPage");
        QTest::newRow("empty") << qint64(1) << qint64(25) << qint64(0) << qint64(0) << false << false << qint64(1);
        QTest::newRow("middle") << qint64(2) << qint64(10) << qint64(25) << qint64(3) << true << true << qint64(2);
        // 25 records at 25 a page fill exactly one page; a careless round-up would give 2.
        QTest::newRow("last exact") << qint64(1) << qint64(25) << qint64(25) << qint64(1) << false << false << qint64(1);
        // Pages below 1 are shown as page 1, so they have a next page but no previous one.
        QTest::newRow("page 0 is page 1") << qint64(0) << qint64(10) << qint64(25) << qint64(3) << true << false << qint64(1);
        QTest::newRow("negative page") << qint64(-5) << qint64(10) << qint64(25) << qint64(3) << true << false << qint64(1);
        // Page, total and page count all exceed a signed 32-bit int: 7000000000 / 2 = 3500000000.
        QTest::newRow("beyond 32 bits") << qint64(3000000000) << qint64(2) << qint64(7000000000)
                                        << qint64(3500000000) << true << true << qint64(3000000000);
    }

    void pagination()
    {
        QFETCH(qint64, page);
        QFETCH(qint64, size);
        QFETCH(qint64, total);
        QFETCH(qint64, pages);
        QFETCH(bool, next);
        QFETCH(bool, prev);
        QFETCH(qint64, shownPage);
        const QJsonObject p = json(ApiEnvelope::paginatedResponse({}, page, size, total))
                                  .value("data").toObject().value("pagination").toObject();
        // JSON numbers are read as double, which holds whole numbers exactly up to 2^53; toInt()
        // could not hold the 3500000000 of the last row.
        QCOMPARE(qint64(p.value("total_pages").toDouble()), pages);
        QCOMPARE(p.value("has_next").toBool(), next);
        QCOMPARE(p.value("has_prev").toBool(), prev);
        QCOMPARE(qint64(p.value("page").toDouble()), shownPage);
    }

    void links()
    {
        const QJsonObject guest = ApiEnvelope::addLinks(QJsonObject{{"id", 12}}, "/guests/12", {"merge"}, 18790);
        const QJsonObject l = guest.value("_links").toObject();
        QCOMPARE(l.value("self").toString(), QStringLiteral("http://127.0.0.1:18790/api/v2/guests/12"));
        QCOMPARE(l.value("merge").toString(), QStringLiteral("http://127.0.0.1:18790/api/v2/guests/12/merge"));

        // Five records at ten a page make a single page, so there is nothing to link to.
        QCOMPARE(ApiEnvelope::addPaginationLinks(QJsonObject(), "/guests", 1, 10, 5, 1).value("_links").toObject().keys(),
                 QStringList());
        // Page 3 is the last of 25 records at ten a page, so next and last are missing. The self
        // and merge links that guest already had must survive.
        const QJsonObject last = ApiEnvelope::addPaginationLinks(guest, "/guests", 3, 10, 25, 18790)
                                     .value("_links").toObject();
        QCOMPARE(last.keys(), (QStringList{"first", "merge", "prev", "self"}));
        QCOMPARE(last.value("prev").toString(),
                 QStringLiteral("http://127.0.0.1:18790/api/v2/guests?page=2&page_size=10"));
        const QJsonObject fromZero = ApiEnvelope::addPaginationLinks(QJsonObject(), "/guests", 0, 10, 25, 1)
                                         .value("_links").toObject();
        // Page 0 counts as page 1: no first or prev, and next leads to page 2.
        QCOMPARE(fromZero.keys(), (QStringList{"last", "next"}));
        QVERIFY(fromZero.value("next").toString().endsWith("?page=2&page_size=10"));

        // Only the item with a positive id gets links; id 0, a missing id and the bare number 7
        // pass through without them.
        const QJsonArray items = ApiEnvelope::addItemLinks(
            {QJsonObject{{"id", 4}}, QJsonObject{{"id", 0}}, QJsonObject{{"name", "x"}}, 7}, "/rooms", {}, 1);
        QVERIFY(items.at(0).toObject().contains("_links"));
        QVERIFY(!items.at(1).toObject().contains("_links"));
        QVERIFY(!items.at(2).toObject().contains("_links"));
        QCOMPARE(items.at(3).toInt(), 7);
    }

    // Outside check: every body equals jq's compact, key-sorted form of it.
    void compactSortedAsJqWritesIt()
    {
        // Keys out of order at two levels, a capital that sorts before the small letters, and a
        // non-ASCII letter that must stay unescaped.
        QJsonObject payload{{"zeta", 1}, {"alpha", QJsonObject{{"b", "ä"}, {"a", QJsonArray{1, "x"}}}}, {"Mid", true}};
        const QList<QByteArray> bodies = {
            ApiEnvelope::successResponse(payload).body,
            ApiEnvelope::errorResponse(409, "Konflikt ä", "req_1").body,
            ApiEnvelope::paginatedResponse({ApiEnvelope::addLinks(payload, "/x/1", {"a"}, 5)}, 1, 1, 3).body};
        for (const QByteArray &body : bodies) {
            QByteArray out;
            QCOMPARE(TestHttp::run("jq", {"-cS", "."}, &out, body), 0);
            // jq ends its output with a newline, which the body does not have.
            QCOMPARE(out.trimmed(), body);
        }
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestApiEnvelope)
#include "TestApiEnvelope.moc"
