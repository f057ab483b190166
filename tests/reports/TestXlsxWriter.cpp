/*
 * Writes small workbooks with XlsxWriter into temporary directories and lets outside programs
 * judge them. The tests share one example workbook from sample(), and openpyxl() runs a Python
 * script on a saved file and returns what it printed, which is split into lines and compared with
 * a fixed list. A missing python3 or soffice fails the test, because OutsideTools::run() then
 * leaves ok false. One test puts the whole process under a German decimal comma, and another
 * writes to paths that cannot take a file.
 */
#include "reports/xlsxwriter.h"
#include "support/testmain.h"

#include "germanlocale.h"
#include "outsidetools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <limits>
#include <thread>

// The workbook as openpyxl and LibreOffice read it: typed cells, bold
// header, dates, cleaned texts and sheet names, and failures that keep
// the old file.
class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with cleaning() by the _data suffix and runs that slot once per row.
    // openpyxl() and sample() are no slots, so they are not run as tests.
    void cleaning_data();
    void cleaning();
    void openpyxlReadsTypedCells();
    void awkwardInputStillLoads();
    void validUnderAGermanLocale();
    void libreOfficeConvertsIt();
    void failuresReportAndKeepTheOldFile();

private:
    static QString openpyxl(const QString &path, const QString &body, bool *ok);
    static XlsxWriter sample();
};

void TestXlsxWriter::cleaning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clean");
    QTest::newRow("empty") << QString() << QStringLiteral("Tabelle1");
    // Each of the seven forbidden characters becomes an underscore of its own, so the neighbours
    // "]:" turn into two and the length stays the same.
    QTest::newRow("forbidden") << QStringLiteral("a[b]:c*d?e/f\\g") << QStringLiteral("a_b__c_d_e_f_g");
    // Excel takes at most 31 characters in a sheet name, so 40 are cut to 31.
    QTest::newRow("long") << QStringLiteral("x").repeated(40) << QStringLiteral("x").repeated(31);
    QTest::newRow("apostrophes") << QStringLiteral("'Umsatz'") << QStringLiteral("_Umsatz_");
}

void TestXlsxWriter::cleaning()
{
    QFETCH(QString, name);
    QFETCH(QString, clean);
    QCOMPARE(XlsxWriter::cleanSheetName(name), clean);
}

// The body runs after wb and ws are set and reports through print(). On failure the returned text
// also holds Python's error output, which the callers show as the failure message.
QString TestXlsxWriter::openpyxl(const QString &path, const QString &body, bool *ok)
{
    const QString script = QStringLiteral("import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n"
                                          "ws = wb.active\n")
                           + body;
    // With -c the script's own argv[0] is "-c", so the path arrives as sys.argv[1]. Trimming drops
    // the newline of the last print, which would otherwise add an empty entry when the text is
    // split.
    return OutsideTools::run(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, ok).trimmed();
}

// The two rows put different types in the same column: 2.456 and the integer 3, a QDate and a
// QDateTime, an empty QVariant and a bool. The tests name these cells as B2, B3, C2, C3, D2 and
// D3, so a change of order here breaks them.
XlsxWriter TestXlsxWriter::sample()
{
    XlsxWriter writer;
    writer.setSheetName(QStringLiteral("Umsatz-Report"));
    writer.setHeaders({QStringLiteral("Name"), QStringLiteral("Betrag"), QStringLiteral("Datum"),
                       QStringLiteral("Leer")});
    writer.addRow({QStringLiteral("A & <B>"), 2.456, QDate(2024, 1, 1), QVariant()});
    writer.addRow({QStringLiteral("A & <B>"), 3, QDateTime(QDate(2024, 1, 1), QTime(18, 0)), true});
    return writer;
}

