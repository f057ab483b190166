// Global search and booking overview on the ten-year fixture (50,000
// guests, 110,000 stays, 100,000 invoices), driven through the real dialog
// and panel. A keystroke is timed from the search the debounce would start
// to an idle event loop (the 300 ms wait itself excluded); the index is
// prepared by the first search, timed apart. Prints medians.

#include "foundation/localtimezone.h"
#include "tenyearfixture.h"

#include "app/bookingoverviewpanel.h"
#include "app/globalsearchdialog.h"
#include "model/datastore.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

#include "benchtiming.h"

int main(int argc, char **argv)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    std::printf("fixture: %d guests, %d bookings, %d invoices\n", store.guestCount(), store.bookingCount(),
                store.invoiceCount());

    GlobalSearchDialog dialog(&store);
    dialog.show();
    auto *field = dialog.findChild<QLineEdit *>();
    const auto search = [&](const QString &text) {
        return BenchTiming::timeToIdle([&] {
            field->setText(text);
            dialog.performSearch();
        });
    };
    BenchTiming::report("search: first (prepares the index)", {search(QStringLiteral("x"))});
    for (const char *term : {"a", "v", "name", "4711", "zimmer 1"}) {
        std::vector<double> runs;
        for (int i = 0; i < 9; ++i)
            runs.push_back(search(QString::fromLatin1(term)));
        const QByteArray label = QByteArray("search keystroke '") + term + "' (limit 100 ms)";
        BenchTiming::report(label.constData(), runs);
    }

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
