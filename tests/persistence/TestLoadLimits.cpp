// Files whose record lists hold many entries without content are refused
// before they fill the memory, plain and compressed, and a load that runs
// out of memory all the same leaves the model in use as it was.

#include "model/guestservice.h"
#include "model/loadlimits.h"
#include "model/referencedata.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"
#include "support/cappedchild.h"
#include "support/testmain.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <algorithm>


namespace {

// `count` times `element`, comma-separated.
QByteArray repeated(const QByteArray &element, qsizetype count)
{
    QByteArray text = (element + ',').repeated(count);
    text.chop(1);
    return text;
}

// `{"<key>":[<element>,<element>,...]}` with `count` elements.
QByteArray listOf(const char *key, const QByteArray &element, qsizetype count)
{
    return "{\"" + QByteArray(key) + "\":[" + repeated(element, count) + "]}";
}

// The compressed form of `head`, `repeat` times `body`, then `tail`,
// deflated piece by piece so that no plain text of it is ever held.
QByteArray compressedOf(const QByteArray &head, const QByteArray &body, qint64 repeat, const QByteArray &tail)
{
    const quint64 length = quint64(head.size()) + quint64(body.size()) * quint64(repeat) + quint64(tail.size());
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((length >> (8 * (3 - i))) & 0xff);
    z_stream stream = {};
    deflateInit(&stream, 9);
    QByteArray buffer(1 << 20, '\0');
    const auto feed = [&](const QByteArray &piece, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    for (qint64 i = 0; i < repeat; ++i)
        feed(body, Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString emptyEntriesText(qint64 count)
{
    return QStringLiteral("Die Datei enthält %1 Einträge ohne Inhalt").arg(count);
}

using ChildRun = TestSupport::CappedRun;

// The load-limit child with `args` under a cap of `capMegabytes` of address
// space.
ChildRun runChild(const QStringList &args, qint64 capMegabytes)
{
    return TestSupport::runUnderAddressCap(QStringLiteral(LOAD_LIMIT_CHILD), args, capMegabytes);
}

} // namespace

class TestLoadLimits : public QObject
{
    Q_OBJECT

private slots:
    void backupUnderMemoryCap();
    void paddedFileUnderMemoryCap();
    void emptyEntriesAgainstFileSize_data();
    void emptyEntriesAgainstFileSize();
    void amplificationUnderMemoryCap_data();
    void amplificationUnderMemoryCap();
    void bulkImportRefusesEmptyEntries();
};

void TestLoadLimits::emptyEntriesAgainstFileSize_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<int>("rooms");     // rooms after a load that succeeds
    QTest::addColumn<qint64>("refused"); // entries named by a refusal, 0 when it loads

    QTest::newRow("64 nulls in a tiny file load") << listOf("rooms", "null", 64) << false << 64 << qint64(0);
    QTest::newRow("70 nulls in a tiny file are refused") << listOf("rooms", "null", 70) << false << 0 << qint64(70);
    QTest::newRow("empty objects count too") << listOf("rooms", "{}", 65) << false << 0 << qint64(65);
    // One member that says nothing makes no record either.
    QTest::newRow("a meaningless member") << listOf("bookings", "{\"a\":0}", 80) << false << 0 << qint64(80);
    QTest::newRow("id 0") << listOf("bookings", "{\"id\":0}", 80) << false << 0 << qint64(80);
    QTest::newRow("blank members of every kind")
        << listOf("services", "{\"a\":null,\"b\":\"\",\"c\":[],\"d\":{},\"e\":false,\"f\":0.0}", 80) << false << 0
        << qint64(80);
    QTest::newRow("every kind of non-object")
        << listOf("guests", "0,\"\",[],true,null", 20) << false << 0 << qint64(100);
    QTest::newRow("lists inside records count")
        << listOf("invoices", "{\"positions\":[" + repeated("0", 3000) + "]}", 1) << false
        << 0 << qint64(3000);
    // 200 empty entries are within the bound of a file of some 64 KB.
    QByteArray padded = listOf("rooms", "null", 200);
    padded.insert(1, "\"notes_padding\":\"" + QByteArray(64 * 1024, 'x') + "\",");
    QTest::newRow("the bound grows with the file") << padded << false << 200 << qint64(0);
    QTest::newRow("records with content are not counted")
        << listOf("rooms", "{\"name\":\"101\"}", 5000) << false << 5000 << qint64(0);
    // A lone surrogate makes the fast parser decline: Qt's parser reads it.
    QByteArray surrogate = listOf("rooms", "null", 500);
    surrogate.insert(1, "\"odd\":\"\\ud800\",");
    QTest::newRow("read by Qt's parser") << surrogate << false << 0 << qint64(500);
    QTest::newRow("compressed") << listOf("bookings", "0", 200000) << true << 0 << qint64(200000);
    QTest::newRow("compressed meaningless members")
        << listOf("bookings", "{\"a\":0}", 200000) << true << 0 << qint64(200000);
    QTest::newRow("compressed rooms") << listOf("rooms", "{}", 200000) << true << 0 << qint64(200000);
    QTest::newRow("compressed zero in other forms")
        << listOf("services", "{\"price\":0.0,\"vat\":-0.00e3}", 200000) << true << 0 << qint64(200000);
    QTest::newRow("compressed nested positions")
        << listOf("offers", "{\"positions\":[0,{}]}", 100000) << true << 0 << qint64(200000);
    // Long lists are read in pieces; a piece the fast parser refuses after
    // others were counted leaves the count to Qt's parser, which counts them all.
    const QByteArray guest = "{\"notes\":\"" + QByteArray(1000, 'x') + "\"}";
    const QByteArray pieces = "{\"guests\":[" + repeated("null", 13000) + "," + repeated(guest, 1100)
        + ",{\"notes\":\"\\ud800\"}," + repeated(guest, 1100) + "," + repeated("null", 5000) + "]}";
    QTest::newRow("a refused piece leaves the count whole") << pieces << false << 0 << qint64(18000);
    // Of a list that stands twice only the last one counts, however far
    // its first one went past the bound.
    const QByteArray readAgain = "{\"guests\":[" + repeated("null", 20000) + "],\"guests\":[" + repeated(guest, 2200);
    QTest::newRow("empty entries in a list that stands again") << readAgain + "]}" << false << 0 << qint64(0);
    QTest::newRow("empty entries in both of a list that stands twice")
        << readAgain + "," + repeated("null", 10000) + "]}" << false << 0 << qint64(10000);
}

void TestLoadLimits::emptyEntriesAgainstFileSize()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, compressed);
    QFETCH(int, rooms);
    QFETCH(qint64, refused);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QVERIFY(writeFile(path, compressed ? qCompress(text, 9) : text));

