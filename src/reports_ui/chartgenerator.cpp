/*
 * Paints one series of labelled values straight onto the widget, working out the geometry afresh
 * in each paint event from the stored data and the current size. The setters store their value and
 * ask for a repaint; paintEvent() fills the background, draws the title, finds the largest value
 * and hands over to one drawing method. Bars, line and value axis share heightOf() as their scale,
 * while the pie uses shares of the total. The painter keeps the pen, brush and font of the
 * previous step, so the order of steps matters.
 */
#include "reports_ui/chartgenerator.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kBackground(0x1e, 0x1e, 0x1e);
const QColor kTitle(0xdc, 0xdc, 0xdc);
const QColor kLabel(0xc8, 0xc8, 0xc8);
const QColor kAxis(0x64, 0x64, 0x64);
const QColor kAxisLabel(0x96, 0x96, 0x96);
const QColor kLine(0x21, 0x96, 0xf3);
const QColor kPalette[8] = {QColor(0x21, 0x96, 0xf3), QColor(0x4c, 0xaf, 0x50), QColor(0xff, 0x98, 0x00),
                            QColor(0x9c, 0x27, 0xb0), QColor(0xf4, 0x43, 0x36), QColor(0x00, 0xbc, 0xd4),
                            QColor(0xff, 0xc1, 0x07), QColor(0x60, 0x7d, 0x8b)};

constexpr int kGap = 10;
constexpr int kMinBarWidth = 20;

QPen solidPen(const QColor &colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Scales a value to whole pixels, with the maximum at 80 % of the area's height; the rest leaves
// room for the figures above the bars. In an area 160 high with maximum 200, the value 200 gives
// 128 and 50 gives 32. The maximum must not be 0, which paintEvent() sees to.
int heightOf(double value, double maximum, const QRect &area)
{
    return int(value / maximum * area.height() * 0.8);
}

} // namespace

ChartGenerator::ChartGenerator(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(400, 250);
}

void ChartGenerator::setData(const QList<QPair<QString, double>> &data)
{
    m_data = data;
    update();
}

void ChartGenerator::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void ChartGenerator::setChartType(int type)
{
    m_type = type;
    update();
}

// The margins hold what is drawn around the chart: the title above, the value labels to the left,
// the names below. A widget of 400 by 250 leaves an area of 310 by 160.
QRect ChartGenerator::chartArea() const
{
    return rect().adjusted(60, 50, -30, -40);
}

void ChartGenerator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kBackground);

    if (!m_title.isEmpty()) {
        painter.setPen(kTitle);
        QFont font = painter.font();
        font.setPointSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect().adjusted(20, 10, -20, 0), Qt::AlignTop | Qt::AlignHCenter, m_title);
    }
    // An empty series ends here, so the drawing methods may divide by the number of values.
    if (m_data.isEmpty())
        return;

    const QRect area = chartArea();
    double maximum = 0.0;
    for (const auto &pair : m_data)
        maximum = std::max(maximum, pair.second);
    // With no value above 0 the maximum is still 0, and heightOf() would divide by it.
    if (maximum <= 0.0)
        maximum = 1.0;

    if (m_type == 0)
        drawBars(painter, area, maximum);
    else if (m_type == 1)
        drawPie(painter, area);
    else
        drawLine(painter, area, maximum);
}

void ChartGenerator::drawBars(QPainter &painter, const QRect &area, double maximum)
{
    const int n = int(m_data.size());
    // One gap per bar and one more come off the width first. In an area 310 wide, 5 bars get (310
    // - 50 - 10) / 5 = 50 pixels each, 12 bars get 15 and count as narrow, and 30 bars get 0, so
    // they lose their gaps and take 310 / 30 = 10.
    int barWidth = (area.width() - n * kGap - kGap) / n;
    int gap = kGap;
    // More bars than fit at full width get narrower (down to one pixel,
    // then without gaps), so none runs past the right edge.
    if (barWidth < kMinBarWidth && (kMinBarWidth + kGap) * n + kGap <= area.width())
        barWidth = kMinBarWidth;
    const bool narrow = barWidth < kMinBarWidth;
    if (barWidth < 1) {
        gap = 0;
        barWidth = std::max(1, area.width() / n);
    }

    QFont small = painter.font();
    small.setPointSize(8);
    for (int i = 0; i < n; ++i) {
        const int height = heightOf(m_data.at(i).second, maximum, area);
        // Without gaps each start is taken from the full width, so the pixels lost in rounding
        // barWidth do not add up at the right edge. The 64-bit product keeps width times index
        // from overflowing.
        const int x = narrow && gap == 0 ? area.left() + int(qint64(area.width()) * i / n)
                                          : (barWidth + gap) * i + area.left() + gap;
        if (x + barWidth - 1 > area.right())
            break;
        const int y = area.bottom() - height;
        painter.setBrush(kPalette[i % 8]);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRect(x, y, barWidth, height), narrow ? 0 : 4, narrow ? 0 : 4);
        painter.setPen(kLabel);
        painter.setFont(small);
        // Labels of narrow bars would only overlap one another.
        if (narrow)
            continue;
        painter.drawText(QRect(x, area.bottom() + 5, barWidth, 20), Qt::AlignCenter | Qt::TextWordWrap,
                         m_data.at(i).first);
        painter.drawText(QRect(x, y - 20, barWidth, 20), Qt::AlignCenter,
                         QString::number(m_data.at(i).second, 'f', 0));
    }
    drawAxes(painter, area);
    drawValueAxis(painter, area, maximum);
}

