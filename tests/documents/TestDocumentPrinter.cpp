/*
 * Feeds HTML to DocumentPrinter and checks the resulting PDF from outside: the poppler tools
 * report its text, page count, paper, fonts and images, or turn pages into pictures whose pixels
 * are counted. Page set-up, RTF stripping and the letter HTML are compared directly, without a
 * PDF. Settings reach the printer through a DataStore; a printer built without one uses its
 * defaults. Tests that need an external tool ask for it through a REQUIRE macro before using it.
 */
#include "documents/documentprinter.h"
#include "documents/qrbillslip.h"
#include "model/datastore.h"
#include "model/referencerecords.h"
#include "pdftools.h"
#include "qrtools.h"
#include "sampleinvoice.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only if every byte was accepted, so a short write counts as a failure too. The file is
// closed when the local QFile goes out of scope, before the caller hands the path to a tool.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Encodes the picture as PNG in memory and puts it into the URL itself, so the HTML needs no file
// to show it. Base64 is plain ASCII, which makes the Latin-1 conversion lossless.
QString pngDataUrl(const QColor &color)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Smallest x of any word pdftotext places on the first page, in points.
double leftmostWord(const QString &pdfPath)
{
    const QString html = QString::fromUtf8(
        PdfTools::run("pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), pdfPath, QStringLiteral("-")}));
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\""));
    // Larger than any real position. If no word matches, it is returned unchanged and fails the
    // caller's upper bound, so an empty page cannot pass as a wide margin.
    double left = 1e9;
    auto it = word.globalMatch(html);
    while (it.hasNext())
        left = std::min(left, it.next().captured(1).toDouble());
    return left;
}

} // namespace

// HTML to PDF pages: page set-up, page numbers, paper colours, embedded
// images only, failed writes, the letter page. PDFs are read back with
// poppler.
class TestDocumentPrinter : public QObject
{
    Q_OBJECT

private slots:
    void pageSetup_data();
    void pageSetup();
    void marginsReachThePage();
    void renderedInvoiceReadByPoppler();
    void pageNumberLine_data();
    void pageNumberLine();
    void paperColoursWhateverTheWindowTheme();
    void tableRowsStayWhole();
    void rowTallerThanAPageIsCut();
    void qrBillSlipAtTheFootOfTheLastPage_data();
    void qrBillSlipAtTheFootOfTheLastPage();
    void onlyEmbeddedImagesAreLoaded();
    void writePdf();
    void rtfToPlainText_data();
    void rtfToPlainText();
    void letterPage();

private:
    // Shared by the test functions, which keep apart by using different file names. The folder
    // goes away with the test object.
    QTemporaryDir m_dir;
};

void TestDocumentPrinter::pageSetup_data()
{
    // When false, the printer gets a null store and the settings of the row must have no effect.
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<QVariantMap>("print");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<int>("paper");
    const QMarginsF standard(15, 15, 15, 15);
    const int a4 = QPageSize::A4;
    // The 30 mm in this row must be ignored: without a store the margin stays at 15 mm.
    QTest::newRow("no store") << false << QVariantMap{{"margin", 30}} << standard << a4;
    QTest::newRow("empty settings") << true << QVariantMap() << standard << a4;
    // Per-side keys are written by nothing; the page's one margin holds.
    QTest::newRow("per-side keys not read") << true << QVariantMap{{"marginLeft", 20}} << standard << a4;
    QTest::newRow("one margin, all sides") << true << QVariantMap{{"margin", 30}} << QMarginsF(30, 30, 30, 30) << a4;
    QTest::newRow("half millimetres") << true << QVariantMap{{"margin", 13.5}} << QMarginsF(13.5, 13.5, 13.5, 13.5)
                                      << a4;
    // Text that is no number falls back to the standard 15 mm, while numbers out of range are
    // clamped to 0 to 100 mm: 5000 becomes 100 and -4 becomes 0.
    QTest::newRow("no number") << true << QVariantMap{{"margin", "breit"}} << standard << a4;
    QTest::newRow("beyond the paper") << true << QVariantMap{{"margin", 5000}} << QMarginsF(100, 100, 100, 100) << a4;
    QTest::newRow("below nothing") << true << QVariantMap{{"margin", -4}} << QMarginsF(0, 0, 0, 0) << a4;
    QTest::newRow("A5") << true << QVariantMap{{"paper_size", "A5"}} << standard << int(QPageSize::A5);
    QTest::newRow("Letter") << true << QVariantMap{{"paper_size", "Letter"}, {"margin", 20}}
                            << QMarginsF(20, 20, 20, 20) << int(QPageSize::Letter);
    // Paper names are matched by exact case, so "a5" falls back to A4 where "A5" is taken.
    QTest::newRow("lower case is no paper name") << true << QVariantMap{{"paper_size", "a5"}} << standard << a4;
}

