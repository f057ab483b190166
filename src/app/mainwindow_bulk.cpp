// The bulk actions of the multi-selection bar: check in, check out, cancel,
// delete and set a status on every selected booking at once.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"
#include "ui/editaccess.h"

#include "app/appcontext.h"
#include "ui/messageprompt.h"
#include "calendar_ui/calendarview.h"
#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "users/auditlogger.h"
#include "users/rights.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The statuses a bulk check-in starts from; bookings in any other status are left as they are.
// With Confirmed, Tentative and CheckedIn selected, the first two qualify and the third does not.
bool arriving(BookingStatus status)
{
    return status == BookingStatus::Tentative || status == BookingStatus::Confirmed
           || status == BookingStatus::Guaranteed;
}

} // namespace

// Asks no question, and because the same flag decides about clearing, the selection stays on the
// calendar afterwards.
void MainWindow::onBulkCheckIn()
{
    runBulkStatusChange(BookingStatus::CheckedIn, arriving, false, QString(), QStringLiteral("eingecheckt"),
                        QString(), tr("Einchecken"), tr("%1 von %2 Buchungen eingecheckt."));
}

void MainWindow::onBulkCheckOut()
{
    runBulkStatusChange(
        BookingStatus::CheckedOut, [](BookingStatus status) { return status == BookingStatus::CheckedIn; }, false,
        QString(), QStringLiteral("ausgecheckt"), QString(), tr("Auschecken"),
        tr("%1 von %2 Buchungen ausgecheckt."));
}

// Every status but Cancelled qualifies, so a booking that is CancelledOnline or already CheckedOut
// becomes Cancelled too.
void MainWindow::onBulkCancel()
{
    runBulkStatusChange(
        BookingStatus::Cancelled, [](BookingStatus status) { return status != BookingStatus::Cancelled; }, true,
        tr("Möchten Sie %1 Buchungen wirklich stornieren?"), QStringLiteral("storniert"), QString(),
        tr("Storniert"), tr("%1 von %2 Buchungen storniert."));
}

void MainWindow::onBulkChangeStatus()
{
    if (!m_calendarView || !m_dataStore)
        return;
    // This count serves the empty check and the label; runBulkStatusChange reads the selection
    // anew once the dialog is accepted.
    const int selected = int(m_calendarView->selectedBookingIds().size());
    if (selected == 0)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Status ändern"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Neuer Status für %n Buchungen:", nullptr, selected), &dialog));
    auto *combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("bulkStatusCombo"));
    // Relies on the status values running without gaps from 0 to CancelledOnline. A status added
    // after CancelledOnline is not offered until this bound moves. The number travels as item
    // data, so the cast after the dialog does not depend on the displayed text.
    for (int status = 0; status <= int(BookingStatus::CancelledOnline); ++status)
        combo->addItem(bookingStatusDisplayName(status), status);
    layout->addWidget(combo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    bindDialogToModel(&dialog, *m_context);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto status = BookingStatus(combo->currentData().toInt());
    // Bookings that already have the chosen status do not qualify and are not counted: with five
    // selected and two of them already there, at most three change. The lambda holds its own copy
    // of the status.
    runBulkStatusChange(
        status, [status](BookingStatus current) { return current != status; }, false, QString(),
        QStringLiteral("Status geändert"), bookingStatusDisplayName(status), tr("Status geändert"),
        tr("%1 von %2 Buchungen aktualisiert."));
}

void MainWindow::onBulkDelete()
{
    // The right is checked first, before the selection is read or a question is shown.
    if (!mayRun(Right::BulkDeleteBookings))
        return;
    if (!m_calendarView || !m_dataStore)
        return;
    // Taken before the question, so the number asked about, the ids deleted and the total reported
    // all come from one selection.
    const QSet<int> ids = m_calendarView->selectedBookingIds();
    if (ids.isEmpty())
        return;
    const auto answer = MessagePrompt::question(
        this, tr("Mehrfach-Löschung"),
        tr("Möchten Sie %n Buchungen wirklich löschen?\nDies kann nicht rückgängig gemacht werden!", nullptr, int(ids.size())),
        QMessageBox::No);
    // The question ran an event loop: the model may have been replaced.
    if (answer != QMessageBox::Yes || !m_dataStore)
        return;
    // The result message counts the ids the service returns, not the ones asked for, so it can
    // name fewer than were selected.
    const QList<int> removed = m_dataStore->bookingService().deleteBookings(ids.values());
    finishBulkAction(int(removed.size()), int(ids.size()), true, QStringLiteral("gelöscht"), QString(),
                     tr("Gelöscht"), tr("%1 von %2 Buchungen gelöscht."));
}

// Shared path of the status commands. The service applies the qualifies test to each booking, and
// the ids it returns give the number for the log and the message. The question text needs a %1 for
// the count and is used just when askFirst is set; callers that do not ask pass an empty one.
void MainWindow::runBulkStatusChange(BookingStatus status, const std::function<bool(BookingStatus)> &qualifies,
                                     bool askFirst, const QString &question, const QString &operation,
                                     const QString &details, const QString &resultTitle, const QString &resultText)
{
    // The model test has to stand before the access check, which is given the model.
    if (!m_calendarView || !m_dataStore || !EditAccess::allowed(this, m_dataStore.get(), EditArea::Bookings))
        return;
    // A copy: clearing the calendar's selection later does not change the
    // number of bookings the action started with.
    const QSet<int> ids = m_calendarView->selectedBookingIds();
    if (askFirst) {
        // An empty selection ends quietly here only for commands that ask; the others go on to the
        // service and still log and report their result.
        if (ids.isEmpty())
            return;
        const auto answer = MessagePrompt::question(this, tr("Mehrfach-Stornierung"), question.arg(ids.size()),
                                                    QMessageBox::No);
        if (answer != QMessageBox::Yes || !m_dataStore)
            return;
    }
    // Each booking is looked up again under the model's write lock: one
    // that went or changed status while the question was open is skipped.
    // Only the selected bookings change, not the rest of their groups.
    const QList<int> changed = m_dataStore->bookingService().setBookingStatuses(ids.values(), status, qualifies);
    finishBulkAction(int(changed.size()), int(ids.size()), askFirst, operation, details, resultTitle, resultText);
}

// Common end of the status changes and the deletion. When nothing changed, the selection stays and
// nothing is saved, but the log entry and the message still follow, so the user learns that no
// booking qualified.
void MainWindow::finishBulkAction(int changed, int selected, bool clearSelection, const QString &operation,
                                  const QString &details, const QString &resultTitle, const QString &resultText)
{
    if (changed > 0) {
        if (clearSelection && m_calendarView)
            m_calendarView->clearSelection();
        // The views followed the model's one change signal; one save.
        saveData();
    }
    m_context->auditTrail().logBulkOperation(operation, changed, details);
    // The first arg fills %1 and the second %2: three changed out of five selected gives "3 von 5
    // Buchungen eingecheckt."
    MessagePrompt::information(this, resultTitle, resultText.arg(changed).arg(selected));
}
