#pragma once

#include <QString>

#include <functional>

class QWidget;

// What an action handler asks of the window it serves: the parent of its
// questions, the status line, and the window's one save with its policy
// (a house without a file asks where to save it).
struct WindowHooks {
    QWidget *window = nullptr;
    std::function<void(const QString &text, int timeoutMs)> showStatus;
    // A message that stays while the work runs (busy), cleared after.
    std::function<void(bool busy, const QString &text)> showBusy;
    std::function<bool()> save;
    // Saves and waits until the file is in place.
    std::function<bool()> saveAndWait;
};
