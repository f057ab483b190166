#pragma once

#include <QObject>

class CalendarView;
class QAction;
class QDate;
class QDateEdit;
class QWidget;

// Moving the calendar in time: its range fields ("Von:" … "bis"), the
// month arrows, the steps of the navigation bar, "Heute" and "Datum...".
class CalendarNavigation : public QObject
{
    Q_OBJECT

public:
    // `window` parents the fields and the questions.
    CalendarNavigation(CalendarView &calendar, QWidget *window);

    // The range fields, for the command bar: today and two months on.
    QDateEdit *fromField() const { return m_from; }
    QDateEdit *toField() const { return m_to; }
    // "Heute" (Ctrl+T): the range starts today, and today is shown.
    QAction *todayAction() const { return m_today; }

    // Sets both fields, then rebuilds the calendar's days once.
    void setRange(const QDate &start, const QDate &end);
    // The range of two months a month earlier or later.
    void previousMonth();
    void nextMonth();
    // Moves the day at the left edge by whole months (±1, ±12); the range
    // follows where the day lies beyond it.
    void step(int months);
    // Puts the day at the calendar's left edge, beside the room column.
    void showDay(const QDate &day);
    // Scrolls the calendar to the day, keeping the range.
    void scrollTo(const QDate &date);
    // "Gehe zu Datum": asks for a day and shows it.
    void goToDate();
    // "dd.MM.yyyy", else "yyyy-MM-dd"; invalid when neither fits.
    static QDate parseDate(const QString &text);

private:
    // Rebuilds the calendar's days from the two fields.
    void applyRange();

    CalendarView &m_calendar;
    QWidget *m_window;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QAction *m_today = nullptr;
};
