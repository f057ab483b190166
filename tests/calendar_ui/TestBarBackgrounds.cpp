// Bar backgrounds copied from their images look as drawn straight.

#include "calendar_ui/barbackgrounds.h"
#include "support/testmain.h"

#include <QPainter>
#include <QPicture>
#include <QTest>

// Lets the struct travel through QVariant, which the data table needs to store a look in a column
// and fetch it again.
Q_DECLARE_METATYPE(BarBackgrounds::Look)

namespace {

using State = BarBackgrounds::State;

// Stripes under the bars, so a wrong blend at the edges shows.
QImage canvas(qreal ratio)
{
    // The pixel size grows with the ratio while the logical size stays 320 by 120, so the same
    // coordinates work for every row. At ratio 2 the image has 640 by 240 pixels.
    QImage image(QSize(320, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    // Stripes are four units wide and alternate, starting dark at x = 0 and light at x = 4.
    for (int x = 0; x < 320; x += 4)
        painter.fillRect(QRect(x, 0, 4, 120), (x / 4) % 2 ? QColor(250, 250, 252) : QColor(30, 60, 90));
    return image;
}

// Gives the greatest difference in any single channel, alpha included, over all pixels. Both
// images must have the same size and a 32-bit format, because the rows are read as QRgb.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(left[x]) - qRed(right[x])),
                                std::abs(qGreen(left[x]) - qGreen(right[x])),
                                std::abs(qBlue(left[x]) - qBlue(right[x])),
                                std::abs(qAlpha(left[x]) - qAlpha(right[x]))});
        }
    }
    return largest;
}

BarBackgrounds::Look look(QSize size, QColor fill, bool flat, State state, int penWidth)
{
    BarBackgrounds::Look look;
    look.size = size;
    look.fill = fill.rgba();
    // The upper colour is a lighter version of the fill, which gives the gradient rows two
    // distinct ends.
    look.top = fill.lighter(120).rgba();
    look.pen = QColor(158, 158, 158).rgba();
    look.penWidth = penWidth;
    look.flat = flat;
    look.state = state;
    return look;
}

} // namespace

class TestBarBackgrounds : public QObject
{
    Q_OBJECT

private slots:
    void copiesLookAsDrawn_data();
    void copiesLookAsDrawn();
    void vectorDevicesGetTheOutline();
};

// The images column is the number of looks that must be cached after two bars were painted: 1
// where a copy is used, 0 where each bar is drawn directly.
void TestBarBackgrounds::copiesLookAsDrawn_data()
{
    QTest::addColumn<BarBackgrounds::Look>("look");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("images");

    QTest::newRow("flat") << look({131, 36}, QColor(76, 175, 80), true, State::Plain, 1) << 1.0 << 1;
    QTest::newRow("see-through fill") << look({40, 20}, QColor(33, 150, 243, 160), true, State::Plain, 1) << 1.0 << 1;
    QTest::newRow("gradient") << look({131, 36}, QColor(255, 152, 0), false, State::Plain, 1) << 1.0 << 1;
    QTest::newRow("twice the pixels") << look({90, 30}, QColor(76, 175, 80), true, State::Plain, 1) << 2.0 << 1;
    // Only one bar is hovered or selected at a time: not worth an image.
    QTest::newRow("hovered") << look({131, 36}, QColor(76, 175, 80), true, State::Hovered, 2) << 1.0 << 0;
    QTest::newRow("selected gradient") << look({131, 36}, QColor(255, 152, 0), false, State::Selected, 2) << 1.0
                                       << 0;
    // A fractional scale would blur a copy.
    QTest::newRow("fractional scale") << look({90, 30}, QColor(76, 175, 80), true, State::Plain, 1) << 1.5 << 0;
}

void TestBarBackgrounds::copiesLookAsDrawn()
{
    QFETCH(BarBackgrounds::Look, look);
    QFETCH(qreal, ratio);
    QFETCH(int, images);

    // The first bar makes the image, the second is copied from it.
    const QList<QPointF> places{{10, 10}, {150, 70}};
    // A new cache for every row, so the count below reflects this look alone.
    BarBackgrounds backgrounds;
    QImage copied = canvas(ratio);
    QImage drawn = canvas(ratio);
    {
        // The inner block ends both painters before the images are compared.
        QPainter viaImages(&copied);
        QPainter straight(&drawn);
        for (QPainter *painter : {&viaImages, &straight})
            painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The two positions leave a gap between the bars, so an edge that spills over lands on
        // stripes and not on the other bar.
        for (const QPointF &place : places) {
            const QRectF bar(place, QSizeF(look.size));
            backgrounds.paint(viaImages, bar, look);
            BarBackgrounds::draw(straight, bar, look);
        }
    }
    QCOMPARE(backgrounds.cachedLooks(), images);
    // A copy blends twice, each rounded to 8 bits; a bar a pixel off or
    // cut at its edge differs by far more.
    QVERIFY2(largestDifference(copied, drawn) <= 3, "a copied bar differs from one drawn straight");
    // Guards against a false pass: if neither way had painted anything, the two images would be
    // equal too.
    QVERIFY(copied != canvas(ratio));
}

// A QPicture records drawing commands instead of pixels, so the bar must be drawn into it without
// creating a cached image.
void TestBarBackgrounds::vectorDevicesGetTheOutline()
{
    BarBackgrounds backgrounds;
    QPicture picture;
    QPainter painter(&picture);
    backgrounds.paint(painter, QRectF(10, 10, 100, 30), look({100, 30}, QColor(76, 175, 80), true, State::Plain, 1));
    // The recording has to be finished before its size is read; a size above zero shows that
    // something was drawn.
    painter.end();
    QCOMPARE(backgrounds.cachedLooks(), 0);
    QVERIFY(picture.size() > 0);
}

QUELMONT_TEST_MAIN(TestBarBackgrounds)
#include "TestBarBackgrounds.moc"
