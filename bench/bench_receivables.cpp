// Receivables timings on the ten-year fixture (100,000 invoices, half of
// them unpaid and overdue, plus 55,000 booking payments): the overdue
// list of the dunning service (every invoice's payment state recomputed),
// opening the dunning window ("Zahlungserinnerungen", construction and
// first fill until the event loop is idle), and the whole accounting
// export with its file written. Prints medians.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "model/bookingrecords.h"
#include "receivables/accountingexport.h"
#include "receivables/paymentreminderservice.h"
#include "receivables_ui/paymentreminderdialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using BenchTiming::report;
using BenchTiming::timeToIdle;

QUELMONT_BENCH(bench_receivables)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    // Booking payments for the export: one for every second stay.
    for (int i = 0; i < store.bookingList().size(); i += 2) {
        Payment payment;
        payment.booking_id = store.bookingList().at(i).id;
        payment.payment_date = store.bookingList().at(i).start_date;
        payment.amount_cents = 5000 + i % 300;
        payment.method = i % 4 ? QStringLiteral("Bar") : QStringLiteral("Überweisung");
        store.records().addPayment(payment);
    }

    const int runs = 5;
    std::vector<double> list, window, exported;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        list.push_back(timeToIdle([&] {
            PaymentReminderService service(&store);
            rows = int(service.overdueInvoices().size());
        }));
    }
    for (int i = 0; i < runs; ++i) {
        window.push_back(timeToIdle([&] {
            PaymentReminderDialog dialog(&store);
            dialog.show();
            QCoreApplication::processEvents();
        }));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("buchungen.csv"));
    for (int i = 0; i < runs; ++i)
        exported.push_back(timeToIdle([&] { AccountingExport::exportToCsv(&store, path); }));

    std::printf("invoices %d, overdue rows %d, booking payments %d, export %lld bytes\n",
                store.invoiceCount(), rows, int(store.paymentList().size()),
                static_cast<long long>(QFileInfo(path).size()));
    report("overdue list (service)", list);
    report("open \"Zahlungserinnerungen\" to idle", window);
    report("accounting export (file written)", exported);
    return 0;
}
