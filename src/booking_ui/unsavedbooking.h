#pragma once

#include <functional>

class QWidget;

// Leaving a booking editor (Escape, "Abbrechen", the close button) while it
// holds input that Save would store asks first, as every window with
// unsaved edits does. The new-booking editor and the detail window ask the
// same question.
namespace UnsavedBooking {

// Whether the editor may close now. With edits it asks "Ungespeicherte
// Änderungen": Yes runs `save` (which closes the editor once stored) and
// stays, No leaves without saving, Cancel or closing the box stays.
bool mayLeave(QWidget *editor, bool edited, const std::function<void()> &save);

} // namespace UnsavedBooking
