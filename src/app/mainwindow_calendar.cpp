// The booking calendar in the main window: it takes the placeholder's place
// in the page, its signals reach the window here, a stay drawn on it or
// asked for by a double click becomes a booking, and a double click on a
// booking opens it in the booking editor.
//
// The calendar's signals carry booking ids: a booking is looked up in the
// model when it is needed, since the list changes under any pointer as
// soon as something adds a booking or the event loop runs.

#include "app/mainwindow.h"

#include "app/bookinghistoryactions.h"
#include "app/calendarnavigation.h"

#include "app/modelbounddialog.h"
#include "ui/editaccess.h"

#include "app/appcontext.h"

#include "booking_ui/bookingdialog.h"
#include "booking_ui/stayform.h"
#include "calendar_ui/calendarview.h"
#include "model/booking.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "ui/messageprompt.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

void MainWindow::createCalendarView()
{
    QWidget *central = centralWidget();
    auto *layout = central ? qobject_cast<QBoxLayout *>(central->layout()) : nullptr;
    if (!layout || !m_calendarPlaceholder)
        return;

    const int position = layout->indexOf(m_calendarPlaceholder);
    layout->removeWidget(m_calendarPlaceholder);
    m_calendarPlaceholder->hide();
    m_calendarPlaceholder->deleteLater();
    m_calendarPlaceholder = nullptr;

    m_calendarView = new CalendarView(m_dataStore.get(), this);
    m_navigation = new CalendarNavigation(*m_calendarView, this);
    connect(m_calendarView, &CalendarView::bookingDoubleClicked, this, &MainWindow::onBookingDoubleClicked);
    connect(m_calendarView, &CalendarView::bookingSelected, this, &MainWindow::onBookingSelected);
    connect(m_calendarView, &CalendarView::newBookingRequested, this, &MainWindow::onNewBookingRequested);
    connect(m_calendarView, &CalendarView::bookingDrawn, this, &MainWindow::onBookingDrawn);
    connect(m_calendarView, &CalendarView::splitBookingRequested, this, &MainWindow::onSplitBookingRequested);
    connect(m_calendarView, &CalendarView::paymentRequested, this, &MainWindow::onPaymentRequested);
    connect(m_calendarView, &CalendarView::invoiceRequested, this, &MainWindow::onInvoiceRequested);
    connect(m_calendarView, &CalendarView::bookingsChanged, this, [this] {
        m_history->update();
        saveData();
    });

    layout->insertWidget(position >= 0 ? position : 1, m_calendarView, 1);
}

void MainWindow::onBookingSelected(int)
{
}

void MainWindow::onBookingDoubleClicked(int bookingId)
{
    const Booking *booking = m_dataStore ? m_dataStore->bookingService().bookingById(bookingId) : nullptr;
    if (!booking)
        return;
    // The editor copies the booking at once; the pointer is not kept.
    auto *dialog = new BookingDialog(m_dataStore.get(), booking, this, m_context->bookingWindows());
    bindDialogToModel(dialog, *m_context);
    connect(dialog, &BookingDialog::bookingSaved, this, &MainWindow::onBookingSaved);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::onNewBookingRequested(int roomId, const QDate &date)
{
    if (!m_dataStore || !EditAccess::allowed(this, m_dataStore.get(), EditArea::Bookings))
        return;
    auto *dialog = new BookingDialog(m_dataStore.get(), nullptr, this, m_context->bookingWindows());
    bindDialogToModel(dialog, *m_context);
    if (roomId > 0 && date.isValid())
        dialog->setInitialValues(roomId, date, date.addDays(1));
    connect(dialog, &BookingDialog::bookingSaved, this, &MainWindow::onBookingSaved);
    dialog->exec();
    dialog->deleteLater();
}

void MainWindow::onBookingDrawn(int roomId, const QDate &startDate, const QDate &endDate)
{
    createBookingFromDrawnRange(roomId, startDate, endDate);
    afterBookingsChanged();
    // A range drawn without Shift ends the calendar's drawing mode; the two
    // mode buttons follow it.
    if (m_calendarView && !m_calendarView->drawMode()) {
        if (m_drawModeButton)
            m_drawModeButton->setChecked(false);
        if (m_selectModeButton)
            m_selectModeButton->setChecked(true);
    }
}

void MainWindow::createBookingFromDrawnRange(int roomId, const QDate &startDate, const QDate &endDate)
{
    if (!m_dataStore || !EditAccess::allowed(this, m_dataStore.get(), EditArea::Bookings))
        return;
    // A drawn stay starts and ends at the house's times, as every new stay.
    Booking booking = newStay(m_dataStore.get(), roomId, startDate, endDate);
    // Drawn like a move: a stay in the way refuses it, as on a drag.
    if (const int blocking = m_dataStore->bookingService().blockingBookingId(roomId, booking.start_date,
                                                                              booking.end_date)) {
        const Room *room = m_dataStore->reference().roomById(roomId);
        MessagePrompt::warning(this, tr("Nicht verfügbar"),
                               tr("Zimmer '%1' ist im gewählten Zeitraum bereits belegt (Buchung #%2).")
                                   .arg(room ? room->name : tr("Unbekannt"))
                                   .arg(blocking));
        return;
    }
    m_dataStore->bookingService().addBooking(booking);
}

void MainWindow::onSplitBookingRequested(int bookingId)
{
    openSplitDialog(bookingId);
}

void MainWindow::onPaymentRequested(int bookingId)
{
    openPaymentDialog(bookingId);
}

void MainWindow::onInvoiceRequested(int bookingId)
{
    openInvoiceDialog(bookingId);
}
