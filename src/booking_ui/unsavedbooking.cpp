#include "booking_ui/unsavedbooking.h"

#include "ui/messageprompt.h"

#include <QCoreApplication>

namespace UnsavedBooking {

Answer ask(QWidget *editor)
{
    MessagePrompt::Request request;
    request.parent = editor;
    request.icon = QMessageBox::Question;
    request.title = QCoreApplication::translate("UnsavedBooking", "Ungespeicherte Änderungen");
    request.text = QCoreApplication::translate("UnsavedBooking", "Möchten Sie die Änderungen an der Buchung speichern?");
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    switch (MessagePrompt::show(request)) {
    case QMessageBox::Yes:
        return Answer::Save;
    case QMessageBox::No:
        return Answer::Discard;
    default:
        return Answer::Stay;
    }
}

} // namespace UnsavedBooking
