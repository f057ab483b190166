/*
 * Pins down how little JsonStorage does by itself: load() fails for each kind of input tried here,
 * with a message that fits the cause, and save() refuses without writing. Only the choice by file
 * extension gives a positive answer. Each test makes its own storage, so none depends on another.
 */
#include "storage/jsonstorage.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestJsonStorage : public QObject
{
    Q_OBJECT

private slots:
    void loadNeverSucceeds_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << "Datei konnte nicht geöffnet werden: ";
        // The text is valid JSON but not an object, so the parser's own words for success end up
        // in the message.
        QTest::newRow("array") << QByteArray("[1, 2]") << "JSON-Fehler: no error occurred";
        QTest::newRow("truncated") << QByteArray("{\"rooms\": [") << "JSON-Fehler: ";
        QTest::newRow("object") << QByteArray("{\"rooms\": []}")
                                << "JsonStorage::load() wird nicht direkt verwendet — DataStore nutzt "
                                   "loadFromJson() intern.";
    }
    void loadNeverSucceeds()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.json"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed when this block ends, so load() finds the bytes on disk.
            file.write(content);
        }
        JsonStorage storage;
        QString error;
        QVERIFY(!storage.load(path, error));
        // Only the start is compared, because the parser's wording or the path may follow.
        QVERIFY2(error.startsWith(message), qPrintable(error));
        if (content.isEmpty())
            QCOMPARE(error, message + path);
        QVERIFY(storage.rooms().isEmpty());
        QCOMPARE(storage.nextId(), 1);
    }

    void saveWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.json"));
        JsonStorage storage;
        // A marker that shows save() returns false without touching the message.
        QString error = QStringLiteral("unchanged");
        QVERIFY(!storage.save(path, error));
        QCOMPARE(error, QStringLiteral("unchanged"));
        QVERIFY(!QFile::exists(path));
    }

    void canHandle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("handled");
        QTest::newRow("JSON") << "a.JSON" << true;
        QTest::newRow("VZIP") << "a.VZIP" << true;
        QTest::newRow("sqlite3") << "a.sqlite3" << false;
        // Only the last extension counts, and the upper-case rows show that letter case does not.
        QTest::newRow("json.tmp") << "a.json.tmp" << false;
    }
    void canHandle()
    {
        QFETCH(QString, path);
        QFETCH(bool, handled);
        JsonStorage storage;
        QCOMPARE(storage.canHandle(path), handled);
        QCOMPARE(storage.defaultExtension(), QStringLiteral(".json"));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestJsonStorage)
#include "TestJsonStorage.moc"
