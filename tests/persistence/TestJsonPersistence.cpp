// Loading and saving whole models: entry points and their errors, the
// commit of a load, the save-file writer, the compressed form and the
// bulk booking import.

#include "jsoncheck.h"
#include "../foundation/filesizelimit.h"
#include "model/bookingservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "persistence/jsonpersistence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// The tests share no data members: they work on stores and temporary folders of their own, so none
// depends on what another left behind. The static helpers keep the file handling and the check for
// a clean load in one place.
class TestJsonPersistence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadErrors_data();
    void loadErrors();
    void successAfterFailureClearsError();
    void emptyObjectGetsDefaultPaymentMethods();
    void defaultPaymentMethodsTakeStoredCounter();
    void counterMovesPastHighestId();
    void idsNearTheEnd_data();
    void idsNearTheEnd();
    void loadReplacesEverything();
    void seasonalPricesKeptByOlderFiles();
    void roomsLinkedToPropertiesAfterLoad();
    void linkedZqdbSearch();
    void saveLoadSaveIsStable();
    void olderFileSavedByteForByte();
    void legacyOccupancyKeyRewritten();
    void saveIntoReadOnlyFolderFails();
    void failedWriteKeepsOldFile();
    void compressedFile();
    void compressedErrors();
    void compressedLengthIsEnforced_data();
    void compressedLengthIsEnforced();
    void bulkImportRejections();
    void bulkImportAddsAndDuplicates();
    void bulkImportUpdatePatchesGivenFields();
    void bulkImportUpdateRefreshesCityTax();

private:
    static void writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);
    static void loadJson(DataStore &store, const QByteArray &json, const QString &path = QString());
    static QString fixture(const QString &name)
    {
        return QStringLiteral(QUELMONT_TEST_DATA_DIR "/") + name;
    }
};

void TestJsonPersistence::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestJsonPersistence::writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening with WriteOnly empties an existing file, and the QFile closes and flushes when the
    // helper returns, so the caller can read the path at once. A QVERIFY that fails here leaves
    // this helper, not the calling test, which runs on marked as failed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray TestJsonPersistence::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a test that compares two files should first
    // know that the expected one has content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestJsonPersistence::loadJson(DataStore &store, const QByteArray &json, const QString &path)
{
    // Starts with a text in it, so the check below shows that a successful load clears the error
    // and does not just leave it alone. The json has to be well formed: a text that does not parse
    // would give an empty object and load like {}.
    QString error = QStringLiteral("stale");
    QVERIFY(JsonPersistence::loadFromJson(store, QJsonDocument::fromJson(json).object(), error, path));
    QVERIFY(error.isEmpty());
}

void TestJsonPersistence::loadErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    // Tells a missing file from an empty one, as both have empty content. The texts are prefixes
    // because the reason after them differs from case to case.
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("Datei konnte nicht geöffnet werden: ");
    QTest::newRow("empty file") << QByteArray() << true << QStringLiteral("JSON-Fehler: ");
    QTest::newRow("not json") << QByteArray("{\"rooms\": [") << true << QStringLiteral("JSON-Fehler: ");
    QTest::newRow("array root") << QByteArray("[]") << true << QStringLiteral("JSON-Fehler: ");
}

void TestJsonPersistence::loadErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, prefix);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quelmon_data.json"));
    if (create)
        writeFile(path, content);

    DataStore store;
    // Fills the store first, so the checks after the failed load can show that rooms and counter
    // were left as they were.
    loadJson(store, R"({"rooms":[{"id":3,"name":"Alt"}],"next_id":9})");
    QString error;
    QVERIFY(!JsonPersistence::loadFromFileWithError(store, path, error));
    QVERIFY2(error.startsWith(prefix), qPrintable(error));
    QVERIFY(error.size() > prefix.size());
    // For a missing file the message is known in full: the prefix and then the path. The JSON
    // errors go on with a reason, of which the test asks only that there is one.
    if (!create)
        QCOMPARE(error, prefix + path);
    QCOMPARE(store.lastError(), error);
    QCOMPARE(store.rooms().size(), 1);
    QCOMPARE(store.nextId(), 12); // 9, then the three default payment methods
    // The short entry point returns no text of its own, so its error has to be found in the store,
    // worded the same.
    QVERIFY(!JsonPersistence::loadFromFile(store, path));
    QCOMPARE(store.lastError(), error);
}

void TestJsonPersistence::successAfterFailureClearsError()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    DataStore store;
    // The file does not exist yet, which gives the store an error to get rid of. Once the file is
    // written, the same path loads and both places for the error must be empty.
    QVERIFY(!JsonPersistence::loadFromFile(store, path));
    QVERIFY(!store.lastError().isEmpty());
    writeFile(path, "{}");
    QString error = QStringLiteral("earlier");
    QVERIFY(JsonPersistence::loadFromFileWithError(store, path, error));
    QVERIFY(error.isEmpty());
    QVERIFY(store.lastError().isEmpty());
}

