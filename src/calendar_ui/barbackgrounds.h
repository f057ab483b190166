#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

// The background of a booking bar: its rounded outline, filled flat or
// with a gradient. Most bars in view share a size and colours with many
// others, and filling an antialiased rounded path costs several times
// copying its pixels, so each look is drawn once into an image and then
// copied. A hovered or selected bar, one at a fractional scale or one
// without a raster device is drawn as it comes.
class BarBackgrounds
{
public:
    enum class State : quint8 { Plain, Hovered, Selected };

    struct Look {
        QSize size;          // the bar's, in logical pixels
        QRgb fill = 0;
        QRgb top = 0;        // the gradient's top colour
        QRgb pen = 0;
        int penWidth = 1;
        bool flat = true;
        State state = State::Plain;

        bool operator==(const Look &other) const;
    };

    // Paints a background of `look` into `bar`, whose edges lie on whole
    // pixels.
    void paint(QPainter &painter, const QRectF &bar, const Look &look);

    // Draws it straight, as the images are drawn.
    static void draw(QPainter &painter, const QRectF &bar, const Look &look);

    qsizetype cachedLooks() const { return m_images.size(); }

private:
    QHash<Look, QImage> m_images;
};

size_t qHash(const BarBackgrounds::Look &look, size_t seed = 0) noexcept;
