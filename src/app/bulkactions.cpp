// The bulk actions of the multi-selection bar: check in, check out, cancel,
// delete and set a status on every selected booking at once.

#include "app/bulkactions.h"

#include "app/modelbounddialog.h"
#include "app/rightcheck.h"
#include "ui/editaccess.h"

#include "app/appcontext.h"
#include "ui/messageprompt.h"
#include "calendar_ui/calendarview.h"
#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "users/auditlogger.h"
#include "users/rights.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The statuses a check-in may start from. A booking that is cancelled, checked out or already
// checked in does not pass and stays as it is.
bool arriving(BookingStatus status)
{
    return status == BookingStatus::Tentative || status == BookingStatus::Confirmed
           || status == BookingStatus::Guaranteed;
}

} // namespace

// Builds the hidden bar and ties it to the calendar, whose multiSelectionChanged decides when the
// bar shows. The window is the QObject parent, so this object is deleted with it; the context and
// the calendar are held by reference and must stay alive as long as an action can run.
BulkActions::BulkActions(AppContext &context, CalendarView &calendar, std::function<bool()> save, QWidget *window)
    : QObject(window)
    , m_context(context)
    , m_calendar(calendar)
    , m_save(std::move(save))
    , m_window(window)
{
    m_bar = new QToolBar(tr("Mehrfachauswahl"), window);
    m_bar->setMovable(false);
    m_bar->setObjectName(QStringLiteral("multiSelectBar"));
    m_bar->hide();

    m_label = new QLabel(tr("0 Buchungen ausgewählt"), window);
    m_label->setProperty("variant", QStringLiteral("secondary"));
    m_bar->addWidget(m_label);
    m_bar->addSeparator();

    const auto add = [this](const QString &text, const QString &toolTip, void (BulkActions::*run)()) {
        QAction *action = m_bar->addAction(text);
        action->setToolTip(toolTip);
        connect(action, &QAction::triggered, this, run);
    };
    add(tr("Einchecken"), tr("Alle ausgewählten Buchungen einchecken"), &BulkActions::checkIn);
    add(tr("Auschecken"), tr("Alle ausgewählten Buchungen auschecken"), &BulkActions::checkOut);
    add(tr("Stornieren"), tr("Alle ausgewählten Buchungen stornieren"), &BulkActions::cancel);
    add(tr("Löschen"), tr("Alle ausgewählten Buchungen löschen"), &BulkActions::remove);
    add(tr("Status ändern"), tr("Status aller ausgewählten Buchungen ändern"), &BulkActions::changeStatus);
    m_bar->addSeparator();
    // Clears the calendar's selection, which then reports the empty set.
    QAction *clear = m_bar->addAction(tr("Auswahl aufheben"));
    clear->setToolTip(tr("Mehrfachauswahl aufheben (Esc)"));
    connect(clear, &QAction::triggered, &m_calendar, &CalendarView::clearSelection);

    // A cleared selection comes back through here as well, so the bar hides itself after a cancel
    // or delete that changed something.
    connect(&m_calendar, &CalendarView::multiSelectionChanged, this, &BulkActions::selectionChanged);
}

void BulkActions::selectionChanged(const QSet<int> &ids)
{
    // One booking is no multi-selection: going from 2 to 1 hides the bar, and the label keeps its
    // old text until the bar is next shown.
    if (ids.size() > 1) {
        m_label->setText(tr("%n Buchungen ausgewählt", nullptr, int(ids.size())));
        m_bar->show();
    } else {
        m_bar->hide();
    }
}

void BulkActions::checkIn()
{
    // With 5 bookings selected, 3 of them confirmed, 1 cancelled and 1 already checked in, the
    // filter lets 3 through and the message reads "3 von 5".
    runStatusChange(BookingStatus::CheckedIn, arriving, false, QString(), QStringLiteral("eingecheckt"),
                        QString(), tr("Einchecken"), tr("%1 von %2 Buchungen eingecheckt."));
}

void BulkActions::checkOut()
{
    runStatusChange(
        BookingStatus::CheckedOut, [](BookingStatus status) { return status == BookingStatus::CheckedIn; }, false,
        QString(), QStringLiteral("ausgecheckt"), QString(), tr("Auschecken"),
        tr("%1 von %2 Buchungen ausgecheckt."));
}

void BulkActions::cancel()
{
    // Counted here only for the wording of the question; runStatusChange reads the selection
    // itself and returns before asking when it is empty.
    const int selected = int(m_calendar.selectedBookingIds().size());
    runStatusChange(
        BookingStatus::Cancelled, [](BookingStatus status) { return status != BookingStatus::Cancelled; }, true,
        tr("Möchten Sie %n Buchungen wirklich stornieren?", nullptr, selected), QStringLiteral("storniert"), QString(),
        tr("Storniert"), tr("%1 von %2 Buchungen storniert."));
}

