// Saved views on the calendar: applying a profile (zoom, room column,
// filters, alignment setting, the shown date, the remembered id) and taking
// the current view as a profile.

#include "calendarfixture.h"
#include "support/testmain.h"

#include "calendar_ui/viewprofile.h"

#include <QTest>

using namespace CalendarFixture;

namespace {

ViewProfile dated(int id, const QDate &date)
{
    ViewProfile p;
    p.id = id;
    p.name = QStringLiteral("Profil %1").arg(id);
    p.visibleDate = date;
    return p;
}

QDate firstVisibleDay(const CalendarView &view)
{
    return view.startDate().addDays(view.columnAtX(view.roomColumnPaintWidth()) - 1);
}

// The day at the middle of the day columns, right of the pinned room column.
QDate dayInTheMiddle(const CalendarView &view)
{
    const int roomWidth = view.roomColumnPaintWidth();
    return view.startDate().addDays(view.columnAtX(roomWidth + (view.viewport()->width() - roomWidth) / 2) - 1);
}

} // namespace

class TestCalendarProfiles : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        startClean();
        QSettings().clear();
    }

    void profileWithoutDateChangesNothing()
    {
        Model model;
        auto view = shownView(&model.store);
        view->setStatusFilter(1);
        const int width = view->columnWidth(0);
        ViewProfile builtIn;
        builtIn.id = 2;
        builtIn.zoomLevel = 2;
        builtIn.statusFilter = 3;
        builtIn.scrollAlignment = 1;
        builtIn.roomColumnWidth = 300;
        view->applyViewProfile(builtIn);
        QCOMPARE(view->zoomLevel(), 0);
        QCOMPARE(view->statusFilter(), 1);
        QCOMPARE(view->columnWidth(0), width);
        QCOMPARE(view->currentProfileId(), -1);
        QVERIFY(!QSettings().contains("calendar/lastProfileId"));
        QVERIFY(!model.store.settings(ModelData::OccupancySettings).contains("scroll_alignment"));
    }

    void applyingPutsTheProfileIntoEffect()
    {
        Model model;
        auto view = shownView(&model.store);
        view->setDateRange(QDate(2026, 1, 1), 12);
        ViewProfile p = dated(5, QDate(2026, 6, 15));
        p.zoomLevel = 7;             // held to 5
        p.roomColumnWidth = 260;
        p.statusFilter = int(BookingStatus::Guaranteed);
        p.groupFilter = 12;
        p.scrollAlignment = 1;
        view->applyViewProfile(p);
        QApplication::processEvents();

        QCOMPARE(view->zoomLevel(), 5);
        QCOMPARE(view->columnWidth(0), 260);
        QCOMPARE(view->statusFilter(), int(BookingStatus::Guaranteed));
        QCOMPARE(view->groupFilter(), 12);
        QCOMPARE(view->currentProfileId(), 5);
        QCOMPARE(view->property("currentProfileId").toInt(), 5);
        QCOMPARE(QSettings().value("calendar/lastProfileId").toInt(), 5);
        // The alignment is the data file's, and the date is at the left edge.
        QCOMPARE(model.store.settings(ModelData::OccupancySettings).value("scroll_alignment").toString(),
                 QStringLiteral("left"));
        QCOMPARE(firstVisibleDay(*view), QDate(2026, 6, 15));

        // Centred: the date is in the middle of the view.
        ViewProfile centred = dated(6, QDate(2026, 9, 10));
        centred.roomColumnWidth = 0;     // leaves the column as it is
        view->applyViewProfile(centred);
        QApplication::processEvents();
        QCOMPARE(model.store.settings(ModelData::OccupancySettings).value("scroll_alignment").toString(),
                 QStringLiteral("center"));
        QCOMPARE(view->columnWidth(0), 260);
        QCOMPARE(view->zoomLevel(), 0);
        QCOMPARE(view->statusFilter(), -1);
        QCOMPARE(dayInTheMiddle(*view), QDate(2026, 9, 10));
    }

    void captureTakesTheCurrentView()
    {
        Model model;
        auto view = shownView(&model.store);
        QCOMPARE(view->captureViewProfile().id, -1);   // nothing applied yet

        view->setDateRange(QDate(2026, 1, 1), 12);
        ViewProfile p = dated(3, QDate(2026, 4, 20));
        p.zoomLevel = -2;
        p.roomColumnWidth = 220;
        p.statusFilter = 0;
        p.groupFilter = 4;
        p.scrollAlignment = 1;
        view->applyViewProfile(p);
        QApplication::processEvents();

        const ViewProfile captured = view->captureViewProfile();
        QCOMPARE(captured.id, 3);
        QCOMPARE(captured.zoomLevel, -2);
        QCOMPARE(captured.roomColumnWidth, 220);
        QCOMPARE(captured.statusFilter, 0);
        QCOMPARE(captured.groupFilter, 4);
        QCOMPARE(captured.scrollAlignment, 1);
        QVERIFY(captured.name.isEmpty());
        QVERIFY(!captured.isDefault);
        // The middle of the day columns beside the room column.
        QCOMPARE(captured.visibleDate, dayInTheMiddle(*view));

        // Applied again, the captured view comes back as it was.
        view->setZoomLevel(3);
        view->horizontalScrollBar()->setValue(0);
        view->applyViewProfile(captured);
        QApplication::processEvents();
        QCOMPARE(view->zoomLevel(), -2);
        QCOMPARE(firstVisibleDay(*view), captured.visibleDate);

        // Centred, the day stays in the middle from apply to capture.
        ViewProfile centred = captured;
        centred.scrollAlignment = 0;
        view->applyViewProfile(centred);
        QApplication::processEvents();
        QCOMPARE(dayInTheMiddle(*view), centred.visibleDate);
        QCOMPARE(view->captureViewProfile().visibleDate, centred.visibleDate);
    }

    void withoutModelTheAlignmentIsNotStored()
    {
        auto view = shownView(nullptr);
        view->applyViewProfile(dated(4, QDate::currentDate()));
        QCOMPARE(view->currentProfileId(), 4);
        QCOMPARE(view->captureViewProfile().scrollAlignment, 0);
    }
};

QUELMONT_TEST_MAIN(TestCalendarProfiles)
#include "TestCalendarProfiles.moc"
