/*
 * Checks the page frame that DocumentTemplate puts around a body: style sheet, logo, header,
 * footer, placeholders, formatting helpers and QR bill block. A small subclass supplies a fixed
 * body, so what differs in the output comes from the StyleDefaults or the arguments a slot passes.
 * The slots build their own documents and share no state, so their order does not matter. A slot
 * with a _data partner runs once per row of that table. Expected markup is written out literally,
 * so a changed word, blank or tag in the generated text has to be changed here as well.
 */
#include "documents/documenttemplate.h"
#include "support/testmain.h"

#include "documentdates.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The frame around a fixed body.
class FixedBody : public DocumentTemplate
{
public:
    // The body may be left out because the tests of CSS, logo, header and footer look at one part
    // of the frame and need only a style.
    explicit FixedBody(const StyleDefaults &style, const QString &body = QString())
        : DocumentTemplate(style), m_body(body)
    {
    }
    // The hook through which the base class gets the part between header and footer. The text goes
    // into the page as markup, without escaping.
    QString generateContent() const override { return m_body; }

private:
    QString m_body;
};

using DocumentDates::today;

// The one rule of the style sheet that starts with the selector.
QString rule(const QString &css, const QString &selector)
{
    // A plain text search, not a CSS parser: the first place where the selector stands directly
    // before a brace wins. A selector passed here must therefore not be the tail of one that comes
    // earlier in the sheet.
    const qsizetype start = css.indexOf(selector + QStringLiteral(" {"));
    // An absent rule gives an empty string, so the comparison in the calling test fails instead of
    // reading from a wrong position.
    if (start < 0)
        return QString();
    // The + 1 keeps the closing brace: for "a { b }" the start is 0, the brace is at 6 and 7
    // characters are taken. This relies on rules that contain no nested braces.
    return css.mid(start, css.indexOf(QLatin1Char('}'), start) - start + 1);
}

} // namespace

// The page frame shared by every business document, and its helpers.
class TestDocumentTemplate : public QObject
{
    Q_OBJECT

private slots:
    void pageIsFrameAroundBody();
    void styleSheetOfDefaultStyle();
    // Qt Test finds the table by name: the slot with the suffix _data fills the rows for the slot
    // without it, so the two must be renamed together.
    void smallSize_data();
    void smallSize();
    void unsafeStyleValuesFallBack_data();
    void unsafeStyleValuesFallBack();
    void logo_data();
    void logo();
    void headerLinesEscaped();
    void footer_data();
    void footer();
    void placeholderList();
    void placeholderSubstitution();
    void helpers();
    void qrBillBlock();
};

void TestDocumentTemplate::pageIsFrameAroundBody()
{
    StyleDefaults style;
    // The sender block is inserted as markup, so its <br> survives; header lines and footer text
    // are escaped instead.
    style.senderBlock = QStringLiteral("Pension<br>");
    style.headerLine1 = QStringLiteral("Kopf");
    style.footerText = QStringLiteral("Fuß");
    // Page numbers are on by default and would add a "Seite" line to the expected footer.
    style.footerShowPageNumbers = false;
    const FixedBody doc(style, QStringLiteral("<p>Inhalt</p>"));
    // The style sheet is taken from the same document, so this comparison is only about the frame
    // and its order: sender, header, body, footer.
    QCOMPARE(doc.generateHtml(),
             QStringLiteral("<html><head><style>") + doc.generateCss()
                 + QStringLiteral("</style></head><body><div class='sender-address'>Pension<br></div>"
                                  "<div class='doc-header'>Kopf<br></div><p>Inhalt</p>"
                                  "<div class='footer'>Fuß</div></body></html>"));
    // An empty address gives no empty div, while a given one is wrapped with its line breaks kept.
    QCOMPARE(doc.generateAddressBlock(QString()), QString());
    QCOMPARE(doc.generateAddressBlock(QStringLiteral("A<br>B")), QStringLiteral("<div class='address'>A<br>B</div>"));
}

