#include "settings_ui/pagelayout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PageLayout {

QString statusName(const SettingsCatalogue::StatusRow &row)
{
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
    scroll->setWidget(content);
    tab = scroll;
    return layout;
}

QLabel *wrappedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace PageLayout
