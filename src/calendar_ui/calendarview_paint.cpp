// Painting of the calendar: rows, day lines, the birthday marker, the
// booking bars, the pinned room column and the drawing preview (the drag
// previews are painted by calendarview_drag.cpp).

#include "calendar_ui/calendarview.h"

#include "calendar_ui/bookingbarstyle.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "ui/iconfont.h"
#include "ui/thememanager.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QScrollBar>
#include <QStaticText>

#include <algorithm>
#include <limits>

namespace {

QColor brighter(const QColor &color, int delta, int alpha)
{
    return QColor(std::min(255, color.red() + delta), std::min(255, color.green() + delta),
                  std::min(255, color.blue() + delta), std::min(255, alpha));
}

// Margin of a bar's text above and below its lines, and the least it
// shrinks to in a low bar; the smallest point size a low bar shrinks to.
constexpr int BarTextInset = 6;
constexpr int MinBarTextInset = 2;
constexpr int MinBarFontPointSize = 6;

// Rows that reach into the viewport's lines top to bottom; (-1, -2)
// without rows.
QPair<int, int> rowsBetween(const QTableWidget *table, int top, int bottom)
{
    if (table->rowCount() == 0)
        return {-1, -2};
    int first = table->rowAt(std::max(0, top));
    if (first < 0)
        first = 0;
    int last = table->rowAt(std::min(bottom, table->viewport()->height() - 1));
    if (last < 0)
        last = table->rowCount() - 1;
    return {first, last};
}

QPair<int, int> rowsInView(const QTableWidget *table)
{
    return rowsBetween(table, 0, table->viewport()->height() - 1);
}

// The room's label shortened to width: a long name loses its end to an
// ellipsis while the occupancy count behind it stays whole.
QString roomLabelText(const QTableWidgetItem *label, const QFontMetrics &metrics, int width)
{
    const QString text = label->text();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString name = label->data(CalendarView::RoomNameRole).toString();
    if (!name.isEmpty() && text.startsWith(name)) {
        const QString count = text.mid(name.size());
        const int room = width - metrics.horizontalAdvance(count);
        const QString shortName = metrics.elidedText(name, Qt::ElideRight, room);
        if (room > 0 && !shortName.isEmpty())
            return shortName + count;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

} // namespace

// Settings read once per paint and shared by every bar.
struct CalendarView::BarPaintSettings {
    QVariantMap occupancy;
    QVariantMap booking;
    bool flat = true;
    QFont font;
};

void CalendarView::paintEvent(QPaintEvent *event)
{
    // The table's own cell painting (backgrounds, grid, current cell,
    // selection) would be covered completely by the first fill below, so
    // it is not run at all.
    QPainter painter(viewport());
    if (!painter.isActive())
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);

    const ThemeManager *theme = ThemeManager::instance();
    const bool dark = theme->isDark();
    const QRect area = viewport()->rect();
    const int vw = area.width();
    const int vh = area.height();
    const int w0 = roomColumnPaintWidth();
    const int hs = horizontalScrollBar()->value();
    // A hover repaints a bar or two: only what reaches into the dirty
    // area is painted, the rest lies outside the clip anyway. At a
    // fractional device pixel ratio the clip takes in the device pixels a
    // logical edge cuts, so whatever lies near the area is painted too.
    if (event->rect().isEmpty())
        return;
    const QRect dirty = event->rect().adjusted(-2, -2, 2, 2) & area;
    const QPair<int, int> rowsShown = rowsInView(this);
    const QPair<int, int> rows = rowsBetween(this, dirty.top(), dirty.bottom());

    painter.fillRect(dirty, theme->backgroundColor());

    // Row stripes and lines. Grid lines are axis-aligned and one pixel
    // wide: without antialiasing they look the same and cost far less.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor stripe = dark ? QColor(22, 22, 24) : QColor(248, 248, 250);
    painter.setPen(QPen(theme->borderColor(), 1));
    for (int row = rows.first; row <= rows.second; ++row) {
        const int top = rowViewportPosition(row);
        const int height = rowHeight(row);
        if (row % 2 == 0)
            painter.fillRect(QRect(0, top, vw, height), stripe);
        painter.drawLine(0, top + height - 1, vw, top + height - 1);
    }

    // Dotted day lines over the rows in view.
    int w1 = columnCount() > 1 ? columnWidth(1) : 0;
    if (w1 <= 0)
        w1 = 45;
    const int firstLineColumn = std::max(1, hs / w1);
    const int lastLineColumn = std::min(columnCount() - 1, vw / w1 + firstLineColumn + 4);
    if (rows.first >= 0) {
        // The dots keep the phase of the whole view's lines.
        const int dotsTop = rowViewportPosition(rowsShown.first);
        const int linesTop = rowViewportPosition(rows.first);
        const int linesBottom = rowViewportPosition(rows.second) + rowHeight(rows.second);
        // Dotted, one pixel on and two off. All day columns are equally
        // wide, so the lines form one repeating tile: a single textured
        // fill instead of one dashed stroke per column, which costs many
        // times more on tall lines.
        const int dayWidth = laidOutDayWidth();
        QImage tile(dayWidth, 3, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        tile.setPixelColor(0, 0, dark ? QColor(70, 70, 75, 80) : QColor(200, 200, 205, 80));
        const int firstX = dayColumnX(firstLineColumn);
        const int lastX = dayColumnX(lastLineColumn);
        const int left = std::max(w0, firstX);
        const int right = std::min(vw, lastX);
        if (left <= right) {
            painter.setBrushOrigin(firstX, dotsTop);
            painter.fillRect(QRect(left, linesTop, right - left + 1, linesBottom - linesTop), QBrush(tile));
            painter.setBrushOrigin(0, 0);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Birthday marker on today's column.
    if (m_dataStore && m_startDate.isValid()) {
        const qint64 todayColumn = m_startDate.daysTo(QDate::currentDate()) + 1;
        const int width = todayColumn >= firstLineColumn && todayColumn <= lastLineColumn
                && columnWidth(int(todayColumn)) > 0
            ? columnWidth(int(todayColumn))
            : w1;
        const QRect marker(todayColumn >= 1 ? dayColumnX(int(todayColumn)) : 0, 0, width, 18);
        if (todayColumn >= firstLineColumn && todayColumn <= lastLineColumn && marker.intersects(dirty)
            && !m_dataStore->guestService().upcomingBirthdays(0).isEmpty()) {
            QFont font = IconFont::withIcons(painter.font());
            font.setPointSize(8);
            painter.save();
            painter.setFont(font);
            painter.setPen(QColor(233, 30, 140));
            painter.drawText(marker, Qt::AlignCenter,
                             IconFont::drawable(QStringLiteral("\U0001F382"), font));
            painter.restore();
        }
    }

    // Booking bars, lowest overbooking priority first so the highest lies
    // on top. Only bars that reach into the view are sorted and painted.
    ensureBookingCache();
    BarPaintSettings settings;
    if (m_dataStore && !m_bookingCache.isEmpty()) {
        settings.occupancy = m_dataStore->settings(ModelData::OccupancySettings);
        settings.booking = m_dataStore->settings(ModelData::BookingSettings);
        settings.flat = settings.occupancy.value(QStringLiteral("flat_design"), true).toBool();
        settings.font = painter.font();
        settings.font.setPointSize(BookingBarStyle::fontPointSize(settings.occupancy));
        settings.font.setWeight(QFont::Medium);

        const int cw = laidOutDayWidth();
        const int firstVisible = std::max(1, hs / cw + 1);
        const int lastVisible = std::min(columnCount() - 1, (vw - w0 + hs) / cw + 1);
        struct Candidate {
            int position;
            int priority;
            QRect cells;
        };
        QList<Candidate> candidates;
        for (int position = 0; position < m_bookingCache.size(); ++position) {
            const Booking &booking = m_bookingCache.at(position);
            if (!BookingBarStyle::showsOnCalendar(int(booking.status)))
                continue;
            const int row = rowForRoom(booking.room_id);
            if (row < rows.first || row > rows.second)
                continue;
            const QPair<int, int> span = columnSpan(m_cacheDays.at(position));
            if (span.first < 0 || span.second < firstVisible || span.first > lastVisible)
                continue;
            // A bar paints nothing outside its cells. The two bars of a
            // hover may lie far apart: their rectangles count, not the
            // span between them.
            const int left = dayColumnX(span.first);
            const QRect cells(left, rowViewportPosition(row), dayColumnX(span.second + 1) - left, rowHeight(row));
            if (!event->region().intersects(cells.adjusted(-2, -2, 2, 2)))
                continue;
            candidates.append({position, bookingPriority(settings.occupancy, booking), cells});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.priority < b.priority; });

        painter.save();
        painter.setClipRect(QRect(w0 - hs, 0, vw + hs - w0, vh));
        painter.setFont(settings.font);
        for (const Candidate &candidate : std::as_const(candidates)) {
            const Booking &booking = m_bookingCache.at(candidate.position);
            const bool hovered = m_hoveredBookingId > 0 && booking.id == m_hoveredBookingId;
            const bool selected = m_selectedBookingIds.contains(booking.id)
                || (m_selectedBookingId > 0 && booking.id == m_selectedBookingId);
            paintBooking(painter, booking, candidate.cells, hovered, selected, settings);
        }
        painter.restore();
    }
    // The drag previews lie over the bars, under the pinned room column.
    painter.save();
    painter.setClipRect(QRect(w0 - hs, 0, vw + hs - w0, vh));
    paintDragPreviews(painter);
    painter.restore();

    if (dirty.left() < w0)
        paintRoomColumn(painter, w0, rows);
    paintDrawPreview(painter);
}

void CalendarView::paintBooking(QPainter &painter, const Booking &booking, const QRect &cells, bool hovered,
                                bool selected, const BarPaintSettings &settings)
{
    if (cells.isNull() || cells.width() <= 4 || cells.height() <= 4)
        return;
    QRectF bar = QRectF(cells).adjusted(2, 2, -2, -2);
    const qreal leftLimit = roomColumnPaintWidth() - horizontalScrollBar()->value();
    if (bar.left() < leftLimit) {
        bar.setLeft(leftLimit);
        if (bar.width() < 5)
            return;
    }

    const QColor color = BookingBarStyle::barColor(m_dataStore, booking, settings.occupancy);
    BarBackgrounds::Look look;
    look.size = bar.size().toSize();
    look.flat = settings.flat;
    QColor fill = color;
    QColor top;
    QColor pen;
    if (selected) {
        look.state = BarBackgrounds::State::Selected;
        fill = brighter(color, 20, 250);
        top = brighter(fill, 30, 240);
        pen = settings.flat ? QColor(144, 202, 249) : QColor(100, 181, 246);
        look.penWidth = settings.flat ? 3 : 2;
    } else if (hovered) {
        look.state = BarBackgrounds::State::Hovered;
        fill = brighter(color, 15, color.alpha());
        top = brighter(fill, 20, fill.alpha());
        pen = settings.flat ? QColor(100, 181, 246) : QColor(144, 202, 249);
        look.penWidth = 2;
    } else {
        top = brighter(color, 0, color.alpha() + 20);
        pen = settings.flat ? QColor(158, 158, 158) : QColor(120, 120, 120);
        look.penWidth = 1;
    }
    look.fill = fill.rgba();
    look.top = top.rgba();
    look.pen = pen.rgba();

    painter.save();
    m_barBackgrounds.paint(painter, bar, look);

    if (booking.group_id > 0) {
        painter.setPen(QPen(QColor(255, 255, 255, 180), 1));
        painter.setBrush(booking.id == booking.group_id ? QColor(0, 0, 0) : QColor(255, 255, 255, 150));
        painter.drawRect(QRectF(bar.right() - 10, bar.top() + 4, 6, 6));
    }

    if (m_dataStore) {
        // The lines keep their 6 px margin where the bar is tall enough;
        // in a lower bar the margin shrinks first, then the font.
        const QSize fit(int(bar.width()) - 16, int(bar.height()) - 2 * MinBarTextInset);
        const BarText &text = barStaticText(booking, settings, fit);
        const qreal inset = qBound(qreal(MinBarTextInset), (bar.height() - text.text.size.height()) / 2,
                                   qreal(BarTextInset));
        const QRectF textRect = bar.adjusted(8, inset, -8, -inset);
        // The bar's saved state is restored below, clip included.
        // Whole-pixel clips stay rectangles for the raster engine.
        const QRect clip = textRect.toAlignedRect();
        painter.setClipRect(clip.adjusted(0, 0, 1, 1), Qt::IntersectClip);
        painter.setFont(text.font);
        // Glyphs carry no text: a painter that keeps the text (a recording,
        // a PDF) is given the lines as text.
        const bool keepsText = !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster;
        const auto drawLines = [&](const QPointF &at) {
            if (keepsText) {
                QStaticText lines(text.text.text);
                lines.setTextFormat(Qt::PlainText);
                painter.drawStaticText(at, lines);
                return;
            }
            for (const QGlyphRun &glyphs : text.text.glyphs)
                painter.drawGlyphRun(at, glyphs);
        };
        painter.setPen(QColor(0, 0, 0, 120));
        drawLines(textRect.topLeft() + QPointF(1, 1));
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.setPen(Qt::white);
        drawLines(textRect.topLeft());
        if (bar.height() > 45) {
            // Only where it leaves the lines whole: below them or beside them.
            const QString price = BookingBarStyle::priceText(m_dataStore, booking);
            const QFontMetricsF metrics(text.font);
            const QSizeF lines = text.text.size;
            const bool below = lines.height() + metrics.height() <= textRect.height();
            const bool beside = lines.width() + metrics.horizontalAdvance(price) + 8 <= textRect.width();
            if (below || beside)
                painter.drawText(textRect, Qt::AlignRight | Qt::AlignBottom, price);
        }
    }
    painter.restore();
}

const CalendarView::BarText &CalendarView::barStaticText(const Booking &booking, const BarPaintSettings &settings,
                                                         const QSize &area)
{
    // Laid out once per booking while the cache lasts; hovering and
    // scrolling only place it again. A new width (a zoom step, a bar
    // under the room column) shortens the lines again and cuts their
    // glyphs to match, without shaping them again.
    if (m_barTextFont != settings.font || m_barTextHeight != area.height()) {
        m_barTexts.clear();
        m_barTextFont = settings.font;
        m_barTextHeight = area.height();
    }
    auto it = m_barTexts.find(booking.id);
    // Since the cache was refilled, the booking, its guest or the settings
    // may have changed: the lines are made again, shaped again only when
    // they differ.
    QString source;
    if (it != m_barTexts.end() && it->generation != m_barTextGeneration) {
        source = BookingBarStyle::barText(m_dataStore, booking, settings.occupancy, settings.booking);
        if (source == it->source)
            it->generation = m_barTextGeneration;
    }
    const bool sameLines = it != m_barTexts.end() && it->generation == m_barTextGeneration;
    if (sameLines && it->width == area.width())
        return it.value();
    if (sameLines) {
        BarText &known = it.value();
        for (qsizetype i = 0; i < known.earlier.size(); ++i) {
            if (known.earlier.at(i).width != area.width())
                continue;
            const BarText::Shaped found = known.earlier.takeAt(i);
            known.earlier.append({known.width, known.text});
            known.width = found.width;
            known.text = found.text;
            return known;
        }
    }

    if (source.isNull())
        source = sameLines ? it->source
                           : BookingBarStyle::barText(m_dataStore, booking, settings.occupancy, settings.booking);
    const QStringList lines = source.split(QLatin1Char('\n'));
    BarText prepared{StackedLines(), settings.font, area.width(), source, m_barTextGeneration, {}, {}, {}};
    BarText previous;
    if (sameLines) {
        previous = it.value();
        // How far the font shrinks follows from the number of lines and the
        // bar's height, not from its width.
        prepared.font = previous.font;
        prepared.fitsFrom = previous.fitsFrom;
        prepared.measured = previous.measured;
        prepared.earlier = previous.earlier;
        prepared.earlier.append({previous.width, previous.text});
        constexpr qsizetype keptWidths = 2;
        if (prepared.earlier.size() > keptWidths)
            prepared.earlier.removeFirst();
    }
    const int width = std::max(0, prepared.width);
    QFont fitsFont = prepared.font;
    // Lower bars take a smaller font; a line longer than the bar ends in
    // an ellipsis instead of being cut.
    const auto layOut = [&] {
        if (fitsFont != prepared.font || prepared.fitsFrom.size() != lines.size()) {
            fitsFont = prepared.font;
            prepared.fitsFrom = QList<int>(lines.size(), std::numeric_limits<int>::max());
            prepared.measured.clear();
        }
        if (prepared.measured.size() != lines.size())
            prepared.measured = QList<ElidableLine>(lines.size());
        QStringList shown;
        for (int i = 0; i < lines.size(); ++i) {
            ElidableLine &measured = prepared.measured[i];
            if (measured.line() != lines.at(i))
                measured = ElidableLine(lines.at(i), prepared.font);
            if (width >= prepared.fitsFrom.at(i)) {
                shown << lines.at(i);
                continue;
            }
            shown << measured.elided(width);
            if (shown.last() == lines.at(i))
                prepared.fitsFrom[i] = width;
        }
        if (sameLines && previous.font == prepared.font && previous.text.text == shown.join(QChar::LineSeparator)) {
            prepared.text = previous.text;
            return;
        }
        QList<ElidableLine::Shown> glyphs;
        QList<qreal> heights;
        for (const ElidableLine &measured : std::as_const(prepared.measured)) {
            glyphs << measured.shown(width);
            heights << measured.height();
        }
        prepared.text = StackedLines::of(glyphs, heights);
    };
    layOut();
    while (prepared.text.size.height() > area.height() && prepared.font.pointSize() > MinBarFontPointSize) {
        prepared.font.setPointSize(prepared.font.pointSize() - 1);
        layOut();
    }
    if (sameLines && prepared.font != previous.font)
        prepared.earlier.clear();
    return *m_barTexts.insert(booking.id, prepared);
}

void CalendarView::paintRoomColumn(QPainter &painter, int w0, const QPair<int, int> &rows)
{
    const ThemeManager *theme = ThemeManager::instance();
    const bool dark = theme->isDark();
    const int vh = viewport()->height();

    painter.save();
    painter.setClipRect(QRect(0, 0, w0, vh));
    painter.fillRect(QRect(0, 0, w0, vh), theme->cardColor());
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    const QPen linePen(dark ? QColor(62, 62, 62) : QColor(200, 200, 205), 1);
    const QColor textColor = dark ? QColor(224, 224, 224) : QColor(31, 31, 31);
    for (int row = rows.first; row <= rows.second; ++row) {
        const QTableWidgetItem *label = item(row, 0);
        if (!label)
            continue;
        const int top = rowViewportPosition(row);
        const int height = rowHeight(row);
        if (row % 2 == 0)
            painter.fillRect(QRect(0, top, w0, height), dark ? QColor(22, 22, 24) : QColor(245, 245, 247));
        painter.setPen(linePen);
        painter.drawLine(QPointF(0, top + 0.5), QPointF(w0, top + 0.5));
        if (row == rowCount() - 1)
            painter.drawLine(QPointF(0, top + height - 0.5), QPointF(w0, top + height - 0.5));
        painter.setPen(textColor);
        painter.drawText(QRect(5, top, w0 - 10, height), Qt::AlignLeft | Qt::AlignVCenter,
                         roomLabelText(label, painter.fontMetrics(), w0 - 10));
    }
    painter.restore();
}

void CalendarView::paintDrawPreview(QPainter &painter)
{
    if (m_drawStartPos.isNull() || m_drawStartRow < 0 || m_drawCurrentCell.first != m_drawStartRow
        || m_drawCurrentCell.second < 1 || m_drawStartColumn < 1)
        return;
    if (!item(m_drawStartRow, 0))
        return;
    const int first = std::min(m_drawStartColumn, m_drawCurrentCell.second);
    const int last = std::max(m_drawStartColumn, m_drawCurrentCell.second);
    const QRectF range(dayColumnX(first), rowViewportPosition(m_drawStartRow),
                       (last - first + 1) * laidOutDayWidth(), rowHeight(m_drawStartRow));
    painter.save();
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.setBrush(QColor(255, 235, 59, 200));
    painter.drawRoundedRect(range.adjusted(2, 2, -2, -2), 5, 5);
    painter.restore();
}
