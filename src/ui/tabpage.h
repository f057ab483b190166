#pragma once

#include <QStackedWidget>
#include <QTabWidget>

namespace TabPage {

// An empty page for `tabs`, made inside the tab widget's own stack. Under
// the application's style sheet a page that addTab() moves there is styled
// again together with every widget on it; one made in place is styled once.
inline QStackedWidget *stackOf(QTabWidget *tabs)
{
    return tabs->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
}

inline QWidget *create(QTabWidget *tabs)
{
    return new QWidget(stackOf(tabs));
}

} // namespace TabPage