    DataStore store;
    Room room;
    room.name = QStringLiteral("Bestand");
    store.reference().addRoom(room);
    QString error;
    const bool loaded = compressed ? JsonPersistence::loadCompressed(store, path, error)
                                   : JsonPersistence::loadFromFileWithError(store, path, error);
    const QList<Room> after = store.snapshot().rooms;
    if (refused == 0) {
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(after.size(), rooms);
        return;
    }
    QVERIFY(!loaded);
    QVERIFY2(error.startsWith(emptyEntriesText(refused)), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(store.lastError(), error);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().name, QStringLiteral("Bestand"));

    // The plain reader on its own refuses in the same words.
    if (!compressed) {
        ModelData content;
        QString reason;
        QVERIFY(!JsonPersistence::readContentFile(path, content, reason));
        QCOMPARE(reason, error);
        // Text alone has no file to name.
        QVERIFY(!JsonPersistence::contentFromText(text, content, reason));
        QCOMPARE(reason, LoadLimits::tooManyEmptyEntriesInFile(refused));
    }
}

void TestLoadLimits::amplificationUnderMemoryCap_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("head");    // the first entry included
    QTest::addColumn<QByteArray>("element"); // each further entry, with its comma
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("megabytes"); // of elements after the head
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("capMegabytes"); // of address space

    const QByteArray bookings = "{\"bookings\":[0";
    // Some 10 KB that unpack to 5.2 million bookings, 1.6 GB as records.
    QTest::newRow("10 KB compressed") << QStringLiteral("compressed") << bookings << QByteArray(",0")
                                      << QByteArray("]}") << 10 << emptyEntriesText(5242881) << 2048;
    // Some 500 KB that unpack to just under the 512 MB the unpacking takes:
    // the entries are counted as the text comes and the text is given up
    // past the bound, so even these are refused in less than 512 MB.
    // The sanitiser build can set no cap (see below) and would only scan the
    // 262 million entries for minutes, so these rows are left to the plain build.
#ifndef QUELMONT_ASAN
    QTest::newRow("500 KB compressed") << QStringLiteral("compressed") << bookings << QByteArray(",0")
                                       << QByteArray("]}") << 500 << emptyEntriesText(262144001) << 512;
    // Counted in every list, in the lists inside records and whatever form
    // the zero takes, each some 400 KB.
    QTest::newRow("compressed rooms of empty objects")
        << QStringLiteral("compressed") << QByteArray("{\"rooms\":[{}") << QByteArray(",{} ") << QByteArray("]}")
        << 400 << emptyEntriesText(104857601) << 512;
    QTest::newRow("compressed positions of an invoice")
        << QStringLiteral("compressed") << QByteArray("{\"invoices\":[{\"positions\":[0")
        << QByteArray(",{} ") << QByteArray("]}]}") << 400 << emptyEntriesText(104857601) << 512;
    QTest::newRow("compressed services of 0.0")
        << QStringLiteral("compressed") << QByteArray("{\"services\":[{\"price\":0.0}")
        << QByteArray(",{\"price\":0.0}  ") << QByteArray("]}") << 100 << emptyEntriesText(6553601) << 512;
