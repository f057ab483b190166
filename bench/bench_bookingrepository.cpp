// Booking repository timings on the ten-year house (bench/tenyearfixture.h:
// 100 rooms, 110,000 stays from 2015 on). Prints one line per figure.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "model/bookingrepository.h"
#include "model/datastore.h"
#include "model/bookingservice.h"

#include "benchtiming.h"
#include "tenyearfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>

namespace {

using BenchTiming::loadAverage;
using BenchTiming::msSince;

constexpr int Years = 10;

// limitMs > 0: the figure must stay below it.
void reportFigure(const char *what, double ms, double limitMs = 0)
{
    if (limitMs > 0)
        std::printf("%-52s %10.3f ms   (limit %g ms) %s\n", what, ms, limitMs, BenchTiming::verdict(ms < limitMs));
    else
        std::printf("%-52s %10.3f ms\n", what, ms);
}

} // namespace

QUELMONT_BENCH(bench_bookingrepository)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // keep the user manager off real files

    QRandomGenerator rng(20260101);
    const QDate first = BenchFixture::firstDay();
    const int days = int(first.daysTo(first.addYears(Years)));

    std::printf("load average (1, 5, 15 min) before: %s\n", qPrintable(loadAverage()));
    DataStore store;
    QElapsedTimer timer;
    timer.start();
    BenchFixture::buildTenYearModel(store);
    reportFigure("ten-year house built (total)", msSince(timer));
    std::printf("%-52s %10d\n", "bookings in the model", store.bookingCount());

    timer.restart();
    store.bookingService().bookingsForRoom(1);
    reportFigure("first index build (cold)", msSince(timer));

    // 90-day windows at random places, each asked for the first time.
    constexpr int Queries = 200;
    QList<QPair<QDateTime, QDateTime>> ranges;
    for (int i = 0; i < Queries; ++i) {
        const QDate from = first.addDays(rng.bounded(days - 90));
        ranges.append({QDateTime(from, QTime(0, 0)), QDateTime(from.addDays(90), QTime(0, 0))});
    }
    // The figures with a limit, taken calm and again with a busy machine.
    // Each round asks for its own ranges, so the range cache answers none
    // but the repeated one.
    const auto limitedFigures = [&](const char *round, const QList<QPair<QDateTime, QDateTime>> &asked) {
        std::printf("-- %s, load average (1, 5, 15 min): %s\n", round, qPrintable(loadAverage()));
        qsizetype found = 0;
        timer.restart();
        for (const auto &r : asked)
            found += store.bookingService().bookingsInRange(r.first, r.second).size();
        reportFigure("90-day range query, warm index, not cached (avg)", msSince(timer) / Queries, 1);
        std::printf("%-52s %10lld\n", "bookings per 90-day window (avg)", qlonglong(found / Queries));

        // The calendar repainting the same visible range.
        store.bookingService().bookingsInRange(asked.first().first, asked.first().second);
        timer.restart();
        for (int i = 0; i < Queries; ++i)
            store.bookingService().bookingsInRange(asked.first().first, asked.first().second);
        reportFigure("90-day range query, same range again (cached, avg)", msSince(timer) / Queries, 1);

        // One change, then the first indexed query that needs the indexes.
        constexpr int Changes = 20;
        double rebuildTotal = 0;
        double worst = 0;
        for (int i = 0; i < Changes; ++i) {
            const RecordList<Booking> &list = store.bookingList();
            Booking changed = list.at(int(rng.bounded(int(list.size()))));
            changed.notes = QStringLiteral("geändert %1").arg(i);
            store.bookingService().updateBooking(changed);
            timer.restart();
            store.bookingService().isRoomAvailable(changed.room_id, changed.start_date, changed.end_date, changed.id);
            const double ms = msSince(timer);
            rebuildTotal += ms;
            worst = std::max(worst, ms);
        }
        reportFigure("index rebuild after one change (avg)", rebuildTotal / Changes, 50);
        reportFigure("index rebuild after one change (worst)", worst, 50);
    };
    limitedFigures("calm", ranges);
    {
        QList<QPair<QDateTime, QDateTime>> busyRanges;
        for (const auto &r : std::as_const(ranges))
            busyRanges.append({r.first.addDays(1), r.second.addDays(1)});
        BenchTiming::BusyMachine busy;
        limitedFigures(BenchTiming::busyLabel(), busyRanges);
    }

    // Positions only, grouped by month (bookingPositionsInRange), on a
    // repository of its own over a copy of the list.
    {
        RecordList<Booking> list = store.bookings();
        int counter = 1;
        BookingRepository repo(&list, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, &counter);
        repo.rebuildIndexes();
        timer.restart();
        for (const auto &r : std::as_const(ranges))
            repo.bookingPositionsInRange(r.first, r.second);
        reportFigure("90-day range, positions only (avg)", msSince(timer) / Queries);
    }

    timer.restart();
    const auto &r0 = ranges.first();
    store.bookingService().bookingsInRange(r0.first, r0.second);
    reportFigure("90-day range query right after a change", msSince(timer));

    constexpr int Lookups = 100000;
    QList<int> ids;
    ids.reserve(Lookups);
    for (int i = 0; i < Lookups; ++i)
        ids.append(store.bookingList().at(int(rng.bounded(int(store.bookingList().size())))).id);
    int hits = 0;
    timer.restart();
    for (int id : std::as_const(ids))
        hits += store.bookingService().bookingById(id) != nullptr;
    std::printf("%-52s %10.3f us\n", "bookingById (avg)", msSince(timer) * 1000.0 / Lookups);

    // Look-up right after a change (the id hash must not need a rebuild).
    {
        Booking changed = store.bookingList().at(5);
        changed.notes = QStringLiteral("noch einmal");
        store.bookingService().updateBooking(changed);
        timer.restart();
        store.bookingService().bookingById(ids.first());
        reportFigure("bookingById right after a change", msSince(timer));
    }

    const QList<Room> rooms = store.rooms();
    timer.restart();
    for (int i = 0; i < 100; ++i)
        store.bookingService().isRoomAvailable(rooms.at(i % rooms.size()).id, ranges.at(i).first,
                                               ranges.at(i).second, 0);
    reportFigure("isRoomAvailable, warm index (avg)", msSince(timer) / 100);

    timer.restart();
    for (int i = 0; i < 20; ++i)
        store.bookingService().conflictText(store.bookingList().at(i * 1000), 0);
    reportFigure("conflictText, walk of the whole list (avg)", msSince(timer) / 20);

    timer.restart();
    for (int i = 0; i < 100; ++i)
        store.bookings();
    reportFigure("bookings() whole-list copy (avg)", msSince(timer) / 100);

    std::printf("load average (1, 5, 15 min) after: %s\n", qPrintable(loadAverage()));
    return hits > 0 ? 0 : 1;
}