void TestJsonPersistence::emptyObjectGetsDefaultPaymentMethods()
{
    DataStore store;
    loadJson(store, "{}");
    const QList<PaymentMethod> methods = store.paymentMethods();
    QCOMPARE(methods.size(), 3);
    QCOMPARE(methods.at(0).name, QStringLiteral("Bar"));
    QCOMPARE(methods.at(2).name, QStringLiteral("Überweisung"));
    // Without a stored counter the ids start at 1: the three default methods take 1, 2 and 3,
    // which leaves 4 as the next id.
    QCOMPARE(methods.at(0).id, 1);
    QCOMPARE(methods.at(2).id, 3);
    QCOMPARE(store.nextId(), 4);
    QVERIFY(store.rooms().isEmpty());
    QVERIFY(store.bookings().isEmpty());
    QVERIFY(store.settings(ModelData::OccupancySettings).isEmpty());
}

void TestJsonPersistence::defaultPaymentMethodsTakeStoredCounter()
{
    DataStore store;
    loadJson(store, R"({"next_id":40})");
    const QList<PaymentMethod> methods = store.paymentMethods();
    QCOMPARE(methods.size(), 3);
    // The defaults draw from the counter in the file: 40, 41 and 42 are used up and 43 is next.
    QCOMPARE(methods.at(0).id, 40);
    QCOMPARE(methods.at(1).id, 41);
    QCOMPARE(methods.at(2).id, 42);
    QCOMPARE(store.nextId(), 43);
}

void TestJsonPersistence::counterMovesPastHighestId()
{
    // A counter at or below a stored id would hand that id out again.
    DataStore store;
    // The highest id is the 60 of a letter layout, stored under uid, so the counter goes from 3 to
    // 61 and not to 51. A payment method is given because the defaults would otherwise draw three
    // ids and hide the result.
    loadJson(store, R"({"next_id":3,"bookings":[{"id":50}],"letter_layouts":[{"uid":60}],
                      "payment_methods":[{"id":2,"name":"Bar"}]})");
    QCOMPARE(store.nextId(), 61);
    Booking booking;
    QCOMPARE(store.bookingService().addBooking(booking), 61);

    DataStore missing;
    // With no counter in the file it is worked out from the records alone: 7 is the highest id, so
    // 8 comes next.
    loadJson(missing, R"({"guests":[{"id":7}],"payment_methods":[{"id":1}]})");
    QCOMPARE(missing.nextId(), 8);
}

void TestJsonPersistence::idsNearTheEnd_data()
{
    // In the two refused rows nextId is 0 and is not compared, because the test returns before it
    // gets there.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("nextId");
    const QString noRoom = QStringLiteral("Die Datei enthält die Datensatznummer %1; "
                                          "für neue Datensätze ist keine Nummer mehr frei.");
    QTest::newRow("int maximum") << QByteArray(R"({"rooms":[{"id":2147483647}]})")
                                 << noRoom.arg(2147483647) << 0;
    // The id itself would fit, but the next one would be the int maximum, which is not given out.
    // The highest id a new record can get is therefore 2147483646.
    QTest::newRow("last id taken") << QByteArray(R"({"guests":[{"id":2147483646}]})")
                                   << noRoom.arg(2147483646) << 0;
    // The payment method keeps the defaults out, which would need three ids where one is left.
    QTest::newRow("one id left") << QByteArray(R"({"rooms":[{"id":2147483645}],"payment_methods":[{"id":1}]})")
                                 << QString() << 2147483646;
    // A counter at its end is no reason to refuse the file while the stored ids are low: it starts
    // again behind the highest one, at 5 + 1 = 6.
    QTest::newRow("counter run out, ids low")
        << QByteArray(R"({"next_id":2147483647,"rooms":[{"id":5}],"payment_methods":[{"id":1}]})") << QString() << 6;
}

