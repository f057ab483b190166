#pragma once

#include <QFontMetrics>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

// One series of labelled values drawn as bars (kind 0), a pie (kind 1) or
// a line (any other kind) on a dark background, with an optional title.
// No interaction; it repaints when its data, title or kind change.
class ChartGenerator : public QWidget
{
    Q_OBJECT

public:
    explicit ChartGenerator(QWidget *parent = nullptr);

    void setData(const QList<QPair<QString, double>> &data);
    void setTitle(const QString &title);
    void setChartType(int type);

    const QList<QPair<QString, double>> &data() const { return m_data; }
    QString title() const { return m_title; }
    int chartType() const { return m_type; }

    // Where the bars, pie and line go inside the widget.
    QRect chartArea() const;
    // Where the pie's legend texts go: each as wide as its text, so none is cut.
    QList<QRect> legendTextRects(const QFontMetrics &metrics) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPair<QString, double>> pieSlices() const;
    QString legendText(const QPair<QString, double> &slice) const;
    void drawBars(QPainter &painter, const QRect &area, double maximum);
    void drawPie(QPainter &painter, const QRect &area);
    void drawLine(QPainter &painter, const QRect &area, double maximum);
    void drawValueAxis(QPainter &painter, const QRect &area, double maximum);
    void drawAxes(QPainter &painter, const QRect &area);

    QList<QPair<QString, double>> m_data;
    QString m_title;
    int m_type = 0;
};
