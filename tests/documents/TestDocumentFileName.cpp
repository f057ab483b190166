/*
 * Checks how DocumentFileName::pdf joins a prefix and a document number into a PDF file name, with
 * pdf_data supplying the rows that pdf compares one by one.
 */
#include "documents/documentfilename.h"
#include "support/testmain.h"

#include <QTest>

class TestDocumentFileName : public QObject
{
    Q_OBJECT

private slots:
    void pdf_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "RE-2026-0042" << "Rechnung_RE-2026-0042.pdf";
        // A save dialog would take "Rechnung_1/" for a folder and offer "2026.pdf".
        QTest::newRow("slash of a yearly count") << "1/2026" << "Rechnung_1_2026.pdf";
        // Only the two backslashes turn into underscores. The dots stay, harmless once no
        // separator is left around them.
        QTest::newRow("backslash and parent folder") << "..\\..\\x" << "Rechnung_.._.._x.pdf";
        QTest::newRow("control character") << QStringLiteral("7\n8") << "Rechnung_7_8.pdf";
    }
    void pdf()
    {
        QFETCH(QString, number);
        QFETCH(QString, expected);
        QCOMPARE(DocumentFileName::pdf(QStringLiteral("Rechnung"), number), expected);
    }
};

QUELMONT_TEST_APPLESS_MAIN(TestDocumentFileName)
#include "TestDocumentFileName.moc"
