// The two-row date header, the room column's corner and the month-row drag.

#include "calendar_ui/doubleheaderview.h"
#include "calendarfixture.h"
#include "../ui/painttextrecorder.h"
#include "support/testmain.h"

#include <QLocale>
#include <QTest>

using namespace CalendarFixture;

// Drives a real CalendarView and checks its horizontal header through public calls, recorded paint
// texts and sampled pixels. Column 0 belongs to the rooms, so the first day of a range sits in
// column 1. In the fixture's default range, which begins on 1 March 2026, a day of March therefore
// equals its column number, and the tests use the two interchangeably.
class TestCalendarHeaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { startClean(); }
    // The default locale is shared by the whole process. Qt Test runs cleanup() after each test
    // function and data row, even a failed one, so a locale set in one row cannot reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void monthSpansFollowTheRange();
    void namesFollowTheDefaultLocale_data();
    void namesFollowTheDefaultLocale();
    void weekendsAreShaded();
    void monthRowDragScrolls();
    void themeSwitchRepaintsHeaderAndCorner();
};

void TestCalendarHeaders::monthSpansFollowTheRange()
{
    CalendarView view(nullptr);
    view.setDateRange(QDate(2026, 1, 15), 3);
    auto *header = qobject_cast<DoubleHeaderView *>(view.horizontalHeader());
    QVERIFY(header);
    QCOMPARE(header->sizeHint().height(), 40);
    // 15 Jan to 15 Apr: the first span ends on 31 January, the last one
    // at the last column.
    const QList<QPair<int, int>> spans = header->monthSpans();
    QCOMPARE(spans.size(), 4);
    // 15 to 31 January is 17 days, hence columns 1 to 17. February's 28 days take 18 to 45,
    // March's 31 take 46 to 76, and 1 to 15 April take 77 to 91.
    QCOMPARE(spans.first(), qMakePair(1, 17));
    QCOMPARE(spans.at(1), qMakePair(18, 45));
    QCOMPARE(spans.last().second, view.columnCount() - 1);
    QCOMPARE(spans.last().second - spans.last().first + 1, 15);

    // One month later, same number of days: new months, not the cache.
    view.setDateRange(QDate(2026, 2, 15), 3);
    QCOMPARE(view.columnCount(), 91); // 15 Feb to 15 May: 90 days + 1, as before
    // 15 to 28 February is 14 days. A header that kept its earlier spans would still answer 1 to
    // 17 here.
    QCOMPARE(header->monthSpans().first(), qMakePair(1, 14));
}

void TestCalendarHeaders::namesFollowTheDefaultLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("firstWeek");
    QTest::newRow("de") << QLocale(QLocale::German, QLocale::Germany) << "März 2026"
                        << QStringList{"SO", "MO", "DI", "MI", "DO", "FR", "SA"};
    QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "March 2026"
                        << QStringList{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    QTest::newRow("fr") << QLocale(QLocale::French, QLocale::France) << "mars 2026"
                        << QStringList{"DIM", "LUN", "MAR", "MER", "JEU", "VEN", "SAM"};
    QTest::newRow("it") << QLocale(QLocale::Italian, QLocale::Italy) << "marzo 2026"
                        << QStringList{"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
}

void TestCalendarHeaders::namesFollowTheDefaultLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, month);
    QFETCH(QStringList, firstWeek);
    // Set before the view is built, so that the header is created and painted under the row's
    // locale.
    QLocale::setDefault(locale);
    auto view = shownView(nullptr, 800, 300);
    // Day column 1 is Sunday 1 March 2026; each day cell shows name and number.
    const QStringList painted = PaintTextRecorder::texts(PaintTextRecorder::record(view->horizontalHeader()->viewport()));
    // Has to come before the search below: without the month text indexOf() gives -1 and mid()
    // would quietly start at the first text.
    QVERIFY2(painted.contains(month), qPrintable(painted.join(QLatin1Char('|'))));
    QStringList expected;
    for (int day = 1; day <= 7; ++day)
        expected << firstWeek.at(day - 1) << QString::number(day);
    // Seven days with two texts each make 14 entries, expected directly after the month's name in
    // paint order.
    QCOMPARE(painted.mid(painted.indexOf(month) + 1, 14), expected);
    // The lists start on Sunday, so index 6 is Saturday; the German row gives "SA", a line break
    // and "7".
    QCOMPARE(DoubleHeaderView::dayLabel(QDate(2026, 3, 7)), firstWeek.at(6) + QStringLiteral("\n7"));
}