void TestDocumentTemplate::styleSheetOfDefaultStyle()
{
    const QString css = FixedBody(StyleDefaults()).generateCss();
    // The expected text runs into the start of the next rule, so nothing can slip in between the
    // body rule and the header rule unnoticed.
    QVERIFY(css.startsWith(QStringLiteral("body { font-family: 'Liberation Sans', sans-serif; font-size: 11pt; "
                                          "line-height: 1.4; margin: 0; padding: 25px; color: #1A202C; "
                                          "background-color: #FFFFFF; }"
                                          ".doc-header {")));
    // Counting closing braces counts the rules, as none is nested. Adding or removing a rule means
    // changing this number.
    QCOMPARE(css.count(QLatin1Char('}')), 36);
    // Markers filled in argument order, whichever comes first in the text.
    QCOMPARE(rule(css, QStringLiteral(".doc-table th")),
             QStringLiteral(".doc-table th { padding: 6px 8px; text-align: right; border: none; border-bottom: 1px "
                            "solid #000000; font-weight: bold; font-size: 11pt; white-space: nowrap; }"));
    QCOMPARE(rule(css, QStringLiteral(".total-row td")),
             QStringLiteral(".total-row td { border-bottom: 1px solid #000000; padding: 8px; }"));
    QCOMPARE(rule(css, QStringLiteral(".logo")),
             QStringLiteral(".logo { max-width: 320px; max-height: 160px; margin-bottom: 15px; }"));
    QCOMPARE(rule(css, QStringLiteral(".offer-header")),
             QStringLiteral(".offer-header { font-size: 14pt; font-weight: bold; color: #2C5282; margin-bottom: 10px; }"));
    // Together with the checked beginning and the count, this pins the end of the sheet, so a rule
    // appended after it is noticed.
    QVERIFY(css.endsWith(QStringLiteral(".qr-bill-info { margin-top: 10px; font-size: 9pt; color: #4A5568; }")));
}

void TestDocumentTemplate::smallSize_data()
{
    QTest::addColumn<int>("body");
    QTest::addColumn<int>("small");
    // The rows agree with two points less than the body, but at least 8: 11 gives 9 and 16 gives
    // 14, while 9 would give 7 and 6 would give 4, so both become 8.
    QTest::newRow("9 -> 8") << 9 << 8;
    QTest::newRow("11 -> 9") << 11 << 9;
    QTest::newRow("16 -> 14") << 16 << 14;
    QTest::newRow("never below 8") << 6 << 8;
}

void TestDocumentTemplate::smallSize()
{
    QFETCH(int, body);
    QFETCH(int, small);
    StyleDefaults style;
    style.fontSizeBody = body;
    const QString css = FixedBody(style).generateCss();
    // Looks inside one rule and not in the whole sheet, because other rules have sizes too:
    // .qr-bill-info is set in 9pt and would satisfy the row "11 -> 9" on its own.
    QVERIFY(rule(css, QStringLiteral(".footer")).contains(QStringLiteral("font-size: %1pt;").arg(small)));
    QVERIFY(rule(css, QStringLiteral(".sender-address")).contains(QStringLiteral("font-size: %1pt;").arg(small)));
}

void TestDocumentTemplate::unsafeStyleValuesFallBack_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("expectedColor");
    QTest::addColumn<QString>("expectedFont");
    // A font name only chooses one of the installed faces.
    const QString sans = QStringLiteral("'Liberation Sans', sans-serif");
    // A three-digit colour passes through unchanged. The font name is not copied but mapped to an
    // installed serif face.
    QTest::newRow("plain values: the colour, a serif face") << "#abc" << "Times New Roman" << "#abc"
                                                           << "'Liberation Serif', serif";
    // Both values try to close the rule and open another. Neither may reach the sheet, so colour
    // and font each fall back to the default.
    QTest::newRow("rule break-out") << "#fff; } body { background: url(http://x/y.png) }"
                                    << "Arial; } img { content: url(file:///etc/passwd)" << "#1A202C" << sans;
    // Seven characters with a leading hash are not enough: the G makes the colour invalid.
    QTest::newRow("not hexadecimal") << "#12345G" << "\"Quoted\"" << "#1A202C" << sans;
    QTest::newRow("named colour, empty font") << "red" << "" << "#1A202C" << sans;
    // If the name were put into the template text before the colour is filled in, its %2 would be
    // taken for a marker. The valid colour beside it must be kept.
    QTest::newRow("marker in a font name") << "#000000" << "%2 Font" << "#000000" << sans;
}