void TestDocumentPrinter::pageSetup()
{
    QFETCH(bool, withStore);
    QFETCH(QVariantMap, print);
    QFETCH(QMarginsF, margins);
    QFETCH(int, paper);
    DataStore store;
    store.setSettings(ModelData::PrintSettings, print);
    // The store is filled in every row; only the pointer passed here decides whether the printer
    // can see it.
    const DocumentPrinter printer(withStore ? &store : nullptr);
    QCOMPARE(printer.pageSize(), QPageSize::PageSizeId(paper));
    QCOMPARE(printer.orientation(), QPageLayout::Portrait);
    QCOMPARE(printer.margins(), margins);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::PageSizeId(paper));
}

void TestDocumentPrinter::marginsReachThePage()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdfinfo");
    DataStore store;
    store.setSettings(ModelData::PrintSettings, {{"margin", 40}, {"paper_size", "A5"}});
    const QString path = m_dir.filePath(QStringLiteral("margin.pdf"));
    QString error;
    QVERIFY2(DocumentPrinter(&store).writePdf(QStringLiteral("<p>Links</p>"), path, &error), qPrintable(error));
    const double left = leftmostWord(path);
    // Millimetres to points, 72 to the inch: 40 / 25.4 * 72 is about 113.4. The first word may
    // start up to 12 points further right, which leaves room for the offsets of the layout but not
    // for a margin applied twice.
    const double fortyMm = 40.0 / 25.4 * 72.0;
    QVERIFY2(left >= fortyMm && left < fortyMm + 12.0, qPrintable(QString::number(left)));
    const QString pageSize = PdfTools::info(path, QStringLiteral("Page size"));
    QVERIFY2(pageSize.contains(QStringLiteral("(A5)")), qPrintable(pageSize));
}

void TestDocumentPrinter::renderedInvoiceReadByPoppler()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdfinfo");
    Guest guest;
    // A name that looks like a tag. It has to come out of the PDF as the same visible text, which
    // shows that it was escaped on its way into the HTML.
    guest.first_name = QStringLiteral("<img src=x>");
    guest.last_name = QStringLiteral("Müller & Söhne");
    guest.street = QStringLiteral("Hauptstraße 5");
    // 34 lines of 10,00 € give the 340,00 € total expected below and are enough to need a second
    // page.
    SampleInvoiceDocument doc(StyleDefaults(), SampleInvoiceDocument::invoiceWithLines(34), guest);
    doc.setPlaceholder(QStringLiteral("[GUEST_NAME]"), guest.first_name);

    QString error;
    const QByteArray pdf = DocumentPrinter().renderPdf(doc.generateHtml(), &error);
    QVERIFY2(pdf.startsWith("%PDF-"), qPrintable(error));
    const QString path = m_dir.filePath(QStringLiteral("invoice.pdf"));
    QVERIFY(writeFile(path, pdf));

    QVERIFY2(PdfTools::info(path, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
             qPrintable(PdfTools::info(path, QStringLiteral("Page size"))));
    QCOMPARE(PdfTools::info(path, QStringLiteral("Pages")), QStringLiteral("2"));

    const QString all = PdfTools::text(path);
    for (const char *expected : {"RE-Nr.: 2024-0042", "Sehr geehrte/r <img src=x> Müller & Söhne,", "Hauptstraße 5",
                                 "Übernachtung 1", "Übernachtung 34", "10,00 €", "Gesamtbetrag:", "340,00 €",
                                 "Gast: <img src=x>"}) {
        QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
    }
    // The open bracket without its closing one matches both [PAGE] and [PAGES].
    QVERIFY2(!all.contains(QStringLiteral("[PAGE")), "a page-number token was printed raw");
    // A visible &lt; would mean that the name had been escaped twice.
    QVERIFY(!all.contains(QStringLiteral("&lt;")));
    QVERIFY(PdfTools::text(path, 1).contains(QStringLiteral("Seite 1 / 2")));
    QVERIFY(PdfTools::text(path, 2).contains(QStringLiteral("Seite 2 / 2")));
    // One page line on each of the two pages; a third hit would be the line of the document
    // itself, printed in addition to the drawn ones.
    QCOMPARE(all.count(QStringLiteral("Seite ")), 2);
}

