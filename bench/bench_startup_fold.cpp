// How long the start-up upkeep of the documents holds up the GUI thread on
// the ten-year house, whose group stays still have their documents to fold.
// A 1 ms heartbeat runs on this (GUI) thread from the upkeep's start until
// it reports done; the longest gap between two beats is the stall. Each run
// starts on a fresh copy of the unfolded house, calm and with 8 busy cores.

#include "benchmain.h"
#include "benchtiming.h"
#include "foundation/localtimezone.h"
#include "tenyearfixture.h"

#include "model/invoiceservice.h"
#include "session/documentupkeeprunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// Named: the benches are built as one unit, where unnamed ones meet.
namespace StartupFoldBench {

using BenchTiming::msSince;

struct Run {
    double stall = 0;
    double total = 0;
};

Run upkeepOn(const ModelData &unfolded)
{
    auto model = std::make_shared<DataStore>();
    model->replaceContent(ModelData(unfolded));
    DocumentUpkeepRunner runner;
    QEventLoop loop;
    QObject::connect(&runner, &DocumentUpkeepRunner::finished, &loop, &QEventLoop::quit);

    Run run;
    QElapsedTimer beat;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        run.stall = std::max(run.stall, msSince(beat));
        beat.restart();
    });
    QElapsedTimer total;
    total.start();
    heartbeat.start();
    beat.start();
    runner.start(model);
    loop.exec();
    run.stall = std::max(run.stall, msSince(beat));
    run.total = msSince(total);
    heartbeat.stop();

    if (!InvoiceService::findDocumentUpkeep(model->snapshot()).isEmpty())
        std::printf("  the upkeep left work behind\n");
    return run;
}

} // namespace StartupFoldBench

QUELMONT_BENCH(bench_startup_fold)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    ModelData unfolded;
    {
        DataStore built;
        BenchFixture::buildTenYearModel(built);
        unfolded = built.snapshot();
    }
    const DocumentUpkeep found = InvoiceService::findDocumentUpkeep(unfolded);
    std::printf("fixture: %lld bookings, %lld invoices, %lld groups; to fold: invoices %s, confirmations %s, "
                "offers %s\n",
                qlonglong(unfolded.bookings.size()), qlonglong(unfolded.invoices.size()),
                qlonglong(unfolded.booking_groups.size()), found.foldInvoices ? "yes" : "no",
                found.foldConfirmations ? "yes" : "no", found.foldOffers ? "yes" : "no");

    const double limit = 50;
    bool met = true;
    for (const bool busy : {false, true}) {
        const auto machine = BenchTiming::startRound(busy);
        std::vector<double> stalls, totals;
        for (int i = 0; i < 5; ++i) {
            const StartupFoldBench::Run run = StartupFoldBench::upkeepOn(unfolded);
            stalls.push_back(run.stall);
            totals.push_back(run.total);
        }
        const double longest = *std::max_element(stalls.cbegin(), stalls.cend());
        std::printf("%s:\n", busy ? BenchTiming::busyLabel() : "calm");
        BenchTiming::report("  longest GUI gap during the upkeep", stalls);
        BenchTiming::report("  upkeep start to done", totals);
        std::printf("  longest gap %.1f ms (limit %.0f ms): %s\n", longest, limit, BenchTiming::verdict(longest < limit));
        met = met && longest < limit;
    }
    return met ? 0 : 1;
}