void TestDocumentTemplate::unsafeStyleValuesFallBack()
{
    QFETCH(QString, color);
    QFETCH(QString, font);
    QFETCH(QString, expectedColor);
    QFETCH(QString, expectedFont);
    StyleDefaults style;
    style.textColor = color;
    style.fontFamily = font;
    // The helper stops at the first closing brace, so a value that broke out would cut the rule
    // short and fail the full comparison below.
    const QString body = rule(FixedBody(style).generateCss(), QStringLiteral("body"));
    // The form of arg with two arguments fills both markers in one pass, so text inserted for one
    // is not searched for the other.
    QCOMPARE(body, QStringLiteral("body { font-family: %1; font-size: 11pt; line-height: 1.4; margin: 0; "
                                  "padding: 25px; color: %2; background-color: #FFFFFF; }")
                       .arg(expectedFont, expectedColor));
}

void TestDocumentTemplate::logo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("align");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("expectedAlign"); // empty: no logo
    // File names are relative to the temporary directory of the test, which creates logo.png and
    // notes.txt but no gone.png.
    QTest::newRow("centred") << "logo.png" << "center" << true << "center";
    QTest::newRow("right") << "logo.png" << "right" << true << "right";
    QTest::newRow("capital letter means left") << "logo.png" << "Center" << true << "left";
    QTest::newRow("unknown word means left") << "logo.png" << "middle" << true << "left";
    QTest::newRow("switched off") << "logo.png" << "left" << false << "";
    QTest::newRow("no image in the file") << "notes.txt" << "left" << true << "";
    QTest::newRow("missing file") << "gone.png" << "left" << true << "";
    QTest::newRow("no path") << "" << "left" << true << "";
}

void TestDocumentTemplate::logo()
{
    QFETCH(QString, file);
    QFETCH(QString, align);
    QFETCH(bool, show);
    QFETCH(QString, expectedAlign);
    QTemporaryDir dir;
    // Width and height differ, so the size check at the end would also notice swapped sides.
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(dir.filePath(QStringLiteral("logo.png"))));
    // A file that exists and can be read but holds no image, as opposed to a missing one. It is
    // closed before the logo is made so that its bytes are on disk.
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();

    StyleDefaults style;
    // Joining an empty name to the directory would give a path that is not empty, and the row "no
    // path" would no longer test an empty setting.
    style.logoPath = file.isEmpty() ? QString() : dir.filePath(file);
    style.logoAlign = align;
    style.headerShowLogo = show;
    const QString html = FixedBody(style).generateLogo();
    if (expectedAlign.isEmpty()) {
        QCOMPARE(html, QString());
        return;
    }
    const QString prefix = QStringLiteral("<div style='text-align: %1;'><img class='logo' src='data:image/png;base64,")
                               .arg(expectedAlign);
    // On failure only the first 120 characters are printed, since the embedded image can be long.
    QVERIFY2(html.startsWith(prefix), qPrintable(html.left(120)));
    QVERIFY(html.endsWith(QStringLiteral("' alt='Logo'/></div>")));
    // The image data runs from the end of the prefix to the next single quote, a character that
    // base64 does not use.
    const QString base64 = html.mid(prefix.size(), html.indexOf(QLatin1Char('\''), prefix.size()) - prefix.size());
    const QImage embedded = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "PNG");
    // The picture is embedded in its own size; the limits on the displayed size are in the .logo
    // rule of the style sheet.
    QCOMPARE(embedded.size(), image.size());
}

void TestDocumentTemplate::headerLinesEscaped()
{
    StyleDefaults style;
    QCOMPARE(FixedBody(style).generateHeader(), QStringLiteral("<div class='doc-header'></div>"));
    style.headerLine1 = QStringLiteral("Müller & Söhne");
    style.headerLine3 = QStringLiteral("<script>x</script>");
    QCOMPARE(FixedBody(style).generateHeader(),
             QStringLiteral("<div class='doc-header'>Müller &amp; Söhne<br>&lt;script&gt;x&lt;/script&gt;<br></div>"));
    // Switching the header off drops the div too, although the lines are still set.
    style.showHeader = false;
    QCOMPARE(FixedBody(style).generateHeader(), QString());
}

