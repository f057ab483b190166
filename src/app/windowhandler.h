#pragma once

#include "app/windowhooks.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QWidget>

#include <utility>

class AppContext;

// What the main window's action handlers share: the window owns them, they
// work on the context's current house and ask through the window's hooks.
class WindowHandler : public QObject
{
protected:
    WindowHandler(AppContext &context, WindowHooks window)
        : QObject(window.window)
        , m_context(context)
        , m_hooks(std::move(window))
    {
    }

    // A command of this handler; an empty shortcut leaves it without one.
    template<typename Run>
    QAction *addCommand(const QString &text, const QKeySequence &shortcut, Run run)
    {
        auto *action = new QAction(text, this);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    }

    AppContext &m_context;
    WindowHooks m_hooks;
};
