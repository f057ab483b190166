// The German reasons of failed file operations: by system error number,
// and recognised from real failures of files.

#include "foundation/atomicfile.h"
#include "foundation/fileerrortext.h"
#include "support/testmain.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class TestFileErrorText : public QObject
{
    Q_OBJECT

private slots:
    void textForEachCause_data();
    void textForEachCause();
    void realFailuresAreRecognised_data();
    void realFailuresAreRecognised();
};

void TestFileErrorText::textForEachCause_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("read-only") << EROFS << QStringLiteral("Der Datenträger ist schreibgeschützt");
    QTest::newRow("permission") << EACCES << QStringLiteral("Keine Berechtigung für diesen Zugriff");
    QTest::newRow("not permitted") << EPERM << QStringLiteral("Keine Berechtigung für diesen Zugriff");
    QTest::newRow("missing folder") << ENOENT << QStringLiteral("Der Ordner oder die Datei ist nicht vorhanden");
    QTest::newRow("file as folder") << ENOTDIR << QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    QTest::newRow("full disk") << ENOSPC << QStringLiteral("Nicht genug Speicherplatz auf dem Datenträger");
    QTest::newRow("quota") << EDQUOT
                           << QStringLiteral("Nicht genug Speicherplatz: das Speicherkontingent ist erschöpft");
    QTest::newRow("size limit") << EFBIG << QStringLiteral("Die Datei überschreitet die erlaubte Dateigröße");
    QTest::newRow("input/output") << EIO << QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    // A cause without words of its own is named by its number.
    QTest::newRow("other") << EDOM << QStringLiteral("Systemfehler %1 (").arg(EDOM);
    QTest::newRow("none") << 0 << QString();
}

void TestFileErrorText::textForEachCause()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    const QString text = FileErrorText::forCode(code);
    QVERIFY2(expected.endsWith(QLatin1Char('(')) ? text.startsWith(expected) : text == expected, qPrintable(text));
    // The writer's public name for it says the same.
    QCOMPARE(AtomicFile::systemErrorText(code), text);
}

void TestFileErrorText::realFailuresAreRecognised_data()
{
    QTest::addColumn<QString>("relativePath"); // in a folder holding the file "plain" and the folder "sub"
    QTest::addColumn<bool>("forWriting");
    QTest::addColumn<bool>("throughTheWriter"); // the writer makes missing folders
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing folder") << "missing/data.json" << true << false
                                    << QStringLiteral("Der Ordner oder die Datei ist nicht vorhanden");
    QTest::newRow("missing file") << "absent.json" << false << false
                                  << QStringLiteral("Der Ordner oder die Datei ist nicht vorhanden");
    QTest::newRow("file as folder") << "plain/data.json" << true << true
                                    << QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    QTest::newRow("folder as file") << "sub" << true << true << QStringLiteral("Das Ziel ist ein Ordner");
}

void TestFileErrorText::realFailuresAreRecognised()
{
    // Recognised from the device alone, as callers see it long after errno
    // was overwritten.
    QFETCH(QString, relativePath);
    QFETCH(bool, forWriting);
    QFETCH(bool, throughTheWriter);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    QFile file(dir.filePath(relativePath));
    QVERIFY(!file.open(forWriting ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    errno = 0;
    QCOMPARE(FileErrorText::of(file), expected);

    // The writer of every save names the same cause.
    if (throughTheWriter) {
        QString error;
        QVERIFY(!AtomicFile::write(dir.filePath(relativePath), "x", &error));
        QVERIFY2(error.endsWith(QLatin1Char('(') + expected + QLatin1Char(')')), qPrintable(error));
    }
}

QUELMONT_TEST_GUILESS_MAIN(TestFileErrorText)
#include "TestFileErrorText.moc"
