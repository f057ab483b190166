// Two commands of the real main window on the ten-year fixture, each timed
// from the user's press until the window's event loop is free again:
// "Exportieren" of the bookings CSV over the whole ten years in the export
// dialog, and "Auschecken" on the multi-selection bar with 1,000 checked-in
// bookings selected (which must cost one model change and one save).

#include "benchmain.h"
#include "benchhome.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "app/mainwindow.h"
#include "app/outputactions.h"
#include "ui/promptanswers.h"
#include "calendar_ui/calendarview.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "persistence/asyncdatasaver.h"
#include "session/housefile.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdio>

namespace {

using BenchTiming::spin;

// From the press until a 0 ms timer posted after it fires.
double timeToFreeLoop(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    spin(0);
    return double(timer.nsecsElapsed()) / 1e6;
}

void printMedianLongest(const char *what, QList<double> figures)
{
    std::sort(figures.begin(), figures.end());
    std::printf("%-34s n=%3lld  median %7.1f ms   longest %7.1f ms\n", what, qlonglong(figures.size()),
                figures.at(figures.size() / 2), figures.last());
}

} // namespace

QUELMONT_BENCH(bench_export_bulk)
{
    LocalTimeZone::pin(); // as the program does at its start
    const BenchHome home;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    BenchHome::asADeskInUse();
    const QString csvPath = home.filePath(QStringLiteral("buchungen.csv"));

    auto owned = std::make_unique<DataStore>();
    DataStore *model = owned.get();
    BenchFixture::buildTenYearModel(*model);
    std::printf("fixture: %d bookings, %d guests, %d rooms\n", model->bookingCount(), model->guestCount(),
                model->roomCount());

    MainWindow window;
    PromptAnswers *answers = PromptAnswers::attach(&window);
    answers->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    answers->saveFileName = [&](const MessagePrompt::FileRequest &) { return csvPath; };
    window.resize(1600, 900);
    window.show();
    spin(1000);
    window.setDataStore(std::move(owned));
    window.refreshAllViews();
    spin(3500); // past the deferred start-up work

    // The export: the dialog opened from the menu, the whole decade chosen,
    // then the press on "Exportieren" timed until the loop is idle.
    QList<double> exports;
    for (int round = 0; round < 5; ++round) {
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog->windowTitle() != QStringLiteral("Daten exportieren"))
                return;
            driver.stop();
            dialog->findChild<QDateEdit *>(QStringLiteral("exportFromEdit"))->setDate(QDate(2014, 1, 1));
            dialog->findChild<QDateEdit *>(QStringLiteral("exportToEdit"))->setDate(QDate(2030, 12, 31));
            auto *button = dialog->findChild<QPushButton *>(QStringLiteral("exportButton"));
            exports << timeToFreeLoop([&] { button->click(); });
        });
        driver.start(10);
        window.findChild<OutputActions *>()->exportAction()->trigger();
    }
    printMedianLongest("bookings CSV, whole fixture", exports);
    std::printf("  file: %lld bytes\n", qlonglong(QFileInfo(csvPath).size()));

    // Bulk check-out: 1,000 bookings checked in and multi-selected.
    auto *calendar = window.findChild<CalendarView *>();
    auto *saver = window.houseFile().findChild<AsyncDataSaver *>();
    int saves = 0;
    QObject::connect(saver, &AsyncDataSaver::saveFinished, saver, [&] { ++saves; }, Qt::DirectConnection);
    int changes = 0;
    QObject::connect(model, &DataStore::changed, [&] { ++changes; });
    QAction *checkOut = nullptr;
    for (QAction *action : window.findChild<QToolBar *>(QStringLiteral("multiSelectBar"))->actions())
        if (action->text() == QStringLiteral("Auschecken"))
            checkOut = action;
    const RecordList<Booking> bookings = model->bookings();
    QList<double> bulk;
    for (int round = 0; round < 3; ++round) {
        calendar->clearSelection();
        QList<int> ids;
        for (int i = 0; i < 1000; ++i)
            ids << bookings.at((round * 1000 + i) * 97 % bookings.size()).id;
        model->bookingService().setBookingStatuses(ids, BookingStatus::CheckedIn, [](BookingStatus) { return true; });
        for (const int id : ids)
            calendar->addToMultiSelection(model->bookingService().bookingById(id));
        window.waitForPendingSaves();
        saves = 0;
        changes = 0;
        bulk << timeToFreeLoop([&] { checkOut->trigger(); });
        window.waitForPendingSaves();
        std::printf("  round %d: %d model change(s), %d save(s) (limit one each) %s\n", round + 1, changes, saves,
                    BenchTiming::verdict(changes == 1 && saves == 1));
    }
    printMedianLongest("bulk check-out of 1,000", bulk);
    return 0;
}
