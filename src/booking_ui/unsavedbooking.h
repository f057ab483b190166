#pragma once

class QWidget;

// Leaving a booking editor (Escape, "Abbrechen", the close button) while it
// holds input that Save would store asks first, as every window with
// unsaved edits does. The new-booking editor and the detail window ask the
// same question.
namespace UnsavedBooking {

enum class Answer { Save, Discard, Stay };

// "Ungespeicherte Änderungen" with Yes (save), No (leave without saving)
// and Cancel (stay); closing the box stays as well.
Answer ask(QWidget *editor);

} // namespace UnsavedBooking
