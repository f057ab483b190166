/*
 * Renders ChartGenerator widgets into images and checks single pixels against the background and
 * the series colours. paint() fixes the widget's size and draws it, and only then do the tests ask
 * for chartArea() and legendTextRects(), so that the geometry belongs to the picture they read.
 * The checks probe fixed offsets from these rectangles, so a change to the chart's margins, legend
 * spacing or colours can fail them without any error in the data handling.
 */
#include "reports_ui/chartgenerator.h"
#include "support/testmain.h"

#include <QImage>
#include <QTest>

// The chart painted offscreen, read back pixel by pixel.
class TestChartGenerator : public QObject
{
    Q_OBJECT

private slots:
    void emptyListPaintsOnlyBackground();
    void manyBarsStayInsideTheArea();
    void pieLeavesOutSlicesOfZeroOrLess();
    void pieLegendHoldsWholeNames();
    void lineWithOnePairIsABar();

private:
    // The height stays at 300 and only the width varies. Format_RGB32 reports each pixel as
    // opaque, which makes it comparable with the values of qRgb().
    static QImage paint(ChartGenerator &chart, int width = 500)
    {
        chart.resize(width, 300);
        QImage image(chart.size(), QImage::Format_RGB32);
        chart.render(&image);
        return image;
    }
};

namespace {
const QRgb kBackground = qRgb(0x1e, 0x1e, 0x1e);
}

// The grid of every third pixel runs over the full image width, not just the area, so stray axis
// marks or labels beside the area are likely to be caught too.
void TestChartGenerator::emptyListPaintsOnlyBackground()
{
    ChartGenerator chart;
    chart.setTitle(QStringLiteral("Umsatz (€)"));
    const QImage image = paint(chart);
    const QRect area = chart.chartArea();
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            QCOMPARE(image.pixel(x, y), kBackground);
    // The title is drawn above the area.
    bool titled = false;
    // The first pixel that differs ends both loops; above an empty chart the title is the only
    // thing set that could have drawn it.
    for (int y = 0; y < area.top() && !titled; ++y)
        for (int x = 0; x < image.width() && !titled; ++x)
            titled = image.pixel(x, y) != kBackground;
    QVERIFY(titled);
}

// At 500 pixels width, 365 bars get less than 1.4 pixels each, so a fixed gap or a minimum bar
// width would push the last ones over the right edge. QRect::right() is the last column inside, so
// the check starts one further. Equal values give the bars the same height, which lets one probe
// near the bottom find the last bar for each count.
void TestChartGenerator::manyBarsStayInsideTheArea()
{
    for (const int n : {12, 53, 365}) {
        ChartGenerator chart;
        QList<QPair<QString, double>> data;
        for (int i = 0; i < n; ++i)
            data.append({QString::number(i), 10.0});
        chart.setData(data);
        const QImage image = paint(chart);
        const QRect area = chart.chartArea();
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.right() + 1; x < image.width(); ++x)
                QVERIFY2(image.pixel(x, y) == kBackground, qPrintable(QStringLiteral("%1 bars, %2,%3").arg(n).arg(x).arg(y)));
        // The last bar is drawn, in the right part of the area.
        const QRgb last = image.pixel(area.right() - area.width() / 20, area.bottom() - 10);
        QVERIFY2(last != kBackground, qPrintable(QString::number(n)));
    }
}

