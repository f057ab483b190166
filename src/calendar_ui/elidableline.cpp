#include "calendar_ui/elidableline.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace {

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

} // namespace

ElidableLine::ElidableLine(const QString &line, const QFont &font)
    : m_line(line)
    , m_font(font)
{
    // QFontMetrics reads U+009C as a separator between variants of a text.
    if (line.isEmpty() || anyRightToLeft(line) || line.contains(QChar(0x9c)))
        return;
    QTextLayout layout(line, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine text = layout.createLine();
    layout.endLayout();
    if (!text.isValid())
        return;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        m_ends.append(int(end));
        m_x.append(text.cursorToX(int(end)));
    }
    if (m_ends.isEmpty() || m_ends.constLast() != line.size())
        return;
    m_width = m_x.constLast();
    // The ellipsis QFontMetrics takes: the character where the font (or
    // its fallback) has it, else three points.
    const QFontMetricsF metrics(font);
    const QChar ellipsis(0x2026);
    m_ellipsis = metrics.inFont(ellipsis) ? QString(ellipsis) : QStringLiteral("...");
    m_ellipsisWidth = metrics.horizontalAdvance(m_ellipsis);
    m_measured = true;
}

QString ElidableLine::elided(int width) const
{
    if (!m_measured)
        return m_line.isEmpty() ? m_line : QFontMetrics(m_font).elidedText(m_line, Qt::ElideRight, width);
    // QFontMetrics leaves a text of one unit as it is.
    if (m_width <= width || m_line.size() <= 1)
        return m_line;
    const qreal available = width - m_ellipsisWidth;
    if (available < 0)
        return QString();
    // The graphemes whose ends lie short of the room left, as QFontMetrics
    // adds them up: the first one that reaches it is left out.
    const auto first = std::lower_bound(m_x.cbegin(), m_x.cend(), available);
    const qsizetype kept = first - m_x.cbegin();
    return m_line.left(kept > 0 ? m_ends.at(kept - 1) : 0) + m_ellipsis;
}