void TestDocumentPrinter::pageNumberLine_data()
{
    // HTML that follows the 150 paragraphs and so ends the document.
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("line"); // %1 page, %2 pages; empty: none expected
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("footer with text and date")
        << "<div>Bankverbindung<br>Seite [PAGE] / [PAGES]<br>01.02.2024</div>" << "Seite %1 / %2"
        << QStringList{"Bankverbindung", "01.02.2024"};
    // Two paragraphs hold tokens, but only the first gives the line expected on each page. The
    // second must leave no raw token behind, and the ordinary text between the two must survive.
    QTest::newRow("own paragraph, tokens twice")
        << "<p>Blatt [PAGE] von [PAGES]</p><p>Ende</p><p>[PAGES] insgesamt</p>" << "Blatt %1 von %2"
        << QStringList{"Ende"};
    QTest::newRow("no tokens, no line") << "<p>Ende</p>" << "" << QStringList{"Ende"};
}

void TestDocumentPrinter::pageNumberLine()
{
    PDFTOOLS_REQUIRE("pdftotext");
    QFETCH(QString, tail);
    QFETCH(QString, line);
    QFETCH(QStringList, kept);
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 150; ++i)
        html += QStringLiteral("<p>Zeile %1</p>").arg(i);
    html += tail + QStringLiteral("</body></html>");

    const QString path = m_dir.filePath(QStringLiteral("numbers.pdf"));
    QString error;
    QVERIFY2(DocumentPrinter().writePdf(html, path, &error), qPrintable(error));
    const int pages = PdfTools::info(path, QStringLiteral("Pages")).toInt();
    // With a single page, the loop at the end could not tell a line repeated on each page from one
    // printed once.
    QVERIFY(pages >= 2);
    const QString all = PdfTools::text(path);
    QVERIFY(!all.contains(QStringLiteral("[PAGE")));
    for (const QString &text : kept)
        QVERIFY2(all.contains(text), qPrintable(text));
    // HTML that names no face is set in the installed document face, and
    // so are the page numbers drawn beside it.
    PDFTOOLS_REQUIRE("pdffonts");
    // The list must match exactly, so a second face, even one used only for the page numbers,
    // fails the test.
    QCOMPARE(PdfTools::fonts(path), QStringList{QStringLiteral("LiberationSans")});
    if (line.isEmpty())
        return;
    // The line is wanted on each page with that page's own number: on page 2 of 4, "Seite %1 / %2"
    // becomes "Seite 2 / 4".
    for (int page = 1; page <= pages; ++page) {
        const QString pageText = PdfTools::text(path, page);
        QVERIFY2(pageText.contains(line.arg(page).arg(pages)), qPrintable(pageText.right(200)));
    }
}

