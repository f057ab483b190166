/*
 * Checks the helpers that read older data files: converting loosely typed cells, finding tables
 * and columns, opening a file read-only and locating a JSON file that belongs to it. Conversions
 * with many input forms are table driven, each _data slot supplying the rows for the test of the
 * same name. The tests that touch files work in a temporary folder of their own and share no
 * state. Where a connection is used, the order is fixed: take a unique name, open, let go of the
 * database handles, then close.
 */
#include <QTest>

#include "exchange/legacyfile.h"
#include "legacyfixture.h"
#include "support/testmain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace LegacyFile;

// Qt Test pairs a slot named x_data with the slot x and runs x once per row, so the two names have
// to be changed together.
class TestLegacyFile : public QObject
{
    Q_OBJECT

private slots:
    void toDouble_data();
    void toDouble();
    void toDateTime_data();
    void toDateTime();
    void safeTableNames_data();
    void safeTableNames();
    void tablesAndColumns();
    void unreadableFilesFailTheOpen_data();
    void unreadableFilesFailTheOpen();
    void companionJson();
    void priceUnits_data();
    void priceUnits();
    void smallConversions();
};

void TestLegacyFile::toDouble_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<double>("expected");
    // If a comma is present, dots count as thousands marks and are dropped, then the comma becomes
    // the decimal point: "1.234,56" turns into "1234,56" and then 1234.56.
    QTest::newRow("german thousands") << QVariant(QStringLiteral("1.234,56")) << 1234.56;
    QTest::newRow("comma decimal") << QVariant(QStringLiteral("12,5")) << 12.5;
    QTest::newRow("blank thousands") << QVariant(QStringLiteral("1 234,5")) << 1234.5;
    // Without a comma the dot stays a decimal point, so this is not read as 1234.
    QTest::newRow("dot alone is decimal") << QVariant(QStringLiteral("1.234")) << 1.234;
    // The same rule applied to English notation: the dot goes, leaving "1,23456", and the comma
    // then becomes the decimal point. This pins the result down; it does not mean that English
    // thousands are understood.
    QTest::newRow("english thousands") << QVariant(QStringLiteral("1,234.56")) << 1.23456;
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << -1.0;
    QTest::newRow("empty") << QVariant(QString()) << -1.0;
    QTest::newRow("stored number") << QVariant(19.99) << 19.99;
}

void TestLegacyFile::toDouble()
{
    QFETCH(QVariant, value);
    QFETCH(double, expected);
    // The fallback of -1.0 differs from what the readable rows give, so a failed conversion cannot
    // pass for a real value such as 0.
    QCOMPARE(variantToDouble(value, -1.0), expected);
}

void TestLegacyFile::toDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // A date without a time becomes midnight of that day.
    QTest::newRow("german date") << "31.12.2023" << QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    QTest::newRow("german date-time") << "31.12.2023 18:30:05" << QDateTime(QDate(2023, 12, 31), QTime(18, 30, 5));
    QTest::newRow("sql date-time") << "2023-12-31 18:30:00" << QDateTime(QDate(2023, 12, 31), QTime(18, 30));
    QTest::newRow("iso") << "2023-12-31T18:30:00" << QDateTime(QDate(2023, 12, 31), QTime(18, 30));
    QTest::newRow("date") << "2023-12-31" << QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    // An unknown format gives an invalid QDateTime, which compares equal to the
    // default-constructed one expected here.
    QTest::newRow("slashes") << "31/12/2023" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestLegacyFile::toDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(variantToDateTime(text), expected);
}

void TestLegacyFile::safeTableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("underscore") << "b_rechnung" << true;
    QTest::newRow("digit") << "Table2" << true;
    QTest::newRow("hyphen") << "b-rechnung" << false;
    QTest::newRow("blank") << "b rechnung" << false;
    // The name ends up between square brackets in the SQL text, and a closing bracket inside it
    // would end the quoting early.
    QTest::newRow("bracket") << "b]rechnung" << false;
    QTest::newRow("semicolon") << "a;DROP" << false;
    QTest::newRow("empty") << "" << false;
    // In a regular expression, $ also matches just before a final line feed, so a check anchored
    // that way would accept this name.
    QTest::newRow("trailing line feed") << "a\n" << false;
    QTest::newRow("control character") << QStringLiteral("a\u0001b") << false;
}

void TestLegacyFile::safeTableNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(isSafeTableName(name), safe);
    // An unsafe name yields an empty statement instead of a quoted one, so callers can test the
    // result for emptiness.
    QCOMPARE(selectAllFromTable(name).isEmpty(), !safe);
    if (safe)
        QCOMPARE(selectAllFromTable(name), QStringLiteral("SELECT * FROM [%1]").arg(name));
}

