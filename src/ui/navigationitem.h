#pragma once

#include <QPushButton>
#include <QString>

// A checkable entry of a side navigation that can collapse to its glyph.
class NavigationItem : public QPushButton
{
    Q_OBJECT
public:
    NavigationItem(const QString &iconGlyph, const QString &label, QWidget *parent = nullptr);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

private:
    void updateText();

    QString m_iconGlyph;
    QString m_label;
    bool m_collapsed = false;
};
