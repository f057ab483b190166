// The booking calendar in the main window: it takes the placeholder's place
// in the page, its signals reach the window here, a stay drawn on it or
// asked for by a double click becomes a booking, and a double click on a
// booking opens it in the booking editor.
//
// The calendar's signals carry booking ids: a booking is looked up in the
// model when it is needed, since the list changes under any pointer as
// soon as something adds a booking or the event loop runs.

#include "app/mainwindow.h"

#include "app/bookingcommands.h"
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
#include <QSplitter>

void MainWindow::createCalendarView()
{
    auto *split = m_calendarPlaceholder ? qobject_cast<QSplitter *>(m_calendarPlaceholder->parentWidget()) : nullptr;
    if (!split)
        return;
    const int position = split->indexOf(m_calendarPlaceholder);

    m_calendarView = new CalendarView(m_dataStore.get(), this);
    m_navigation = new CalendarNavigation(*m_calendarView, this);
    connect(m_calendarView, &CalendarView::bookingDrawn, this, &MainWindow::onBookingDrawn);
    connect(m_calendarView, &CalendarView::bookingsChanged, this, [this] {
        m_history->update();
        saveData();
    });

    // The calendar takes the placeholder's share of the page.
    split->replaceWidget(position, m_calendarView);
    m_calendarPlaceholder->deleteLater();
    m_calendarPlaceholder = nullptr;
}

void MainWindow::onBookingDrawn(int roomId, const QDate &startDate, const QDate &endDate)
{
    m_bookings->createFromDrawnRange(roomId, startDate, endDate);
    saveData();
    // A range drawn without Shift ends the calendar's drawing mode; the two
    // mode buttons follow it.
    if (m_calendarView && !m_calendarView->drawMode()) {
        if (m_drawModeButton)
            m_drawModeButton->setChecked(false);
        if (m_selectModeButton)
            m_selectModeButton->setChecked(true);
    }
}

