#pragma once

#include <functional>

class DataStore;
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

// Whether an invoice may be made for the booking: only for one that is
// stored and whose invoice would have a recipient, as the store requires.
// Otherwise it says why, over `parent`, and is false. Every command that
// opens the invoice window for a booking asks here first; an editor saves
// its form before.
bool mayInvoice(QWidget *parent, const DataStore *store, int bookingId);

} // namespace UnsavedBooking