void TestLegacyFile::tablesAndColumns()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alt.zqdb"));
    QCOMPARE(LegacyFixture::build(QStringLiteral("zqdb_rechnungen.sql"), file), QString());
    // Adds an upper-case b_rechnung table beside the fixture's own "Rechnungen", so that one file
    // can show how spelling is handled.
    QCOMPARE(LegacyFixture::sqlite(file, QStringLiteral("CREATE TABLE B_RECHNUNG (RE_NUMBER TEXT, rnr TEXT, "
                                                         "le_buchung INTEGER, le_preis REAL);"
                                                         "INSERT INTO B_RECHNUNG VALUES (NULL, 'x', 1, 2);")),
             QString());
    const QString connection = uniqueConnectionName();
    QVERIFY(connection.startsWith(QLatin1String(ConnectionPrefix)));
    QVERIFY(uniqueConnectionName() != connection);
    {
        QString error;
        QVERIFY2(openReadOnly(file, connection, error), qPrintable(error));
        // The inner block makes db and query go out of scope before the connection is closed. Qt
        // does not expect a connection to be removed while such objects still use it.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        // Spelled as asked, or as stored.
        QCOMPARE(findTable(db, {QStringLiteral("b_rechnung"), QStringLiteral("rechnungen")}),
                 QStringLiteral("b_rechnung"));
        QCOMPARE(findTable(db, {QStringLiteral("nichts"), QStringLiteral("rechnungen")}),
                 QStringLiteral("rechnungen"));
        // SQLite ignores case in table names, so either spelling works in a query; this variant is
        // for callers that need the name as the file has it.
        QCOMPARE(findTableAsStored(db, {QStringLiteral("rechnungen")}), QStringLiteral("Rechnungen"));
        QCOMPARE(findTable(db, {QStringLiteral("nichts")}), QString());
        QCOMPARE(findBookingPriceTable(db), QStringLiteral("B_RECHNUNG"));

        QSqlQuery query(db);
        QVERIFY(query.exec(selectAllFromTable(QStringLiteral("B_RECHNUNG"))));
        QVERIFY(query.next());
        // The first present column wins even when its cell is NULL.
        const QVariant first = columnValue(query.record(), {QStringLiteral("re_number"), QStringLiteral("rnr")});
        QVERIFY(first.isNull());
        // Column names match without regard to case, and a missing candidate is skipped: "nope"
        // does not exist, "RNR" finds rnr.
        QCOMPARE(columnValue(query.record(), {QStringLiteral("nope"), QStringLiteral("RNR")}).toString(),
                 QStringLiteral("x"));
        // A missing column gives an invalid QVariant, while a NULL cell in a present column gives
        // a null one, as checked above. Callers can tell the two apart.
        QVERIFY(!columnValue(query.record(), {QStringLiteral("nope")}).isValid());
    }
    closeLegacyConnection(connection);
    QVERIFY(!QSqlDatabase::contains(connection));
    closeLegacyConnection(connection); // twice is harmless
}

void TestLegacyFile::unreadableFilesFailTheOpen_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << QByteArray("Das ist keine Datenbank, sondern ein Brief.\n");
    // SQLite takes a file of zero bytes for an empty database and does not read the header until
    // the first access. A plain open would therefore succeed for both rows, and openReadOnly() has
    // to look further.
    QTest::newRow("empty file") << QByteArray();
}

void TestLegacyFile::unreadableFilesFailTheOpen()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kaputt.zqdb"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    // Closing flushes the content to disk before the file is opened as a database.
    out.close();
    const QString connection = uniqueConnectionName();
    QString error;
    QVERIFY(!openReadOnly(file, connection, error));
    // The message has to name the file, so that the user can see which one failed.
    QVERIFY2(error.contains(QStringLiteral("kaputt.zqdb")), qPrintable(error));
    // A failed open may be followed by the same close call as a successful one.
    closeLegacyConnection(connection);
    QCOMPARE(LegacyFixture::sideFiles(file), QStringList());
    QFile back(file);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), content);
}

