// How long one booking edit holds up the GUI thread when every edit saves
// the whole data file, on the ten-year fixture. The edit and the save
// request run on this (GUI) thread; the stall is the time from the start of
// the edit until a 0 ms timer posted right after it fires, i.e. until the
// event loop is free again. Edits come every 50 ms, so most of them meet a
// save still running on the worker (the worst case: the snapshot it holds
// makes the edited list copy itself once). For comparison it also times
// the plain write on the calling thread.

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

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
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

    const QList<Booking> bookings = store.bookings();
    QList<double> stalls;
    const int edits = 40;
    for (int i = 0; i < edits; ++i) {
        QElapsedTimer edit;
        edit.start();
        Booking changed = bookings.at((i * 2741) % bookings.size());
        changed.notes = QStringLiteral("Geändert %1").arg(i);
        changed.adults = 1 + i % 3;
        store.bookingService().updateBooking(changed);
        saver.save(store, request);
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

    std::sort(stalls.begin(), stalls.end());
    std::printf("GUI-thread stall per booking edit with save (%d edits): median %.1f ms, "
                "90th %.1f ms, max %.1f ms\n",
                edits, stalls.at(stalls.size() / 2), stalls.at(stalls.size() * 9 / 10), stalls.last());
    std::printf("files written: %d (newer snapshots replace waiting ones); last save done %.0f ms "
                "after the last edit\n",
                written, drain);
    return 0;
}