void TestDocumentPrinter::paperColoursWhateverTheWindowTheme()
{
    PDFTOOLS_REQUIRE("pdftoppm");
    // A dark window theme: light text on a dark ground.
    const QPalette saved = QGuiApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::Link, Qt::white);
    QGuiApplication::setPalette(dark);
    const QByteArray pdf = DocumentPrinter().renderPdf(
        QStringLiteral("<p style='font-size: 60pt; font-weight: bold;'>MMMM <a href='x'>MMMM</a></p>"));
    // Put back before the first check, because a failing QVERIFY leaves the function at once and
    // would hand the dark palette on to the tests that follow.
    QGuiApplication::setPalette(saved);
    QVERIFY(!pdf.isEmpty());

    const QString pdfPath = m_dir.filePath(QStringLiteral("colours.pdf"));
    QVERIFY(writeFile(pdfPath, pdf));
    const QString pngBase = m_dir.filePath(QStringLiteral("colours"));
    // At 20 dpi the 60 pt letters are still about 17 pixels high (60 / 72 * 20), so they leave
    // plenty of dark pixels while the picture stays small enough to scan quickly.
    QVERIFY(!PdfTools::run("pdftoppm", {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), pdfPath, pngBase})
                 .isNull());
    const QImage page(pngBase + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int dark_pixels = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 100)
                ++dark_pixels;
        }
    }
    // Text drawn in the white of the palette would leave next to no dark pixels on white paper.
    QVERIFY2(dark_pixels > 50, qPrintable(QString::number(dark_pixels)));
    // A spot in the bottom margin, away from the text: it is white only if the dark ground of the
    // palette was not painted.
    QCOMPARE(qGray(page.pixel(page.width() / 2, page.height() - 5)), 255);
}

void TestDocumentPrinter::tableRowsStayWhole()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdfinfo");
    // Each further paragraph above the table moves its rows a line against
    // the page edge: a row of three lines, the heading row and the first
    // row below it meet the edge in every way.
    for (int lead = 28; lead <= 36; ++lead) {
        QString html = QStringLiteral("<html><body>");
        for (int i = 0; i < lead; ++i)
            html += QStringLiteral("<p>Vorlauf %1</p>").arg(i);
        html += QStringLiteral("<table border='1' cellspacing='0' cellpadding='3' width='100%'>"
                               "<tr><th>Kopf</th><th>Wert</th></tr>");
        // A single arg() call replaces every %1, so each of the three lines and the second cell
        // carry the row number. That lets a line be traced to its row.
        for (int row = 1; row <= 30; ++row)
            html += QStringLiteral("<tr><td>Posten %1<br>zweite Zeile %1<br>dritte Zeile %1</td><td>%1</td></tr>").arg(row);
        html += QStringLiteral("</table><p>Ende</p></body></html>");
        const QString path = m_dir.filePath(QStringLiteral("rows.pdf"));
        QVERIFY(DocumentPrinter().writePdf(html, path));

        QStringList pages;
        const int count = PdfTools::info(path, QStringLiteral("Pages")).toInt();
        // simplified() turns line breaks and runs of blanks into single blanks, so the lines of a
        // row can be searched for as one string.
        for (int page = 1; page <= count; ++page)
            pages << PdfTools::text(path, page).simplified();
        // Gives the page number counted from 1, or 0 if no single page holds the whole text. A row
        // cut by a page edge is therefore reported as 0, just like a missing one.
        const auto pageOf = [&pages](const QString &text) {
            for (int i = 0; i < pages.size(); ++i) {
                if (pages.at(i).contains(text))
                    return i + 1;
            }
            return 0;
        };
        const QByteArray where = QByteArray::number(lead) + " paragraphs above";
        for (int row = 1; row <= 30; ++row) {
            const QString text = QStringLiteral("Posten %1 zweite Zeile %1 dritte Zeile %1").arg(row);
            QVERIFY2(pageOf(text) > 0, (where + ": " + text.toUtf8()).constData());
        }
        // Row 1 was found on some page by the loop above, so a missing heading, which gives 0,
        // fails here as well as one left behind on the page before.
        QVERIFY2(pageOf(QStringLiteral("Kopf")) == pageOf(QStringLiteral("Posten 1 zweite Zeile 1 ")), where.constData());
        // Nothing lost, nothing doubled.
        QCOMPARE(pages.join(QLatin1Char(' ')).count(QStringLiteral("Posten ")), 30);
        // The paragraph behind the table must follow its last row and not be lost or overtaken
        // when rows move to another page.
        QVERIFY2(pages.last().endsWith(QStringLiteral("Ende")), qPrintable(pages.last()));
    }
}