void TestLegacyFile::companionJson()
{
    QTemporaryDir dir;
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("backups")));
    QVERIFY(root.mkpath(QStringLiteral("data")));
    const QString legacy = root.filePath(QStringLiteral("backups/alt.zqdb"));
    // A failing QVERIFY in here returns from the lambda only: the test is marked as failed but
    // runs on.
    auto touch = [&](const QString &relative) {
        QFile f(root.filePath(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{}");
    };
    QCOMPARE(findCompanionJson(legacy), QString());
    // Files are added from the weakest candidate to the strongest, and each new one must take over
    // from the last. Creating them in another order would hide the precedence.
    touch(QStringLiteral("backups/quelmon_backup_import.json"));
    QCOMPARE(findCompanionJson(legacy), root.absoluteFilePath(QStringLiteral("backups")) + "/quelmon_backup_import.json");
    // The data folder beside the legacy file's folder comes first: even its quelmon_data.json
    // beats the import file next to the legacy file.
    touch(QStringLiteral("data/quelmon_data.json"));
    // Not normalised: the path goes through the legacy file's folder.
    QCOMPARE(findCompanionJson(legacy),
             root.absoluteFilePath(QStringLiteral("backups")) + "/../data/quelmon_data.json");
    // Within the data folder the import file beats quelmon_data.json, the same order that
    // companionFileNames() gives.
    touch(QStringLiteral("data/quelmon_backup_import.json"));
    QCOMPARE(findCompanionJson(legacy),
             root.absoluteFilePath(QStringLiteral("backups")) + "/../data/quelmon_backup_import.json");
    QCOMPARE(companionFileNames(),
             (QStringList{QStringLiteral("quelmon_backup_import.json"), QStringLiteral("quelmon_data.json")}));
}

void TestLegacyFile::priceUnits_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("nights");
    QTest::addColumn<double>("factor");
    QTest::newRow("flat rate") << "Pauschale" << 10 << 1.0;
    // A begun week counts as a whole one: 10 nights are 7 + 3, hence 2. The pro rata unit below
    // charges 10 / 7, about 1.43, instead.
    QTest::newRow("week") << "pro Woche" << 10 << 2.0;
    QTest::newRow("week pro rata") << "pro Woche tagebezogen" << 10 << 10.0 / 7.0;
    // 45 nights reach into a second month, hence 2. The blanks around the unit must be ignored.
    QTest::newRow("month") << " pro Monat " << 45 << 2.0;
    QTest::newRow("year") << "pro Jahr" << 400 << 2.0;
    // The factor does not drop to 0 for an empty stay, which would make the price vanish.
    QTest::newRow("night, no nights") << "pro Nacht" << 0 << 1.0;
    QTest::newRow("day") << "pro Tag" << 3 << 3.0;
}

void TestLegacyFile::priceUnits()
{
    QFETCH(QString, unit);
    QFETCH(int, nights);
    QFETCH(double, factor);
    // QCOMPARE compares doubles with a small tolerance, so the fraction 10 / 7 need not match to
    // the last bit.
    QCOMPARE(priceUnitFactor(unit, nights), factor);
}

void TestLegacyFile::smallConversions()
{
    // The index is the legacy code and the entry the status it becomes, so code 3 gives 0 and code
    // 9 gives 6. Codes outside 0 to 10 fall back to 1, as checked after the loop.
    const int expected[] = {1, 1, 2, 0, 3, 4, 5, 7, 1, 6, 8};
    for (int code = 0; code <= 10; ++code)
        QCOMPARE(mapLegacyStatusCode(code), expected[code]);
    QCOMPARE(mapLegacyStatusCode(11), 1);
    QCOMPARE(mapLegacyStatusCode(-1), 1);

    QCOMPARE(variantToInt(QStringLiteral("42"), 7), 42);
    QCOMPARE(variantToInt(QStringLiteral("x"), 7), 7);

    // The whole run of # is replaced by the number without padding: six marks and 42 give "RE-42",
    // not "RE-000042". A pattern without # comes back unchanged, so it yields the same text for
    // different numbers.
    QCOMPARE(formatNumber(QStringLiteral("RE-######"), 42), QStringLiteral("RE-42"));
    QCOMPARE(formatNumber(QStringLiteral("####/2024"), 42), QStringLiteral("42/2024"));
    QCOMPARE(formatNumber(QStringLiteral("RE-X"), 42), QStringLiteral("RE-X"));

    const QJsonObject object{{QStringLiteral("at"), QStringLiteral("2024-05-01T10:00:00")},
                             {QStringLiteral("day"), QStringLiteral("2024-05-01")},
                             {QStringLiteral("number"), 3}};
    QCOMPARE(jsonDateTime(object, QStringLiteral("at")), QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    QCOMPARE(jsonDate(object, QStringLiteral("day")), QDate(2024, 5, 1));
    // A value of the wrong JSON type is treated like a missing one: the result is invalid, and the
    // 3 is not turned into a date.
    QVERIFY(!jsonDate(object, QStringLiteral("number")).isValid());
    QVERIFY(!jsonDateTime(object, QStringLiteral("missing")).isValid());
}

QUELMONT_TEST_GUILESS_MAIN(TestLegacyFile)
#include "TestLegacyFile.moc"
