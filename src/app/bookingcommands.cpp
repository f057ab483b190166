/*
 * Runs the booking commands behind the window's actions and the calendar's requests. Both routes
 * lead to the same methods, which take a booking id, look the booking up in the store and open the
 * matching dialog. Ids rather than pointers travel between the steps, because a dialog or question
 * runs an event loop in which the booking may change or disappear. The dialogs report back through
 * signals, and the handlers here call the save hook once a change is stored.
 */
#include "app/bookingcommands.h"

#include "app/appcontext.h"
#include "app/bookinglistmodel.h"
#include "app/modelbounddialog.h"
#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingdialog.h"
#include "booking_ui/paymentdialog.h"
#include "booking_ui/splitbookingdialog.h"
#include "booking_ui/staycommands.h"
#include "booking_ui/stayform.h"
#include "booking_ui/unsavedbooking.h"
#include "calendar_ui/calendarview.h"
#include "documents/currencyformat.h"
#include "documents_ui/invoicedialog.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "ui/editaccess.h"
#include "ui/messageprompt.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

BookingCommands::BookingCommands(AppContext &context, CalendarView &calendar, WindowHooks hooks)
    : WindowHandler(context, std::move(hooks))
    , m_calendar(calendar)
{
    // Actions are appended in the order of the calls below, so code that picks one out of
    // m_actions by position depends on that order.
    const auto make = [this](const QString &text, const QKeySequence &shortcut, auto run) {
        m_actions.append(addCommand(text, shortcut, std::move(run)));
    };
    make(tr("Neue Buchung"), QKeySequence(Qt::CTRL | Qt::Key_B), [this] { newBooking(); });
    make(tr("Buchungsliste"), QKeySequence(), [this] { showList(); });
    make(tr("Einchecken"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), [this] { checkIn(); });
    make(tr("Auschecken"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] { checkOut(); });
    make(tr("Buchung teilen"), QKeySequence(), [this] {
        if (const int id = requireSelected(); id > 0)
            split(id);
    });
    // The id goes on untested, because openDetails() itself turns 0 into a null result and opens
    // nothing.
    make(tr("Buchungsdetails"), QKeySequence(), [this] { openDetails(requireSelected(), m_hooks.window); });
    make(tr("Zahlung hinzufügen"), QKeySequence(), [this] {
        if (const int id = requireSelected(); id > 0)
            pay(id);
    });
    make(tr("Rechnung erstellen"), QKeySequence(), [this] {
        if (const int id = requireSelected(); id > 0)
            invoice(id);
    });

    // The calendar's requests carry booking ids; a booking that is gone by
    // then is passed over.
    connect(&m_calendar, &CalendarView::bookingDoubleClicked, this, &BookingCommands::editBooking);
    // Arrives with the room and day that runEditor() uses to prefill the editor.
    connect(&m_calendar, &CalendarView::newBookingRequested, this, &BookingCommands::newBookingAt);
    connect(&m_calendar, &CalendarView::splitBookingRequested, this, &BookingCommands::split);
    connect(&m_calendar, &CalendarView::paymentRequested, this, &BookingCommands::pay);
    connect(&m_calendar, &CalendarView::invoiceRequested, this, &BookingCommands::invoice);
}

void BookingCommands::bookingSaved()
{
    // The views followed the model's change signal already.
    m_hooks.save();
}

// Gives 0 when nothing is selected; the commands treat an id of 0 or less as no booking.
int BookingCommands::selectedBookingId() const
{
    const Booking *booking = m_calendar.selectedBooking();
    return booking ? booking->id : 0;
}

// Shows the hint itself, so a caller simply stops on 0 and needs no message of its own.
int BookingCommands::requireSelected()
{
    const int id = selectedBookingId();
    if (id <= 0)
        MessagePrompt::information(m_hooks.window, tr("Info"), tr("Bitte wählen Sie zuerst eine Buchung aus."));
    return id;
}

