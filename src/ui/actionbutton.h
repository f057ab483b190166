#pragma once

class QAbstractButton;
class QAction;

// A button that stands for a command: a click triggers the action, and the
// button is enabled exactly while the action is, so a command the signed-in
// user may not run looks as disabled on the button as in the menu.
void runsAction(QAbstractButton *button, QAction *action);
