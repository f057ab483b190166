/*
 * Keeps the calendar's day range in two date fields and moves the view in time. A new range,
 * whether typed, from a month arrow or from the today action, ends in applyRange, which puts the
 * two dates in order and hands the calendar a start day and a number of months. Steps and single
 * days leave the fields alone and only ask the calendar to show a day.
 */
#include "app/calendarnavigation.h"

#include "calendar_ui/calendarview.h"
#include "ui/forminput.h"

#include <QAction>
#include <QDateEdit>
#include <QInputDialog>
#include <QMessageBox>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QDateEdit *makeDateField(QWidget *parent, const QDate &date)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    edit->setMinimumWidth(100);
    edit->setMaximumWidth(120);
    return edit;
}

} // namespace

CalendarNavigation::CalendarNavigation(CalendarView &calendar, QWidget *window)
    : QObject(window)
    , m_calendar(calendar)
    , m_window(window)
{
    const QDate today = QDate::currentDate();
    m_from = makeDateField(window, today);
    m_to = makeDateField(window, today.addMonths(2));
    // Connected only now, when both fields hold their dates, so setting them up does not touch the
    // calendar.
    connect(m_from, &QDateEdit::dateChanged, this, &CalendarNavigation::applyRange);
    connect(m_to, &QDateEdit::dateChanged, this, &CalendarNavigation::applyRange);

    m_today = new QAction(tr("Heute"), this);
    m_today->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(m_today, &QAction::triggered, this, [this] {
        const QDate today = QDate::currentDate();
        setRange(today, today.addMonths(2));
        // The new range starts today, but the bar kept its old place.
        showDay(today);
    });
}

void CalendarNavigation::previousMonth()
{
    // addMonths falls back to the month's last day: from 31 March this gives 28 February (29 in a
    // leap year), and nextMonth then leads to 28 March, not back to the 31st. A range of another
    // length becomes two months.
    const QDate start = m_from->date().addMonths(-1);
    setRange(start, start.addMonths(2));
}

void CalendarNavigation::nextMonth()
{
    const QDate start = m_from->date().addMonths(1);
    setRange(start, start.addMonths(2));
}

void CalendarNavigation::setRange(const QDate &start, const QDate &end)
{
    {
        // Without the blockers each setDate could run applyRange, the first time with the new
        // start against the old end. They end with the inner block, before the one call that does
        // the work.
        const QSignalBlocker blockFrom(m_from);
        const QSignalBlocker blockTo(m_to);
        m_from->setDate(start);
        m_to->setDate(end);
    }
    applyRange();
}

void CalendarNavigation::applyRange()
{
    const QDate start = m_from->date();
    QDate end = m_to->date();
    // A start after the end moves the end, not the start: 10 May with an end of 1 April gets 10
    // July.
    if (start > end) {
        const QSignalBlocker blockTo(m_to);
        m_to->setDate(start.addMonths(2));
        end = m_to->date();
    }
    // Counts month boundaries and ignores the day: 20 November 2024 to 5 January 2025 gives 24301
    // - 24299 = 2, and a range within one month gives 0, raised to 1.
    const int months = std::max(1, (end.year() * 12 + end.month()) - (start.year() * 12 + start.month()));
    m_calendar.setDateRange(start, months);
}

void CalendarNavigation::step(int months)
{
    // The step goes from the day the user sees, not from the range's
    // first day; the range follows when the new day lies beyond it.
    const QDate shown = m_calendar.firstVisibleDate();
    if (shown.isValid())
        m_calendar.showDateAtLeftEdge(shown.addMonths(months));
}

void CalendarNavigation::showDay(const QDate &day)
{
    if (day.isValid())
        m_calendar.showDateAtLeftEdge(day);
}

void CalendarNavigation::scrollTo(const QDate &date)
{
    m_calendar.scrollToDate(date);
}

QDate CalendarNavigation::parseDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    return date;
}

void CalendarNavigation::goToDate()
{
    bool accepted = false;
    const QString text = QInputDialog::getText(m_window, tr("Gehe zu Datum"), tr("Datum eingeben (TT.MM.JJJJ):"),
                                               QLineEdit::Normal,
                                               QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                                               &accepted);
    // Blanks alone do not count as empty here; parseDate trims them to nothing and the warning
    // follows.
    if (!accepted || text.isEmpty())
        return;
    const QDate date = parseDate(text);
    if (!date.isValid()) {
        QMessageBox::warning(m_window, tr("Ungültiges Datum"),
                             tr("Das eingegebene Datum konnte nicht erkannt werden. Bitte Format "
                                "TT.MM.JJJJ verwenden."));
        return;
    }
    showDay(date);
}