void TestChartGenerator::pieLeavesOutSlicesOfZeroOrLess()
{
    ChartGenerator chart;
    chart.setChartType(1);
    // Zero and a negative value stand before and between the real slices, which shows that colours
    // go by the slices drawn and not by the position in the data.
    chart.setData({{QStringLiteral("a"), 0.0}, {QStringLiteral("b"), 5.0}, {QStringLiteral("c"), -3.0},
                   {QStringLiteral("d"), 5.0}});
    // Wide enough that the legend stands clear of the pie.
    const QImage image = paint(chart, 900);
    const QRect area = chart.chartArea();
    // Legend squares: b and d take the first two colours; no third square.
    const QList<QRect> legend = chart.legendTextRects(chart.fontMetrics());
    QCOMPARE(legend.size(), 2);
    // Reads the colour square 13 pixels left of the legend text. For a row the legend lacks,
    // value() falls back to the place where it would be, so row 2 is looked up 50 pixels below the
    // first. The fallback is built on every call and needs a non-empty legend, which the size
    // check above ensures.
    const auto swatch = [&](int row) {
        const QRect text = legend.value(row, legend.first().translated(0, 25 * row));
        return image.pixel(text.left() - 13, text.center().y());
    };
    QCOMPARE(swatch(0), qRgb(0x21, 0x96, 0xf3));
    QCOMPARE(swatch(1), qRgb(0x4c, 0xaf, 0x50));
    QCOMPARE(swatch(2), kBackground);
    Q_UNUSED(area);

    // With no slice above zero there is no total to share out, and without a title the whole
    // widget must stay background.
    ChartGenerator none;
    none.setChartType(1);
    none.setData({{QStringLiteral("a"), 0.0}, {QStringLiteral("b"), -1.0}});
    const QImage blank = paint(none);
    for (int y = 0; y < blank.height(); y += 4)
        for (int x = 0; x < blank.width(); x += 4)
            QCOMPARE(blank.pixel(x, y), kBackground);
}

// Country names of the guest-origin chart are longer than a fixed box.
void TestChartGenerator::pieLegendHoldsWholeNames()
{
    ChartGenerator chart;
    chart.setChartType(1);
    chart.setTitle(QStringLiteral("Herkunft der Gäste"));
    const QList<QPair<QString, double>> data{{QStringLiteral("Vereinigtes Königreich"), 1250.0},
                                             {QStringLiteral("Deutschland"), 8.0},
                                             {QStringLiteral("Bosnien und Herzegowina"), 3.0}};
    chart.setData(data);
    const QImage image = paint(chart, 700);
    const QFontMetrics metrics = chart.fontMetrics();
    const QList<QRect> legend = chart.legendTextRects(metrics);
    QCOMPARE(legend.size(), 3);
    // A legend text is the name with its value in brackets. The short "Deutschland" has to offer
    // this width as well, so the entries share one column width.
    const QString longest = QStringLiteral("Bosnien und Herzegowina (3)");
    for (const QRect &text : legend) {
        QVERIFY(text.width() >= metrics.horizontalAdvance(longest));
        QVERIFY(QRect(QPoint(0, 0), image.size()).contains(text));
    }
    // The pie keeps clear of the legend's column.
    const QRect area = chart.chartArea();
    // Checks a strip of eight columns just left of the colour squares over the full height of the
    // area. With the text starting at x = 500 these are columns 472 to 479.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = legend.first().left() - 28; x <= legend.first().left() - 21; ++x)
            QVERIFY2(image.pixel(x, y) == kBackground, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void TestChartGenerator::lineWithOnePairIsABar()
{
    // One point makes no line, so type 2 must fall back to a bar; the types 3 and -1 are expected
    // to draw the same.
    for (const int kind : {2, 3, -1}) {
        ChartGenerator chart;
        chart.setChartType(kind);
        chart.setData({{QStringLiteral("Januar"), 4.0}});
        const QImage image = paint(chart);
        const QRect area = chart.chartArea();
        // One bar as wide as the area allows, starting one gap in.
        QCOMPARE(image.pixel(area.left() + area.width() / 2, area.bottom() - 20), qRgb(0x21, 0x96, 0xf3));
    }
    ChartGenerator line;
    line.setChartType(2);
    // Both values are zero, so a scale taken from the largest value would divide by zero; the
    // points still have to land on the base line.
    line.setData({{QStringLiteral("a"), 0.0}, {QStringLiteral("b"), 0.0}});
    const QImage image = paint(line);
    const QRect area = line.chartArea();
    // Two points on the base line, the second on the right edge.
    QCOMPARE(image.pixel(area.right(), area.bottom() - 2), qRgb(0x21, 0x96, 0xf3));
}

// A QWidget needs a QApplication, so the guiless variant of this macro would not do here.
QUELMONT_TEST_MAIN(TestChartGenerator)
#include "TestChartGenerator.moc"
