// Moving the calendar in time without the main window: the range fields,
// the month arrows, the steps of the navigation bar, "Heute" and the day
// typed into "Datum...".

#include "app/calendarnavigation.h"
#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "support/testmain.h"

#include <QAction>
#include <QDateEdit>
#include <QTest>
#include <QWidget>

class TestCalendarNavigation : public QObject
{
    Q_OBJECT

private slots:
    void rangeFollowsTheFields()
    {
        DataStore model;
        QWidget window;
        CalendarView calendar(&model, &window);
        CalendarNavigation navigation(calendar, &window);
        QCOMPARE(navigation.fromField()->date(), QDate::currentDate());
        QCOMPARE(navigation.toField()->date(), QDate::currentDate().addMonths(2));
        QCOMPARE(navigation.todayAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

        // An end before the start becomes two months after it.
        navigation.setRange(QDate(2026, 3, 15), QDate(2026, 3, 10));
        QCOMPARE(navigation.toField()->date(), QDate(2026, 5, 15));
        QCOMPARE(calendar.startDate(), QDate(2026, 3, 15));
        QCOMPARE(calendar.endDate(), QDate(2026, 5, 15));

        // The arrows move the range a month, kept at two months.
        navigation.fromField()->setDate(QDate(2027, 1, 31));
        navigation.nextMonth();
        QCOMPARE(navigation.fromField()->date(), QDate(2027, 2, 28));
        QCOMPARE(navigation.toField()->date(), QDate(2027, 4, 28));
        navigation.previousMonth();
        QCOMPARE(calendar.startDate(), QDate(2027, 1, 28));

        navigation.todayAction()->trigger();
        QCOMPARE(navigation.fromField()->date(), QDate::currentDate());
        QCOMPARE(calendar.startDate(), QDate::currentDate());
    }

    // A step moves the day at the left edge; the range follows a day that
    // lies beyond it.
    void stepsMoveTheShownDay()
    {
        DataStore model;
        QWidget window;
        window.resize(1200, 600);
        CalendarView calendar(&model, &window);
        calendar.resize(1200, 600);
        CalendarNavigation navigation(calendar, &window);
        navigation.setRange(QDate(2026, 3, 1), QDate(2026, 5, 1));
        navigation.showDay(QDate(2026, 3, 10));
        QCOMPARE(calendar.firstVisibleDate(), QDate(2026, 3, 10));
        navigation.step(1);
        QCOMPARE(calendar.firstVisibleDate(), QDate(2026, 4, 10));
        navigation.step(-12);
        QCOMPARE(calendar.firstVisibleDate(), QDate(2025, 4, 10));
        QVERIFY(calendar.startDate() <= QDate(2025, 4, 10));
        navigation.showDay(QDate()); // nothing typed: no move
        QCOMPARE(calendar.firstVisibleDate(), QDate(2025, 4, 10));
    }

    void typedDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("german") << "15.03.2025" << QDate(2025, 3, 15);
        QTest::newRow("iso") << "2025-03-15" << QDate(2025, 3, 15);
        QTest::newRow("slashes") << "2025/03/15" << QDate();
        QTest::newRow("no day") << "31.02.2025" << QDate();
    }

    void typedDay()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(CalendarNavigation::parseDate(text), expected);
    }
};

QUELMONT_TEST_MAIN(TestCalendarNavigation)
#include "TestCalendarNavigation.moc"
