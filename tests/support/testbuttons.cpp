/*
 * Searches all levels below a widget, as findChildren recurses by default; the reference form
 * passes on to the pointer form.
 */
#include "support/testbuttons.h"

#include <QPushButton>
#include <QWidget>

namespace TestSupport {

QPushButton *buttonWithText(const QWidget *parent, const QString &text)
{
    if (!parent)
        return nullptr;
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        // text() keeps an & that marks a shortcut, so the caller has to pass it too.
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QPushButton *buttonWithText(const QWidget &parent, const QString &text)
{
    return buttonWithText(&parent, text);
}

} // namespace TestSupport