#endif
    QTest::newRow("20 MB plain") << QStringLiteral("plain") << bookings << QByteArray(",0") << QByteArray("]}") << 20
                                 << emptyEntriesText(10485761) << 2048;
}

void TestLoadLimits::amplificationUnderMemoryCap()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, tail);
    QFETCH(int, megabytes);
    QFETCH(QString, reason);
    QFETCH(int, capMegabytes);

    const QByteArray elements = element.repeated((1 << 20) / element.size()); // 1 MB
    QVERIFY(elements.size() == 1 << 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.json"));
    if (form == QLatin1String("compressed")) {
        const QByteArray packed = compressedOf(head, elements, megabytes, tail);
        QVERIFY(packed.size() < (1 << 20));
        QVERIFY(writeFile(path, packed));
    } else {
        QVERIFY(writeFile(path, head + elements.repeated(megabytes) + tail));
    }

    QElapsedTimer timer;
    timer.start();
    const ChildRun run = runChild({form, path}, capMegabytes);
    QVERIFY2(run.ended, qPrintable(run.output));
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.output)));
    QVERIFY2(run.output.startsWith(reason), qPrintable(run.output));
    QVERIFY2(run.output.contains(path), qPrintable(run.output));
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

// The auto-save's backup of a large file needs no second copy of it in
// memory: 200 MB are backed up under a cap of 160 MB of address space.
void TestLoadLimits::backupUnderMemoryCap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json.tmp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"rooms\":[{\"name\":\"101\"}],\"notes\":\"");
        const QByteArray piece(1 << 20, 'x');
        for (int i = 0; i < 200; ++i)
            QVERIFY(file.write(piece) == piece.size());
        file.write("\"}");
    }
    const ChildRun run = runChild({QStringLiteral("backup"), path}, 160);
    QVERIFY2(run.ended, qPrintable(run.output));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QFileInfoList copies = BackupRotation::listBackups(path + QStringLiteral(".backups"));
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().size(), QFileInfo(path).size());
}

// The reader's memory follows what the file holds, not its length: a valid
// file of 300 MB, nearly all of it space between the members and inside an
// entry, loads under a cap of 2 GiB of address space.
void TestLoadLimits::paddedFileUnderMemoryCap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("padded.json"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray spaces(1 << 20, ' ');
        const QByteArray lines(1 << 20, '\n');
        file.write("{\"rooms\":[{\"id\":1,\"name\":\"101\"}]");
        for (int i = 0; i < 150; ++i)
            QVERIFY(file.write(spaces) == spaces.size());
        file.write(",\"bookings\":[{\"id\":1,");
        for (int i = 0; i < 150; ++i)
            QVERIFY(file.write(lines) == lines.size());
        file.write("\"room_id\":1}]}");
    }
    const ChildRun run = runChild({QStringLiteral("plain"), path}, 2048);
    QVERIFY2(run.ended, qPrintable(run.output));
    // 1: loaded.
    QVERIFY2(run.exitCode == 1, qPrintable(run.output));
}

void TestLoadLimits::bulkImportRefusesEmptyEntries()
{
    DataStore store;
    QJsonArray entries;
    for (int i = 0; i < 65; ++i)
        entries.append(i);
    const BulkImportResult bookings = JsonPersistence::bulkImportBookings(store, entries, false);
    QCOMPARE(bookings.invalid, 65);
    QCOMPARE(bookings.imported, 0);
    QCOMPARE(bookings.messages,
             QStringList{QStringLiteral("Die Anfrage enthält 65 Einträge ohne Inhalt und wird nicht importiert.")});
    const BulkImportResult guests = store.guestService().bulkImportGuests(entries, false);
    QCOMPARE(guests.invalid, 65);
    QCOMPARE(guests.errorCounts.value(QStringLiteral("too_many_empty_entries")), 65);
    QCOMPARE(guests.messages.size(), 1);

    // A few stay a matter of each entry.
    entries.removeLast();
    const BulkImportResult few = JsonPersistence::bulkImportBookings(store, entries, false);
    QCOMPARE(few.invalid, 64);
    QCOMPARE(few.errorCounts.value(QStringLiteral("unknown_guest")), 64);
}

QUELMONT_TEST_GUILESS_MAIN(TestLoadLimits)
#include "TestLoadLimits.moc"
