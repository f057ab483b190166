/*
 * Turns painting into a list of text pieces. A QPainter opened on the device fetches the private
 * engine through paintEngine(); that engine discards shapes and images, and its text callback
 * appends to the list owned by the device. The fixed metrics describe a 96 dpi surface with a
 * pixel ratio of 1.
 */
#pragma once

// A paint device that keeps every piece of text painted on it, with the
// font it was asked for, so a test can read what a widget shows:
// QWidget::render(&recorder) paints the widget and its children here.

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class PaintTextRecorder : public QPaintDevice
{
public:
    struct Piece {
        QString text;
        QFont font;
    };

    explicit PaintTextRecorder(const QSize &size)
        : m_size(size)
        , m_engine(std::make_unique<Engine>(this))
    {
    }

    // The pieces of text the widget and its children paint.
    static QList<Piece> record(QWidget *widget)
    {
        // A fresh recorder for each call keeps pieces of earlier renders out. The list is returned
        // by value, so it outlives the recorder.
        PaintTextRecorder recorder(widget->size());
        widget->render(&recorder);
        return recorder.pieces();
    }

    static QStringList texts(const QList<Piece> &pieces)
    {
        QStringList all;
        for (const Piece &piece : pieces)
            all << piece.text;
        return all;
    }

    const QList<Piece> &pieces() const { return m_pieces; }

    QPaintEngine *paintEngine() const override { return m_engine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // 96 dots per inch and 25.4 mm per inch make 960 pixels 254 mm. Integer division drops the
        // rest: 100 pixels give 26.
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
        // Claiming all features keeps QPainter from emulating missing ones. Only the owner's
        // address is stored here, because its list is not constructed yet.
        explicit Engine(PaintTextRecorder *owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_owner(owner)
        {
        }
        // QPainter would refuse to start if this returned false.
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
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            // One piece is kept per text item, so a string that Qt splits by line or font arrives
            // as several pieces.
            m_owner->m_pieces.append({item.text(), item.font()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        PaintTextRecorder *m_owner;
    };

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
    QList<Piece> m_pieces;
};
