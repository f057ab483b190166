#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The entry `entry` of the menu `menuTitle` in the window's menu bar, or null.
inline QAction *menuEntry(QMainWindow &window, const QString &menuTitle, const QString &entry)
{
    for (QAction *menuAction : window.menuBar()->actions()) {
        if (menuAction->text() != menuTitle || !menuAction->menu())
            continue;
        for (QAction *action : menuAction->menu()->actions()) {
            if (action->text() == entry)
                return action;
        }
    }
    return nullptr;
}
