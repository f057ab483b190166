#pragma once

#include "support/testbuttons.h"

#include <QPushButton>
#include <QWidget>

// The push button of the window that shows this text, or null.
inline QPushButton *button(QWidget *window, const QString &text)
{
    return TestSupport::buttonWithText(window, text);
}
