#include "booking_ui/unsavedbooking.h"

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
        save();
        return false;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

} // namespace UnsavedBooking
