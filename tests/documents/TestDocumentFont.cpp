#include "documents/documentfont.h"
#include "documents/documentprinter.h"
#include "support/testmain.h"

#include "pdftools.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

// The faces documents are set in: every stored family name becomes a face
// the scripts install, that face is what the text layout really uses, and
// it is what a PDF carries. Without fonts-liberation2 this fails.
class TestDocumentFont : public QObject
{
    Q_OBJECT

private slots:
    void storedNamesUseInstalledFaces_data();
    void storedNamesUseInstalledFaces();
};

void TestDocumentFont::storedNamesUseInstalledFaces_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("embedded"); // regular face as pdffonts names it
    const QString sans = QStringLiteral("'Liberation Sans', sans-serif");
    const QString serif = QStringLiteral("'Liberation Serif', serif");
    // The print page's choices, the default first.
    QTest::newRow("Arial") << "Arial" << "Liberation Sans" << sans << "LiberationSans";
    QTest::newRow("Helvetica") << "Helvetica" << "Liberation Sans" << sans << "LiberationSans";
    QTest::newRow("Verdana") << "Verdana" << "Liberation Sans" << sans << "LiberationSans";
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif" << serif << "LiberationSerif";
    QTest::newRow("Georgia") << "Georgia" << "Liberation Serif" << serif << "LiberationSerif";
    // What a design file or an older version may hold.
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono" << "'Liberation Mono', monospace"
                                 << "LiberationMono";
    QTest::newRow("Sans Serif is no serif") << "Sans Serif" << "Liberation Sans" << sans << "LiberationSans";
    QTest::newRow("lower case, blanks") << " times new roman " << "Liberation Serif" << serif << "LiberationSerif";
    QTest::newRow("not installed anywhere") << "Frutiger" << "Liberation Sans" << sans << "LiberationSans";
    QTest::newRow("empty") << "" << "Liberation Sans" << sans << "LiberationSans";
    QTest::newRow("style sheet break-out") << "Arial; } p { color: red" << "Liberation Sans" << sans
                                           << "LiberationSans";
}

void TestDocumentFont::storedNamesUseInstalledFaces()
{
    QFETCH(QString, stored);
    QFETCH(QString, family);
    QFETCH(QString, css);
    QFETCH(QString, embedded);
    QCOMPARE(DocumentFont::family(stored), family);
    QCOMPARE(DocumentFont::css(stored), css);

    // Installed, and taken as it is: no substitute stands in for it.
    QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family + " is not installed"));
    const QFont font = DocumentFont::font(stored, 12.0);
    QCOMPARE(QFontInfo(font).family(), family);
    QCOMPARE(font.pointSizeF(), 12.0);

    // A page in that family carries that face, and nothing else.
    PDFTOOLS_REQUIRE("pdffonts");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("face.pdf"));
    const QString html = QStringLiteral("<html><body style=\"font-family: %1\"><p>Rechnung Nr. 7</p>"
                                        "<p><b>Summe: 250,00 €</b></p></body></html>")
                             .arg(css);
    QVERIFY(DocumentPrinter().writePdf(html, pdf));
    QCOMPARE(PdfTools::fonts(pdf), (QStringList{embedded, embedded + QStringLiteral("-Bold")}));
}

QUELMONT_TEST_MAIN(TestDocumentFont)
#include "TestDocumentFont.moc"