QList<QPair<QString, double>> ChartGenerator::pieSlices() const
{
    // Slices of 0 or less have no place in a pie.
    QList<QPair<QString, double>> slices;
    for (const auto &pair : m_data) {
        if (pair.second > 0.0)
            slices.append(pair);
    }
    return slices;
}

QString ChartGenerator::legendText(const QPair<QString, double> &slice) const
{
    return slice.first + QStringLiteral(" (") + QString::number(slice.second, 'f', 0) + QLatin1Char(')');
}

// The metrics must belong to the font the legend is drawn with. The widest text sets the width of
// all rows, which puts the swatches in one column, and an overlong legend starts at the area's
// left edge instead of outside it.
QList<QRect> ChartGenerator::legendTextRects(const QFontMetrics &metrics) const
{
    const QList<QPair<QString, double>> slices = pieSlices();
    int widest = 0;
    for (const auto &slice : slices)
        widest = std::max(widest, metrics.horizontalAdvance(legendText(slice)));
    const QRect area = chartArea();
    // Swatch, gap and text, right-aligned in the chart area.
    const int left = std::max(area.left(), area.right() - widest - 4 - 20);
    QList<QRect> rects;
    for (int j = 0; j < slices.size(); ++j)
        rects.append(QRect(left + 20, area.top() + 25 * j, widest + 4, std::max(20, metrics.height())));
    return rects;
}

void ChartGenerator::drawPie(QPainter &painter, const QRect &area)
{
    const QList<QPair<QString, double>> slices = pieSlices();
    double total = 0.0;
    for (const auto &slice : slices)
        total += slice.second;
    if (total <= 0.0)
        return;
    // The legend in the widget's own font, not the title's.
    painter.setFont(font());
    const QList<QRect> legend = legendTextRects(painter.fontMetrics());
    // The pie takes what the legend leaves free.
    const int legendLeft = legend.isEmpty() ? area.right() : legend.first().left() - 20;
    const QRect pieArea(area.left(), area.top(), std::max(0, legendLeft - 10 - area.left()), area.height());
    const int size = std::max(20, std::min(pieArea.height(), pieArea.width()) - 40);
    const QRect square(pieArea.center().x() - size / 2, pieArea.center().y() - size / 2, size, size);
    double start = 0.0;
    for (int i = 0; i < slices.size(); ++i) {
        // QPainter::drawPie() counts in sixteenths of a degree, anticlockwise from three o'clock.
        // Values 30 and 10 span 270 and 90 degrees, passed as 4320 and 1440. The start is summed
        // as a double, so rounding does not build up from slice to slice.
        const double span = slices.at(i).second / total * 360.0;
        painter.setBrush(kPalette[i % 8]);
        painter.setPen(solidPen(kBackground, 2));
        painter.drawPie(square, int(16 * start), int(16 * span));
        start += span;
    }
    // Slices, rectangles and colours share one index, since legendTextRects() walks the same
    // pieSlices() list.
    for (int j = 0; j < slices.size(); ++j) {
        const QRect text = legend.at(j);
        painter.setBrush(kPalette[j % 8]);
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRect(text.left() - 20, text.top() + (text.height() - 15) / 2, 15, 15));
        painter.setPen(kLabel);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, legendText(slices.at(j)));
    }
}

void ChartGenerator::drawLine(QPainter &painter, const QRect &area, double maximum)
{
    const int n = int(m_data.size());
    // A single value has no line to draw, so it is shown as a bar.
    if (n < 2) {
        drawBars(painter, area, maximum);
        return;
    }
    drawAxes(painter, area);
    // There is one step fewer than points: 4 points in 310 pixels lie 103 apart, the last at 309.
    const int step = area.width() / std::max(1, n - 1);
    QList<QPoint> points;
    for (int i = 0; i < n; ++i)
        points.append(QPoint(i * step + area.left(), area.bottom() - heightOf(m_data.at(i).second, maximum, area)));
    painter.setPen(solidPen(kLine, 2));
    for (int i = 0; i + 1 < n; ++i)
        painter.drawLine(points.at(i), points.at(i + 1));
    painter.setBrush(kLine);
    for (const QPoint &point : points)
        painter.drawEllipse(point, 4, 4);
    painter.setPen(kAxisLabel);
    for (int i = 0; i < n; ++i)
        painter.drawText(QRect(i * step + area.left() - 30, area.bottom() + 5, 60, 20), Qt::AlignCenter,
                         m_data.at(i).first);
    drawValueAxis(painter, area, maximum);
}

void ChartGenerator::drawAxes(QPainter &painter, const QRect &area)
{
    painter.setPen(solidPen(kAxis, 1));
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
}

// Labels the axis in fifths of the maximum. The heights come from heightOf(), so they match the
// bars or points, and each box of 20 starts 10 above its height to centre the text on it.
void ChartGenerator::drawValueAxis(QPainter &painter, const QRect &area, double maximum)
{
    painter.setPen(kAxisLabel);
    for (int j = 0; j <= 5; ++j) {
        const double value = j * maximum / 5.0;
        painter.drawText(QRect(area.left() - 55, area.bottom() - heightOf(value, maximum, area) - 10, 50, 20),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', 0));
    }
}
