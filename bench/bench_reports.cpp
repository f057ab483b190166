// Report timings on the ten-year fixture (100 rooms, 110,000 stays over
// the last ten years). For the dialogs: from the user's change of a selector to an
// idle event loop, with the table, charts and summary refilled, for one
// whole year ("Gesamtjahr") of the occupancy report, each grouping of
// the revenue report, and the payment-method, VAT, guest-origin and
// city-tax reports (monthly; the house is put in a city that charges
// city tax, and the first, uncached run is in the maximum). For the ten years: the rows of both reports for
// each of its ten full years in turn (the dialogs offer only the years
// around today, so they are timed on last year). Prints medians.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "reports/occupancyreport.h"
#include "reports/revenuereport.h"
#include "model/referencedata.h"
#include "reports_ui/citytaxreportdialog.h"
#include "reports_ui/guestoriginreportdialog.h"
#include "reports_ui/occupancyreportdialog.h"
#include "reports_ui/paymentmethodreportdialog.h"
#include "reports_ui/revenuereportdialog.h"
#include "reports_ui/vatreportdialog.h"
#include "tenyearfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::report;
using BenchTiming::timeToIdle;

// Times the change of the year selector to last year, a full year of the
// fixture; the change away from it in between is not timed.
std::vector<double> yearChanges(ReportDialog &dialog, int runs)
{
    std::vector<double> times;
    QComboBox *year = dialog.yearSelector();
    for (int i = 0; i < runs; ++i) {
        const int lastYear = QDate::currentDate().year() - 1;
        year->setCurrentIndex(year->findData(lastYear - 1));
        QCoreApplication::processEvents();
        times.push_back(timeToIdle([&] { year->setCurrentIndex(year->findData(lastYear)); }));
    }
    return times;
}

// Every room in one property of a city with a fixed city tax, switched on.
void chargeCityTax(DataStore &store)
{
    Property property;
    property.name = QStringLiteral("Haupthaus");
    property.city = QStringLiteral("Ostrel");
    const int propertyId = store.reference().addProperty(property);
    for (Room room : store.rooms()) {
        room.property_id = propertyId;
        store.reference().updateRoom(room);
    }
    CityTaxConfig rule;
    rule.city_name = property.city;
    rule.amount = 2.0;
    rule.amount_type = QStringLiteral("fixed");
    store.reference().saveCityTaxConfig(rule);
    store.setSettings(ModelData::TaxSettings, {{QStringLiteral("city_tax_enabled"), true}});
}

template<typename Dialog> void timeDialog(DataStore &store, const char *what, int runs)
{
    Dialog dialog(&store);
    dialog.monthSelector()->setCurrentIndex(0);
    dialog.show();
    QCoreApplication::processEvents();
    report(what, yearChanges(dialog, runs));
}

} // namespace

QUELMONT_BENCH(bench_reports)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    const int runs = 7;

    {
        OccupancyReportDialog dialog(&store);
        dialog.monthSelector()->setCurrentIndex(0);
        dialog.show();
        QCoreApplication::processEvents();
        // The median of the year's changes stays below the limit, on a
        // calm machine and on a busy one.
        constexpr double OccupancyLimitMs = 100;
        const auto occupancyRound = [&](const char *what) {
            const std::vector<double> times = yearChanges(dialog, runs);
            report(what, times);
            std::printf("  (limit %g ms on the median, load %s) %s\n", OccupancyLimitMs,
                        qPrintable(BenchTiming::loadAverage()),
                        BenchTiming::verdict(BenchTiming::median(times) < OccupancyLimitMs));
        };
        occupancyRound("Belegungsstatistik, Gesamtjahr (dialog)");
        BenchTiming::BusyMachine busy;
        occupancyRound("Belegungsstatistik, Gesamtjahr, busy");
    }
    const char *groupings[] = {"Umsatz-Report, Gesamtjahr täglich (dialog)", "Umsatz-Report, Gesamtjahr wöchentlich (dialog)",
                               "Umsatz-Report, Gesamtjahr monatlich (dialog)", "Umsatz-Report, Gesamtjahr jährlich (dialog)"};
    for (int grouping = 0; grouping < 4; ++grouping) {
        RevenueReportDialog dialog(&store);
        dialog.monthSelector()->setCurrentIndex(0);
        dialog.periodSelector()->setCurrentIndex(grouping);
        dialog.show();
        QCoreApplication::processEvents();
        report(groupings[grouping], yearChanges(dialog, runs));
    }

    chargeCityTax(store);
    timeDialog<PaymentMethodReportDialog>(store, "Zahlungsarten-Report, Gesamtjahr (dialog)", runs);
    timeDialog<VatReportDialog>(store, "USt-Voranmeldung, Gesamtjahr (dialog)", runs);
    timeDialog<GuestOriginReportDialog>(store, "Gast-Herkunft, Gesamtjahr (dialog)", runs);
    timeDialog<CityTaxReportDialog>(store, "CityTax / Kurtaxe, Gesamtjahr (dialog)", runs);

    const int firstYear = BenchFixture::firstDay().year() + 1;
    std::vector<double> occupancyTen;
    std::vector<double> revenueTen;
    for (int i = 0; i < 3; ++i) {
        occupancyTen.push_back(timeToIdle([&] {
            for (int year = firstYear; year < firstYear + 10; ++year)
                OccupancyReport::calculate(store, year, 0);
        }));
        revenueTen.push_back(timeToIdle([&] {
            for (int year = firstYear; year < firstYear + 10; ++year)
                RevenueReport::calculate(store, year, 0, RevenueReport::Daily);
        }));
    }
    report("Belegung, zehn Jahre (rows)", occupancyTen);
    report("Umsatz täglich, zehn Jahre (rows)", revenueTen);
    return 0;
}