void TestDocumentPrinter::rowTallerThanAPageIsCut()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdfinfo");
    QString html = QStringLiteral("<html><body><p>Vorlauf</p><table width='100%'><tr><td>");
    for (int line = 1; line <= 200; ++line)
        html += QStringLiteral("Zeile %1<br>").arg(line);
    html += QStringLiteral("</td></tr><tr><td>Posten A<br>zweite Zeile A</td></tr></table></body></html>");
    const QString path = m_dir.filePath(QStringLiteral("tall.pdf"));
    QVERIFY(DocumentPrinter().writePdf(html, path));
    // The row starts where it stands and goes on over the pages, every
    // line in order; the row after it stays whole.
    const int pages = PdfTools::info(path, QStringLiteral("Pages")).toInt();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    // The tall row has to begin right below the first paragraph. Moving it to a fresh page would
    // not help, as it fits on none, and would leave page 1 nearly empty.
    QVERIFY(PdfTools::text(path, 1).simplified().startsWith(QStringLiteral("Vorlauf Zeile 1 Zeile 2 ")));
    QString all;
    // The blank added after each page keeps the last line of one page apart from the first line of
    // the next, and lets the search below find a number at a page end.
    for (int page = 1; page <= pages; ++page)
        all += PdfTools::text(path, page).simplified() + QLatin1Char(' ');
    qsizetype at = 0;
    for (int line = 1; line <= 200 && at >= 0; ++line) {
        // The search resumes at the previous hit, so lines out of order are not found. The blank
        // after the number keeps "Zeile 1 " from matching "Zeile 10 ".
        at = all.indexOf(QStringLiteral("Zeile %1 ").arg(line), at);
        QVERIFY2(at >= 0, qPrintable(QString::number(line)));
    }
    QVERIFY(PdfTools::text(path, pages).simplified().endsWith(QStringLiteral("Posten A zweite Zeile A")));
}

void TestDocumentPrinter::qrBillSlipAtTheFootOfTheLastPage_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("pages");
    // The slip takes the lowest 105 mm of a page. Three paragraphs leave that much free, whereas
    // 38 reach into it and push the slip to page 2; 60 already fill part of a second page and push
    // it to page 3.
    QTest::newRow("short letter: on its page") << 3 << 1;
    QTest::newRow("full page: a page of its own") << 38 << 2;
    QTest::newRow("two full pages: a third") << 60 << 3;
}

