// The booking overview panel of the calendar page and what its commands
// ask of the window.

#include "app/bookingoverviewpanel.h"
#include "app/mainwindow.h"

#include "app/calendarnavigation.h"

#include "model/datastore.h"

void MainWindow::setupBookingOverview()
{
    m_bookingOverviewPanel = new BookingOverviewPanel(this);
    connect(m_bookingOverviewPanel, &BookingOverviewPanel::bookingActivated, this,
            &MainWindow::onBookingDoubleClicked);
    connect(m_bookingOverviewPanel, &BookingOverviewPanel::dateFocused, this, [this](const QDate &date) {
        if (m_navigation)
            m_navigation->scrollTo(date);
    });
    connect(m_bookingOverviewPanel, &BookingOverviewPanel::newBookingRequested, this, &MainWindow::onNewBooking);
    // Through the settings command, so its right is checked there.
    connect(m_bookingOverviewPanel, &BookingOverviewPanel::settingsRequested, this, &MainWindow::onShowSettings);
    m_bookingOverviewPanel->setDataStore(m_dataStore.get());
}
