// One change on the GUI thread of a ten-year house while a save's snapshot
// holds the lists: a booking update, a guest look-up by id and the counts of
// the status line. Beside each, what the same step costs on a flat QList
// (the whole-list copy, the linear scan, the count over every booking).

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/stayrules.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using BenchTiming::msSince;

} // namespace

QUELMONT_BENCH(bench_model_change)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    const RecordList<Booking> &bookings = store.bookingList();
    std::printf("%lld bookings, %lld guests, %d invoices\n", static_cast<long long>(bookings.size()),
                static_cast<long long>(store.guestList().size()), store.invoiceCount());

    const int runs = 200;
    std::vector<double> update, flatUpdate, byId, flatById, count, flatCount;
    QList<Booking> flat = bookings.toList();
    const QList<Guest> flatGuests = store.guestList().toList();
    for (int i = 0; i < runs; ++i) {
        const qsizetype at = (qsizetype(i) * 547) % bookings.size();
        {
            const ModelData snapshot = store.snapshot(); // a save holds it
            Booking changed = bookings.at(at);
            changed.notes = QStringLiteral("Lauf %1").arg(i);
            QElapsedTimer timer;
            timer.start();
            store.bookingService().updateBooking(changed);
            update.push_back(msSince(timer));
        }
        {
            const QList<Booking> held = flat;
            QElapsedTimer timer;
            timer.start();
            flat[at].notes = QStringLiteral("Lauf %1").arg(i);
            flatUpdate.push_back(msSince(timer));
        }
        const int guestId = flatGuests.at((i * 331) % flatGuests.size()).id;
        {
            QElapsedTimer timer;
            timer.start();
            const Guest *guest = std::as_const(store.guestService()).guestById(guestId);
            byId.push_back(msSince(timer));
            if (!guest)
                return 1;
        }
        {
            QElapsedTimer timer;
            timer.start();
            const auto it = std::find_if(flatGuests.cbegin(), flatGuests.cend(),
                                         [guestId](const Guest &g) { return g.id == guestId; });
            flatById.push_back(msSince(timer));
            if (it == flatGuests.cend())
                return 1;
        }
        {
            QElapsedTimer timer;
            timer.start();
            const int kept = store.uncancelledBookingCount();
            count.push_back(msSince(timer));
            if (kept <= 0)
                return 1;
        }
        {
            QElapsedTimer timer;
            timer.start();
            const auto kept = std::count_if(flat.cbegin(), flat.cend(),
                                            [](const Booking &b) { return !StayRules::isCancelled(b.status); });
            flatCount.push_back(msSince(timer));
            if (kept <= 0)
                return 1;
        }
    }
    BenchTiming::report("updateBooking, snapshot held", update);
    BenchTiming::report("  flat QList: write after share", flatUpdate);
    BenchTiming::report("guestById", byId);
    BenchTiming::report("  flat QList: linear scan", flatById);
    BenchTiming::report("status line booking count", count);
    BenchTiming::report("  flat QList: count_if", flatCount);
    return 0;
}