void TestDocumentPrinter::qrBillSlipAtTheFootOfTheLastPage()
{
    QFETCH(int, paragraphs);
    QFETCH(int, pages);
    PDFTOOLS_REQUIRE("pdftoppm");
    PDFTOOLS_REQUIRE("pdfinfo");
    QRTOOLS_REQUIRE();
    QrBillData bill;
    bill.iban = QStringLiteral("CH9300762011623852957");
    bill.creditor = {QStringLiteral("Hotel Bärengraben AG"), QStringLiteral("Marktgasse 12"), QStringLiteral("3011"),
                     QStringLiteral("Bern"), QStringLiteral("CH")};
    bill.amount = 380.0;
    bill.currency = QStringLiteral("CHF");
    bill.reference = QStringLiteral("RE-7");
    const QString slip = QrBillSlip::html(bill);
    // Checked first, since an empty slip would only show up later as a puzzling page count or an
    // unreadable code.
    QVERIFY(!slip.isEmpty());
    // A dark screen ground in the page itself is not printed either.
    QString html = QStringLiteral("<html><body style='background-color: #1e1e1e;'>");
    for (int i = 0; i < paragraphs; ++i)
        html += QStringLiteral("<p style='font-size: 14pt;'>Zeile %1</p>").arg(i + 1);
    // The page line comes after the slip in the HTML, yet the slip must still end up at the very
    // foot of the last page.
    html += slip + QStringLiteral("<p>Seite [PAGE] / [PAGES]</p></body></html>");

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("slip.pdf"));
    QVERIFY(DocumentPrinter().writePdf(html, pdf));
    QCOMPARE(PdfTools::info(pdf, QStringLiteral("Pages")).toInt(), pages);
    QVERIFY(PdfTools::text(pdf, pages).contains(QStringLiteral("Seite %1 / %1").arg(pages)));
    // Only the lowest 110 mm of the last page (A4, 3508 pixels high at
    // 300 dpi) are rendered: the slip and a strip above it.
    const auto px = [](double mm) { return int(std::lround(mm * 300 / 25.4)); };
    // 110 mm at 300 dpi are 1299 pixels, so the cut-out starts at row 3508 - 1299 = 2209. The
    // width of 2480 pixels is that of A4 at the same resolution.
    QVERIFY(!PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                        QStringLiteral("-f"), QString::number(pages), QStringLiteral("-l"),
                                        QString::number(pages), QStringLiteral("-y"), QString::number(3508 - px(110)),
                                        QStringLiteral("-H"), QString::number(px(110)), QStringLiteral("-W"),
                                        QStringLiteral("2480"), pdf, dir.filePath(QStringLiteral("last"))})
                 .isNull());
    // pdftoppm adds the page number to the base name, so the picture is looked up by pattern;
    // exactly one is expected because a single page was asked for.
    const QStringList rendered = QDir(dir.path()).entryList({QStringLiteral("last*.png")}, QDir::Files);
    QCOMPARE(rendered.size(), 1);
    const QString last = dir.filePath(rendered.first());
    // The code is read from the printed picture and compared byte for byte with the payload, which
    // covers its size and sharpness on paper as well as its content.
    QCOMPARE(QrTools::decodeFile(last), SwissQrBill::payload(bill).toUtf8());
    // The slip's cut line lies 105 mm above the lower paper edge, the
    // paper above and below it is white.
    const QImage page(last);
    // The picture is 1299 pixels high and 105 mm are 1240, which puts the cut line near row 59.
    const int slipTop = page.height() - px(105.0);
    int dark = 0;
    // Each column counts once if it is dark in this row or in the one above or below, so that
    // rounding by a pixel does not hide the line.
    for (int x = 0; x < page.width(); ++x)
        dark += qGray(page.pixel(x, slipTop)) < 128 || qGray(page.pixel(x, slipTop + 1)) < 128
                || qGray(page.pixel(x, slipTop - 1)) < 128;
    // A quarter of the width, 620 of 2480 columns, is more than stray marks would give and still
    // allows a line with gaps.
    QVERIFY2(dark > page.width() / 4, qPrintable(QString::number(dark)));
    QCOMPARE(qGray(page.pixel(5, 5)), 255);
    QCOMPARE(qGray(page.pixel(page.width() - 5, page.height() - 5)), 255);
}

void TestDocumentPrinter::onlyEmbeddedImagesAreLoaded()
{
    PDFTOOLS_REQUIRE("pdfimages");
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = m_dir.filePath(QStringLiteral("outside.png"));
    QVERIFY(red.save(file));
    // The same red file is named three ways, as a file URL, as an absolute path and as a bare
    // name; only the blue picture is embedded. The arguments go in with one arg() call, so a
    // percent sign in a path is not taken for a placeholder.
    const QString html = QStringLiteral("<html><body><img src='%1'><img src='%2'><img src='outside.png'>"
                                        "<img src='%3'></body></html>")
                             .arg(QUrl::fromLocalFile(file).toString(), file, pngDataUrl(Qt::blue));
    const QString path = m_dir.filePath(QStringLiteral("images.pdf"));
    QVERIFY(DocumentPrinter().writePdf(html, path));
    // pdfimages -list: two heading lines, then one line per image.
    const QStringList lines = QString::fromUtf8(PdfTools::run("pdfimages", {QStringLiteral("-list"), path}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two heading lines and one picture. Any of the three outside references being loaded would
    // add a line.
    QCOMPARE(lines.size(), 3);
}

void TestDocumentPrinter::writePdf()
{
    const DocumentPrinter printer;
    const QString html = QStringLiteral("<p>Hallo</p>");
    // Taken before the first write and compared at the end, to show that neither the successful
    // write nor the failed ones leave a temporary file behind.
    const QStringList leftBefore = QDir::temp().entryList({QStringLiteral("quelmont_pdf_*")});

    // Exactly the path given, no extension added.
    const QString plain = m_dir.filePath(QStringLiteral("Rechnung_R-1"));
    QString error;
    QVERIFY2(printer.writePdf(html, plain, &error), qPrintable(error));
    QFile written(plain);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().startsWith("%PDF-"));
    QVERIFY(!QFile::exists(plain + QStringLiteral(".pdf")));

    // A write that cannot happen is reported.
    QVERIFY(!printer.writePdf(html, plain + QStringLiteral("/Rechnung.pdf"), &error));
    QVERIFY(!error.isEmpty());
    // Emptied so that the message of the previous failure cannot satisfy the next check.
    error.clear();
    // The target is an existing folder this time, which cannot be opened as a file.
    QVERIFY(!printer.writePdf(html, m_dir.path(), &error));
    QVERIFY(!error.isEmpty());

    QCOMPARE(QDir::temp().entryList({QStringLiteral("quelmont_pdf_*")}), leftBefore);
}

void TestDocumentPrinter::rtfToPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("plain text trimmed") << "  Pension Seeblick \n" << "Pension Seeblick";
    // A control word takes the one blank behind it along: "\b " vanishes before "Welt", while the
    // blank after "Hallo" is text and stays.
    QTest::newRow("after uc0") << "{\\rtf1\\ansi\\uc0 Hallo \\b Welt\\b0}" << "Hallo Welt";
    // Works without an RTF header too. "\tab " is dropped like the other control words and leaves
    // no gap, hence "Zeile2".
    QTest::newRow("control words anywhere") << "\\par Zeile\\tab 2" << "Zeile2";
    QTest::newRow("braces and stray backslashes") << "{a}\\{b}\\" << "ab";
}