void TestJsonPersistence::idsNearTheEnd()
{
    // A counter past the int maximum wrapped to negative ids, and one that
    // could not pass the highest id handed out stored ones again.
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QFETCH(int, nextId);
    DataStore store;
    // A room with a known name, to show below that a refused load has not replaced the old
    // content.
    loadJson(store, R"({"rooms":[{"id":3,"name":"Alt"}]})");
    QString reason;
    const bool loaded = JsonPersistence::loadFromJson(store, QJsonDocument::fromJson(json).object(), reason, QString());
    QCOMPARE(reason, error);
    QCOMPARE(loaded, error.isEmpty());
    if (!loaded) {
        QCOMPARE(store.lastError(), error);
        QCOMPARE(store.rooms().first().name, QStringLiteral("Alt"));
        return;
    }
    QCOMPARE(store.nextId(), nextId);
    Room room;
    // The counter is not just stored but used: the next record must get exactly the number that
    // nextId announced.
    const int added = store.reference().addRoom(room);
    QCOMPARE(added, nextId);
    // Once the last id is taken, adds are refused and nothing is stored.
    const qsizetype rooms = store.rooms().size();
    // Reached in the row with one id left, where the add above took it. The booking is refused as
    // well as the room, since both draw on one counter.
    if (added == 2147483646) {
        Room another;
        QCOMPARE(store.reference().addRoom(another), 0);
        Booking booking;
        QCOMPARE(store.bookingService().addBooking(booking), 0);
        QCOMPARE(store.rooms().size(), rooms);
        QVERIFY(store.bookings().isEmpty());
    }
    // A counter that wrapped past the int maximum would show here as a negative id.
    for (const Room &r : store.rooms())
        QVERIFY(r.id > 0);
}

void TestJsonPersistence::loadReplacesEverything()
{
    DataStore store;
    // Holds rooms, a booking, a VAT rate and two settings, so the second load has something to
    // remove in each of them.
    loadJson(store, R"({"rooms":[{"id":1},{"id":2}],"bookings":[{"id":3}],"tax_settings":{"a":1,"b":2},
                      "vat_rates":[{"id":4}]})");
    QCOMPARE(store.rooms().size(), 2);
    loadJson(store, R"({"rooms":[{"id":5,"name":"Neu"}],"tax_settings":{"c":3}})");
    QCOMPARE(store.rooms().size(), 1);
    QCOMPARE(store.rooms().at(0).name, QStringLiteral("Neu"));
    QVERIFY(store.bookings().isEmpty());
    QVERIFY(store.reference().vatRates().isEmpty());
    // The settings are replaced as a whole. If they were merged, a and b would still stand beside
    // c.
    QCOMPARE(store.settings(ModelData::TaxSettings).keys(), QStringList{QStringLiteral("c")});
    QCOMPARE(store.bookingService().bookingById(3), nullptr);
}

void TestJsonPersistence::seasonalPricesKeptByOlderFiles()
{
    DataStore store;
    SeasonalPrice summer;
    summer.id = 1;
    summer.room_type_id = 2;
    summer.price = 9900;
    // Set directly in the store, with no file involved, so that the load of an empty object meets
    // seasons it knows nothing about.
    store.reference().setSeasonalPrices({summer});

    loadJson(store, "{}"); // an older file without seasons
    QCOMPARE(store.reference().seasonalPrices().size(), 1);

    // Saved and loaded, the seasons come back from the file itself.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QVERIFY(JsonPersistence::saveToFile(store, path));
    DataStore other;
    QVERIFY(JsonPersistence::loadFromFile(other, path));
    QCOMPARE(other.reference().seasonalPrices().size(), 1);
    QVERIFY(other.reference().seasonalPrices().at(0) == summer);

    // A list that is present but empty clears the seasons, unlike the missing key above, which
    // keeps them. The loader has to tell the two apart.
    loadJson(store, R"({"seasonal_prices":[]})");
    QVERIFY(store.reference().seasonalPrices().isEmpty());
}

void TestJsonPersistence::roomsLinkedToPropertiesAfterLoad()
{
    DataStore store;
    // The first two names differ in outer blanks only and must give one property, the Villa a
    // second. The counter of 10 lies well above the room ids, so the new properties can be told by
    // their ids.
    loadJson(store, R"({"rooms":[{"id":1,"building":" Haupthaus "},{"id":2,"building":"Haupthaus"},
                      {"id":3,"building":"Villa"},{"id":4}],"next_id":10})");
    const QList<Property> properties = store.properties();
    QCOMPARE(properties.size(), 2);
    const QList<Room> rooms = store.rooms();
    QCOMPARE(rooms.at(0).property_id, rooms.at(1).property_id);
    QVERIFY(rooms.at(0).property_id != rooms.at(2).property_id);
    // The properties made by the load take their ids from the stored counter, so they start at 10
    // and cannot meet a room's id.
    QVERIFY(rooms.at(0).property_id >= 10);
    // A room without a building is linked to nothing and makes no property with an empty name.
    QCOMPARE(rooms.at(3).property_id, 0);
}

