/*
 * Guards two steps out of a booking editor: dropping unsaved input and starting an invoice. Each
 * function asks or informs the user through a message box over the given widget and reduces the
 * outcome to a bool. The caller goes on when it is true and leaves things as they are when it is
 * false.
 */
#include "booking_ui/unsavedbooking.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "ui/messageprompt.h"

#include <QCoreApplication>

namespace UnsavedBooking {

bool mayLeave(QWidget *editor, bool edited, const std::function<void()> &save)
{
    if (!edited)
        return true;
    MessagePrompt::Request request;
    request.parent = editor;
    request.icon = QMessageBox::Question;
    request.title = QCoreApplication::translate("UnsavedBooking", "Ungespeicherte Änderungen");
    request.text = QCoreApplication::translate("UnsavedBooking", "Möchten Sie die Änderungen an der Buchung speichern?");
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    switch (MessagePrompt::show(request)) {
    case QMessageBox::Yes:
        // The result is false even after a save, since `save` closes the editor itself and a
        // second close must not follow.
        save();
        return false;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool mayInvoice(QWidget *parent, const DataStore *store, int bookingId)
{
    // A missing store is treated like an unsaved booking, which also keeps the refusal check below
    // from dereferencing null.
    if (!store || !store->bookingService().bookingById(bookingId)) {
        MessagePrompt::information(parent, QCoreApplication::translate("UnsavedBooking", "Info"),
                                   QCoreApplication::translate("UnsavedBooking", "Bitte speichern Sie zuerst die Buchung."));
        return false;
    }
    const QString why = store->invoicing().refusalForBooking(bookingId);
    if (why.isEmpty())
        return true;
    MessagePrompt::warning(parent, QCoreApplication::translate("UnsavedBooking", "Keine Rechnung möglich"), why);
    return false;
}

} // namespace UnsavedBooking
