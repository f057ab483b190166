// The booking overview panel of the calendar page and what its commands
// ask of the window.

#include "app/bookingoverviewpanel.h"
#include "app/mainwindow.h"

#include "app/bookingcommands.h"
#include "app/calendarnavigation.h"
#include "app/settingsactions.h"

#include "model/datastore.h"

void MainWindow::setupBookingOverview()
{
    m_bookingOverviewPanel = new BookingOverviewPanel(this);
    // The booking commands come with the calendar, after this panel.
    connect(m_bookingOverviewPanel, &BookingOverviewPanel::bookingActivated, this, [this](int bookingId) {
        if (m_bookings)
            m_bookings->editBooking(bookingId);
    });
    connect(m_bookingOverviewPanel, &BookingOverviewPanel::dateFocused, this, [this](const QDate &date) {
        if (m_navigation)
            m_navigation->scrollTo(date);
    });
    m_bookingOverviewPanel->setDataStore(m_dataStore.get());
}
