#include "ui/widgethelpers.h"

#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

void repolish(QWidget *widget)
{
    if (!widget)
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setTextShown(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QFormLayout *formTab(QWidget **tab)
{
    *tab = new QWidget;
    auto *layout = new QVBoxLayout(*tab);
    layout->setSpacing(15);
    layout->setContentsMargins(15, 15, 15, 15);
    auto *form = new QFormLayout;
    form->setSpacing(10);
    layout->addLayout(form);
    layout->addStretch();
    return form;
}
