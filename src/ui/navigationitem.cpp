/*
 * Builds a checkable button that shows a glyph with its label, or, when collapsed, the glyph alone
 * with the label moved to the tooltip.
 */
#include "ui/navigationitem.h"

#include "ui/iconfont.h"

NavigationItem::NavigationItem(const QString &iconGlyph, const QString &label, QWidget *parent)
    : QPushButton(parent)
    , m_iconGlyph(iconGlyph)
    , m_label(label)
{
    setCheckable(true);
    setProperty("role", QStringLiteral("navItem"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    // The label in the text font, the glyph from the icon font.
    QFont f = font();
    // Qt falls back to the next family for characters the first one lacks, so one text can mix
    // letters and glyphs.
    f.setFamilies({f.family(), IconFont::family()});
    setFont(f);
    updateText();
}

void NavigationItem::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    updateText();
}

void NavigationItem::updateText()
{
    const QString &glyph = m_iconGlyph;
    if (m_collapsed) {
        setText(glyph);
        setToolTip(m_label);
    } else {
        setText(QStringLiteral("%1   %2").arg(glyph, m_label));
        setToolTip(QString());
    }
}