void TestJsonPersistence::linkedZqdbSearch()
{
    // The data file lies in D, with one backups folder inside D and another beside it, so that the
    // place of a match can be weighed against its age.
    QTemporaryDir root;
    QDir top(root.path());
    QVERIFY(top.mkpath(QStringLiteral("D/backups")));
    QVERIFY(top.mkpath(QStringLiteral("backups")));
    const QString dataPath = root.filePath(QStringLiteral("D/data.json"));
    writeFile(dataPath, "{}");
    // Makes a file with a chosen age. The times are set explicitly because files written one right
    // after the other could carry nearly the same stamp, and setFileTime needs the file to be
    // open.
    const auto touch = [&](const QString &relative, int secondsAgo) {
        const QString path = root.filePath(relative);
        writeFile(path, "x");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    // Of the two in the outer backups folder, b is newer and has its suffix in capitals, so the
    // match must ignore case. c.zqdb beside the data file is newer still, at 10 seconds, and loses
    // because the backups folder goes first.
    touch(QStringLiteral("backups/a.zqdb"), 300);
    touch(QStringLiteral("backups/b.ZQDB"), 200);
    touch(QStringLiteral("D/c.zqdb"), 10);
    QVERIFY(top.mkpath(QStringLiteral("backups/newest.zqdb"))); // a folder, not a file

    DataStore store;
    QVERIFY(JsonPersistence::loadFromFile(store, dataPath));
    const QString expected = QFileInfo(root.filePath(QStringLiteral("backups/b.ZQDB"))).absoluteFilePath();
    QCOMPARE(JsonPersistence::linkedZqdbPath(store), expected);

    // A match in D/backups wins over newer ones further out.
    touch(QStringLiteral("D/backups/in.zqdb"), 5000);
    // The store answers with the find of its last load, so it is loaded again after the new file
    // is there. At 5000 seconds in.zqdb is the oldest of them all, which shows that the place
    // outranks the age.
    QVERIFY(JsonPersistence::loadFromFile(store, dataPath));
    QCOMPARE(JsonPersistence::linkedZqdbPath(store),
             QFileInfo(root.filePath(QStringLiteral("D/backups/in.zqdb"))).absoluteFilePath());

    // A later load without any match forgets the earlier find.
    QTemporaryDir elsewhere;
    const QString lonely = elsewhere.filePath(QStringLiteral("data.json"));
    writeFile(lonely, "{}");
    QVERIFY(JsonPersistence::loadFromFile(store, lonely));
    QVERIFY(JsonPersistence::linkedZqdbPath(store).isEmpty());
    // With no data file there is no folder to search from, and the result is empty.
    QVERIFY(JsonPersistence::findLinkedZqdb(QString()).isEmpty());
}

void TestJsonPersistence::saveLoadSaveIsStable()
{
    // The fixture gets its default payment methods stamped to the
    // millisecond; the file keeps seconds, so compare from the first save on.
    DataStore original;
    QVERIFY(JsonPersistence::loadFromFile(original, fixture(QStringLiteral("records.json"))));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.json"));
    const QString second = dir.filePath(QStringLiteral("second.json"));
    QVERIFY(JsonPersistence::saveToFile(original, first));
    DataStore store;
    QVERIFY(JsonPersistence::loadFromFile(store, first));
    // Just bookings and rooms are compared at this point, as the payment methods of the first
    // store still carry milliseconds that the file dropped.
    QVERIFY(store.bookings() == original.bookings());
    QVERIFY(store.rooms() == original.rooms());

    // This store holds what a file can hold, with stamps in whole seconds. Another round must
    // therefore lose nothing, and the full comparison below includes the payment methods.
    QVERIFY(JsonPersistence::saveToFile(store, first));
    DataStore reloaded;
    QVERIFY(JsonPersistence::loadFromFile(reloaded, first));
    QVERIFY(reloaded.bookings() == store.bookings());
    QVERIFY(reloaded.rooms() == store.rooms());
    QVERIFY(reloaded.properties() == store.properties());
    QVERIFY(reloaded.paymentMethods() == store.paymentMethods());
    QCOMPARE(reloaded.settings(ModelData::CurrencySettings), store.settings(ModelData::CurrencySettings));
    QCOMPARE(reloaded.nextId(), store.nextId());
    QVERIFY(JsonPersistence::saveToFile(reloaded, second));
    // Equal bytes also cover what the comparisons above leave out, such as the order of keys and
    // the form of numbers.
    QCOMPARE(readFile(second), readFile(first));

    JSONCHECK_VERIFY(JsonCheck::validateWithJsonTool(first));
    JSONCHECK_VERIFY(JsonCheck::checkKeysSorted(first));
    // The hook keeps the pairs of an object as a list, so Python sees the keys in file order. The
    // 53 counts the members at the root and has to be raised when a new list or settings group is
    // written.
    JSONCHECK_VERIFY(JsonCheck::runPython(QStringLiteral(
        "import json, sys\n"
        "pairs = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=lambda p: p)\n"
        "keys = [k for k, _ in pairs]\n"
        "assert keys[0] == 'accounting_export_settings' and keys[-1] == 'vat_rates', keys\n"
        "assert len(keys) == 53, len(keys)\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "assert '\\n    \"bookings\": [\\n        {\\n            \"adults\"' in text, 'not indented by four'\n"),
        first));
}

void TestJsonPersistence::olderFileSavedByteForByte()
{
    // Written by an earlier version from the full records of every kind:
    // keys, number and text forms and left-out members must not drift.
    const QString older = fixture(QStringLiteral("every_record_kind.json"));
    // The bytes can match only if the load adds nothing of its own, so the fixture has to bring
    // its payment methods along; defaults would add records that the older file does not have.
    DataStore store;
    QVERIFY(JsonPersistence::loadFromFile(store, older));
    QCOMPARE(store.invoices().size(), 1);
    QCOMPARE(store.reference().seasonalPrices().size(), 1);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.json"));
    QVERIFY(JsonPersistence::saveToFile(store, saved));
    const QByteArray expected = readFile(older);
    // readFile gives an empty result for a file it cannot open, and that must not become the
    // expected text.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(readFile(saved), expected);
}

void TestJsonPersistence::legacyOccupancyKeyRewritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    // The settings stand under the older key. Loading has to find them there, and saving has to
    // write them under the new key alone.
    writeFile(path, R"({"occupancy_plan_settings":{"days_visible":21,"show_weekends":true}})");
    DataStore store;
    QVERIFY(JsonPersistence::loadFromFile(store, path));
    QCOMPARE(store.settings(ModelData::OccupancySettings).value(QStringLiteral("days_visible")).toInt(), 21);
    QVERIFY(JsonPersistence::saveToFile(store, path));
    JSONCHECK_VERIFY(JsonCheck::runPython(QStringLiteral(
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "assert 'occupancy_plan_settings' not in d\n"
        "assert d['occupancy_settings'] == {'days_visible': 21, 'show_weekends': True}, d['occupancy_settings']\n"),
        path));
}

void TestJsonPersistence::saveIntoReadOnlyFolderFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QByteArray old = "{\"old\": true}\n";
    writeFile(path, old);
    DataStore store;
    // Takes away the write rights but leaves reading and entering to everyone. The rights for
    // others matter when the test runs as root: after the switch below the process is neither
    // owner nor root and still has to reach the old file.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), readOnly));

    // Root ignores folder rights; save as an unprivileged user instead.
    const bool dropped = ::geteuid() == 0 && ::seteuid(65534) == 0;
    QString error;
    // AT_EACCESS makes the check go by the effective user. Without it the real user would be asked
    // about, and root would find the folder writable even after the switch.
    const bool writable = ::faccessat(AT_FDCWD, qPrintable(dir.path()), W_OK, AT_EACCESS) == 0;
    const bool saved = !writable && JsonPersistence::saveToFile(store, path, &error);
    // User and rights are put back before the result is checked. A failed QVERIFY leaves the
    // function at once and would otherwise leave the later tests without their rights and the
    // folder read-only, where QTemporaryDir could not remove its content.
    if (dropped)
        QVERIFY(::seteuid(0) == 0);
    QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner);
    if (writable)
        QSKIP("cannot make a folder read-only for this user");

    QVERIFY(!saved);
    QVERIFY2(error.contains(path), qPrintable(error));
    // The system's reason in German, not as the C library words it.
    QVERIFY2(error.endsWith(QStringLiteral("(Keine Berechtigung für diesen Zugriff)")), qPrintable(error));
    QCOMPARE(readFile(path), old);
}

