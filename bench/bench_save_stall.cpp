// How long one booking edit holds up the GUI thread when every edit saves
// the whole data file, on the ten-year fixture. The edit and the save
// request run on this (GUI) thread; the stall is the time from the start of
// the edit until a 0 ms timer posted right after it fires, i.e. until the
// event loop is free again. Edits come every 50 ms, so most of them meet a
// save still running on the worker (the first edit after a snapshot makes
// the edited list copy itself once; the requests meanwhile wait without a
// snapshot). For comparison it also times the plain write on the calling
// thread, and shows the saver's own share of each stall: the snapshot and
// the queueing on the GUI thread.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"
#include "model/bookingservice.h"

#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using BenchTiming::msSince;

} // namespace

QUELMONT_BENCH(bench_save_stall)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("quelmon_data.json"));

    DataStore store;
    BenchFixture::buildTenYearModel(store);
    std::printf("fixture: %lld bookings, %lld invoices, %lld guests\n", qlonglong(store.bookingCount()),
                qlonglong(store.invoiceCount()), qlonglong(store.guestCount()));

    QElapsedTimer timer;
    timer.start();
    JsonPersistence::saveToFile(store, target);
    std::printf("plain save on the calling thread: %.0f ms\n", msSince(timer));

    AsyncDataSaver saver;
    int written = 0;
    QObject::connect(&saver, &AsyncDataSaver::saveFinished, [&written](const AsyncDataSaver::Outcome &o) {
        if (o.ok)
            ++written;
    });
    AsyncDataSaver::Request request;
    request.targetPath = target;

    const RecordList<Booking> bookings = store.bookings();
    QList<double> stalls;
    QList<double> snapshots;
    const int edits = 40;
    for (int i = 0; i < edits; ++i) {
        QElapsedTimer edit;
        edit.start();
        Booking changed = bookings.at((i * 2741) % bookings.size());
        changed.notes = QStringLiteral("Geändert %1").arg(i);
        changed.adults = 1 + i % 3;
        store.bookingService().updateBooking(changed);
        QElapsedTimer snapshot;
        snapshot.start();
        saver.save(store, request);
        snapshots << msSince(snapshot);
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        stalls << msSince(edit);

        // The user's pace: the next edit 50 ms later, with the loop running.
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }

    timer.restart();
    saver.waitForIdle();
    const double drain = msSince(timer);

    const auto figures = [edits](const char *what, QList<double> list) {
        std::sort(list.begin(), list.end());
        std::printf("%s (%d edits): median %.1f ms, 90th %.1f ms, longest %.1f ms\n", what, edits,
                    list.at(list.size() / 2), list.at(list.size() * 9 / 10), list.last());
    };
    figures("GUI-thread stall per booking edit with save", stalls);
    figures("of which the saver's snapshot and queueing", snapshots);
    std::printf("files written: %d (newer snapshots replace waiting ones); last save done %.0f ms "
                "after the last edit\n",
                written, drain);
    return 0;
}