void BookingCommands::newBooking()
{
    // The calendar's request without room and day: the editor opens unset.
    newBookingAt(0, QDate());
}

void BookingCommands::showList()
{
    auto *dialog = new QDialog(m_hooks.window);
    dialog->setWindowTitle(tr("Buchungsliste"));
    dialog->setMinimumSize(800, 600);
    auto *layout = new QVBoxLayout(dialog);
    auto *table = new QTableView(dialog);
    table->setObjectName(QStringLiteral("bookingListTable"));
    // Owned by the table, which in turn belongs to the dialog, so deleting the dialog frees the
    // model with it.
    auto *rows = new BookingListModel(table);
    rows->setDataStore(m_context.model().get());
    table->setModel(rows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A row opens its booking in the editor; the list follows what was saved.
    connect(table, &QTableView::doubleClicked, dialog, [this, rows](const QModelIndex &index) {
        if (const int id = rows->bookingIdAt(index.row()); id > 0)
            editBooking(id);
    });
    // Runs after the store and the model are set, so there are contents to measure. The widths are
    // fitted once here, not again when rows change.
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto *close = new QPushButton(tr("Schließen"), dialog);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close);
    dialog->exec();
    // The dialog is a child of the main window, so without this each opened list would stay in
    // memory until that window is destroyed.
    dialog->deleteLater();
}

// Tests for the data before the selection, so the user gets one message and not two. Both failures
// return 0, which lets checkIn() and checkOut() stop on a single test.
int BookingCommands::stayBookingId()
{
    if (!m_context.model()) {
        MessagePrompt::warning(m_hooks.window, tr("Fehler"), tr("Daten nicht initialisiert."));
        return 0;
    }
    return requireSelected();
}

void BookingCommands::checkIn()
{
    const int id = stayBookingId();
    // Any outcome other than Done ends the command here, with nothing saved and no success
    // message.
    if (id <= 0 || StayCommands::checkIn(m_context.model().get(), id, m_hooks.window) != StayCommands::Outcome::Done)
        return;
    afterStayChanged(id, tr("Gast %1 wurde erfolgreich eingecheckt."));
}

void BookingCommands::checkOut()
{
    const int id = stayBookingId();
    if (id <= 0 || StayCommands::checkOut(m_context.model().get(), id, m_hooks.window) != StayCommands::Outcome::Done)
        return;
    // The check-out is already done at this point, so leaving the invoice form does not undo it:
    // afterStayChanged() still saves and reports it.
    if (CheckOutInvoice::wanted(*m_context.model(), id))
        runInvoiceForm(id);
    afterStayChanged(id, tr("Gast %1 wurde erfolgreich ausgecheckt."));
}

void BookingCommands::afterStayChanged(int bookingId, const QString &successText)
{
    // Saved at once like every other booking change: a stay's status is
    // not to be lost to a crash. The views followed the change signal.
    m_hooks.save();
    // Looked up afresh by id, since checking in or out and the invoice form may have changed the
    // record meanwhile. If the booking or its guest is gone, the message falls back to
    // "Unbekannt".
    const Booking *booking = storedBooking(bookingId);
    const Guest *guest = booking ? m_context.model()->guestService().guestById(booking->guest_id) : nullptr;
    // Named as the user knows the guest, not by the record's number.
    MessagePrompt::information(m_hooks.window, tr("Erfolg"), successText.arg(guest ? guestDisplayName(*guest) : tr("Unbekannt")));
}

void BookingCommands::editBooking(int bookingId)
{
    const Booking *booking = storedBooking(bookingId);
    if (!booking)
        return;
    runEditor(booking, 0, QDate());
}

void BookingCommands::newBookingAt(int roomId, const QDate &date)
{
    if (!mayEditBookings())
        return;
    runEditor(nullptr, roomId, date);
}

