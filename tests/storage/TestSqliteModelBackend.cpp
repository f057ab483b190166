/*
 * Tests how a DataStore is written to a SQLite file and read back through the backend it was
 * handed. Several tests fill a store with fillStore(), take a picture() of it as JSON bytes and
 * compare that picture after a save, a load or a failure, so a change in a serialized field shows
 * up. A spy on DataStore::changed counts how often a load announces itself: once on success, not
 * at all on failure. Where the file itself matters, SqliteCli prepares or reads it from outside
 * the program.
 */
#include "storage/sqlitemodelbackend.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/secretcodec.h"
#include "persistence/jsonpersistence.h"

#include "fixtures/fullrecords.h"
#include "samplecontent.h"
#include "hexcodec.h"
#include "sqlitecli.h"
#include "tenyearfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
#define QUELMONT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The inner #if is separate because a preprocessor without __has_feature cannot parse the call
// within one joined condition.
#define QUELMONT_SANITIZED 1
#endif
#endif
#ifndef QUELMONT_SANITIZED
#define QUELMONT_SANITIZED 0
#endif

namespace {

void fillStore(DataStore &store)
{
    ModelData content = SampleContent::everything();
    Invoice second = Fixtures::fullInvoice();
    // The added invoice gets an id of its own and positions without ids, so it does not repeat the
    // ones the fixture carries.
    second.id = 901;
    for (InvoicePosition &position : second.positions)
        position.id = 0;
    content.invoices << second;
    JsonPersistence::commit(store, std::move(content), QString());
}

// Without an ok flag a failed run hands back its error text, which then fails the comparison in
// the caller. A missing row and an empty value both read as empty.
QString storedMailPassword(const QString &path)
{
    return SqliteCli::run(path, QStringLiteral("SELECT value FROM settings WHERE key = 'email_password'"));
}

// A compact picture of the whole model: the data file's bytes.
QByteArray picture(const DataStore &store)
{
    return JsonPersistence::serialize(store);
}

} // namespace

// Qt Test runs all slots on one instance, so they share m_backend; the stores and temporary
// folders are local to each test, which keeps the tests independent of their order.
class TestSqliteModelBackend : public QObject
{
    Q_OBJECT

    const std::shared_ptr<const SqliteBackend> m_backend = std::make_shared<const SqliteModelBackend>();

private slots:
    // A missing file is reported through error alone; lastError keeps its earlier text, unlike the
    // failures in failuresLeaveTheModel.
    void missingFileChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.db"));
        DataStore store;
        store.setSqliteBackend(m_backend);
        fillStore(store);
        store.setLastError(QStringLiteral("earlier"));
        const QByteArray before = picture(store);
        QSignalSpy changed(&store, &DataStore::changed);

