#pragma once

#include <QPushButton>
#include <QWidget>

// The push button of the window that shows this text, or null.
inline QPushButton *button(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}
