// The restore check takes a data file in either form and refuses, with the
// reason, one whose record lists are made of entries without content.

#include "backup/datafilecheck.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Writes each row's text to a temporary file, plain or compressed, and compares the verdict and
// message of DataFileCheck::isDataFile with what the row expects. The data slot supplies the rows
// and the other slot runs once for each of them.
class TestDataFileCheck : public QObject
{
    Q_OBJECT

private slots:
    void judgesBothForms_data();
    void judgesBothForms();
};

void TestDataFileCheck::judgesBothForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QString>("reason"); // empty: taken

    const QByteArray rooms = "{\"rooms\":[{\"name\":\"101\"}]}";
    QByteArray empties = "{\"bookings\":[0";
    // The literal already opens with one 0 and the repeat adds 100000 more, which gives the 100001
    // entries named in the refusal.
    empties += QByteArray(",0").repeated(100000) + "]}";
    const QString refused = QStringLiteral("Die Datei enthält 100001 Einträge ohne Inhalt");
    QTest::newRow("plain") << rooms << false << QString();
    QTest::newRow("compressed") << rooms << true << QString();
    QTest::newRow("plain, empty entries") << empties << false << refused;
    QTest::newRow("compressed, empty entries") << empties << true << refused;
    QTest::newRow("not a data file") << QByteArray("Bestand") << false << QStringLiteral("JSON-Fehler");
}

void TestDataFileCheck::judgesBothForms()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, compressed);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("restored.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(compressed ? qCompress(text, 9) : text);
    // Closing flushes the buffered bytes, so the check reads the complete file.
    file.close();

    QString why;
    QCOMPARE(DataFileCheck::isDataFile(path, &why), reason.isEmpty());
    // An empty reason is a prefix of any text, so accepted rows rest on the comparison above.
    QVERIFY2(why.startsWith(reason), qPrintable(why));
}

QUELMONT_TEST_GUILESS_MAIN(TestDataFileCheck)
#include "TestDataFileCheck.moc"
