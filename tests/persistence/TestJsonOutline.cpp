/*
 * Feeds short JSON texts to JsonOutline and checks its answers: whether the text was one whole
 * object, whether a root list of rooms or bookings holds an entry, and how many list entries are
 * blank. The table texts go in twice, in one piece and a byte at a time, and both outlines must
 * answer alike, so no answer may depend on where a piece ends. The last test takes the way through
 * a file on disk, once with a file of several megabytes and once with one that is missing.
 */
#include "persistence/jsonoutline.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The outline a backup is checked by: whole objects told from cut-off or
// foreign ones, and rooms or bookings that hold something, whatever the
// pieces the file arrives in.
class TestJsonOutline : public QObject
{
    Q_OBJECT

private slots:
    void outline_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("data");
        QTest::newRow("empty lists") << QByteArray("{\"rooms\":[],\"bookings\":[ ]}") << true << false;
        QTest::newRow("a room") << QByteArray("{\"rooms\":[{\"id\":1}],\"bookings\":[]}") << true << true;
        QTest::newRow("a booking, spaced") << QByteArray("{ \"bookings\" :\n [ {\"id\":2} ] }\n") << true << true;
        // A list counts by its name at the root: here the filled rooms list is inside a guest and
        // the root one is empty. In the next row the names stand as values, not as keys.
        QTest::newRow("rooms as a nested name") << QByteArray("{\"guests\":[{\"rooms\":[1]}],\"rooms\":[]}") << true << false;
        QTest::newRow("rooms as a value") << QByteArray("{\"note\":\"rooms\",\"x\":[\"bookings\"]}") << true << false;
        // The escaped quote does not end the string, so the brackets around it are text. The 3 in
        // rooms counts as data although it is no object.
        QTest::newRow("brackets in strings") << QByteArray("{\"notes\":\"}]\\\"{[\",\"rooms\":[3]}") << true << true;
        // Fed a byte at a time, each two-byte umlaut is split between calls.
        QTest::newRow("umlauts") << QByteArray("{\"name\":\"G\xc3\xa4stehaus M\xc3\xbcller\",\"rooms\":[1]}") << true << true;
        // The room was seen before the text broke off, so holdsData can be true without a whole
        // object.
        QTest::newRow("cut off") << QByteArray("{\"rooms\":[{\"id\":1}") << false << true;
        QTest::newRow("cut in a string") << QByteArray("{\"rooms\":[],\"a\":\"}") << false << false;
        QTest::newRow("half") << QByteArray("{ half") << false << false;
        QTest::newRow("an array") << QByteArray("[1,2]") << false << false;
        QTest::newRow("something after it") << QByteArray("{\"rooms\":[]} {}") << false << false;
        QTest::newRow("closed too often") << QByteArray("{\"rooms\":[]}]}") << false << false;
        QTest::newRow("empty") << QByteArray() << false << false;
    }

    void outline()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, whole);
        QFETCH(bool, data);
        // At once and a byte at a time alike.
        JsonOutline once;
        once.feed(text);
        JsonOutline bytewise;
        for (char c : text)
            bytewise.feed(&c, 1);
        for (const JsonOutline *outline : {&once, &bytewise}) {
            QCOMPARE(outline->isWholeObject(), whole);
            QCOMPARE(outline->holdsData(), data);
        }
    }

    // The entries a packed file is refused for before its text is held, by
    // the reader's rule: in every list at the root and the nested lists named.
    void blankEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("blank");
        QTest::newRow("non-objects") << QByteArray("{\"bookings\":[0, null ,\"x\",[1,{}],true]}") << qint64(5);
        QTest::newRow("blank members of every kind")
            << QByteArray("{\"bookings\":[{},{ },{\"a\":0,\"b\" : null,\"c\":false,\"d\":\"\",\"e\":[ ],\"f\":{},\"g\":-0}]}")
            << qint64(3);
        // One member that says something is enough. A list or object that is not empty counts as
        // such even when it holds just a zero.
        QTest::newRow("members that say something")
            << QByteArray("{\"guests\":[{\"a\":1},{\"a\":\"x\"},{\"a\":\"\\\"\"},{\"a\":[0]},{\"a\":{\"b\":0}},{\"a\":true},"
                          "{\"a\":0,\"b\":2}]}")
            << qint64(0);
        // 1e-400 is too small for a double and counts as zero, 0.0000000000000001 does not, so
        // five of the six entries are blank.
        QTest::newRow("other forms of zero")
            << QByteArray("{\"bookings\":[{\"a\":0.0},{\"a\":0e1},{\"a\":-0.000E+7},{\"a\":0.0000000000000000},"
                          "{\"a\":1e-400},{\"a\":0.0000000000000001}]}")
            << qint64(5);
        // Two in rooms and one in agents make 3; the bookings inside x are neither at the root nor
        // among the nested lists named.
        QTest::newRow("every list at the root")
            << QByteArray("{\"rooms\":[0,{}],\"agents\":[{\"a\":0.0}],\"x\":{\"bookings\":[0]}}") << qint64(3);
        QTest::newRow("a list inside an entry") << QByteArray("{\"guests\":[{\"bookings\":[0,0]},{}]}") << qint64(1);
        // Three in positions, one in payments and one in entries. The invoice and the plan around
        // them are not blank, as their lists are not empty.
        QTest::newRow("record lists inside entries")
            << QByteArray("{\"invoices\":[{\"positions\":[0,{},{\"a\":0.0},{\"b\":1}],\"payments\":[{ }]}],"
                          "\"payment_plans\":[{\"entries\":[null,{\"c\":[0]}]}]}")
            << qint64(5);
        QTest::newRow("names and brackets in strings")
            << QByteArray("{\"n\":\"\\\"bookings\\\":[0]\",\"bookings\":[{\"}]\":0},\"]\"]}") << qint64(2);
        // The later bookings list replaces the earlier one and its count of two: one from guests
        // and one from the second list remain.
        QTest::newRow("a list that stands twice") << QByteArray("{\"bookings\":[0,0],\"guests\":[0],\"bookings\":[{}]}")
                                                  << qint64(2);
    }

    void blankEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, blank);
        const QByteArrayList lists = {"payments", "positions", "entries"};
        JsonOutline once;
        // Switched on before the first byte is fed, with the same names for both outlines.
        once.countBlankEntries(lists);
        once.feed(text);
        JsonOutline bytewise;
        bytewise.countBlankEntries(lists);
        for (char c : text)
            bytewise.feed(&c, 1);
        QVERIFY(once.isWholeObject());
        QCOMPARE(once.blankEntries(), blank);
        QCOMPARE(bytewise.blankEntries(), blank);
    }

    void ofFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Over two pieces of the reader, the room at the end.
        file.write("{\"notes\":\"" + QByteArray(3 << 20, 'x') + "\",\"rooms\":[{\"id\":1}]}");
        // Writes out what QFile still buffers; ofFile opens the path by itself and could otherwise
        // find a shorter text.
        file.close();
        JsonOutline outline;
        QVERIFY(JsonOutline::ofFile(path, &outline));
        QVERIFY(outline.isWholeObject());
        QVERIFY(outline.holdsData());
        QString reason;
        JsonOutline missing;
        QVERIFY(!JsonOutline::ofFile(dir.filePath("none.json"), &missing, &reason));
        QCOMPARE(reason, QStringLiteral("Der Ordner oder die Datei ist nicht vorhanden"));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestJsonOutline)
#include "TestJsonOutline.moc"