void TestDocumentPrinter::rtfToPlainText()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(DocumentPrinter::rtfToPlainText(text), plain);
}

void TestDocumentPrinter::letterPage()
{
    DocumentPrinter printer;
    // With no logo, address or layout set, the body stands alone between the body tags. The result
    // also serves as the reference for the next step.
    const QString bare = printer.buildLetterHtml(QStringLiteral("<p>Text</p>"));
    QVERIFY(bare.startsWith(QStringLiteral("<html><head><style>body { font-family: 'Liberation Sans', sans-serif;")));
    QVERIFY(bare.endsWith(QStringLiteral(".logo { max-width: 200px; max-height: 80px; margin-bottom: 15px; }"
                                         "</style></head><body><p>Text</p></body></html>")));

    const QString notAnImage = m_dir.filePath(QStringLiteral("logo.txt"));
    QVERIFY(writeFile(notAnImage, "kein Bild"));
    printer.setLogoPath(notAnImage);
    // A file that is no picture must leave no trace, not even an empty img tag, so the page equals
    // the bare one exactly.
    QCOMPARE(printer.buildLetterHtml(QStringLiteral("<p>Text</p>")), bare);

    const QString logo = m_dir.filePath(QStringLiteral("logo.png"));
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(logo));
    printer.setLogoPath(logo);
    printer.setSenderAddress(QStringLiteral("Pension <b>See</b>\nUferweg 3"));
    LetterLayout layout;
    // The RTF marks are stripped and the remaining text is escaped, so the ampersand arrives as
    // &amp; in the header.
    layout.header_text = QStringLiteral("{\\rtf1\\uc0 Kopf & Zeile}");
    layout.footer_text = QStringLiteral("Fuß");
    printer.setLetterLayout(&layout);
    const QString full = printer.buildLetterHtml(QStringLiteral("<p>Text</p>"));
    // The logo is embedded as a data URL instead of being named by its path, because the printer
    // loads no pictures from files.
    QVERIFY(full.contains(QStringLiteral("</style></head><body><img class='logo' src='data:image/png;base64,")));
    // Fixes the order of logo, sender address, header, body and footer. Address, header and footer
    // are plain text and get escaped, with the line break of the address turned into <br>; the
    // body is HTML already and goes in unchanged.
    QVERIFY(full.endsWith(QStringLiteral("' alt='Logo'/><div class='sender-address'>Pension &lt;b&gt;See&lt;/b&gt;"
                                         "<br>Uferweg 3</div><div class='header'>Kopf &amp; Zeile</div><p>Text</p>"
                                         "<div class='footer'>Fuß</div></body></html>")));
}

QUELMONT_TEST_MAIN(TestDocumentPrinter)
#include "TestDocumentPrinter.moc"
