/*
 * Ties a button to an action by two connections and one first copy of the enabled state, since
 * enabledChanged reports only later changes.
 */
#include "ui/actionbutton.h"

#include <QAbstractButton>
#include <QAction>

void runsAction(QAbstractButton *button, QAction *action)
{
    if (!button || !action)
        return;
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QAbstractButton::setEnabled);
    button->setEnabled(action->isEnabled());
}
