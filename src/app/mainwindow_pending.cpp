// Commands whose windows, dialogs and services are not part of the program
// yet. Each says so plainly instead of pretending to work; when the
// subsystem arrives, its command moves to the file of its concern.

#include "app/mainwindow.h"

#include "booking/messageprompt.h"

#include <QMessageBox>

void MainWindow::showNotYetAvailable()
{
    QMessageBox::information(this, tr("Info"), tr("Diese Funktion ist noch nicht verfügbar."));
}

