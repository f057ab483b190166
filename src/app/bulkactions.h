#pragma once

#include "model/bookingstatus.h"

#include <QObject>
#include <QSet>

#include <functional>

class AppContext;
class CalendarView;
class QAction;
class QLabel;
class QToolBar;
class QWidget;

// The bulk actions on the calendar's multi-selection: check in, check out,
// cancel, delete and set a status on every selected booking at once, and
// the bar that offers them while two or more bookings are selected.
class BulkActions : public QObject
{
    Q_OBJECT

public:
    // `save` writes the data file after a change (the window's one save);
    // `window` parents the bar, the questions and the messages.
    BulkActions(AppContext &context, CalendarView &calendar, std::function<bool()> save, QWidget *window);

    // "Mehrfachauswahl", hidden until the selection holds two bookings.
    QToolBar *bar() const { return m_bar; }

    void checkIn();
    void checkOut();
    void cancel();
    void remove();
    void changeStatus();

private:
    void selectionChanged(const QSet<int> &ids);
    void runStatusChange(BookingStatus status, const std::function<bool(BookingStatus)> &qualifies, bool askFirst,
                         const QString &question, const QString &operation, const QString &details,
                         const QString &resultTitle, const QString &resultText);
    void finish(int changed, int selected, bool clearSelection, const QString &operation, const QString &details,
                const QString &resultTitle, const QString &resultText);

    AppContext &m_context;
    CalendarView &m_calendar;
    std::function<bool()> m_save;
    QWidget *m_window;
    QToolBar *m_bar = nullptr;
    QLabel *m_label = nullptr;
};
