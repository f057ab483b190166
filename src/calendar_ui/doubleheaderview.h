#pragma once

#include <QDate>
#include <QHeaderView>
#include <QList>
#include <QPair>
#include <QPoint>

class CalendarView;

// The calendar's horizontal header: a row of months above a row of days.
// Dragging the month row scrolls the calendar.
class DoubleHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    DoubleHeaderView(CalendarView *table, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Texts of the month row ("Dezember 2026") and of a day cell ("SA\n5"),
    // in the default locale.
    static QString monthLabel(const QDate &day);
    static QString dayLabel(const QDate &day);

    // (first column, last column) of every calendar month of the range.
    QList<QPair<int, int>> monthSpans();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintMonthRow(QPainter &painter, const QRect &rect);
    void paintDayRow(QPainter &painter, const QRect &rect);
    // Room column width as the header places the days (180 while it reads 0).
    int roomWidth() const;
    int dayWidth() const;
    QDate firstDate() const;

    CalendarView *m_table = nullptr;
    bool m_dragging = false;
    QPoint m_dragStartPos{0, 0};
    int m_dragStartScroll = 0;
    QList<QPair<int, int>> m_monthSpanCache;
    int m_monthSpanColumnCount = 0;
    QDate m_monthSpanStartDate;
};
