#include "calendar_ui/elidableline.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kSlack = 1.0 / 64; // the layout's own unit

bool anyRightToLeft(const QString &text)
{
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// A text laid out on one line as a line of QStaticText is: leading
// included, no width to wrap at.
struct OneLine {
    QList<QGlyphRun> glyphs;
    qreal width = 0;
    qreal height = 0;
};

OneLine layOutLine(QTextLayout &layout)
{
    OneLine laidOut;
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLeadingIncluded(true);
    layout.endLayout();
    if (!line.isValid())
        return laidOut;
    laidOut.glyphs = line.glyphRuns();
    laidOut.width = line.naturalTextWidth();
    laidOut.height = line.height();
    return laidOut;
}

OneLine layOutLine(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    return layOutLine(layout);
}

QList<QGlyphRun> movedBy(QList<QGlyphRun> glyphs, qreal dx, qreal dy)
{
    for (QGlyphRun &run : glyphs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &position : positions)
            position += QPointF(dx, dy);
        run.setPositions(positions);
    }
    return glyphs;
}

// The ellipsis QFontMetrics takes: the character where the font (or its
// fallback) has it, else three points. Made once per font: every line of a
// bar in that font ends in the same one.
struct Ellipsis {
    QFont font;
    QString text;
    qreal width = 0; // as QFontMetricsF adds it up
    QList<QGlyphRun> glyphs;
    qreal laidOutWidth = 0; // as a layout of it measures it
};

const Ellipsis &ellipsisFor(const QFont &font)
{
    thread_local QList<Ellipsis> made;
    for (const Ellipsis &known : std::as_const(made)) {
        if (known.font == font)
            return known;
    }
    // The bar font and the few sizes it shrinks to.
    if (made.size() >= 8)
        made.removeFirst();
    const QFontMetricsF metrics(font);
    const QChar character(0x2026);
    Ellipsis ellipsis;
    ellipsis.font = font;
    ellipsis.text = metrics.inFont(character) ? QString(character) : QStringLiteral("...");
    ellipsis.width = metrics.horizontalAdvance(ellipsis.text);
    const OneLine laidOut = layOutLine(ellipsis.text, font);
    ellipsis.glyphs = laidOut.glyphs;
    ellipsis.laidOutWidth = laidOut.width;
    made.append(ellipsis);
    return made.constLast();
}

// Whether a glyph of the line starts at x; not inside a glyph that stands
// for letters on both sides (a ligature such as the "ff" of "Hoffmann").
bool breaksAt(const QList<QGlyphRun> &glyphs, qreal x)
{
    for (const QGlyphRun &run : glyphs) {
        for (const QPointF &position : run.positions()) {
            if (std::abs(position.x() - x) <= kSlack)
                return true;
        }
    }
    return false;
}

// The glyphs in front of a place the line breaks at (breaksAt), and where
// the last of them ends on its own: the pair it made with the next glyph
// is not kerned any more. False where the glyphs in front are not the
// first ones (a mark of the last letter placed beyond its end).
bool glyphsBefore(const QList<QGlyphRun> &glyphs, qreal x, QList<QGlyphRun> &kept, qreal *end)
{
    for (const QGlyphRun &run : glyphs) {
        const QList<QPointF> positions = run.positions();
        qsizetype count = 0;
        while (count < positions.size() && positions.at(count).x() < x - kSlack)
            ++count;
        if (count < positions.size() && std::abs(positions.at(count).x() - x) > kSlack)
            return false;
        if (count == 0)
            break;
        QGlyphRun part = run;
        part.setGlyphIndexes(run.glyphIndexes().first(count));
        part.setPositions(positions.first(count));
        kept.append(part);
        if (count < positions.size())
            break;
    }
    *end = 0;
    if (!kept.isEmpty()) {
        const QGlyphRun &last = kept.constLast();
        const QList<QPointF> advances = last.rawFont().advancesForGlyphIndexes(last.glyphIndexes());
        const QList<QPointF> positions = last.positions();
        for (qsizetype i = 0; i < positions.size() && i < advances.size(); ++i)
            *end = std::max(*end, positions.at(i).x() + advances.at(i).x());
    }
    return true;
}

bool sameFace(const QGlyphRun &a, const QGlyphRun &b)
{
    return a.rawFont() == b.rawFont() && a.flags() == b.flags();
}

} // namespace

