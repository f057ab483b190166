// Global search and booking overview on the ten-year fixture (50,000
// guests, 110,000 stays, 100,000 invoices), driven through the real dialog
// and panel. A keystroke is timed from the search the debounce would start
// to an idle event loop (the 300 ms wait itself excluded); the first search
// of a freshly opened dialog, which waits for the index, is timed apart.
// The search figures are checked against their limits on the maximum; a
// bare line edit typed into is the anchor of the same run.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "tenyearfixture.h"

#include "app/bookingoverviewpanel.h"
#include "app/globalsearchdialog.h"
#include "model/datastore.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTabWidget>

#include <memory>

#include "benchtiming.h"

namespace {

// The whole line of /proc/loadavg.
QByteArray loadAverageLine()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().trimmed();
}

// Prints the figures and whether their maximum stays under the limit.
void reportAgainst(const char *what, const std::vector<double> &runs, double limitMs)
{
    BenchTiming::report(what, runs);
    const double worst = runs.empty() ? 0.0 : *std::max_element(runs.begin(), runs.end());
    std::printf("%-40s limit %5.0f ms: %s   (load %s)\n", "", limitMs, BenchTiming::verdict(worst < limitMs),
                loadAverageLine().constData());
}

} // namespace

QUELMONT_BENCH(bench_search)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    std::printf("fixture: %d guests, %d bookings, %d invoices\n", store.guestCount(), store.bookingCount(),
                store.invoiceCount());

    std::printf("load before: %s\n", loadAverageLine().constData());

    // The anchor: a bare line edit's text set and the loop run to idle.
    {
        QLineEdit bare;
        bare.show();
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i)
            runs.push_back(BenchTiming::timeToIdle([&] { bare.setText(QString::number(i)); }));
        BenchTiming::report("anchor: bare QLineEdit text", runs);
    }

    constexpr double FirstSearchLimitMs = 300;
    constexpr double KeystrokeLimitMs = 50;
    // Each opening of the dialog prepares its index, which the first search
    // waits for. The term is typed at once after the opening (as the
    // command bar's first letter opens it); the figure runs from the end of
    // the typing pause to an idle loop, late firing of the pause included.
    std::unique_ptr<GlobalSearchDialog> dialog;
    QLineEdit *field = nullptr;
    const auto search = [&](const QString &text) {
        return BenchTiming::timeToIdle([&] {
            field->setText(text);
            dialog->performSearch();
        });
    };
    // The limits hold on a calm machine and on a busy one.
    const auto searchRounds = [&](const char *round) {
        std::printf("-- %s --\n", round);
        std::vector<double> opening;
        std::vector<double> first;
        for (int i = 0; i < 3; ++i) {
            dialog.reset();
            opening.push_back(BenchTiming::timeToIdle([&] {
                dialog = std::make_unique<GlobalSearchDialog>(&store);
                dialog->show();
            }));
            field = dialog->findChild<QLineEdit *>();
            auto *summary = dialog->findChild<QLabel *>();
            const QString waiting = summary->text();
            QElapsedTimer typed;
            typed.start();
            field->setText(QStringLiteral("x"));
            while (summary->text() == waiting)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            first.push_back(double(typed.nsecsElapsed()) / 1e6 - GlobalSearchDialog::DebounceMs);
        }
        BenchTiming::report("dialog: opened and shown", opening);
        // The worst case: Return at once after the opening waits for the
        // whole build.
        std::vector<double> atOnce;
        for (int i = 0; i < 3; ++i) {
            dialog.reset();
            dialog = std::make_unique<GlobalSearchDialog>(&store);
            dialog->show();
            field = dialog->findChild<QLineEdit *>();
            atOnce.push_back(search(QStringLiteral("x")));
        }
        reportAgainst("search: first, Return at the opening", atOnce, FirstSearchLimitMs);
        reportAgainst("search: first, after the typing pause", first, FirstSearchLimitMs);
        std::vector<double> all;
        for (const char *term : {"a", "v", "name", "4711", "zimmer 1"}) {
            std::vector<double> runs;
            for (int i = 0; i < 9; ++i)
                runs.push_back(search(QString::fromLatin1(term)));
            const QByteArray label = QByteArray("search keystroke '") + term + "'";
            reportAgainst(label.constData(), runs, KeystrokeLimitMs);
            all.insert(all.end(), runs.begin(), runs.end());
        }
        reportAgainst("search keystroke, all terms", all, KeystrokeLimitMs);
    };
    searchRounds("calm");
    {
        BenchTiming::BusyMachine busy;
        searchRounds(BenchTiming::busyLabel());
    }
    // A hidden tab fits its columns when it is shown; the first booking row
    // shown takes the bookings' totals.
    auto *tabs = dialog->findChild<QTabWidget *>();
    std::vector<double> switches;
    for (int i = 0; i < 3; ++i) {
        search(QStringLiteral("a"));
        switches.push_back(BenchTiming::timeToIdle([&] { tabs->setCurrentIndex(1); }));
        tabs->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }
    BenchTiming::report("tab: to the bookings after a search", switches);
    std::printf("%-40s (first of an index takes the totals; no limit)   (load %s)\n", "",
                loadAverageLine().constData());
    dialog.reset();

    BookingOverviewPanel panel;
    panel.show();
    panel.setDataStore(&store);
    // The whole ten years in the window, so the filters run over every stay.
    const QList<QDateEdit *> dates = panel.findChildren<QDateEdit *>();
    dates.at(0)->setDate(QDate(2000, 1, 1));
    dates.at(1)->setDate(QDate(2100, 1, 1));
    auto *overviewSearch = panel.findChild<QLineEdit *>();
    std::vector<double> refresh;
    std::vector<double> searches;
    for (int i = 0; i < 9; ++i) {
        overviewSearch->clear();
        refresh.push_back(BenchTiming::timeToIdle([&] { panel.refreshBookingOverview(); }));
        searches.push_back(BenchTiming::timeToIdle([&] {
            overviewSearch->setText(QStringLiteral("nachname47"));
            panel.onBookingSearch();
        }));
    }
    BenchTiming::report("overview: refresh of one page", refresh);
    BenchTiming::report("overview: one search", searches);
    return 0;
}
