/*
 * Paints bar backgrounds, copying a ready image where that gives the same pixels as drawing.
 * `paint` decides per bar: it either hands over to `draw` at once, or looks the bar up by its
 * `Look`, lets `draw` fill a new image on a miss, and copies the image. Both ways share `draw`, so
 * a change of appearance belongs there.
 */
#include "calendar_ui/barbackgrounds.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

// Sizes and colours in view are few; this bounds what odd widths (a bar
// cut by the room column, each scroll step another) leave behind.
constexpr qsizetype MaxLooks = 512;

// A big bar is rare and gains little; it is drawn straight.
constexpr int MaxImagePixels = 256 * 1024;

QPen barPen(QRgb color, int width)
{
    return QPen(QColor::fromRgba(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

bool BarBackgrounds::Look::operator==(const Look &other) const
{
    return size == other.size && fill == other.fill && top == other.top && pen == other.pen
        && penWidth == other.penWidth && flat == other.flat && state == other.state;
}

size_t qHash(const BarBackgrounds::Look &look, size_t seed) noexcept
{
    // Hashes the same fields that operator== compares. A new field in Look belongs in both, or
    // bars that differ would share one image.
    return qHashMulti(seed, look.size.width(), look.size.height(), look.fill, look.top, look.pen,
                      look.penWidth, look.flat, int(look.state));
}

void BarBackgrounds::draw(QPainter &painter, const QRectF &bar, const Look &look)
{
    const bool selected = look.state == State::Selected;
    const bool hovered = look.state == State::Hovered;
    painter.setPen(barPen(look.pen, look.penWidth));
    // A flat bar is finished here, so hover and selection change nothing in it.
    if (look.flat) {
        painter.setBrush(QColor::fromRgba(look.fill));
        painter.drawRoundedRect(bar, 3, 3);
        return;
    }
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(look.top));
    gradient.setColorAt(1, QColor::fromRgba(look.fill));
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 6, 6);
    painter.setPen(Qt::NoPen);
    // The shade is inset by one pixel to leave the outline clear, and lies under the light strip
    // that follows.
    if (selected || hovered) {
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRoundedRect(bar.adjusted(1, 1, -1, -1), 5, 5);
    }
    painter.setBrush(QColor(255, 255, 255, selected ? 60 : hovered ? 40 : 25));
    painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width(), 3), 2, 2);
}

void BarBackgrounds::paint(QPainter &painter, const QRectF &bar, const Look &look)
{
    const QPaintDevice *device = painter.device();
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    // The outline reaches half the pen's width beyond the bar.
    const int margin = (look.penWidth + 1) / 2 + 1;
    // With a pen of 1 the margin is 2, so a 200 by 40 bar needs a 204 by 44 image.
    const QSize logical = look.size + QSize(2 * margin, 2 * margin);
    // A printer or PDF keeps the outline as a path, not as pixels.
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // A copy matches the drawing when image pixels fall exactly on device pixels, hence whole
    // ratio, whole origin and no transform. The limit counts device pixels: 204 by 44 at ratio 2
    // makes 35,904.
    if (look.state != State::Plain || !raster || ratio != std::floor(ratio) || !painter.transform().isIdentity()
        || qint64(logical.width()) * logical.height() * ratio * ratio > MaxImagePixels
        || bar.left() != std::floor(bar.left()) || bar.top() != std::floor(bar.top())) {
        draw(painter, bar, look);
        return;
    }
    auto it = m_images.constFind(look);
    if (it == m_images.cend()) {
        if (m_images.size() >= MaxLooks)
            m_images.clear();
        QImage image(logical * int(ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(painter.renderHints());
        draw(imagePainter, QRectF(QPointF(margin, margin), QSizeF(look.size)), look);
        // Ended before the insert, because copying a QImage that is still being painted on makes a
        // deep copy.
        imagePainter.end();
        it = m_images.insert(look, image);
    }
    painter.drawImage(QPointF(bar.left() - margin, bar.top() - margin), *it);
}