ElidableLine::ElidableLine(const QString &line, const QFont &font)
    : m_line(line)
    , m_font(font)
{
    QTextLayout layout(line, font);
    const OneLine whole = layOutLine(layout);
    m_glyphs = whole.glyphs;
    m_naturalWidth = whole.width;
    m_height = whole.height;
    // QFontMetrics reads U+009C as a separator between variants of a text.
    if (line.isEmpty() || anyRightToLeft(line) || line.contains(QChar(0x9c)))
        return;
    const QTextLine text = layout.lineAt(0);
    if (!text.isValid())
        return;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    // A line is cut where its glyphs break, as QFontMetrics cuts it: not
    // inside a glyph that stands for letters on both sides.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        const qreal x = text.cursorToX(int(end));
        if (end < line.size() && !breaksAt(m_glyphs, x))
            continue;
        m_ends.append(int(end));
        m_x.append(x);
    }
    if (m_ends.isEmpty() || m_ends.constLast() != line.size())
        return;
    m_width = m_x.constLast();
    m_measured = true;
}

qsizetype ElidableLine::keptGraphemes(int width) const
{
    // QFontMetrics leaves a text of one unit as it is.
    if (m_width <= width || m_line.size() <= 1)
        return Whole;
    const qreal available = width - ellipsisFor(m_font).width;
    if (available < 0)
        return Nothing;
    // The graphemes whose ends lie short of the room left, as QFontMetrics
    // adds them up: the first one that reaches it is left out.
    return std::lower_bound(m_x.cbegin(), m_x.cend(), available) - m_x.cbegin();
}

QString ElidableLine::elided(int width) const
{
    if (!m_measured)
        return m_line.isEmpty() ? m_line : QFontMetrics(m_font).elidedText(m_line, Qt::ElideRight, width);
    const qsizetype kept = keptGraphemes(width);
    if (kept == Whole)
        return m_line;
    if (kept == Nothing)
        return QString();
    return m_line.left(kept > 0 ? m_ends.at(kept - 1) : 0) + ellipsisFor(m_font).text;
}

ElidableLine::Shown ElidableLine::shown(int width) const
{
    if (!m_measured)
        return laidOut(elided(width));
    const qsizetype kept = keptGraphemes(width);
    if (kept == Whole)
        return {m_line, m_glyphs, m_naturalWidth};
    if (kept == Nothing)
        return {};
    // A start of the line's own glyphs, the ellipsis where that start ends.
    const Ellipsis &ellipsis = ellipsisFor(m_font);
    Shown shown;
    shown.text = m_line.left(kept > 0 ? m_ends.at(kept - 1) : 0) + ellipsis.text;
    qreal end = 0;
    if (!glyphsBefore(m_glyphs, kept > 0 ? m_x.at(kept - 1) : 0, shown.glyphs, &end))
        return laidOut(shown.text);
    shown.glyphs += movedBy(ellipsis.glyphs, end, 0);
    shown.width = end + ellipsis.laidOutWidth;
    return shown;
}

ElidableLine::Shown ElidableLine::laidOut(const QString &text) const
{
    if (text == m_line)
        return {m_line, m_glyphs, m_naturalWidth};
    if (text.isEmpty())
        return {};
    const OneLine line = layOutLine(text, m_font);
    return {text, line.glyphs, line.width};
}

StackedLines StackedLines::of(const QList<ElidableLine::Shown> &lines, const QList<qreal> &heights)
{
    StackedLines stacked;
    QStringList texts;
    qreal top = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ElidableLine::Shown &line = lines.at(i);
        texts << line.text;
        for (const QGlyphRun &run : movedBy(line.glyphs, 0, top)) {
            if (!stacked.glyphs.isEmpty() && sameFace(stacked.glyphs.constLast(), run)) {
                QGlyphRun &joined = stacked.glyphs.last();
                joined.setGlyphIndexes(joined.glyphIndexes() + run.glyphIndexes());
                joined.setPositions(joined.positions() + run.positions());
            } else {
                stacked.glyphs.append(run);
            }
        }
        stacked.size.setWidth(std::max(stacked.size.width(), line.width));
        top += heights.value(i);
    }
    stacked.size.setHeight(top);
    stacked.text = texts.join(QChar::LineSeparator);
    return stacked;
}
