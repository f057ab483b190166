// The header and body encodings of outgoing mail. That a mail reader
// decodes them is checked with Python's email package in TestSmtpClient;
// here the limits: word and line lengths, characters never cut apart.

#include "documents/mailencoding.h"
#include "support/testmain.h"

#include <QStringDecoder>
#include <QTest>

class TestMailEncoding : public QObject
{
    Q_OBJECT

private slots:
    void headerText_data();
    void headerText();
    void parameter_data();
    void parameter();
    void quotedPrintable_data();
    void quotedPrintable();
};

void TestMailEncoding::headerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Ihre Rechnung RE-2024-0042";
    QTest::newRow("umlauts") << "Grüße aus dem Grünblick";
    // One pass of the phrase is 39 bytes in UTF-8, so the text has 6 × 39 + 4 = 238. An encoded
    // word holds at most 45, which forces at least six words, with characters of two, three and
    // four bytes near the cuts.
    QTest::newRow("long, with signs beyond the BMP")
        << QString("Übernachtung 😀 mit Frühstück – ").repeated(6) + QString::fromUtf8("\xf0\x9f\x8f\xa8");
}

void TestMailEncoding::headerText()
{
    QFETCH(QString, text);
    const QByteArray encoded = MailEncoding::headerText(text);
    bool ascii = true;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x7f;
    // Printable ASCII needs no encoding and must pass through unchanged.
    if (ascii) {
        QCOMPARE(encoded, text.toLatin1());
        return;
    }
    // Encoded words of at most 75 characters, one per folded line, each
    // a whole UTF-8 text by itself.
    QString decoded;
    for (QByteArray word : encoded.split('\n')) {
        word = word.trimmed();
        QVERIFY(word.size() <= 75);
        QVERIFY(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        // The prefix is 10 characters long and the suffix 2, hence the 12.
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        // A new decoder for each word carries no bytes over. A character split between two words
        // would leave the second one starting with stray bytes, which is reported as an error.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString part = utf8(bytes);
        QVERIFY(!utf8.hasError());
        decoded += part;
    }
    QCOMPARE(decoded, text);
    for (const char c : encoded)
        QVERIFY(uchar(c) < 0x80);
}

void TestMailEncoding::parameter_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << "RE-2024-0042.pdf" << QByteArray("filename=\"RE-2024-0042.pdf\"");
    QTest::newRow("blank stays quoted") << "Rechnung 42.pdf" << QByteArray("filename=\"Rechnung 42.pdf\"");
    // Outside plain ASCII the starred form is used, with the UTF-8 bytes in percent notation: ü is
    // C3 BC. In the next row, quote and line break are written the same way, so neither can end
    // the value or the header line.
    QTest::newRow("umlaut") << "Müller.pdf" << QByteArray("filename*=UTF-8''M%C3%BCller.pdf");
    QTest::newRow("quote and line break") << "a\"b\r\n.pdf" << QByteArray("filename*=UTF-8''a%22b%0D%0A.pdf");
}

void TestMailEncoding::parameter()
{
    QFETCH(QString, value);
    QTEST(MailEncoding::parameter("filename", value), "expected");
}

void TestMailEncoding::quotedPrintable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected"); // empty: only the limits are checked
    QTest::newRow("signs") << "a=b ü" << QByteArray("a=3Db =C3=BC");
    // A blank or tab at the end of a line could be lost on the way, so it is encoded there, also
    // at the end of the text; elsewhere a blank stays.
    QTest::newRow("blank at line end") << "Ende \nweiter\t" << QByteArray("Ende=20\r\nweiter=09");
    QTest::newRow("every line break") << "a\r\nb\rc\nd" << QByteArray("a\r\nb\r\nc\r\nd");
    QTest::newRow("dot lines stay") << ".\n..x" << QByteArray(".\r\n..x");
    // 100 plain characters and 40 umlauts of six characters each make 340, so several soft breaks
    // are needed.
    QTest::newRow("long line") << QString(100, QLatin1Char('x')) + QString(40, QChar(0xfc)) << QByteArray();
}

void TestMailEncoding::quotedPrintable()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QByteArray encoded = MailEncoding::quotedPrintable(text);
    if (!expected.isEmpty())
        QCOMPARE(encoded, expected);
    // Soft breaks keep every line within 76 characters; undone, they give
    // the text back.
    QByteArray joined;
    for (const QByteArray &line : encoded.split('\n')) {
        QVERIFY(line.size() <= 77); // with its CR
        joined += line + '\n';
    }
    // The loop adds a line feed after the last line too, one more than the split removed.
    joined.chop(1);
    // Soft breaks go first; otherwise the decoder below would read their "=" as the start of a hex
    // pair.
    joined.replace("=\r\n", "");
    QByteArray decoded;
    for (int i = 0; i < joined.size(); ++i) {
        if (joined[i] == '=') {
            decoded += char(joined.mid(i + 1, 2).toInt(nullptr, 16));
            // With the loop's own step this passes over three characters, as in "=3D".
            i += 2;
        } else {
            decoded += joined[i];
        }
    }
    QString normalized = text;
    // CRLF is reduced first so that it does not count as two breaks; only then do all breaks
    // become CRLF.
    normalized.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QCOMPARE(QString::fromUtf8(decoded), normalized);
}

QUELMONT_TEST_GUILESS_MAIN(TestMailEncoding)
#include "TestMailEncoding.moc"
