// The local-time table against Qt's own local times, in zones with and
// without daylight time, across their changes.

#include "foundation/isodatetime.h"
#include "foundation/localtimetable.h"
#include "support/testmain.h"
#include "support/zonedstamps.h"

#include <QtTest>

#include <ctime>

namespace {

using TestSupport::describe;
using TestSupport::useZone;

// Every 7 s of the first hours of each change day, and three times of
// every day of the years around them.
QList<QDateTime> changeSweep(const QList<QDate> &changeDays)
{
    QList<QDateTime> wall;
    for (const QDate day : changeDays) {
        for (int second = 0; second < 5 * 3600; second += 7)
            wall << QDateTime(day, QTime(0, 0).addSecs(second), Qt::UTC);
    }
    for (QDate day(2018, 1, 1); day.year() < 2025; day = day.addDays(1)) {
        for (const QTime time : {QTime(0, 0), QTime(9, 15, 30, 250), QTime(23, 59, 59, 999)})
            wall << QDateTime(day, time, Qt::UTC);
    }
    return wall;
}

} // namespace

class TestLocalTimeTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { qunsetenv("TZ"); tzset(); }

    void sameAsQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QList<QDate>>("changeDays");
        QTest::newRow("UTC") << QByteArray("UTC") << QList<QDate>{QDate(2024, 3, 31)};
        // The hour skipped in spring and the one that comes twice in autumn.
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin")
                                << QList<QDate>{QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(2019, 3, 31)};
        // As the program pins the zone at its start: the zone file in TZ.
        QTest::newRow("Berlin, pinned") << QByteArray(":/usr/share/zoneinfo/Europe/Berlin")
                                        << QList<QDate>{QDate(2024, 3, 31), QDate(2024, 10, 27)};
        QTest::newRow("St Johns, half hours") << QByteArray("America/St_Johns")
                                              << QList<QDate>{QDate(2024, 3, 10), QDate(2024, 11, 3)};
        QTest::newRow("Lord Howe, half an hour of daylight")
            << QByteArray("Australia/Lord_Howe") << QList<QDate>{QDate(2024, 4, 7), QDate(2024, 10, 6)};
        // Midnight skipped, and the last hour of a day twice.
        QTest::newRow("Sao Paulo, at midnight")
            << QByteArray("America/Sao_Paulo")
            << QList<QDate>{QDate(2018, 11, 4), QDate(2018, 2, 17), QDate(2019, 2, 16)};
    }

    // Every wall-clock time the table holds is Qt's local time, flags and
    // all; it holds all but those around a change.
    void sameAsQt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QList<QDate>, changeDays);
        useZone(zone);
        const LocalTimeTable table = LocalTimeTable::build(2018, 2024);
        QVERIFY(!table.isEmpty());
        const QList<QDateTime> wall = changeSweep(changeDays);
        int held = 0;
        QDateTime previous;
        for (const QDateTime &at : wall) {
            const QDateTime qt(at.date(), at.time(), Qt::LocalTime);
            QDateTime ours;
            if (!table.localDateTime(at.date(), at.time(), ours)) {
                // Only the hours around a change are left to Qt.
                if (!changeDays.contains(at.date()))
                    QFAIL(qPrintable(at.toString(Qt::ISODateWithMs) + QStringLiteral(" not held")));
                continue;
            }
            ++held;
            if (describe(ours) != describe(qt) || !(ours == qt))
                QFAIL(qPrintable(at.toString(Qt::ISODateWithMs) + QStringLiteral(": ") + describe(ours)
                                 + QStringLiteral(" / Qt: ") + describe(qt)));
            // Ordered as Qt's own, across a change too.
            if (previous.isValid())
                QCOMPARE(previous < ours, previous < qt);
            previous = ours;
        }
        QVERIFY2(held > wall.size() * 85 / 100, qPrintable(QStringLiteral("%1 of %2").arg(held).arg(wall.size())));

        // Outside its years it holds nothing.
        QDateTime untouched;
        QVERIFY(!table.localDateTime(QDate(2016, 6, 1), QTime(12, 0), untouched));
        QVERIFY(!table.localDateTime(QDate(2026, 6, 1), QTime(12, 0), untouched));
        QVERIFY(untouched.isNull());
    }

    void skippedAndDoubledHoursAreLeftToQt_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::newRow("spring gap") << QDate(2024, 3, 31) << QTime(2, 30);
        QTest::newRow("autumn overlap, first") << QDate(2024, 10, 27) << QTime(2, 0);
        QTest::newRow("autumn overlap, last") << QDate(2024, 10, 27) << QTime(2, 59, 59, 999);
    }
    void skippedAndDoubledHoursAreLeftToQt()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        useZone("Europe/Berlin");
        const LocalTimeTable table = LocalTimeTable::build(2024, 2024);
        QDateTime ours;
        QVERIFY(!table.localDateTime(day, time, ours));
        // Read from text, such a time is still what Qt makes of it.
        const QByteArray text = QDateTime(day, time, Qt::UTC).toString(Qt::ISODateWithMs).chopped(1).toLatin1();
        QDateTime quick, plain;
        QCOMPARE(IsoDateTime::quickDateTime(QLatin1String(text), quick, table),
                 IsoDateTime::quickDateTime(QLatin1String(text), plain));
        QCOMPARE(describe(quick), describe(plain));
    }

    // The reader with the table gives what it gives without, bare dates
    // and times with an offset included.
    void readerSameWithTable_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const char *zone : {"Europe/Berlin", "America/Sao_Paulo"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void readerSameWithTable()
    {
        QFETCH(QByteArray, zone);
        useZone(zone);
        const LocalTimeTable table = LocalTimeTable::build(2018, 2024);
        QList<QByteArray> texts;
        for (QDate day(2018, 10, 1); day < QDate(2019, 4, 1); day = day.addDays(1))
            texts << day.toString(Qt::ISODate).toLatin1() << day.toString(Qt::ISODate).toLatin1() + "T00:30:00"
                  << day.toString(Qt::ISODate).toLatin1() + "T12:00:00.5" /* not a file form */
                  << day.toString(Qt::ISODate).toLatin1() + "T12:00:00+01:00";
        for (const QByteArray &text : std::as_const(texts)) {
            QDateTime quick, plain;
            const bool read = IsoDateTime::quickDateTime(QLatin1String(text), quick, table);
            QCOMPARE(read, IsoDateTime::quickDateTime(QLatin1String(text), plain));
            if (describe(quick) != describe(plain))
                QFAIL(text.constData());
        }
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestLocalTimeTable)
#include "TestLocalTimeTable.moc"