void TestJsonPersistence::failedWriteKeepsOldFile()
{
    // A file-size limit makes the write fail part way, whatever the rights.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QByteArray old = "{\"old\": true}\n";
    writeFile(path, old);
    DataStore store;
    // A full fixture, so that the text is longer than the 512 bytes allowed below and the write
    // breaks off part way.
    QVERIFY(JsonPersistence::loadFromFile(store, fixture(QStringLiteral("records.json"))));

    QString error;
    // Declared outside the block, because the limit must be lifted again before the result is
    // checked and the folder read.
    bool saved_ok = false;
    {
        FileSizeLimit limit(512);
        QVERIFY(limit.isActive());
        saved_ok = JsonPersistence::saveToFile(store, path, &error);
    }

    QVERIFY(!saved_ok);
    QVERIFY2(error.startsWith(QStringLiteral("Datei konnte nicht")), qPrintable(error));
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.json")});

    // The same store saves to the same path once the limit is gone, and the error of the failed
    // try is cleared.
    QVERIFY(JsonPersistence::saveToFile(store, path, &error));
    QVERIFY(error.isEmpty());
}

void TestJsonPersistence::compressedFile()
{
    DataStore store;
    QVERIFY(JsonPersistence::loadFromFile(store, fixture(QStringLiteral("records.json"))));
    QTemporaryDir dir;
    QVERIFY(JsonPersistence::saveCompressed(store, dir.filePath(QStringLiteral("data.qz"))));
    QVERIFY(JsonPersistence::saveToFile(store, dir.filePath(QStringLiteral("plain.json"))));

    // qCompress puts the unpacked length in front as four bytes, highest first, and a zlib stream
    // after it. Python therefore skips four bytes to unpack, then checks the length and compares
    // the content with the plain file, byte for byte.
    JSONCHECK_VERIFY(JsonCheck::runPython(QStringLiteral(
        "import os, sys, zlib\n"
        "raw = open(os.path.join(sys.argv[1], 'data.qz'), 'rb').read()\n"
        "plain = open(os.path.join(sys.argv[1], 'plain.json'), 'rb').read()\n"
        "body = zlib.decompress(raw[4:])\n"
        "assert int.from_bytes(raw[:4], 'big') == len(body), 'length prefix'\n"
        "assert body == plain, 'payload differs from the plain file'\n"),
        dir.path()));

    DataStore back;
    QString error;
    QVERIFY(JsonPersistence::loadCompressed(back, dir.filePath(QStringLiteral("data.qz")), error));
    QVERIFY(error.isEmpty());
    QVERIFY(back.bookings() == store.bookings());
    QCOMPARE(JsonPersistence::serialize(back), JsonPersistence::serialize(store));
    // No older-format search for a compressed load.
    QVERIFY(JsonPersistence::linkedZqdbPath(back).isEmpty());
}

