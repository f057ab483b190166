// How long a booking edit keeps the real main window's event loop busy on
// the ten-year fixture: from the committed change (the model's change
// signal reaches the calendar, the docks, the dashboard and the status
// line; then the save is requested as after the editor's save) until a
// 0 ms timer posted right after it fires, i.e. until the loop is free.
// Edits come every 50 ms, as a quick user's would.

#include "tenyearfixture.h"

#include "app/mainwindow.h"
#include "booking/messageprompt.h"
#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QApplication>
#include <QDir>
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

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // No person to answer the first-run questions: the first choice stands.
    MessagePrompt::setHandler([](const MessagePrompt::Request &) { return QMessageBox::Yes; });

    auto *model = new DataStore;
    BenchFixture::buildTenYearModel(*model);
    std::printf("fixture: %d bookings, %d guests, %d rooms\n", model->bookingCount(),
                model->guestCount(), model->roomCount());

    MainWindow window;
    window.resize(1600, 900);
    window.show();
    spin(1000); // the start-up timers of the window
    QElapsedTimer timer;
    timer.start();
    window.setDataStore(model);
    window.refreshAllViews();
    spin(0);
    std::printf("model handed to the window: %.0f ms\n", msSince(timer));
    spin(3500); // past the deferred start-up work

    const QList<Booking> bookings = model->bookings();
    QList<double> stalls;
    const int edits = 20;
    for (int i = 0; i < edits; ++i) {
        Booking changed = bookings.at((i * 2741) % bookings.size());
        changed.notes = QStringLiteral("Geändert %1").arg(i);
        changed.adults = 1 + i % 3;
        QElapsedTimer edit;
        edit.start();
        model->bookingService().updateBooking(changed);
        window.saveData();
        spin(0);
        stalls << msSince(edit);
        spin(50);
    }
    window.waitForPendingSaves();

    std::sort(stalls.begin(), stalls.end());
    std::printf("event loop busy per booking edit (%d edits): median %.1f ms, 90th %.1f ms, "
                "longest %.1f ms\n",
                edits, stalls.at(stalls.size() / 2), stalls.at(stalls.size() * 9 / 10), stalls.last());
    return 0;
}
