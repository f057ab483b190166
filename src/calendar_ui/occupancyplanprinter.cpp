/*
 * Draws a table of rooms against days with a QPainter, one coloured bar per stay, over as many
 * pages as the rows need. The free paint() builds a short-lived PlanPainter: its constructor fixes
 * scale, font and day columns, and its paint() then walks down the rows and breaks pages. Header
 * and bars take their positions from the same m_first, m_roomWidth and m_dayWidth, which keeps a
 * bar under its days. Font, pen and brush live on in the shared painter, so a drawing step sets
 * those it depends on.
 */
#include "calendar_ui/occupancyplanprinter.h"

#include "calendar_ui/calendarparts.h"
#include "calendar_ui/doubleheaderview.h"
#include "documents/documentfont.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Colours of one theme.
struct Palette {
    // paletteFor() fills these fields by position, so a change of order here needs the same change
    // in both of its lists.
    QColor bandFill, bandFrame, headerText, weekdayFill, weekendFill, dayFrame;
    QColor evenRow, oddRow, rowLine, roomText, footerText;
};

Palette paletteFor(bool dark)
{
    if (dark)
        return {QColor(45, 45, 48), QColor(61, 90, 254), Qt::white, QColor(37, 37, 38), QColor(60, 60, 65),
                QColor(45, 45, 48), QColor(28, 28, 30), QColor(32, 32, 34), QColor(60, 60, 65),
                QColor(224, 224, 224), QColor(160, 160, 160)};
    return {QColor(230, 230, 232), QColor(0, 150, 136), QColor(31, 31, 31), QColor(245, 245, 247),
            QColor(220, 220, 225), QColor(200, 200, 205), QColor(240, 240, 242), QColor(250, 250, 252),
            QColor(200, 200, 205), QColor(31, 31, 31), QColor(Qt::gray)};
}

const QColor TodayFrame(61, 90, 254);
// These lengths go through u() before use; FallbackDays is a plain count. The title takes 40 units
// and the first header starts at 50, while later pages have no title and start higher.
constexpr int TitleHeight = 40;
constexpr int FirstHeaderTop = 50;
constexpr int LaterHeaderTop = 30;
constexpr int HeaderHeight = 25;
constexpr int RowHeight = 30;
constexpr int FooterHeight = 20;
constexpr int FooterGap = 10;
constexpr int MinDayWidth = 20;
constexpr int FallbackDays = 45;

class PlanPainter
{
public:
    PlanPainter(QPainter &painter, const OccupancyPlan &plan)
        : m_painter(painter)
        , m_plan(plan)
        , m_palette(paletteFor(plan.dark))
    {
        // The scale turns 1/96 inch into device pixels: 1200 dpi gives 12.5, so a row of 30 units
        // becomes 375 pixels high.
        const QPaintDevice *device = painter.device();
        m_scale = device ? device->logicalDpiX() / 96.0 : 1.0;
        const QRect viewport = painter.viewport();
        m_width = viewport.width();
        m_height = viewport.height();
        // Paper in the installed document face, not in the window font.
        m_font = DocumentFont::font();
        m_font.setBold(true);
        // Must come last: the column widths depend on m_scale through u() and on m_width.
        layOutDays();
    }

    int paint(const std::function<bool()> &newPage, const QDateTime &printedAt)
    {
        int pages = 1;
        setFont(14);
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRect(0, 0, m_width, u(TitleHeight)), Qt::AlignCenter,
                           CalendarParts::tr("Belegungsplan %1 – %2")
                               .arg(m_first.toString(QStringLiteral("dd.MM.yyyy")),
                                    m_last.toString(QStringLiteral("dd.MM.yyyy"))));
        int top = u(FirstHeaderTop);
        paintHeader(top);

