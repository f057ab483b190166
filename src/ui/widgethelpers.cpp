/*
 * Small builders and refreshers for styled labels, tab forms and dialog buttons; a label from
 * textShownLabel starts hidden and setTextShown then decides whether it shows.
 */
#include "ui/widgethelpers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

void repolish(QWidget *widget)
{
    if (!widget)
        return;
    // Style-sheet rules are matched when a widget is polished, so the old result comes off before
    // the new one goes on.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setTextShown(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QLabel *textShownLabel(const QString &variant, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setProperty("variant", variant);
    label->hide();
    return label;
}

// The page is created without a parent, so the caller must hand it to a tab widget or delete it.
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

QDialogButtonBox *okCancelButtons(QDialog *dialog, const std::function<void()> &onAccept)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // With a callback, OK does not close the dialog by itself; the callback has to call accept().
    if (onAccept)
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, onAccept);
    else
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