void TestJsonPersistence::compressedErrors()
{
    QTemporaryDir dir;
    // The cases fail at different steps: plain.json is good JSON but not packed, array.qz unpacks
    // but its root is no object, and tiny.qz with two bytes is shorter than the length in front.
    const QString plain = dir.filePath(QStringLiteral("plain.json"));
    writeFile(plain, "{\n    \"rooms\": []\n}\n");
    const QString array = dir.filePath(QStringLiteral("array.qz"));
    writeFile(array, qCompress(QByteArray("[1, 2]"), 9));
    const QString missing = dir.filePath(QStringLiteral("missing.qz"));
    const QString tiny = dir.filePath(QStringLiteral("tiny.qz"));
    writeFile(tiny, "ab");

    DataStore store;
    loadJson(store, R"({"rooms":[{"id":1}]})");
    QString error;
    QVERIFY(!JsonPersistence::loadCompressed(store, plain, error));
    QCOMPARE(error, QStringLiteral("Fehler beim Dekomprimieren der Datei: ") + plain);
    QCOMPARE(store.lastError(), error);
    QVERIFY(!JsonPersistence::loadCompressed(store, tiny, error));
    QCOMPARE(error, QStringLiteral("Fehler beim Dekomprimieren der Datei: ") + tiny);
    QVERIFY(!JsonPersistence::loadCompressed(store, array, error));
    QVERIFY2(error.startsWith(QStringLiteral("JSON-Fehler: ")), qPrintable(error));
    QVERIFY(!JsonPersistence::loadCompressed(store, missing, error));
    QCOMPARE(error, QStringLiteral("Datei konnte nicht geöffnet werden: ") + missing);
    // After four failed loads the room from the beginning is still there, so none of them touched
    // the content.
    QCOMPARE(store.rooms().size(), 1);
}

void TestJsonPersistence::compressedLengthIsEnforced_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QByteArray json = "{\n    \"rooms\": [{\"id\": 2}]\n}\n";
    // Overwrites the length in front, highest byte first, with shifts of 24, 16, 8 and 0: a length
    // of 5 becomes 00 00 00 05, and 600u << 20 becomes 25 80 00 00. The stream behind it stays as
    // it is. Passed by value, the caller's bytes are not changed.
    const auto withLength = [](QByteArray bytes, quint32 length) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(length >> (24 - 8 * i));
        return bytes;
    };
    const QString damaged = QStringLiteral("Fehler beim Dekomprimieren der Datei: %1");
    // The stream is intact but unpacks to more than the 5 bytes it states, which must be an error
    // and not a text cut to five bytes.
    QTest::newRow("more than the stated length") << withLength(qCompress(json, 9), 5) << damaged;
    // Twelve bytes are the four of the length and the first eight of the stream.
    QTest::newRow("stream cut off") << qCompress(json, 9).left(12) << damaged;
    // Padded so that the length looks reachable: 600 MB were reserved
    // before a byte was inflated.
    QTest::newRow("stated length past the cap")
        << withLength(qCompress(json, 9), 600u << 20) + QByteArray(600 * 1024, '\0')
        << QStringLiteral("Die Datei ist zu groß zum Entpacken (mehr als 512 MB): %1");
}

void TestJsonPersistence::compressedLengthIsEnforced()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.qz"));
    writeFile(path, bytes);
    DataStore store;
    loadJson(store, R"({"rooms":[{"id":1}]})");
    QString error;
    QVERIFY(!JsonPersistence::loadCompressed(store, path, error));
    QCOMPARE(error, expected.arg(path));
    QCOMPARE(store.rooms().first().id, 1);
}

