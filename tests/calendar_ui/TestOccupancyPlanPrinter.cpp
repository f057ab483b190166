// The printed plan's layout, read back from the pixels of a page painted at
// 96 dpi: where bars start and end, the theme's fills, and how many pages
// the rows take.

#include "calendar_ui/occupancyplanprinter.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// A4 landscape without margins at 96 dpi: the units are pixels here.
QImage page()
{
    QImage image(1123, 794, QImage::Format_ARGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

OccupancyPlan march(int rooms)
{
    OccupancyPlan plan;
    plan.firstDay = QDate(2026, 3, 1);
    plan.lastDay = QDate(2026, 3, 31);
    for (int i = 1; i <= rooms; ++i)
        plan.rows.append({i, QStringLiteral("Raum %1").arg(i)});
    return plan;
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 4 && qAbs(a.green() - b.green()) <= 4 && qAbs(a.blue() - b.blue()) <= 4;
}

// Layout of the march plan on this page: room column 187, days 30 wide,
// the first row from y 75 to 105.
constexpr int RoomWidth = 187;
constexpr int DayWidth = 30;
constexpr int FirstRowMiddle = 90;

int dayMiddle(const QDate &day)
{
    return RoomWidth + int(QDate(2026, 3, 1).daysTo(day)) * DayWidth + DayWidth / 2;
}

} // namespace

class TestOccupancyPlanPrinter : public QObject
{
    Q_OBJECT

private slots:
    void barsCoverTheNightsAndLeaveTheDepartureDayFree_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("rowFill");
        QTest::addColumn<QColor>("bandFill");
        QTest::newRow("light") << false << QColor(240, 240, 242) << QColor(230, 230, 232);
        QTest::newRow("dark") << true << QColor(28, 28, 30) << QColor(45, 45, 48);
    }

    void barsCoverTheNightsAndLeaveTheDepartureDayFree()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, rowFill);
        QFETCH(QColor, bandFill);
        OccupancyPlan plan = march(2);
        plan.dark = dark;
        const QColor first(200, 30, 30);
        const QColor second(30, 30, 200);
        // Two stays meeting on the 5th: the first guest leaves, the next arrives.
        plan.bars.append({1, QDate(2026, 3, 3), QDate(2026, 3, 5), first, QStringLiteral("Berg, Anna")});
        plan.bars.append({1, QDate(2026, 3, 5), QDate(2026, 3, 7), second, QStringLiteral("Kern, Udo")});
        // Begun before the first printed day, it starts at the left edge.
        plan.bars.append({2, QDate(2026, 2, 20), QDate(2026, 3, 2), first, QString()});

        QImage image = page();
        QPainter painter(&image);
        QCOMPARE(OccupancyPlanPrinter::paint(painter, plan, {}, QDateTime::currentDateTime()), 1);
        painter.end();

        QVERIFY(near(image.pixelColor(2, 62), bandFill));
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 2)), FirstRowMiddle), rowFill));
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 3)), FirstRowMiddle + 10), first));
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 4)), FirstRowMiddle + 10), first));
        // The 5th belongs to the arriving guest, not to the one leaving.
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 5)), FirstRowMiddle + 10), second));
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 6)), FirstRowMiddle + 10), second));
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 7)), FirstRowMiddle + 10), rowFill));

        const QColor oddFill = dark ? QColor(32, 32, 34) : QColor(250, 250, 252);
        const int secondRow = FirstRowMiddle + 30;
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 1)), secondRow + 10), first));
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 2)), secondRow + 10), oddFill));
    }

    void rowsGoOnAsManyPagesAsTheyNeed_data()
    {
        QTest::addColumn<int>("rooms");
        QTest::addColumn<int>("pages");
        // 22 rows fit under the title, 23 on each later page.
        QTest::newRow("one row") << 1 << 1;
        QTest::newRow("first page full") << 22 << 1;
        QTest::newRow("one more") << 23 << 2;
        QTest::newRow("second page full") << 45 << 2;
        QTest::newRow("third page") << 46 << 3;
        QTest::newRow("sixty") << 60 << 3;
    }

    void rowsGoOnAsManyPagesAsTheyNeed()
    {
        QFETCH(int, rooms);
        QFETCH(int, pages);
        OccupancyPlan plan = march(rooms);
        plan.bars.append({rooms, QDate(2026, 3, 10), QDate(2026, 3, 12), QColor(200, 30, 30), QString()});
        QImage image = page();
        QPainter painter(&image);
        int newPages = 0;
        const int painted = OccupancyPlanPrinter::paint(
            painter, plan,
            [&] {
                ++newPages;
                image.fill(Qt::white);
                return true;
            },
            QDateTime::currentDateTime());
        painter.end();
        QCOMPARE(painted, pages);
        QCOMPARE(newPages, pages - 1);
        // The last room's bar is on the last page, and the page above the
        // footer is never covered by a row.
        bool barFound = false;
        for (int y = 50; y < 794 && !barFound; ++y)
            barFound = near(image.pixelColor(dayMiddle(QDate(2026, 3, 10)), y), QColor(200, 30, 30));
        QVERIFY(barFound);
        QVERIFY(near(image.pixelColor(dayMiddle(QDate(2026, 3, 20)), 794 - 25), Qt::white));
    }

    void aPageThatCannotBeStartedEndsThePrint()
    {
        QImage image = page();
        QPainter painter(&image);
        QCOMPARE(OccupancyPlanPrinter::paint(painter, march(60), [] { return false; }, QDateTime()), 1);
    }
};

QUELMONT_TEST_MAIN(TestOccupancyPlanPrinter)
#include "TestOccupancyPlanPrinter.moc"