// Serves both cases: a null booking opens the editor for a new stay, any other for changing that
// one.
void BookingCommands::runEditor(const Booking *stored, int roomId, const QDate &date)
{
    // The editor copies the booking at once; the pointer is not kept.
    auto *dialog = new BookingDialog(m_context.model().get(), stored, m_hooks.window, m_context.bookingWindows());
    // A new stay starts with one night: room 3 and 10 May give 10 to 11 May. Both values are
    // needed, so newBooking() with room 0 leaves the editor unset, and editBooking() passes the
    // same pair to keep the stored dates.
    if (roomId > 0 && date.isValid())
        dialog->setInitialValues(roomId, date, date.addDays(1));
    connect(dialog, &BookingDialog::bookingSaved, this, &BookingCommands::bookingSaved);
    execBoundDialog(dialog, m_context);
}

// Null when no model is loaded or the id is unknown. Look the booking up again after anything that
// runs an event loop instead of keeping the pointer across it.
const Booking *BookingCommands::storedBooking(int bookingId) const
{
    // A look only: the writable lookup would copy the record's chunk away from a running save.
    return m_context.model() ? std::as_const(*m_context.model()).bookingService().bookingById(bookingId) : nullptr;
}

// False without a model too, so code behind this test may dereference model() directly.
bool BookingCommands::mayEditBookings()
{
    return m_context.model() && EditAccess::allowed(m_hooks.window, m_context.model().get(), EditArea::Bookings);
}


// The overlap test uses the start and end that newStay() has set, not the bare dates drawn, so the
// times of day count as well.
void BookingCommands::createFromDrawnRange(int roomId, const QDate &startDate, const QDate &endDate)
{
    if (!mayEditBookings())
        return;
    // A drawn stay starts and ends at the house's times, as every new stay.
    Booking booking = newStay(m_context.model().get(), roomId, startDate, endDate);
    // Drawn like a move: a stay in the way refuses it, as on a drag.
    if (const int blocking = m_context.model()->bookingService().blockingBookingId(roomId, booking.start_date,
                                                                              booking.end_date)) {
        // Needed only for the message, which names the room "Unbekannt" if the id finds none.
        const Room *room = m_context.model()->reference().roomById(roomId);
        MessagePrompt::warning(m_hooks.window, tr("Nicht verfügbar"),
                               tr("Zimmer '%1' ist im gewählten Zeitraum bereits belegt (Buchung #%2).")
                                   .arg(room ? room->name : tr("Unbekannt"))
                                   .arg(blocking));
        return;
    }
    m_context.model()->bookingService().addBooking(booking);
}

void BookingCommands::split(int bookingId)
{
    const Booking *booking = storedBooking(bookingId);
    if (!booking)
        return;
    auto *dialog = new SplitBookingDialog(m_context.model().get(), booking, m_hooks.window);
    // The dialog only asks for the split; splitAt() checks and carries it out while the dialog is
    // still bound to the model.
    connect(dialog, &SplitBookingDialog::bookingSplitRequested, this, &BookingCommands::splitAt);
    execBoundDialog(dialog, m_context);
}

void BookingCommands::splitAt(int bookingId, const QDateTime &splitDate)
{
    if (!mayEditBookings())
        return;
    const Booking *booking = m_context.model()->bookingService().bookingById(bookingId);
    // Tests only the part after the split, in the same room. The booking's own id is passed along
    // to leave it out, or it would block itself: for a stay from 1 to 8 May split on 4 May, the
    // span tested is 4 to 8 May.
    if (booking && m_context.model()->bookingService().blockingBookingId(booking->room_id, splitDate, booking->end_date,
                                                                    bookingId)) {
        MessagePrompt::warning(m_hooks.window, tr("Nicht verfügbar"),
                               tr("Das Zimmer ist ab dem Teilungsdatum bereits belegt.\n"
                                  "Buchung kann nicht geteilt werden."));
        return;
    }
    const QPair<Booking, Booking> parts = m_context.model()->bookingService().splitBooking(bookingId, splitDate);
    // An id of 0 in either part marks a failed split, so this has to come before saving and before
    // the ids are shown.
    if (parts.first.id == 0 || parts.second.id == 0) {
        MessagePrompt::warning(m_hooks.window, tr("Fehler"),
                               tr("Die Buchung konnte nicht geteilt werden. Bitte prüfen Sie das Teilungsdatum."));
        return;
    }
    m_hooks.save();
    MessagePrompt::information(m_hooks.window, tr("Erfolg"),
                               tr("Buchung wurde in #%1 und #%2 geteilt.").arg(parts.first.id).arg(parts.second.id));
}

