/*
 * Checks the text that ReportCsv builds from records and the file it writes. Cells are first
 * formatted by kind, as text, decimal or integer, then joined into records and either read back
 * from memory or written to a path. A table covers the quoting of single cells, Python's csv
 * module reads a whole file as an independent judge, and the last test makes the write fail on
 * purpose.
 */
#include "reports/reportcsv.h"
#include "support/testmain.h"

#include "outsidetools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Report CSV: quoting, the formula guard, decimal comma, line ends and the
// write through a temporary file; python3's csv module reads it back.
class TestReportCsv : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void pythonReadsTheFile();
    void failedWriteKeepsTheOldFile();
};

void TestReportCsv::fields_data()
{
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain text") << false << QStringLiteral("Zimmer 1") << QStringLiteral("Zimmer 1");
    QTest::newRow("separator") << false << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
    // The inner quote is doubled and the whole cell quoted, because a lone quote would end the
    // cell early for a reader.
    QTest::newRow("quote") << false << QStringLiteral("5\" TV") << QStringLiteral("\"5\"\" TV\"");
    QTest::newRow("line break") << false << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    QTest::newRow("formula =") << false << QStringLiteral("=1+1") << QStringLiteral("'=1+1");
    QTest::newRow("formula @") << false << QStringLiteral("@SUM") << QStringLiteral("'@SUM");
    QTest::newRow("formula -") << false << QStringLiteral("-Rabatt") << QStringLiteral("'-Rabatt");
    // A leading plus gets no apostrophe, unlike the three signs before it.
    QTest::newRow("formula +") << false << QStringLiteral("+49") << QStringLiteral("+49");
    // Formatted as a number, so its minus must stay bare; the same sign at the start of a text
    // gets the guard.
    QTest::newRow("negative number") << true << QStringLiteral("-12.50") << QStringLiteral("-12,50");
}

void TestReportCsv::fields()
{
    QFETCH(bool, number);
    QFETCH(QString, value);
    QFETCH(QString, written);
    ReportCsv csv;
    // The second cell puts a separator and a line end behind the value, so a badly closed quote
    // would show.
    csv.addRecord({number ? ReportCsv::decimal(value.toDouble()) : ReportCsv::text(value), ReportCsv::integer(3)});
    QCOMPARE(QString::fromUtf8(csv.data()), written + QStringLiteral(";3\r\n"));
}

void TestReportCsv::pythonReadsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    ReportCsv csv;
    csv.setHeader({QStringLiteral("Zimmer"), QStringLiteral("Umsatz (€)")});
    csv.addRecord({ReportCsv::text(QStringLiteral("Suite; \"Meer\"")), ReportCsv::decimal(12.5)});
    // The line break inside the cell must come back unchanged and must not start a new record.
    csv.addRecord({ReportCsv::text(QStringLiteral("Zeile\r\nzwei")), ReportCsv::decimal(0)});
    QString error;
    QVERIFY2(csv.write(path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Opened without text mode, so the line ends arrive as the bytes on disk.
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("Zimmer;")); // no byte-order mark
    QVERIFY(bytes.contains("12,50\r\n"));

    bool ok = false;
    const QString out = OutsideTools::pythonCsv(path, QStringLiteral("print(repr(rows))"), &ok);
    QVERIFY2(ok, qPrintable(out));
    // Python keeps the cells as strings, so the decimal comma is seen as written, and repr shows
    // the line break as an escape.
    QCOMPARE(out.trimmed(), QStringLiteral("[['Zimmer', 'Umsatz (€)'], ['Suite; \"Meer\"', '12,50'], "
                                           "['Zeile\\r\\nzwei', '0,00']]"));
}

void TestReportCsv::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    QString error;
    ReportCsv csv;
    csv.addRecord({ReportCsv::text(QStringLiteral("x"))});
    // A folder in the target's place cannot be replaced; the folder stays.
    const QString busy = dir.filePath(QStringLiteral("busy.csv"));
    QVERIFY(QDir().mkpath(busy));
    error.clear();
    QVERIFY(!csv.write(busy, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(busy).isDir());
    // The filter leaves out the folder itself but includes hidden files, so a temporary file left
    // behind by the failed write would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QUELMONT_TEST_GUILESS_MAIN(TestReportCsv)
#include "TestReportCsv.moc"
