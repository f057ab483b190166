#pragma once

#include "app/windowhandler.h"

#include <QObject>

class AppContext;
class BookingDetailWindow;
struct Booking;
class CalendarView;
class QAction;
class QDate;

// The commands on one booking: the editor (new, drawn or opened), the
// detail window, the list, check-in and check-out, the split, payment and
// invoice dialogs, each on the calendar's selected booking or on a booking
// the calendar, the overview or a list names. Saved through the window.
// bookingcommands.cpp (editor, list, stays), bookingcommands_dialogs.cpp.
class BookingCommands : public WindowHandler
{
    Q_OBJECT

public:
    BookingCommands(AppContext &context, CalendarView &calendar, WindowHooks hooks);

    // "Neue Buchung" (Ctrl+B), "Buchungsliste", "Einchecken" (Ctrl+Shift+I),
    // "Auschecken" (Ctrl+Shift+O), "Buchung teilen", "Buchungsdetails",
    // "Zahlung hinzufügen", "Rechnung erstellen".
    enum class Command { NewBooking, List, CheckIn, CheckOut, Split, Details, Payment, Invoice };
    QAction *action(Command command) const { return m_actions.at(int(command)); }

    // The editor without room and day, or on a room and day of the calendar.
    void newBooking();
    void newBookingAt(int roomId, const QDate &date);
    // The editor on a stored booking; a booking that is gone opens nothing.
    void editBooking(int bookingId);
    // The one opener of the booking detail window (null when the booking
    // is gone); parent defaults to the window.
    BookingDetailWindow *openDetails(int bookingId, QWidget *parent = nullptr);
    // A tentative booking without guest for a stay drawn on the calendar,
    // refused where a stay is in the way.
    void createFromDrawnRange(int roomId, const QDate &startDate, const QDate &endDate);
    void split(int bookingId);
    void pay(int bookingId);
    // Asks first when the booking has an invoice already.
    void invoice(int bookingId);
    // The plain invoice form for a stored booking, modal.
    void runInvoiceForm(int bookingId);
    // What an editor's saved booking leads to: the file written.
    void bookingSaved();

private:
    void showList();
    void checkIn();
    void checkOut();
    // The calendar's selected booking (0 for none); the second form tells
    // the user when there is none.
    int selectedBookingId() const;
    int requireSelected();
    // The booking a check-in or check-out works on: the selected one once
    // the data are there; 0 after telling the user why there is none.
    int stayBookingId();
    // The success box after a check-in or check-out.
    void afterStayChanged(int bookingId, const QString &successText);
    void splitAt(int bookingId, const QDateTime &splitDate);
    // The booking editor, modal: on a stored booking, or a new one (on a
    // room and day when both are given).
    void runEditor(const Booking *stored, int roomId, const QDate &date);
    // Null without data or when the booking is gone.
    const Booking *storedBooking(int bookingId) const;
    // Data there and the user allowed to change bookings (told otherwise).
    bool mayEditBookings();

    CalendarView &m_calendar;
    QList<QAction *> m_actions; // in the order of Command
};
