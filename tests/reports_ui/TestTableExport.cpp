/*
 * Checks how shown table texts become typed workbook cells, in two steps. The first test feeds
 * single texts to the conversion and compares the resulting values; the second exports a whole
 * table under a German locale and has Python's openpyxl read the file back. A decimal comma
 * slipping into the stored numbers would show up there.
 */
#include "reports_ui/tableexport.h"
#include "support/testmain.h"

#include "../reports/germanlocale.h"
#include "../reports/outsidetools.h"

#include <QApplication>
#include <QDate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// A report table as a workbook: amounts, percentages and days as the
// numbers and dates they show, under any locale.
class TestTableExport : public QObject
{
    Q_OBJECT

private slots:
    void cellValue_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("value");
        // The point groups thousands and the comma marks the decimals, so the text becomes 1234.5.
        QTest::newRow("amount") << QStringLiteral("1.234,50 €") << QVariant(1234.5);
        QTest::newRow("negative amount") << QStringLiteral("-12,00 €") << QVariant(-12.0);
        // A percentage keeps the figure it shows: 19.0, not 0.19.
        QTest::newRow("percent") << QStringLiteral("19,0 %") << QVariant(19.0);
        QTest::newRow("count") << QStringLiteral("12") << QVariant(12.0);
        // Without a comma, the point followed by two digits is a decimal point and not a thousands
        // mark.
        QTest::newRow("point form") << QStringLiteral("80.65") << QVariant(80.65);
        QTest::newRow("day") << QStringLiteral("01.06.2025") << QVariant(QDate(2025, 6, 1));
        // It has the form of a date but is not in the calendar, so it stays text.
        QTest::newRow("no such day") << QStringLiteral("31.02.2025") << QVariant(QStringLiteral("31.02.2025"));
        // As a number it would lose its leading zero.
        QTest::newRow("postal code") << QStringLiteral("01234") << QVariant(QStringLiteral("01234"));
        QTest::newRow("text") << QStringLiteral("März 2025") << QVariant(QStringLiteral("März 2025"));
        // Blanks alone give an invalid QVariant, not an empty text.
        QTest::newRow("empty") << QStringLiteral("  ") << QVariant();
    }
    void cellValue()
    {
        QFETCH(QString, shown);
        QFETCH(QVariant, value);
        QCOMPARE(TableExport::cellValue(shown), value);
    }

    void workbookHoldsNumbersUnderAGermanLocale()
    {
        // Kept as a named object so that it lives until the export is done. The check below stops
        // the test if the locale is not in force, since the export would then prove nothing about
        // it.
        const GermanNumbers german;
        QVERIFY2(german.active(), "de_DE.UTF-8 could not be set: localedef did not make the test locale");
        QTableWidget table(1, 4);
        table.setHorizontalHeaderLabels({QStringLiteral("Periode"), QStringLiteral("Umsatz"),
                                         QStringLiteral("Belegung"), QStringLiteral("Anreise")});
        const QStringList cells = {QStringLiteral("Juni 2025"), QStringLiteral("304,50 €"),
                                   QStringLiteral("80,6 %"), QStringLiteral("01.06.2025")};
        for (int c = 0; c < cells.size(); ++c)
            table.setItem(0, c, new QTableWidgetItem(cells.at(c)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        QString error;
        QVERIFY2(TableExport::exportTable(table.model(), QStringLiteral("Umsatz"), path, &error), qPrintable(error));

        bool ok = false;
        // Row 2 is the first data row, below the headings. The data types "s" and "n" tell text
        // from number, and is_date shows that the day was stored as a date.
        const QString out = OutsideTools::run(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "a, b, c, d = ws[2]\n"
                            "print(a.data_type, a.value, b.data_type, b.value, c.value, d.is_date, d.value.date())"),
             path},
            &ok);
        QVERIFY2(ok, qPrintable(out));
        QCOMPARE(out.trimmed(), QStringLiteral("s Juni 2025 n 304.5 80.6 True 2025-06-01"));
    }
};

QUELMONT_TEST_MAIN(TestTableExport)
#include "TestTableExport.moc"