void BulkActions::changeStatus()
{
    if (!m_context.model())
        return;
    const int selected = int(m_calendar.selectedBookingIds().size());
    if (selected == 0)
        return;
    QDialog dialog(m_window);
    dialog.setWindowTitle(tr("Status ändern"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Neuer Status für %n Buchungen:", nullptr, selected), &dialog));
    auto *combo = new QComboBox(&dialog);
    combo->setObjectName(QStringLiteral("bulkStatusCombo"));
    // Offers the values from 0 up to CancelledOnline and keeps each as item data. The loop relies
    // on the enum having no gaps; a status numbered after CancelledOnline would not be offered.
    for (int status = 0; status <= int(BookingStatus::CancelledOnline); ++status)
        combo->addItem(bookingStatusDisplayName(status), status);
    layout->addWidget(combo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    bindDialogToModel(&dialog, m_context);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const auto status = BookingStatus(combo->currentData().toInt());
    // The dialog has served as the confirmation, so askFirst is false, which also keeps the
    // selection. Bookings that already have the chosen status do not pass the filter and add
    // nothing to the changed count.
    runStatusChange(
        status, [status](BookingStatus current) { return current != status; }, false, QString(),
        QStringLiteral("Status geändert"), bookingStatusDisplayName(status), tr("Status geändert"),
        tr("%1 von %2 Buchungen aktualisiert."));
}

// Deletes instead of setting a status, so it does not go through runStatusChange: it checks its
// own right, asks before it deletes and shares only finish with the other actions.
void BulkActions::remove()
{
    if (!mayRun(m_context.users(), Right::BulkDeleteBookings, m_window))
        return;
    if (!m_context.model())
        return;
    // Taken before the question, so what is deleted is the set whose number the user confirmed,
    // even if the selection changes while the question is open.
    const QSet<int> ids = m_calendar.selectedBookingIds();
    if (ids.isEmpty())
        return;
    const auto answer = MessagePrompt::question(
        m_window, tr("Mehrfach-Löschung"),
        tr("Möchten Sie %n Buchungen wirklich löschen?\nDies kann nicht rückgängig gemacht werden!", nullptr, int(ids.size())),
        QMessageBox::No);
    // The question ran an event loop: the model may have been replaced.
    if (answer != QMessageBox::Yes || !m_context.model())
        return;
    const QList<int> removed = m_context.model()->bookingService().deleteBookings(ids.values());
    finish(int(removed.size()), int(ids.size()), true, QStringLiteral("gelöscht"), QString(),
                     tr("Gelöscht"), tr("%1 von %2 Buchungen gelöscht."));
}

// The common path of checkIn, checkOut, cancel and changeStatus: check the right to edit, take the
// selection, ask if wanted, let the booking service change the bookings that qualify, then report
// through finish. `qualifies` gets a booking's current status, not the new one.
void BulkActions::runStatusChange(BookingStatus status, const std::function<bool(BookingStatus)> &qualifies,
                                  bool askFirst, const QString &question, const QString &operation,
                                  const QString &details, const QString &resultTitle, const QString &resultText)
{
    if (!m_context.model() || !EditAccess::allowed(m_window, m_context.model().get(), EditArea::Bookings))
        return;
    // A copy: clearing the calendar's selection later does not change the
    // number of bookings the action started with.
    const QSet<int> ids = m_calendar.selectedBookingIds();
    if (askFirst) {
        if (ids.isEmpty())
            return;
        const auto answer = MessagePrompt::question(m_window, tr("Mehrfach-Stornierung"), question,
                                                    QMessageBox::No);
        if (answer != QMessageBox::Yes || !m_context.model())
            return;
    }
    // Each booking is looked up again under the model's write lock: one
    // that went or changed status while the question was open is skipped.
    // Only the selected bookings change, not the rest of their groups.
    const QList<int> changed = m_context.model()->bookingService().setBookingStatuses(ids.values(), status, qualifies);
    // askFirst also serves as clearSelection here: a cancel drops the selection, while check-in,
    // check-out and a status change keep it, so a further action can follow on the same bookings.
    finish(int(changed.size()), int(ids.size()), askFirst, operation, details, resultTitle, resultText);
}

// Ends an action once the service has run. With changed at 0 it neither saves nor clears the
// selection, but the audit entry and the message still come, so the user learns that, say, 0 of 4
// bookings were changed.
void BulkActions::finish(int changed, int selected, bool clearSelection, const QString &operation,
                         const QString &details, const QString &resultTitle, const QString &resultText)
{
    if (changed > 0) {
        if (clearSelection)
            m_calendar.clearSelection();
        // The views followed the model's one change signal; one save.
        m_save();
    }
    m_context.auditTrail().logBulkOperation(operation, changed, details);
    MessagePrompt::information(m_window, resultTitle, resultText.arg(changed).arg(selected));
}
