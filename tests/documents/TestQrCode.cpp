/*
 * Encodes bytes as QR symbols and hands the pictures to an independent reader, so a fault shared
 * by encoder and drawing code would still show. The bitmap goes to the reader as it is, while the
 * SVG is first redrawn from the squares in its path. A last test covers the edges: empty input,
 * the largest text that fits and the smallest symbol.
 */
#include "documents/qrcode.h"
#include "qrtools.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The SVG picture drawn again from its own path data, so the squares it
// names are what zbar reads.
QImage rasterised(const QString &svg, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Without antialiasing the modules stay pure black on white, with no grey seams where
    // neighbouring squares meet.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Coordinates are those of toSvg(300), so a side of 900 pixels scales them by 3.
    const double scale = side / 300.0;
    // One match is one square: move, right, down, left, close. The blank after the z belongs to
    // the pattern, as the path writes one after each square.
    static const QRegularExpression square(
        QStringLiteral("M([0-9.]+),([0-9.]+)h([0-9.]+)v([0-9.]+)h-([0-9.]+)z "));
    auto it = square.globalMatch(svg);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        painter.fillRect(QRectF(m.captured(1).toDouble() * scale, m.captured(2).toDouble() * scale,
                                m.captured(3).toDouble() * scale, m.captured(4).toDouble() * scale),
                         Qt::black);
    }
    return image;
}

// Holds umlauts and a run of empty lines, so multi-byte characters and blank fields both have to
// survive the round trip.
QByteArray swissPayload()
{
    return QStringLiteral("SPC\n0200\n1\nCH4431999123000889012\nS\nHotel Bärengraben AG\nMarktgasse\n12\n3011\nBern\n"
                          "CH\n\n\n\n\n\n\n\n1234.50\nCHF\nS\nZoë Müller\nRue du Lac\n5\n1800\nVevey\nCH\nQRR\n"
                          "210000000003139471430009017\n\nEPD")
        .toUtf8();
}

} // namespace

// QR symbols through libqrencode, read back by zbar from the PNG and from
// the SVG picture.
class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void decodesByteForByte_data();
    void decodesByteForByte();
    void svgPicture();
    void limits();
};

void TestQrCode::decodesByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("SPC");
    QTest::newRow("utf-8 umlauts") << QString::fromUtf8("Zürich, Straße, €").toUtf8();
    QTest::newRow("swiss payment text") << swissPayload();
    // The explicit length keeps what follows the inner nul: seven characters plus the literal's
    // closing nul make 8, so the data ends in a nul as well.
    QTest::newRow("empty lines and nul") << QByteArray("a\n\n\nb\0c", 8);
}

void TestQrCode::decodesByteForByte()
{
    QFETCH(QByteArray, bytes);
    QRTOOLS_REQUIRE();
    const QrCode code = QrCode::encode(bytes);
    QVERIFY(!code.isNull());
    // A QR symbol grows by 4 modules per version: version 1 has 21 on a side, version 40 has 177.
    QCOMPARE(code.size(), 17 + 4 * code.version());

    QTemporaryDir dir;
    QString diagnostics;
    QCOMPARE(QrTools::decodeImage(code.toImage(4), dir.path(), &diagnostics), bytes);
    QVERIFY2(diagnostics.isEmpty(), qPrintable(diagnostics));
}

void TestQrCode::svgPicture()
{
    QRTOOLS_REQUIRE();
    const QrCode code = QrCode::encode(swissPayload());
    const QString svg = code.toSvg(300);
    QVERIFY(svg.startsWith(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='300' height='300' "
                                          "viewBox='0 0 300 300'><rect width='300' height='300' fill='white'/>"
                                          "<path d='M")));
    QVERIFY(svg.endsWith(QStringLiteral("z ' fill='black'/></svg>")));

    // The first square is the top-left finder corner, four modules in.
    const double module = 300.0 / (code.size() + 8);
    // The light margin is 4 modules on both sides, hence the 8 in the divisor. A symbol of 21
    // modules would give 300 / 29, about 10.34 units per module.
    const QRegularExpressionMatch first =
        QRegularExpression(QStringLiteral("d='M([0-9.]+),([0-9.]+)h([0-9.]+)v")).match(svg);
    QVERIFY(first.hasMatch());
    // The path holds decimal text, so positions are compared within a small tolerance instead of
    // exactly.
    QVERIFY(qAbs(first.captured(1).toDouble() - 4 * module) < 1e-5);
    QVERIFY(qAbs(first.captured(2).toDouble() - 4 * module) < 1e-5);
    QVERIFY(qAbs(first.captured(3).toDouble() - module) < 1e-5);

    int darkModules = 0;
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size(); ++x)
            darkModules += code.isDark(x, y) ? 1 : 0;
    }
    // Each dark module is a square of its own, not merged with its neighbours, and closes with one
    // z. The rest of the SVG text has no such letter, so counting it counts squares.
    QCOMPARE(svg.count(QLatin1Char('z')), darkModules);

    QTemporaryDir dir;
    QCOMPARE(QrTools::decodeImage(rasterised(svg, 900), dir.path()), swissPayload());
}

void TestQrCode::limits()
{
    QVERIFY(QrCode::encode(QByteArray()).isNull());
    // A symbol that was never encoded gives an empty string and a null image, so callers can test
    // the result instead of the symbol.
    QCOMPARE(QrCode().toSvg(), QString());
    QVERIFY(QrCode().toImage(4).isNull());
    // Level M holds at most 2331 bytes (version 40).
    QCOMPARE(QrCode::encode(QByteArray(2331, 'x')).version(), 40);
    // One byte too many gives a null symbol, not a shortened text.
    QVERIFY(QrCode::encode(QByteArray(2332, 'x')).isNull());
    // A short text takes the smallest version.
    QCOMPARE(QrCode::encode("SPC").version(), 1);
}

QUELMONT_TEST_MAIN(TestQrCode)
#include "TestQrCode.moc"
