#pragma once

#include <QWidget>

class CalendarView;

// Covers the header cell of the calendar's room column and labels it.
// Presses go through to the header below (to resize the room column).
class FixedZimmerHeaderWidget : public QWidget
{
    Q_OBJECT
public:
    FixedZimmerHeaderWidget(CalendarView *table, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CalendarView *m_table = nullptr;
};