void TestCalendarHeaders::weekendsAreShaded()
{
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    auto view = shownView(nullptr, 800, 300);
    QHeaderView *header = view->horizontalHeader();
    header->viewport()->update();
    const QImage shot = header->viewport()->grab().toImage();
    // 7 March 2026 is a Saturday, 9 March a Monday. Sample a corner of the
    // day cell, away from its text.
    auto sample = [&](int day) {
        const int x = view->dayColumnX(day) + 3;
        // With a header 40 high this reads y = 36, in the day row. The image is indexed in device
        // pixels while x and y are widget coordinates, so the two agree at a device pixel ratio of
        // 1.
        return shot.pixelColor(x, header->height() - 4);
    };
    QCOMPARE(sample(7), QColor(245, 245, 248));
    QCOMPARE(sample(8), QColor(245, 245, 248));
    QCOMPARE(sample(9), ThemeManager::instance()->backgroundColor());
}

void TestCalendarHeaders::monthRowDragScrolls()
{
    // Declared before the view, which is given a pointer to its store; locals are destroyed in
    // reverse order, so the view goes first.
    Model model(2);
    auto view = shownView(&model.store, 800, 300);
    view->setDateRange(rangeStart(), 12);
    QWidget *headerViewport = view->horizontalHeader()->viewport();
    QScrollBar *bar = view->horizontalScrollBar();
    bar->setValue(400);

    // Right in the month row: the earlier days come into view.
    QTest::mousePress(headerViewport, Qt::LeftButton, Qt::NoModifier, QPoint(500, 8));
    QTest::mouseMove(headerViewport, QPoint(650, 8));
    // Content follows the pointer: 150 pixels to the right lowers the scroll value from 400 to
    // 250. The header's own offset must match it, or the dates would no longer stand over their
    // columns.
    QCOMPARE(bar->value(), 250);
    QCOMPARE(view->horizontalHeader()->offset(), 250);
    QTest::mouseMove(headerViewport, QPoint(2000, 8));
    // The pointer is now 1500 pixels right of the press, which would give -1100, so the value
    // stops at 0. The far left move runs into the maximum in the same way.
    QCOMPARE(bar->value(), 0);
    QTest::mouseMove(headerViewport, QPoint(-100000, 8));
    QCOMPARE(bar->value(), bar->maximum());
    QTest::mouseRelease(headerViewport, Qt::LeftButton, Qt::NoModifier, QPoint(-100000, 8));

    // The day row, and other buttons, start no drag.
    bar->setValue(400);
    QTest::mousePress(headerViewport, Qt::LeftButton, Qt::NoModifier, QPoint(500, 32));
    QTest::mouseMove(headerViewport, QPoint(650, 32));
    QTest::mouseRelease(headerViewport, Qt::LeftButton, Qt::NoModifier, QPoint(650, 32));
    QCOMPARE(bar->value(), 400);
    QTest::mousePress(headerViewport, Qt::RightButton, Qt::NoModifier, QPoint(500, 8));
    QTest::mouseMove(headerViewport, QPoint(650, 8));
    QTest::mouseRelease(headerViewport, Qt::RightButton, Qt::NoModifier, QPoint(650, 8));
    QCOMPARE(bar->value(), 400);
}

void TestCalendarHeaders::themeSwitchRepaintsHeaderAndCorner()
{
    auto view = shownView(nullptr, 800, 300);
    QWidget *corner = nullptr;
    for (QWidget *child : view->findChildren<QWidget *>()) {
        // Matched by class name through the meta-object, so the test needs no declaration of the
        // corner's type.
        if (child->inherits("FixedZimmerHeaderWidget"))
            corner = child;
    }
    QVERIFY(corner);
    QCOMPARE(corner->geometry(), QRect(0, 0, 180, view->horizontalHeader()->height()));
    QVERIFY(corner->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QPoint top(20, 5);
    QCOMPARE(corner->grab().toImage().pixelColor(top), QColor(25, 25, 26));
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    // grab() paints the widget afresh, so the same point must show the new theme's colour without
    // the view being rebuilt.
    QCOMPARE(corner->grab().toImage().pixelColor(top), ThemeManager::instance()->cardColor());
    const QImage header = view->horizontalHeader()->viewport()->grab().toImage();
    QCOMPARE(header.pixelColor(view->dayColumnX(9) + 3, 36), ThemeManager::instance()->backgroundColor());
}

QUELMONT_TEST_MAIN(TestCalendarHeaders)
#include "TestCalendarHeaders.moc"