        // Room for the footer is kept free on every page, because it is not known in advance which
        // page will be the last. At scale 1 and a height of 700, bottom is 670: the first page
        // starts its rows at 75 and holds 19, later ones start at 55 and hold 20.
        const int rowHeight = u(RowHeight);
        const int bottom = m_height - u(FooterHeight + FooterGap);
        int y = top + u(HeaderHeight);
        // Counts painted rows, not list positions, so the stripes keep alternating across skipped
        // rows and page breaks.
        int index = 0;
        for (const OccupancyPlan::Row &row : m_plan.rows) {
            if (row.text.isEmpty())
                continue;
            // A page ends only when another row is waiting for room.
            if (y + rowHeight > bottom && y > top + u(HeaderHeight)) {
                // An empty std::function must not be called, so it is tested first. When there is
                // no further page, the remaining rows are dropped and the footer still goes onto
                // the current page.
                if (!newPage || !newPage())
                    break;
                ++pages;
                top = u(LaterHeaderTop);
                paintHeader(top);
                y = top + u(HeaderHeight);
            }
            paintRow(row, index, y);
            y += rowHeight;
            ++index;
        }

        // Comes after the loop, so the footer appears once, on the page where the rows ended.
        setFont(8);
        m_painter.setPen(m_palette.footerText);
        m_painter.drawText(QRect(0, m_height - u(FooterHeight), m_width, u(FooterHeight)), Qt::AlignCenter,
                           CalendarParts::tr("Quelmont Belegungsplan – gedruckt am %1")
                               .arg(printedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
        return pages;
    }

private:
    // Never below 1, so a thin line or small gap does not round away to 0 on a coarse device; a
    // QPen of width 0 would be drawn as a one-pixel hairline at any scale.
    int u(int length) const { return std::max(1, int(std::lround(length * m_scale))); }

    void setFont(int points)
    {
        QFont font = m_font;
        font.setPointSize(points);
        m_painter.setFont(font);
    }

    void layOutDays()
    {
        // A missing first day becomes today, and a missing or earlier last day becomes 30 days
        // after the first, which makes 31 columns. From here on m_days is at least 1.
        m_first = m_plan.firstDay.isValid() ? m_plan.firstDay : QDate::currentDate();
        m_last = m_plan.lastDay;
        if (!m_last.isValid() || m_last < m_first)
            m_last = m_first.addDays(30);
        m_roomWidth = std::min(u(200), m_width / 6);
        m_days = int(m_first.daysTo(m_last)) + 1;
        // At scale 1 and a width of 1000, the room column is min(200, 166) = 166. For 31 days, 834
        // / 31 gives 26 per day, which is enough; for 60 days it gives 13, below the minimum of
        // 20, so 45 columns of 834 / 45 = 18 are used instead.
        m_dayWidth = m_days >= 1 ? (m_width - m_roomWidth) / m_days : m_width - m_roomWidth;
        if (m_dayWidth < u(MinDayWidth)) {
            if (m_plan.firstShownDay.isValid() && m_plan.firstShownDay >= m_first
                && m_plan.firstShownDay <= m_last)
                m_first = m_plan.firstShownDay;
            // m_days, m_dayWidth and m_last change together, since paintRow() clips bars with
            // m_last at one point and with m_days at another.
            m_days = FallbackDays;
            m_dayWidth = (m_width - m_roomWidth) / FallbackDays;
            m_last = m_first.addDays(FallbackDays - 1);
        }
    }

    void paintHeader(int top)
    {
        const int height = u(HeaderHeight);
        const QPen line(m_palette.bandFrame, u(1));
        setFont(10);
        m_painter.fillRect(QRect(0, top, m_width, height), m_palette.bandFill);
        m_painter.setPen(line);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(QRect(0, top, m_width, height));
        m_painter.setPen(m_palette.headerText);
        m_painter.drawText(QRect(u(5), top, m_roomWidth - u(10), height), Qt::AlignCenter, CalendarParts::tr("Zimmer"));

        setFont(7);
        const QDate today = QDate::currentDate();
        for (int i = 0; i < m_days; ++i) {
            const QDate day = m_first.addDays(i);
            if (day > m_last)
                break;
            const QRect cell(m_roomWidth + i * m_dayWidth, top, m_dayWidth, height);
            // dayOfWeek() counts from Monday as 1, so 6 and 7 are Saturday and Sunday.
            m_painter.fillRect(cell, day.dayOfWeek() >= 6 ? m_palette.weekendFill : m_palette.weekdayFill);
            m_painter.setPen(QPen(m_palette.dayFrame, u(1)));
            m_painter.drawRect(cell);
            m_painter.setPen(m_palette.headerText);
            // The same label as the screen's day header.
            m_painter.drawText(cell, Qt::AlignCenter, DoubleHeaderView::dayLabel(day));
            if (day == today) {
                // The inset of one unit keeps the two-unit stroke inside the cell, where the fill
                // of the next day's cell cannot paint over it.
                m_painter.setPen(QPen(TodayFrame, u(2)));
                m_painter.drawRect(cell.adjusted(u(1), u(1), -u(1), -u(1)));
            }
        }
    }

    void paintRow(const OccupancyPlan::Row &row, int index, int y)
    {
        const int height = u(RowHeight);
        setFont(9);
        m_painter.fillRect(QRect(0, y, m_width, height), index % 2 == 0 ? m_palette.evenRow : m_palette.oddRow);
        m_painter.setPen(QPen(m_palette.rowLine, u(1)));
        m_painter.drawLine(0, y + height, m_width, y + height);
        m_painter.setPen(m_palette.roomText);
        m_painter.drawText(QRect(u(5), y, m_roomWidth - u(10), height), Qt::AlignLeft | Qt::AlignVCenter,
                           row.text);

        for (const OccupancyPlan::Bar &bar : m_plan.bars) {
            if (bar.roomId != row.roomId)
                continue;
            // The last night is the day before the departure: that day is
            // free for the next guest, as on the screen.
            const QDate lastNight = bar.departure.addDays(-1);
            // Leaves out a stay without a single night (departure on or before arrival) and one
            // that lies wholly outside the printed days.
            if (!bar.arrival.isValid() || lastNight < bar.arrival || lastNight < m_first || bar.arrival > m_last)
                continue;
            // Clips the stay to the printed columns. An arrival 3 days before m_first with
            // departure 2 days after it has its last night in column 1: a is raised from -3 to 0,
            // b is 1, and the bar spans 2 columns.
            const int a = int(std::max<qint64>(0, m_first.daysTo(bar.arrival)));
            const int b = int(std::min<qint64>(m_days - 1, m_first.daysTo(lastNight)));
            const int x = m_roomWidth + a * m_dayWidth;
            const int w = std::max(u(5), (b - a + 1) * m_dayWidth);
            const QRect rect(x + u(2), y + u(2), w - u(4), height - u(4));
            m_painter.setPen(QPen(bar.color.darker(120), u(1)));
            m_painter.setBrush(bar.color);
            m_painter.drawRect(rect);
            m_painter.setBrush(Qt::NoBrush);
            if (w > u(30)) {
                setFont(6);
                // Measured for the painter's device, because the same point size has a different
                // pixel width on a printer than on the screen.
                const QFontMetrics metrics(m_painter.font(), m_painter.device());
                m_painter.setPen(Qt::white);
                m_painter.drawText(rect.adjusted(u(3), 0, -u(3), 0), Qt::AlignLeft | Qt::AlignVCenter,
                                   metrics.elidedText(bar.label, Qt::ElideRight, w - u(10)));
                setFont(9);
            }
        }
    }

    QPainter &m_painter;
    // Held by reference: painter and plan must outlive this object, which holds in
    // OccupancyPlanPrinter::paint(), where it lives for one statement.
    const OccupancyPlan &m_plan;
    const Palette m_palette;
    qreal m_scale = 1.0;
    int m_width = 0;
    int m_height = 0;
    QFont m_font;
    QDate m_first;
    QDate m_last;
    int m_roomWidth = 0;
    int m_days = 0;
    int m_dayWidth = 0;
};

} // namespace

namespace OccupancyPlanPrinter {

int paint(QPainter &painter, const OccupancyPlan &plan, const std::function<bool()> &newPage,
          const QDateTime &printedAt)
{
    // An inactive painter has no device to take a resolution or page size from; 0 tells the caller
    // that nothing was painted.
    if (!painter.isActive())
        return 0;
    return PlanPainter(painter, plan).paint(newPage, printedAt);
}

} // namespace OccupancyPlanPrinter