void TestXlsxWriter::openpyxlReadsTypedCells()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    QString error;
    QVERIFY2(sample().write(path, &error), qPrintable(error));
    bool ok = false;
    // Row 1 holds the headers, so the data starts in row 2. The value 2.456 is expected as the
    // number 2.46, the time 18:00 must not move the date, and the bool comes back as the text
    // "true", since a Python bool would print as True.
    const QString out = openpyxl(
        path,
        QStringLiteral("print(ws.title)\n"
                       "print([c.value for c in ws[1]], all(c.font.b for c in ws[1]))\n"
                       "b2, c2 = ws['B2'], ws['C2']\n"
                       "print(repr(ws['A2'].value), b2.data_type, b2.value, repr(ws['B3'].value), ws['B3'].data_type)\n"
                       "print(c2.is_date, c2.number_format, c2.value.date(), ws['C3'].value.date())\n"
                       "print(ws['D2'].value, ws['D3'].value, ws['A2'].font.b)\n"),
        &ok);
    QVERIFY2(ok, qPrintable(out));
    QCOMPARE(out.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Umsatz-Report"), QStringLiteral("['Name', 'Betrag', 'Datum', 'Leer'] True"),
                          QStringLiteral("'A & <B>' n 2.46 3 n"),
                          QStringLiteral("True mm-dd-yy 2024-01-01 2024-01-01"),
                          QStringLiteral("None true False")}));

    // The serial itself, as stored: 45292 for 1 January 2024.
    QCOMPARE(XlsxWriter::dateSerial(QDate(2024, 1, 1)), 45292);
}

// A number formatted with the process locale would be written as "2,46", which is not valid in the
// sheet's XML. The test therefore writes under the comma locale, both on this thread and on
// another one.
void TestXlsxWriter::validUnderAGermanLocale()
{
    const GermanNumbers german;
    // Without this check a failed setlocale() would leave the decimal point in place, and the test
    // would pass without proving anything.
    QVERIFY2(german.active(), "de_DE.UTF-8 could not be set: localedef did not make the test locale");
    QTemporaryDir dir;
    const QString here = dir.filePath(QStringLiteral("here.xlsx"));
    const QString pooled = dir.filePath(QStringLiteral("pooled.xlsx"));
    QString error;
    QVERIFY2(sample().write(here, &error), qPrintable(error));
    // Reports are written on pool threads as well.
    bool pooledOk = false;
    // setlocale() applies to the whole process, so the new thread starts with the comma too. The
    // immediate join() keeps the captured locals alive and lets only one thread use error at a
    // time.
    std::thread([&] { pooledOk = sample().write(pooled, &error); }).join();
    QVERIFY2(pooledOk, qPrintable(error));
    // The thread's own numbers are back as they were.
    char probe[8];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    QCOMPARE(QByteArray(probe), QByteArray("0,5"));

    for (const QString &path : {here, pooled}) {
        bool ok = false;
        // setlocale() with an empty name takes the locale from LC_ALL, so the first line proves
        // that Python runs under the German one as well. The second looks at the raw XML: the
        // margin is written as 0.7, and no comma occurs in the pageMargins element.
        const QString out = openpyxl(
            path,
            QStringLiteral("import zipfile, locale\n"
                           "print(locale.setlocale(locale.LC_NUMERIC, ''))\n"
                           "sheet = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                           "print('left=\"0.7\"' in sheet, ',' in sheet.split('<pageMargins')[1].split('/>')[0])\n"
                           "b2, c2 = ws['B2'], ws['C2']\n"
                           "print(b2.data_type, b2.value, ws['B3'].value, c2.is_date, c2.value.date())\n"),
            &ok);
        QVERIFY2(ok, qPrintable(out));
        QCOMPARE(out.split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("de_DE.UTF-8"), QStringLiteral("True False"),
                              QStringLiteral("n 2.46 3 True 2024-01-01")}));
    }
}