void TestDocumentTemplate::footer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pages");
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("expected"); // DATE stands for today
    QTest::newRow("defaults") << "" << true << false << "<div class='footer'>Seite [PAGE] / [PAGES]</div>";
    QTest::newRow("text and pages") << "Bank & Co" << true << false
                                    << "<div class='footer'>Bank &amp; Co<br>Seite [PAGE] / [PAGES]</div>";
    QTest::newRow("pages and date") << "" << true << true << "<div class='footer'>Seite [PAGE] / [PAGES]<br>DATE</div>";
    QTest::newRow("date only") << "" << false << true << "<div class='footer'><br>DATE</div>";
    QTest::newRow("text only") << "<b>IBAN</b>" << false << false << "<div class='footer'>&lt;b&gt;IBAN&lt;/b&gt;</div>";
}

void TestDocumentTemplate::footer()
{
    QFETCH(QString, text);
    QFETCH(bool, pages);
    QFETCH(bool, date);
    QFETCH(QString, expected);
    StyleDefaults style;
    style.footerText = text;
    style.footerShowPageNumbers = pages;
    style.footerShowDate = date;
    // The table holds the word DATE because the day is known only at run time. The other rows do
    // not contain the word, so the replacement leaves them as they are.
    QCOMPARE(FixedBody(style).generateFooter(), expected.replace(QStringLiteral("DATE"), today()));
    style.showFooter = false;
    QCOMPARE(FixedBody(style).generateFooter(), QString());
}

void TestDocumentTemplate::placeholderList()
{
    // Braces are needed: with round brackets this would declare a function and not an object.
    FixedBody doc{StyleDefaults()};
    doc.setPlaceholders({{"[A]", "1", "string"}, {"[B]", "2", "string"}});
    // Setting a key that is already there replaces its value and type in place, so the count stays
    // 2 and [A] stays first.
    doc.setPlaceholder(QStringLiteral("[A]"), QStringLiteral("<i>x</i>"), QStringLiteral("html"));
    QCOMPARE(doc.placeholders().size(), 2);
    QCOMPARE(doc.placeholders().first(), (DocumentPlaceholder{"[A]", "<i>x</i>", "html"}));
    // A new key is appended, and without a third argument its type is "string".
    doc.setPlaceholder(QStringLiteral("[C]"), QStringLiteral("3"));
    QCOMPARE(doc.placeholders().last(), (DocumentPlaceholder{"[C]", "3", "string"}));
    doc.clearPlaceholders();
    QVERIFY(doc.placeholders().isEmpty());
}

void TestDocumentTemplate::placeholderSubstitution()
{
    FixedBody doc{StyleDefaults()};
    // The type decides about escaping: "string" values are escaped on insertion, "html" values go
    // in as markup.
    doc.setPlaceholders({
        {"[GUEST_NAME]", "<img src=x> & \"Co\"", "string"},
        {"[BLOCK]", "<b>fett</b>", "html"},
        // A value that names another key stays as it is.
        {"[NOTE]", "[BLOCK] [CURRENT_DATE]", "string"},
        {"[CURRENT_DATE]", "01.02.2024", "string"},
        {"[NOTE]", "second entry of a key is never used", "string"},
    });
    // Inserted text is not searched again, so [NOTE] leaves [BLOCK] standing although that key has
    // a value. Keys are case-sensitive, which keeps [current_date], and two keys without a gap are
    // both replaced.
    QCOMPARE(doc.replacePlaceholders(QStringLiteral("Gast [GUEST_NAME]: [BLOCK] / [NOTE] / [current_date] "
                                                    "[CURRENT_DATE][CURRENT_DATE]")),
             QStringLiteral("Gast &lt;img src=x&gt; &amp; &quot;Co&quot;: <b>fett</b> / [BLOCK] [CURRENT_DATE] / "
                            "[current_date] 01.02.202401.02.2024"));
    // A key without an entry stays visible in the text.
    QCOMPARE(FixedBody(StyleDefaults()).replacePlaceholders(QStringLiteral("[X]")), QStringLiteral("[X]"));
}

