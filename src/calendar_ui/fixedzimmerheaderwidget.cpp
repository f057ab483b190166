/*
 * Paints a two-part header cell as wide as the calendar's first column: a plain box in the upper
 * half and a framed, labelled box in the lower. Column width and theme are read afresh on every
 * paint, so a change to either shows at the next repaint.
 */
#include "calendar_ui/fixedzimmerheaderwidget.h"

#include "calendar_ui/calendarview.h"
#include "ui/thememanager.h"

#include <QPainter>

FixedZimmerHeaderWidget::FixedZimmerHeaderWidget(CalendarView *table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt fills no background first, so pixels that paintEvent() leaves out keep what lies beneath.
    setAttribute(Qt::WA_NoSystemBackground);
}

void FixedZimmerHeaderWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeManager *theme = ThemeManager::instance();
    const bool dark = theme->isDark();
    // Without a table or columns, or with a first column of width 0, the fallback of 180 applies.
    int w = m_table && m_table->columnCount() > 0 ? m_table->columnWidth(0) : 0;
    if (w == 0)
        w = 180;
    const int half = height() / 2;

    const QRect upper(0, 0, w, half);
    painter.fillRect(upper, dark ? QColor(25, 25, 26) : theme->cardColor());
    painter.setPen(QPen(theme->borderColor(), 1));
    painter.drawRect(upper);

    const QRect lower(0, half, w, half);
    painter.fillRect(lower, dark ? QColor(30, 30, 32) : theme->backgroundColor());
    painter.setPen(QPen(dark ? QColor(61, 90, 254, 200) : QColor(0, 150, 136, 200), 1));
    painter.drawRect(lower);
    QFont font = painter.font();
    font.setPointSize(7);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(theme->textPrimaryColor());
    painter.drawText(lower, Qt::AlignCenter, tr("Zimmer"));

    // Drawn last, so the neutral divider covers the accent-coloured top edge of the lower box.
    painter.setPen(QPen(dark ? QColor(100, 100, 100) : QColor(200, 200, 205), 1));
    painter.drawLine(0, half, w, half);
}
