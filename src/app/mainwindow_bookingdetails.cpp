// The booking detail window: a tool window of its own for each opening,
// saved through the main window. Every window that shows a booking opens
// it here.

#include "app/mainwindow.h"

#include "app/modelbounddialog.h"

#include "app/appcontext.h"

#include "booking_ui/bookingdetailwindow.h"
#include "model/bookingservice.h"
#include "model/datastore.h"

void MainWindow::onShowBookingDetails()
{
    openBookingDetailWindow(requireSelectedBooking(), this);
}

BookingDetailWindow *MainWindow::openBookingDetailWindow(int bookingId, QWidget *parent)
{
    const Booking *booking = bookingId > 0 && m_dataStore ? m_dataStore->bookingService().bookingById(bookingId)
                                                          : nullptr;
    if (!booking)
        return nullptr;
    auto *window = new BookingDetailWindow(m_dataStore.get(), *booking, parent ? parent : this,
                                           m_context->bookingWindows());
    bindDialogToModel(window, *m_context);
    // The copy is stored by the window already; both only need the views
    // and the data file brought up to date.
    connect(window, &BookingDetailWindow::bookingUpdated, this, &MainWindow::onBookingSaved);
    connect(window, &BookingDetailWindow::bookingCopied, this, &MainWindow::onBookingSaved);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}