void TestDocumentTemplate::helpers()
{
    // The ampersand is escaped even where it already begins an entity, so "&lt;" becomes
    // "&amp;lt;". It has to be handled before the other characters, or the ampersands of their new
    // entities would be escaped again.
    QCOMPARE(DocumentTemplate::escapeHtml(QStringLiteral("&lt; \"a\" 'b' <c>")),
             QStringLiteral("&amp;lt; &quot;a&quot; 'b' &lt;c&gt;"));
    QCOMPARE(DocumentTemplate::formatMoney(-5), QStringLiteral("-5,00 €"));
    // Money has dots between thousands, a decimal comma and by default two decimals and the euro
    // sign. formatNumber below uses the comma but no grouping.
    QCOMPARE(DocumentTemplate::formatMoney(1234567.891), QStringLiteral("1.234.567,89 €"));
    QCOMPARE(DocumentTemplate::formatMoney(2.5, QStringLiteral("CHF"), 1), QStringLiteral("2,5 CHF"));
    QCOMPARE(DocumentTemplate::formatNumber(1234.5, 2), QStringLiteral("1234,50"));
    // An invalid date gives an empty string, so an unset date prints as nothing.
    QCOMPARE(DocumentTemplate::formatDate(QDateTime()), QString());
    QCOMPARE(DocumentTemplate::formatDate(QDateTime(QDate(2024, 3, 9), QTime(8, 0))), QStringLiteral("09.03.2024"));
    QCOMPARE(DocumentTemplate::formatDate(QDateTime(QDate(2024, 3, 9), QTime(8, 5)), QStringLiteral("HH:mm")),
             QStringLiteral("08:05"));
}

void TestDocumentTemplate::qrBillBlock()
{
    const FixedBody doc(StyleDefaults(), QStringLiteral("<p>Inhalt</p>"));
    QCOMPARE(doc.generateQrBill(QString()), QString());
    // Without a picture the page must equal the ordinary one exactly, with no empty block left
    // behind.
    QCOMPARE(doc.generateHtmlWithQrBill(QString()), doc.generateHtml());

    QCOMPARE(doc.generateQrBill(QStringLiteral("<svg/>")),
             QStringLiteral("<div class='qr-bill'><p style='font-weight: bold; margin-bottom: 8px;'>QR-Rechnung / "
                            "QR-facture</p><svg/><p class='qr-bill-info'>Scanne den QR-Code mit deiner Banking-App."
                            "</p></div>"));
    const QString page = doc.generateHtmlWithQrBill(QStringLiteral("<svg/>"));
    QVERIFY(page.contains(QStringLiteral("<p>Inhalt</p><div class='qr-bill'>")));
    // A missing block would give -1 and pass this comparison, so the check before it is needed.
    // The quote and bracket in the search text keep it from matching the style sheet.
    QVERIFY(page.indexOf(QStringLiteral("qr-bill'>")) < page.indexOf(QStringLiteral("<div class='footer'>")));

    // A bill that cannot be made gives no picture, so no block.
    QrBillData bill;
    bill.iban = QStringLiteral("DE89370400440532013000");
    QCOMPARE(DocumentTemplate::qrCodeSvg(bill), QString());
    QCOMPARE(DocumentTemplate::qrCodeImage(bill), QString());
    bill.iban = QStringLiteral("CH9300762011623852957");
    // Two of the creditor's fields stay empty and no amount is set, yet the bill can be drawn.
    bill.creditor = {QStringLiteral("Hotel"), QString(), QStringLiteral("3011"), QStringLiteral("Bern"), QString()};
    // One function returns a bare SVG element, the other an img tag with embedded PNG data.
    QVERIFY(DocumentTemplate::qrCodeSvg(bill).startsWith(QStringLiteral("<svg xmlns=")));
    QVERIFY(DocumentTemplate::qrCodeImage(bill).contains(QStringLiteral("<img src='data:image/png;base64,")));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without that include its meta-object code would be missing at link time.
QUELMONT_TEST_MAIN(TestDocumentTemplate)
#include "TestDocumentTemplate.moc"
