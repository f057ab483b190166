#pragma once

#include "app/bookingoverviewpanel.h"

#include <QPushButton>

// The booking overview below the calendar has buttons of its own with the
// window's texts ("Auswählen"); these helpers tell the two apart.

// Inside the booking overview.
inline bool inOverview(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<BookingOverviewPanel *>(widget))
            return true;
    return false;
}

// The first push button of the window with exactly this text that is not
// one of the booking overview's, or null.
inline QPushButton *buttonOutsideOverview(QWidget &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == text && !inOverview(button))
            return button;
    }
    return nullptr;
}
