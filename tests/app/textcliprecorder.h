#pragma once

// A paint device that keeps every piece of text painted on it with where
// it landed and the clip it was painted under, all in device pixels, so a
// test can tell text that shows whole from text that a clip or an edge
// cuts: QWidget::render(&recorder) paints the widget and its children here.

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTextItem>
#include <QWidget>

#include <memory>

class TextClipRecorder : public QPaintDevice
{
public:
    struct Piece {
        QString text;
        QFont font;
        QRectF box;  // the ink of its glyphs, by the font's own metrics
        QRectF clip; // what the painter let through: its clip within the device
    };

    explicit TextClipRecorder(const QSize &size)
        : m_size(size)
        , m_engine(std::make_unique<Engine>(this))
    {
    }

    static QList<Piece> record(QWidget *widget)
    {
        TextClipRecorder recorder(widget->size());
        widget->render(&recorder);
        return recorder.m_pieces;
    }

    QPaintEngine *paintEngine() const override { return m_engine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextClipRecorder *owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_owner(owner)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &position, const QTextItem &item) override
        {
            // The ink of the glyphs, relative to the baseline.
            const QFontMetricsF metrics(item.font());
            const QRectF local = metrics.tightBoundingRect(item.text()).translated(position);
            QPainter *p = painter();
            const QTransform transform = p->deviceTransform();
            QRectF clip(QPointF(0, 0), QSizeF(m_owner->m_size));
            if (!systemClip().isEmpty())
                clip &= QRectF(systemClip().boundingRect());
            if (p->hasClipping())
                clip &= transform.mapRect(p->clipBoundingRect());
            m_owner->m_pieces.append({item.text(), item.font(), transform.mapRect(local), clip});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextClipRecorder *m_owner;
    };

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
    QList<Piece> m_pieces;
};
