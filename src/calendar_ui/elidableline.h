#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QSizeF>
#include <QString>

// One line of a bar's text, shaped once in one font: its glyphs, where its
// graphemes end and how far each end lies from the start. It is then
// shortened to any width as QFontMetrics::elidedText(line, Qt::ElideRight,
// width) would, and its glyphs cut to match, without laying the line out
// again for every width a zoom step brings. A line with right-to-left text
// goes to QFontMetrics and is laid out again each time.
class ElidableLine
{
public:
    ElidableLine() = default;
    ElidableLine(const QString &line, const QFont &font);

    const QString &line() const { return m_line; }
    // The whole line where it fits, else its longest start that leaves room
    // for the ellipsis, with the ellipsis; empty where not even that fits.
    QString elided(int width) const;

    // What elided(width) shows, as glyphs with the line's top at 0.
    struct Shown {
        QString text;
        QList<QGlyphRun> glyphs;
        qreal width = 0;
    };
    Shown shown(int width) const;
    // Its height among lines laid out one below the other, leading included.
    qreal height() const { return m_height; }

private:
    // How many graphemes stay at that width, or one of these.
    static constexpr qsizetype Whole = -1;
    static constexpr qsizetype Nothing = -2;
    qsizetype keptGraphemes(int width) const;
    // The text shaped afresh where it is not the whole line.
    Shown laidOut(const QString &text) const;

    QString m_line;
    QFont m_font;
    bool m_measured = false;
    qreal m_width = 0;
    QList<int> m_ends;   // grapheme ends, in order; the last is the line's size
    QList<qreal> m_x;    // the advance from the start to each end
    QList<QGlyphRun> m_glyphs; // the whole line's
    qreal m_naturalWidth = 0;
    qreal m_height = 0;
};

// Lines one below the other as QStaticText lays out a text of lines: each
// at the foot of the one before, the glyphs of one font in one run, so that
// they are drawn in one call.
struct StackedLines {
    QString text; // the lines shown, joined by line separators
    QList<QGlyphRun> glyphs;
    QSizeF size;

    // `heights` holds each line's height; a line shown empty keeps it.
    static StackedLines of(const QList<ElidableLine::Shown> &lines, const QList<qreal> &heights);
};
