#include "reports/occupancyreport.h"
#include "support/testmain.h"

#include "reportstore.h"

#include <QTest>

// Rows of the occupancy report in month and year mode.
class TestOccupancyReport : public QObject
{
    Q_OBJECT

private slots:
    void monthModeCountsPerActiveRoom();
    void yearModeCountsEveryRoom();
};

void TestOccupancyReport::monthModeCountsPerActiveRoom()
{
    ReportStore house;
    const int full = house.room(QStringLiteral("101"));
    const int most = house.room(QStringLiteral("102"));
    const int part = house.room(QStringLiteral("103"));
    const int closed = house.room(QStringLiteral("104"), false);
    house.stay(full, QDate(2025, 6, 25), QDate(2025, 8, 4));
    house.stay(most, QDate(2025, 7, 1), QDate(2025, 7, 26), 100.0, 2, 1);
    house.stay(part, QDate(2025, 7, 1), QDate(2025, 7, 25));
    // Never counted, whatever they overlap.
    house.stay(part, QDate(2025, 7, 25), QDate(2025, 7, 31), 100.0, 1, 0, BookingStatus::Cancelled);
    house.stay(part, QDate(2025, 7, 25), QDate(2025, 7, 31), 100.0, 1, 0, BookingStatus::CancelledOnline);
    // A no-show counts; a stay departing on the 1st adds a booking with no night.
    house.stay(part, QDate(2025, 7, 28), QDate(2025, 7, 30), 100.0, 1, 0, BookingStatus::NoShow);
    house.stay(part, QDate(2025, 6, 29), QDate(2025, 7, 1));
    house.stay(closed, QDate(2025, 7, 1), QDate(2025, 7, 5));

    const QList<OccupancyRow> rows = OccupancyReport::calculate(house.store, 2025, 7);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).label, QStringLiteral("101"));
    QCOMPARE(rows.at(0).occupiedNights, 31);
    QCOMPARE(rows.at(0).rate(), 100.0);
    QCOMPARE(rows.at(1).occupiedNights, 25);
    QCOMPARE(QString::number(rows.at(1).rate(), 'f', 1), QStringLiteral("80.6"));
    QCOMPARE(rows.at(1).guests, 3);
    QCOMPARE(rows.at(1).revenue, 2500.0);
    QCOMPARE(rows.at(2).occupiedNights, 24 + 2);
    QCOMPARE(rows.at(2).bookings, 3);
    QCOMPARE(rows.at(2).revenue, 2600.0);
}

void TestOccupancyReport::yearModeCountsEveryRoom()
{
    ReportStore house;
    const int a = house.room(QStringLiteral("A"));
    house.room(QStringLiteral("B"));
    const int closed = house.room(QStringLiteral("C"), false);
    // 30 April to 2 May of a 30-day month: one night in each, one booking in each.
    house.stay(a, QDate(2025, 4, 30), QDate(2025, 5, 2), 100.0, 2);
    house.stay(closed, QDate(2025, 1, 10), QDate(2025, 1, 12));

    const QList<OccupancyRow> rows = OccupancyReport::calculate(house.store, 2025, 0);
    QCOMPARE(rows.size(), 12);
    QCOMPARE(rows.at(0).label, QStringLiteral("Januar"));
    QCOMPARE(rows.at(0).roomNights, 93);
    QCOMPARE(rows.at(0).occupiedNights, 2);
    QCOMPARE(rows.at(1).roomNights, 84);
    for (int m : {3, 4}) {
        QCOMPARE(rows.at(m).occupiedNights, 1);
        QCOMPARE(rows.at(m).bookings, 1);
        QCOMPARE(rows.at(m).guests, 2);
        QCOMPARE(rows.at(m).revenue, 100.0);
    }
    QCOMPARE(rows.at(5).rate(), 0.0);
}

QUELMONT_TEST_GUILESS_MAIN(TestOccupancyReport)
#include "TestOccupancyReport.moc"