void BookingCommands::pay(int bookingId)
{
    const Booking *booking = storedBooking(bookingId);
    if (!booking)
        return;
    auto *dialog = new PaymentDialog(m_context.model().get(), booking, m_hooks.window);
    connect(dialog, &PaymentDialog::paymentSaved, this, [this](const Payment &payment) {
        // The dialog has stored the payment already.
        m_hooks.save();
        MessagePrompt::information(m_hooks.window, tr("Erfolg"),
                                   tr("Zahlung von %1 wurde hinzugefügt.").arg(m_context.currency().format(payment.amount())));
    });
    execBoundDialog(dialog, m_context);
}

// An existing invoice does not rule out another, it only adds a question; without one the form
// opens at once.
void BookingCommands::invoice(int bookingId)
{
    if (!storedBooking(bookingId))
        return;
    // The question runs an event loop; the form looks the booking up again.
    if (!m_context.model()->invoicing().invoicesForBooking(bookingId).isEmpty()
        && MessagePrompt::question(m_hooks.window, tr("Rechnung existiert"),
                                   tr("Für diese Buchung existiert bereits eine Rechnung. Neue Rechnung erstellen?"))
               != QMessageBox::Yes)
        return;
    runInvoiceForm(bookingId);
}

// Shared by invoice() and checkOut(). The question about an existing invoice belongs to invoice()
// alone, so a check-out comes here without it.
void BookingCommands::runInvoiceForm(int bookingId)
{
    if (!UnsavedBooking::mayInvoice(m_hooks.window, m_context.model().get(), bookingId))
        return;
    // Looked up after mayInvoice() and not before, so the form starts from the booking as it is
    // stored by then.
    const Booking *booking = storedBooking(bookingId);
    if (!booking)
        return;
    auto *dialog = new InvoiceDialog(m_context.model().get(), *booking, m_hooks.window);
    // The form has told the user already.
    connect(dialog, &InvoiceDialog::invoiceSaved, this, &BookingCommands::bookingSaved);
    execBoundDialog(dialog, m_context);
}


// Opens the window without waiting for it to close and returns it, or null when the id is 0 or
// less or finds no booking. Callers have to test the result before using it.
BookingDetailWindow *BookingCommands::openDetails(int bookingId, QWidget *parent)
{
    const Booking *booking = bookingId > 0 ? storedBooking(bookingId) : nullptr;
    if (!booking)
        return nullptr;
    // Without a parent from the caller, the main window takes that place.
    auto *window = new BookingDetailWindow(m_context.model().get(), *booking, parent ? parent : m_hooks.window,
                                           m_context.bookingWindows());
    // Bound separately because this window is shown with show(), while the dialogs above go
    // through execBoundDialog().
    bindDialogToModel(window, m_context);
    // The copy is stored by the window already; both only need the views
    // and the data file brought up to date.
    connect(window, &BookingDetailWindow::bookingUpdated, this, &BookingCommands::bookingSaved);
    connect(window, &BookingDetailWindow::bookingCopied, this, &BookingCommands::bookingSaved);
    // Nobody here waits for the window, so it deletes itself on closing; a returned pointer that
    // is kept longer dangles from then on.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
