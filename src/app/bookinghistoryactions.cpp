/*
 * Steps back and forth through the booking history that the model's booking service keeps, and
 * shows the state of that history in two commands. Undo and redo each check that there is a step,
 * then share one path that checks the right to edit, asks before payments or services are lost,
 * applies the step and has the window save. No history is held here: the model is fetched from the
 * context on each call, as it may be absent or replaced between calls.
 */
#include "app/bookinghistoryactions.h"

#include "app/appcontext.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "ui/editaccess.h"
#include "ui/messageprompt.h"
#include "users/user.h"

#include <QAction>

BookingHistoryActions::BookingHistoryActions(AppContext &context, WindowHooks hooks)
    : WindowHandler(context, std::move(hooks))
{
    // Both start disabled because no history has been read yet; update or applyUser enables them.
    m_undo = addCommand(tr("Rückgängig"), QKeySequence::Undo, [this] { undo(); });
    m_undo->setEnabled(false);
    m_redo = addCommand(tr("Wiederholen"), QKeySequence::Redo, [this] { redo(); });
    m_redo->setEnabled(false);
}

// Judges the user handed in, where update goes through EditAccess. The texts stay as they are, and
// without a model both commands end up disabled.
void BookingHistoryActions::applyUser(const User &user)
{
    const DataStore *model = m_context.model().get();
    m_undo->setEnabled(user.canEditBookings() && model && model->bookingService().canUndo());
    m_redo->setEnabled(user.canEditBookings() && model && model->bookingService().canRedo());
}

void BookingHistoryActions::undo()
{
    if (!m_context.model() || !m_context.model()->bookingService().canUndo()) {
        m_hooks.showStatus(tr("Nichts zum Rückgängig machen"), 2000);
        return;
    }
    replay(true);
}

void BookingHistoryActions::redo()
{
    if (!m_context.model() || !m_context.model()->bookingService().canRedo()) {
        m_hooks.showStatus(tr("Nichts zum Wiederholen"), 2000);
        return;
    }
    replay(false);
}

void BookingHistoryActions::replay(bool undoing)
{
    if (!EditAccess::allowed(m_hooks.window, m_context.model().get(), EditArea::Bookings))
        return;
    // Removing a booking takes its payments and services with it: only
    // after the user agreed.
    const BookingUndoLoss loss = undoing ? m_context.model()->bookingService().undoLoss()
                                         : m_context.model()->bookingService().redoLoss();
    if (!loss.isEmpty()) {
        const auto answer = MessagePrompt::question(
            m_hooks.window, tr("Bestätigen"),
            tr("Die Buchung #%1 hat %2 Zahlung(en) und %3 Leistung(en), die mit ihr gelöscht werden. "
               "Trotzdem fortfahren?")
                .arg(loss.bookingId)
                .arg(loss.payments)
                .arg(loss.services));
        // The question ran an event loop; the model may have been replaced.
        if (answer != QMessageBox::Yes || !m_context.model())
            return;
    }
    // Fetched and checked only now, not before the question: a reference taken earlier could
    // belong to a model that has since been replaced, and the step may be gone.
    BookingService &bookings = m_context.model()->bookingService();
    if (undoing ? !bookings.canUndo() : !bookings.canRedo())
        return;
    // A step that was not applied returns before the save below, so nothing is written for it; a
    // step that was applied is saved at once.
    const BookingUndoResult result = undoing ? bookings.undo() : bookings.redo();
    if (!result.applied) {
        // The entry was dropped; the menu texts follow the history.
        update();
        m_hooks.showStatus(undoing ? tr("Nicht rückgängig gemacht") : tr("Nicht wiederholt"), 3000);
        MessagePrompt::warning(m_hooks.window, tr("Warnung"), result.message);
        return;
    }
    m_hooks.save();
    // After the refresh, which writes the status line's own summary.
    m_hooks.showStatus((undoing ? tr("Rückgängig: %1") : tr("Wiederholt: %1")).arg(result.entry.description),
                             3000);
}

void BookingHistoryActions::update()
{
    if (!m_context.model())
        return;
    // The history outlives a change of user: one who may not change
    // bookings gets no way back through someone else's changes.
    const bool mayEdit = EditAccess::mayEdit(m_context.model().get(), EditArea::Bookings);
    m_undo->setEnabled(mayEdit && m_context.model()->bookingService().canUndo());
    m_redo->setEnabled(mayEdit && m_context.model()->bookingService().canRedo());
    // An empty text leaves the bare command name, without a colon and nothing behind it.
    const QString undo = m_context.model()->bookingService().undoText();
    const QString redo = m_context.model()->bookingService().redoText();
    m_undo->setText(undo.isEmpty() ? tr("Rückgängig") : tr("Rückgängig: %1").arg(undo));
    m_redo->setText(redo.isEmpty() ? tr("Wiederholen") : tr("Wiederholen: %1").arg(redo));
}
