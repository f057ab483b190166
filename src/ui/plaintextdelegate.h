#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QVector>

class QAbstractItemView;

// Cells of one plain line of text, drawn as the style draws them but with
// the text laid out once. Qt's style lays a cell's text out five times for
// each paint (three times to place it, once to elide it, once to draw it),
// which made the docks' two lists the largest part of the window's first
// frame after the house arrived. Here the style draws the cell without its
// text, and the text comes from a cache of laid-out lines kept by what
// they show, the width and the font. A cell with an icon, a check box,
// several lines, a text that wraps for want of room or a right-to-left
// layout goes to the style as before.
class PlainTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PlainTextDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Puts one on the view, owned by it, in place of the view's own.
    static void install(QAbstractItemView *view);
    // On every item view of the application as it is polished, where the
    // view still has Qt's own delegate; a delegate of the view's own is
    // kept. Calling it again does nothing.
    static void installForApplication();

private:
    struct Key {
        QString text;
        int width = 0;
        int elide = 0;
        int font = 0;
        bool operator==(const Key &other) const
        {
            return width == other.width && elide == other.elide && font == other.font && text == other.text;
        }
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.width, key.elide, key.font);
    }

    struct Line {
        QStaticText text;
        bool cut = false; // elided to fit
        int height = 0;   // of the line in its font, as the style centres it
    };

    static bool isPlainLine(const QStyleOptionViewItem &option);
    int fontIndex(const QFont &font) const;
    const Line &line(const QString &text, int width, const QStyleOptionViewItem &option) const;

    mutable QVector<QFont> m_fonts;
    mutable QHash<Key, Line> m_lines;
};
