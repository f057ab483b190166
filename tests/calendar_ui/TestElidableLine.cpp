/*
 * Checks the shortening of one line of text against Qt's own at each whole pixel width from just
 * below zero to just past the full line, and the drawing of several lines against QStaticText. An
 * ElidableLine is built once from a text and a font and then asked for many widths; its shortened
 * text has to equal that of QFontMetrics, and its glyphs those of a fresh QTextLayout. For stacked
 * lines, the Shown parts and the heights go into StackedLines::of(), and the result is painted and
 * compared pixel by pixel.
 */
#include "calendar_ui/elidableline.h"
#include "support/testmain.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QTest>
#include <QTextLayout>

// A bar's line is shortened from one shaping, at every width, exactly as
// QFontMetrics shortens it, and drawn with the glyphs Qt lays out for the
// shortened text: the two never show different texts.
class TestElidableLine : public QObject
{
    Q_OBJECT

private slots:
    void asFontMetricsAtEveryWidth_data();
    void asFontMetricsAtEveryWidth();
    void linesStackedAsStaticText_data();
    void linesStackedAsStaticText();
};

namespace {

struct Glyphs {
    QList<quint32> indexes;
    QList<QPointF> positions;
};

// One line can come as several runs. Joining them compares glyphs and places without regard to
// where a run begins or ends.
Glyphs joined(const QList<QGlyphRun> &runs)
{
    Glyphs all;
    for (const QGlyphRun &run : runs) {
        all.indexes += run.glyphIndexes();
        all.positions += run.positions();
    }
    return all;
}

// Reference layout of a single line. No line width is set, so the text does not wrap, and
// endLayout() has to come before the width and glyphs are read.
QList<QGlyphRun> laidOut(const QString &text, const QFont &font, qreal *width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    *width = line.naturalTextWidth();
    return line.glyphRuns();
}

} // namespace

void TestElidableLine::asFontMetricsAtEveryWidth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("name") << QStringLiteral("Schneider, Susanne") << 9 << false;
    QTest::newRow("umlauts, bold") << QStringLiteral("Böhme-Größer, Jürgen") << 10 << true;
    QTest::newRow("persons and times")
        << QStringLiteral("2+1 Pers. · An: 13:13 / Ab: 08:44") << 7 << false;
    // Letter and mark are two characters here but one on screen, which tests cuts beside such a
    // pair.
    QTest::newRow("combining marks") << QStringLiteral("Zoe\u0308 Mu\u0308ller-Ba\u0301ez") << 9 << false;
    // The emoji takes two QChars, a surrogate pair.
    QTest::newRow("outside the plane") << QStringLiteral("Gruppe \U0001F600 Sommerfest 2026") << 9 << false;
    QTest::newRow("right to left") << QStringLiteral("Cohen, \u05D3\u05D5\u05D3 (Gruppe)") << 9 << false;
    QTest::newRow("one letter") << QStringLiteral("X") << 9 << false;
    QTest::newRow("blanks inside") << QStringLiteral("Zimmer  101   Nord") << 8 << false;
    QTest::newRow("empty") << QString() << 9 << false;
    // Where the font joins letters into one glyph and moves pairs closer.
    QTest::newRow("ligatures") << QStringLiteral("Hoffmann, Steffi (fliegt)") << 9 << false;
    QTest::newRow("kerning") << QStringLiteral("AVATAR Wolf, Tobias") << 10 << false;
}

