#pragma once

#include <QFont>
#include <QList>
#include <QString>

// One line of a bar's text, measured once in one font: where its graphemes
// end and how far each end lies from the start. It is then shortened to any
// width as QFontMetrics::elidedText(line, Qt::ElideRight, width) would, but
// without laying the line out again for every width a zoom step brings.
// A line with right-to-left text goes to QFontMetrics each time.
class ElidableLine
{
public:
    ElidableLine() = default;
    ElidableLine(const QString &line, const QFont &font);

    const QString &line() const { return m_line; }
    // The whole line where it fits, else its longest start that leaves room
    // for the ellipsis, with the ellipsis; empty where not even that fits.
    QString elided(int width) const;

private:
    QString m_line;
    QFont m_font;
    bool m_measured = false;
    qreal m_width = 0;
    QList<int> m_ends;   // grapheme ends, in order; the last is the line's size
    QList<qreal> m_x;    // the advance from the start to each end
    QString m_ellipsis;
    qreal m_ellipsisWidth = 0;
};
