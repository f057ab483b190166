#include "ui/lazypage.h"
#include "ui/tabpage.h"

#include <QTabWidget>
#include <QVBoxLayout>

LazyPage::LazyPage(QWidget *parent, Build build)
    : QWidget(parent)
    , m_build(std::move(build))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

LazyPage *LazyPage::create(QTabWidget *tabs, Build build)
{
    auto *page = new LazyPage(TabPage::stackOf(tabs), std::move(build));
    // Made current while the window is hidden (no show event then), the
    // page is built all the same, so what reads it finds its widgets.
    connect(tabs, &QTabWidget::currentChanged, page, [page, tabs] {
        if (tabs->currentWidget() == page)
            page->content();
    });
    return page;
}

QWidget *LazyPage::content()
{
    if (m_content || m_building || !m_build)
        return m_content;
    m_building = true;
    QWidget *made = m_build(this);
    m_building = false;
    if (!made)
        return nullptr;
    m_content = made;
    layout()->addWidget(made);
    if (isVisible()) {
        // Shown at once, not by the layout's later show, and laid out
        // before the first paint.
        made->show();
        layout()->activate();
    }
    return m_content;
}

void LazyPage::showEvent(QShowEvent *event)
{
    content();
    QWidget::showEvent(event);
}
