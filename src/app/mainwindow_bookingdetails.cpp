// The booking detail window of the booking selected on the calendar: a
// tool window of its own for each opening, saved through the main window.

#include "app/mainwindow.h"

#include "app/appcontext.h"

#include "booking/bookingdetailwindow.h"
#include "model/bookingservice.h"
#include "model/datastore.h"

void MainWindow::onShowBookingDetails()
{
    const int id = requireSelectedBooking();
    const Booking *booking = id > 0 && m_dataStore ? m_dataStore->bookingService().bookingById(id) : nullptr;
    if (!booking)
        return;
    auto *window = new BookingDetailWindow(m_dataStore.get(), *booking, this, m_context->bookingWindows());
    bindDialogToModel(window);
    // The copy is stored by the window already; both only need the views
    // and the data file brought up to date.
    connect(window, &BookingDetailWindow::bookingUpdated, this, &MainWindow::onBookingSaved);
    connect(window, &BookingDetailWindow::bookingCopied, this, &MainWindow::onBookingSaved);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