        QString error;
        QVERIFY(!store.loadFromSqlite(path, error));
        QCOMPARE(error, QStringLiteral("SQLite-Datei nicht gefunden: ") + path);
        QCOMPARE(store.lastError(), QStringLiteral("earlier"));
        QCOMPARE(picture(store), before);
        QCOMPARE(changed.count(), 0);
        // Opening a missing path with SQLite's default flags would create an empty file there.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!store.loadFromSqlite(path));
    }

    // Save, then load into a new model: the same content, taken over in one
    // change, with working booking look-ups; the saved model is untouched.
    void saveAndLoadIntoNewModel()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.sqlite"));
        DataStore saved;
        saved.setSqliteBackend(m_backend);
        fillStore(saved);
        const QByteArray before = picture(saved);
        QVERIFY2(saved.saveToSqlite(path), qPrintable(saved.lastError()));
        QCOMPARE(picture(saved), before);
        QVERIFY(DataStore::isSqliteFile(path));

        DataStore loaded;
        loaded.setSqliteBackend(m_backend);
        QSignalSpy changed(&loaded, &DataStore::changed);
        QString error;
        QVERIFY2(loaded.loadFromSqlite(path, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(picture(loaded), before);
        const int bookingId = Fixtures::fullBooking().id;
        // Checked first, as the next line dereferences the result; a look-up that does not know
        // the loaded bookings fails here.
        QVERIFY(loaded.bookingService().bookingById(bookingId));
        QCOMPARE(loaded.bookingService().bookingById(bookingId)->notes, Fixtures::fullBooking().notes);
    }

    // A file without designs (the first layout) leaves the model's own, and
    // a load never touches the link to an older-format file.
    void designsStayWhenTheFileHasNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.db"));
        DataStore saved;
        saved.setSqliteBackend(m_backend);
        // This store was never filled, so the empty guest list at the end shows that the load took
        // the file's content while the designs stayed.
        QVERIFY(saved.saveToSqlite(path));
        bool ok = false;
        SqliteCli::run(path, QStringLiteral("DELETE FROM Quelmont_meta WHERE key = 'document_defaults'"), &ok);
        QVERIFY(ok);

        DataStore store;
        store.setSqliteBackend(m_backend);
        fillStore(store);
        store.setLinkedZqdbPath(QStringLiteral("/daten/alt.zqdb"));
        const QList<DocumentDesign> designs = store.snapshot().document_defaults;
        // Two empty lists would compare equal too, so the designs must be there before the load.
        QVERIFY(!designs.isEmpty());
        QVERIFY(store.loadFromSqlite(path));
        QCOMPARE(store.snapshot().document_defaults, designs);
        QCOMPARE(store.linkedZqdbPath(), QStringLiteral("/daten/alt.zqdb"));
        QVERIFY(store.guests().isEmpty());
    }

    void failuresLeaveTheModel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no room_types") << "no-room-types" << "no such table: room_types";
        QTest::newRow("no backend") << "no-backend" << "Kein SQLite-Speicher eingerichtet.";
    }
    void failuresLeaveTheModel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.db"));
        bool ok = false;
        // With this one table the file exists and is a real database, so a model with a backend
        // gets past the check for a missing file and fails while reading.
        SqliteCli::run(path, QStringLiteral("CREATE TABLE Quelmont_meta (key TEXT PRIMARY KEY, value TEXT)"), &ok);
        QVERIFY(ok);

        DataStore store;
        if (kind != QLatin1String("no-backend"))
            store.setSqliteBackend(m_backend);
        fillStore(store);
        const QByteArray before = picture(store);
        QSignalSpy changed(&store, &DataStore::changed);
        QString error;
        QVERIFY(!store.loadFromSqlite(path, error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(store.lastError(), error);
        QCOMPARE(picture(store), before);
        QCOMPARE(changed.count(), 0);
    }

    // Side by side, each model reaches the file with what it was handed:
    // the same backend, a codec for one, neither for the third.
    void modelsKeepTheirOwnServices()
    {
        QTemporaryDir dir;
        const auto codec = std::make_shared<const HexCodec>();
        const QVariantMap mail = {{QStringLiteral("email_password"), QStringLiteral("R2VoZWlt")}};
        DataStore withCodec;
        withCodec.setSqliteBackend(m_backend);
        withCodec.setSecretCodec(codec);
        withCodec.setSettings(ModelData::EmailSettings, mail);
        DataStore bare;
        bare.setSqliteBackend(m_backend);
        bare.setSettings(ModelData::EmailSettings, mail);
        DataStore unreached;

        const QString sealed = dir.filePath(QStringLiteral("sealed.db"));
        const QString open = dir.filePath(QStringLiteral("open.db"));
        QVERIFY2(withCodec.saveToSqlite(sealed), qPrintable(withCodec.lastError()));
        // Announced before the save that prints it; Qt Test also fails the test if the warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, "Kein Schutz für Kennwörter eingerichtet: email/email_password wird "
                                           "nicht in die Datenbank geschrieben.");
        QVERIFY2(bare.saveToSqlite(open), qPrintable(bare.lastError()));
        QVERIFY(!unreached.saveToSqlite(dir.filePath(QStringLiteral("none.db"))));
        QCOMPARE(unreached.lastError(), QStringLiteral("Kein SQLite-Speicher eingerichtet."));

        // R is 52 and 2 is 32 in hex, so the stored text begins with enc:5232.
        QCOMPARE(storedMailPassword(sealed), QStringLiteral("enc:") + QLatin1String(QByteArray("R2VoZWlt").toHex()));
        // The save succeeds without a codec, but the password is left out rather than written as
        // plain text.
        QCOMPARE(storedMailPassword(open), QString());
        // Read without the codec, the protected form stays as stored.
        QVERIFY(bare.loadFromSqlite(sealed));
        QVERIFY(bare.settings(ModelData::EmailSettings).value("email_password").toString().startsWith("enc:"));
        DataStore back;
        back.setSqliteBackend(m_backend);
        back.setSecretCodec(codec);
        QVERIFY(back.loadFromSqlite(sealed));
        QCOMPARE(back.settings(ModelData::EmailSettings).value("email_password"), mail.value("email_password"));
    }

    // The folder "missing" is never created, so no database file can be made in it. Only the start
    // of the message is compared, which leaves the rest free to vary.
    void failedSaveKeepsTheText()
    {
        QTemporaryDir dir;
        DataStore store;
        store.setSqliteBackend(m_backend);
        QVERIFY(!store.saveToSqlite(dir.filePath(QStringLiteral("missing/model.db"))));
        QVERIFY2(store.lastError().startsWith(QLatin1String("SQLite-Datenbank konnte nicht erstellt werden: ")),
                 qPrintable(store.lastError()));
    }

    void isSqliteFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<bool>("sqlite");
        // The length is given because the text holds a zero byte: 15 characters, the zero and 4
        // more make 20. Without it the array would end at the zero and equal the next row.
        QTest::newRow("header") << QByteArray("SQLite format 3\0rest", 20) << true;
        QTest::newRow("header alone") << QByteArray("SQLite format 3") << true;
        QTest::newRow("short") << QByteArray("SQLite format") << false;
        // Empty but not null, so a file of zero bytes is written; the null array in the next row
        // means no file at all.
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("json") << QByteArray("{\"rooms\": []}") << false;
    }
    void isSqliteFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, sqlite);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        if (!content.isNull()) {
            // Closed at the end of this block, which flushes the bytes before isSqliteFile reads
            // them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(DataStore::isSqliteFile(path), sqlite);
    }

    // The data file, through the database and back, is the same file to
    // cmp: the sample content with every field, and the ten-year house.
    void dataFileSurvivesTheDatabase_data()
    {
        QTest::addColumn<bool>("tenYears");
        QTest::newRow("every field") << false;
        // Half a million rows through each file take minutes under the
        // sanitizers; there the every-field row checks the same code.
#if !QUELMONT_SANITIZED
        QTest::newRow("ten years") << true;
#endif
    }
    // The content goes from input.json to first, model.db, second and output.json. Each step reads
    // only what the one before wrote, so a field lost on the way through the database makes the
    // two JSON files differ.
    void dataFileSurvivesTheDatabase()
    {
        QFETCH(bool, tenYears);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("input.json"));
        const QString database = dir.filePath(QStringLiteral("model.db"));
        const QString output = dir.filePath(QStringLiteral("output.json"));
        {
            DataStore built;
            if (tenYears)
                BenchFixture::buildTenYearModel(built);
            else
                fillStore(built);
            QVERIFY(JsonPersistence::saveToFile(built, input));
        }

        DataStore first;
        first.setSqliteBackend(m_backend);
        QString error;
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(JsonPersistence::loadFromFileWithError(first, input, error), qPrintable(error));
        // restart() returns the time so far and begins anew, so each figure covers one step.
        const qint64 jsonLoad = timer.restart();
        QVERIFY(JsonPersistence::saveToFile(first, output));
        const qint64 jsonSave = timer.restart();
        QVERIFY2(first.saveToSqlite(database), qPrintable(first.lastError()));
        const qint64 sqliteSave = timer.restart();
        DataStore second;
        second.setSqliteBackend(m_backend);
        QVERIFY2(second.loadFromSqlite(database, error), qPrintable(error));
        const qint64 sqliteLoad = timer.elapsed();
        // The earlier output came straight from first and was needed only for its timing. Removing
        // it makes sure that cmp sees the file written by second.
        QVERIFY(QFile::remove(output));
        QVERIFY(JsonPersistence::saveToFile(second, output));
        qInfo("JSON load %lld ms, save %lld ms; SQLite save %lld ms, load %lld ms", jsonLoad, jsonSave,
              sqliteSave, sqliteLoad);

        bool ok = false;
        // cmp exits with 0 only for identical files; a difference, or a missing cmp, leaves ok
        // false and puts the reason into diff.
        const QString diff = SqliteCli::runTool(QStringLiteral("cmp"), {input, output}, &ok);
        QVERIFY2(ok, qPrintable(diff));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestSqliteModelBackend)
#include "TestSqliteModelBackend.moc"