void TestXlsxWriter::awkwardInputStillLoads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("awkward.xlsx"));
    XlsxWriter writer;
    // "Jan:Feb" and 40 times y make 47 characters; cleaned and cut to 31 they leave "Jan_Feb" and
    // 24 times y.
    writer.setSheetName(QStringLiteral("Jan:Feb") + QStringLiteral("y").repeated(40));
    writer.setHeaders({QStringLiteral("a\u0001b")});
    // XML 1.0 forbids control characters such as U+0001 and U+0008 but allows the tab, so only the
    // tab survives. NaN and the infinities have no number form in a cell and must come back empty,
    // without shifting 1.5 out of the fifth column.
    writer.addRow({QStringLiteral("x\u0001\u0008y\tz"), std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1.5});
    QString error;
    QVERIFY2(writer.write(path, &error), qPrintable(error));
    bool ok = false;
    const QString out = openpyxl(path,
                                 QStringLiteral("print(ws.title)\nprint([c.value for c in ws[1]])\n"
                                                "print([c.value for c in ws[2]])\n"),
                                 &ok);
    QVERIFY2(ok, qPrintable(out));
    // openpyxl pads a row to the widest one, so the single header is followed by four None.
    QCOMPARE(out.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Jan_Feb") + QStringLiteral("y").repeated(24), QStringLiteral("['ab', None, None, None, None]"),
                          QStringLiteral("['xy\\tz', None, None, None, 1.5]")}));
}

void TestXlsxWriter::libreOfficeConvertsIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lo.xlsx"));
    QVERIFY(sample().write(path));
    bool ok = false;
    // A profile of its own inside the temporary directory keeps the conversion apart from a
    // LibreOffice that is already running and from the user's settings.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    const QString out = OutsideTools::run(QStringLiteral("soffice"),
                                          {QStringLiteral("-env:UserInstallation=") + profile,
                                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                           QStringLiteral("--outdir"), dir.path(), path},
                                          &ok, 180000);
    QVERIFY2(ok, qPrintable(out));
    // LibreOffice names the result after the input, so lo.xlsx becomes lo.csv in the output
    // directory.
    QFile csv(dir.filePath(QStringLiteral("lo.csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(out));
    const QStringList lines = QString::fromUtf8(csv.readAll()).remove(QLatin1Char('"')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).trimmed(), QStringLiteral("Name,Betrag,Datum,Leer"));
    // The check stops before the date, whose text depends on how LibreOffice displays it.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("A & <B>,2.46,")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).trimmed().endsWith(QStringLiteral("true")), qPrintable(lines.at(2)));
}

void TestXlsxWriter::failuresReportAndKeepTheOldFile()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!sample().write(dir.filePath(QStringLiteral("nowhere/t.xlsx")), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Datei konnte nicht erstellt werden: ")), qPrintable(error));

    // A target that cannot be replaced keeps its content; no temporary
    // file is left behind.
    const QString busy = dir.filePath(QStringLiteral("busy.xlsx"));
    // mkpath() makes busy.xlsx a directory with a subdirectory in it, and a file cannot be moved
    // over a directory that is not empty.
    QVERIFY(QDir().mkpath(busy + QStringLiteral("/inside")));
    // Otherwise the message of the first failure would satisfy the isEmpty() check below.
    error.clear();
    QVERIFY(!sample().write(busy, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(busy + QStringLiteral("/inside")).isDir());
    // QDir::Files leaves out the busy.xlsx directory itself, so the expected list is empty;
    // QDir::Hidden also catches a temporary file whose name starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // Without headers or rows the workbook is still one a reader opens.
    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    QVERIFY(XlsxWriter().write(empty));
    bool ok = false;
    const QString out = openpyxl(empty, QStringLiteral("print(ws.title, ws.max_row)\n"), &ok);
    QVERIFY2(ok, qPrintable(out));
    // openpyxl reports one row even for a sheet without cells.
    QCOMPARE(out, QStringLiteral("Tabelle1 1"));
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it, or
// the meta-object code would be missing at link time.
QUELMONT_TEST_GUILESS_MAIN(TestXlsxWriter)
#include "TestXlsxWriter.moc"