// The booking's values differ from the usual ones on purpose: three adults, cancelled, CHF and a
// note, so an update that resets a field is noticed. No payment methods are given, so the three
// defaults take 20 to 22 and the next free id is 23.
static const QByteArray bulkBase = R"({"guests":[{"id":5}],"rooms":[{"id":7}],
    "bookings":[{"id":9,"guest_id":5,"room_id":7,"adults":3,"status":"cancelled","notes":"alt",
                 "currency_code":"CHF","price_per_night":"50.00","start_date":"2024-01-01T15:00:00",
                 "end_date":"2024-01-03T10:00:00"}],
    "next_id":20})";

void TestJsonPersistence::bulkImportRejections()
{
    DataStore store;
    loadJson(store, bulkBase);
    // An empty list is no error: nothing is counted and no message is made.
    const BulkImportResult empty = JsonPersistence::bulkImportBookings(store, QJsonArray(), false);
    QCOMPARE(empty.total, 0);
    QVERIFY(empty.messages.isEmpty() && empty.errorCounts.isEmpty());

    // By position: 0 is no object and 1 has its guest as text, so both read as guest -1. 2 has
    // guest and room unknown, 3 just the room. 4 ends when it starts, 5 has a start that is not in
    // ISO form, and 6 has no start.
    const QJsonArray entries = QJsonDocument::fromJson(R"([
        4,
        {"guest_id":"5","room_id":7,"start_date":"2024-02-01T10:00:00","end_date":"2024-02-02T10:00:00"},
        {"guest_id":99,"room_id":98},
        {"guest_id":5,"room_id":98},
        {"guest_id":5,"room_id":7,"start_date":"2024-02-01T10:00:00","end_date":"2024-02-01T10:00:00"},
        {"guest_id":5,"room_id":7,"start_date":"01.02.2024","end_date":"2024-02-02T10:00:00"},
        {"guest_id":5,"room_id":7,"end_date":"2024-02-02T10:00:00"}
    ])").array();
    const BulkImportResult r = JsonPersistence::bulkImportBookings(store, entries, true);
    QCOMPARE(r.total, 7);
    QCOMPARE(r.imported, 0);
    QCOMPARE(r.invalid, 7);
    // Entry 2 is counted for its guest and not for its room as well, so an entry adds to one
    // count: 3 + 1 + 3 = 7. The guest is looked at first.
    QCOMPARE(r.errorCounts.value(QStringLiteral("unknown_guest")), 3);
    QCOMPARE(r.errorCounts.value(QStringLiteral("unknown_room")), 1);
    QCOMPARE(r.errorCounts.value(QStringLiteral("invalid_dates")), 3);
    // As each entry fails, the messages have the same positions as the entries; the number in the
    // text is the entry's position, counted from 0.
    QCOMPARE(r.messages.value(0), QStringLiteral("Buchung 0: unbekannter Gast -1"));
    QCOMPARE(r.messages.value(2), QStringLiteral("Buchung 2: unbekannter Gast 99"));
    QCOMPARE(r.messages.value(3), QStringLiteral("Buchung 3: unbekanntes Zimmer 98"));
    QCOMPARE(r.messages.value(4), QStringLiteral("Buchung 4: ungültige Daten"));
    QCOMPARE(store.bookings().size(), 1);
}

void TestJsonPersistence::bulkImportAddsAndDuplicates()
{
    DataStore store;
    loadJson(store, bulkBase);
    // The last entry names the booking that the first one adds.
    const int newId = store.nextId();
    const QJsonArray entries = QJsonDocument::fromJson(QByteArray(R"([
        {"id":500,"guest_id":5,"room_id":7,"start_date":"2024-03-01T15:00:00","end_date":"2024-03-04T10:00:00",
         "notes":"  zwei   Hunde \n"},
        {"id":9,"guest_id":5,"room_id":7,"start_date":"2024-03-01T15:00:00","end_date":"2024-03-04T10:00:00"},
        {"id":9,"guest_id":5,"room_id":7,"start_date":"2024-03-01T15:00:00","end_date":"2024-03-04T10:00:00"},
        {"id":%1,"guest_id":5,"room_id":7,"start_date":"2024-05-01T15:00:00","end_date":"2024-05-04T10:00:00"}
    ])").replace("%1", QByteArray::number(newId))).array();
    // With updates off, a known id is skipped. Known ids include those given out during this run,
    // or the last entry would not be recognised as a duplicate of the first.
    const BulkImportResult r = JsonPersistence::bulkImportBookings(store, entries, false);
    QCOMPARE(r.imported, 1);
    QCOMPARE(r.skipped, 3);
    QCOMPARE(r.errorCounts.value(QStringLiteral("duplicate_booking")), 3);
    QCOMPARE(r.messages, (QStringList{QStringLiteral("Buchung 1: Duplikat ID 9"),
                                      QStringLiteral("Buchung 2: Duplikat ID 9"),
                                      QStringLiteral("Buchung 3: Duplikat ID %1").arg(newId)}));
    const Booking *added = store.bookingService().bookingById(newId);
    QVERIFY(added);
    // Blanks at both ends go, and a run of blanks inside shrinks to one.
    QCOMPARE(added->notes, QStringLiteral("zwei Hunde"));
    QCOMPARE(added->currency_code, QStringLiteral("EUR"));
    QVERIFY(!added->portal_access_code.isEmpty());
    QVERIFY(added->created_at.isValid());
    // The id 500 in the entry was not in the store, so it served neither as a match nor as the new
    // id.
    QCOMPARE(store.bookingService().bookingById(500), nullptr);
}

