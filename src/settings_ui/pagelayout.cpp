/*
 * Makes the layouts, boxes, labels and buttons that settings pages are put together from. The
 * functions keep no state: they build widgets, hook them into the layout or page given, and return
 * the part the caller goes on filling.
 */
#include "settings_ui/pagelayout.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace PageLayout {

QString statusName(const SettingsCatalogue::StatusRow &row)
{
    // The context is named outright because a free function has no tr() of its own; translations
    // of these names are looked up under "SettingsWindow".
    return QCoreApplication::translate("SettingsWindow", row.name);
}

QVBoxLayout *scrollingColumn(QWidget *&tab, int margins, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(margins, margins, margins, margins);
    layout->setSpacing(spacing);
    // The content gets its layout before it is handed to the scroll area; a layout added
    // afterwards may leave the content invisible.
    scroll->setWidget(content);
    tab = scroll;
    return layout;
}

QVBoxLayout *insetScrollingColumn(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(15, 15, 15, 15);
    outer->setSpacing(12);
    // The inner column has no margins because the outer layout already insets the scroll area by
    // 15 px; margins in both would add up.
    QWidget *scroll = nullptr;
    QVBoxLayout *column = scrollingColumn(scroll, 0, 16);
    outer->addWidget(scroll);
    return column;
}

QLabel *wrappedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Without wrapping, a long explanation would force the whole column to the width of its
    // longest line.
    label->setWordWrap(true);
    return label;
}

QVBoxLayout *addBox(QVBoxLayout *column, const QString &title, const QString &explanation)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    if (!explanation.isEmpty())
        layout->addWidget(wrappedLabel(explanation));
    column->addWidget(box);
    return layout;
}

QPushButton *smallButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setMaximumWidth(40);
    return button;
}

QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

QTabWidget *tabbedPage(QWidget *page)
{
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tabs = new QTabWidget;
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch factor gives the tab widget all spare height of the page.
    layout->addWidget(tabs, 1);
    return tabs;
}

} // namespace PageLayout