void TestElidableLine::asFontMetricsAtEveryWidth()
{
    QFETCH(QString, line);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFont font;
    font.setPointSize(pointSize);
    font.setBold(bold);
    const QFontMetrics metrics(font);
    // Built once outside the loop, so all widths are answered from the same object.
    const ElidableLine measured(line, font);
    const int full = metrics.horizontalAdvance(line);
    // Takes in negative widths and zero as well as a few pixels more than the text needs; the
    // empty line, with a full width of 0, is tried from -2 to 4.
    for (int width = -2; width <= full + 4; ++width) {
        QCOMPARE(measured.elided(width), metrics.elidedText(line, Qt::ElideRight, width));
        // The glyphs cut from the whole line's are those a layout of the
        // shortened text has, where that layout puts them, within a pixel.
        const ElidableLine::Shown shown = measured.shown(width);
        const QByteArray where = QByteArray::number(width) + " px: " + shown.text.toUtf8();
        QCOMPARE(shown.text, measured.elided(width));
        qreal expectedWidth = 0;
        // An empty result is not laid out: no glyphs and a width of 0 are expected.
        const Glyphs expected = joined(shown.text.isEmpty() ? QList<QGlyphRun>() : laidOut(shown.text, font, &expectedWidth));
        const Glyphs got = joined(shown.glyphs);
        // Checked before the positions, as the loop below reads both lists by the same index.
        QVERIFY2(got.indexes == expected.indexes, where.constData());
        for (qsizetype i = 0; i < got.positions.size(); ++i) {
            QVERIFY2(std::abs(got.positions.at(i).x() - expected.positions.at(i).x()) < 1.0, where.constData());
            QCOMPARE(got.positions.at(i).y(), expected.positions.at(i).y());
        }
        QVERIFY2(std::abs(shown.width - expectedWidth) < 1.0, where.constData());
    }
}

void TestElidableLine::linesStackedAsStaticText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pointSize");
    QTest::newRow("two") << QStringList{QStringLiteral("Müller, Hans"), QStringLiteral("2+1 Pers. · An: 14:00")} << 9;
    QTest::newRow("three, small") << QStringList{QStringLiteral("Gruppe Sommerfest"), QStringLiteral("VIP"),
                                                 QStringLiteral("Ab: 10:30")}
                                  << 7;
    QTest::newRow("an empty one between") << QStringList{QStringLiteral("Łukasz Żółć"), QString(), QStringLiteral("x")}
                                          << 9;
    QTest::newRow("outside the plane") << QStringList{QStringLiteral("Gruppe \U0001F600"), QStringLiteral("Zweite")}
                                       << 10;
}

void TestElidableLine::linesStackedAsStaticText()
{
    // Whole lines one below the other are drawn to the pixel as QStaticText
    // draws the same lines, and take the same room.
    QFETCH(QStringList, lines);
    QFETCH(int, pointSize);
    QFont font;
    font.setPointSize(pointSize);
    QList<ElidableLine::Shown> shown;
    QList<qreal> heights;
    for (const QString &line : std::as_const(lines)) {
        const ElidableLine measured(line, font);
        // 10000 px is far wider than these lines, so they stay whole.
        shown << measured.shown(10000);
        heights << measured.height();
    }
    const StackedLines stacked = StackedLines::of(shown, heights);
    QStaticText reference(lines.join(QChar::LineSeparator));
    // Keeps Qt from guessing whether the text is rich text.
    reference.setTextFormat(Qt::PlainText);
    // Without the font given here, size() would be worked out for the default font.
    reference.prepare(QTransform(), font);
    QCOMPARE(stacked.text, reference.text());
    QCOMPARE(stacked.size, reference.size());

    QImage expected(320, 90, QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(40, 90, 160));
    QImage drawn = expected;
    {
        QPainter painter(&expected);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawStaticText(QPointF(3.5, 2), reference);
    }
    {
        QPainter painter(&drawn);
        painter.setPen(Qt::white);
        // All runs are drawn from the same origin, so the offset of each line must already be in
        // its glyph positions.
        for (const QGlyphRun &glyphs : stacked.glyphs)
            painter.drawGlyphRun(QPointF(3.5, 2), glyphs);
    }
    QCOMPARE(drawn, expected);
}

QUELMONT_TEST_MAIN(TestElidableLine)
#include "TestElidableLine.moc"