void TestJsonPersistence::bulkImportUpdatePatchesGivenFields()
{
    DataStore store;
    loadJson(store, bulkBase);
    const QJsonArray entries = QJsonDocument::fromJson(R"([
        {"id":9,"guest_id":5,"room_id":7,"start_date":"2024-06-01T15:00:00","end_date":"2024-06-05T10:00:00"}
    ])").array();
    // The same id that counts as a duplicate with updates off is changed in place with them on.
    const BulkImportResult r = JsonPersistence::bulkImportBookings(store, entries, true);
    QCOMPARE(r.imported, 1);
    QVERIFY(r.messages.isEmpty());
    const Booking *updated = store.bookingService().bookingById(9);
    QVERIFY(updated);
    QCOMPARE(updated->start_date, QDateTime(QDate(2024, 6, 1), QTime(15, 0)));
    QCOMPARE(updated->end_date, QDateTime(QDate(2024, 6, 5), QTime(10, 0)));
    // What the entry does not carry stays as it was.
    QCOMPARE(updated->adults, 3);
    QCOMPARE(updated->status, BookingStatus::Cancelled);
    QCOMPARE(updated->notes, QStringLiteral("alt"));
    QCOMPARE(updated->currency_code, QStringLiteral("CHF"));
    // The file gives the price as the text 50.00; the store holds it as a whole number of
    // hundredths, 5000.
    QCOMPARE(updated->price_per_night, qint64(5000));
    QVERIFY(updated->updated_at.isValid());

    // A key that is given but empty differs from one left out: the empty currency falls back to
    // EUR, where the run before kept CHF.
    const QJsonArray withTexts = QJsonDocument::fromJson(R"([
        {"id":9,"guest_id":5,"room_id":7,"start_date":"2024-06-01T15:00:00","end_date":"2024-06-05T10:00:00",
         "notes":"neu","currency_code":""}
    ])").array();
    QCOMPARE(JsonPersistence::bulkImportBookings(store, withTexts, true).imported, 1);
    QCOMPARE(store.bookingService().bookingById(9)->notes, QStringLiteral("neu"));
    QCOMPARE(store.bookingService().bookingById(9)->currency_code, QStringLiteral("EUR"));
}

void TestJsonPersistence::bulkImportUpdateRefreshesCityTax()
{
    DataStore store;
    loadJson(store, bulkBase);
    // The tax is found through a chain: the booking's room, that room's property, the property's
    // city, and the settings saved for that city. The two city names have to be equal, and the tax
    // has to be switched on.
    Property property;
    property.name = QStringLiteral("Haus am Meer");
    property.city = QStringLiteral("Ostseebad");
    const int propertyId = store.reference().addProperty(property);
    // Works on a copy of the stored room and hands it back through updateRoom, so the service
    // learns of the new property.
    Room room = *store.reference().roomById(7);
    room.property_id = propertyId;
    QVERIFY(store.reference().updateRoom(room));
    store.setSettings(ModelData::TaxSettings, {{QStringLiteral("city_tax_enabled"), true}});
    CityTaxConfig config;
    config.city_name = QStringLiteral("Ostseebad");
    config.amount_type = QStringLiteral("fixed");
    config.amount = 2.0;
    store.reference().saveCityTaxConfig(config);

    // Three persons, two nights; the value is cached now.
    QCOMPARE(store.invoicing().cityTaxForBooking(9), 12.0);
    const QJsonArray entries = QJsonDocument::fromJson(R"([
        {"id":9,"guest_id":5,"room_id":7,"start_date":"2024-06-01T15:00:00","end_date":"2024-06-05T10:00:00"}
    ])").array();
    QCOMPARE(JsonPersistence::bulkImportBookings(store, entries, true).imported, 1);
    // From 1 to 5 June are 4 nights, and the entry leaves the 3 adults alone: 3 * 4 * 2.00 = 24. A
    // value still taken from the cache would be 12.
    QCOMPARE(store.invoicing().cityTaxForBooking(9), 24.0);
}

QUELMONT_TEST_GUILESS_MAIN(TestJsonPersistence)
#include "TestJsonPersistence.moc"
