// Timing of the document path the REST invoice PDF takes: the invoice page
// built on the page frame and rendered to PDF bytes in memory. Prints the
// time of one two-page invoice (best and median of 20) and the resident
// memory before and after 100 invoices in a row.

#include "benchmain.h"
#include "benchtiming.h"
#include "foundation/localtimezone.h"
#include "sampleinvoice.h"

#include "documents/documentprinter.h"
#include "model/guest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// Resident set size in MB, from /proc.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : -1.0;
}

QByteArray renderInvoice(const DocumentPrinter &printer, const Invoice &invoice, const Guest &guest)
{
    SampleInvoiceDocument doc(StyleDefaults(), invoice, guest);
    doc.setPlaceholder(QStringLiteral("[GUEST_NAME]"), guest.last_name);
    return printer.renderPdf(doc.generateHtml());
}

} // namespace

QUELMONT_BENCH(bench_documents)
{
    LocalTimeZone::pin(); // as the program does at its start
    QGuiApplication app(argc, argv);
    Guest guest;
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("Berg");
    guest.street = QStringLiteral("Hauptstraße 5");
    // 40 lines fill two A4 pages with the default style.
    const Invoice invoice = SampleInvoiceDocument::invoiceWithLines(40);
    const DocumentPrinter printer;

    const QByteArray first = renderInvoice(printer, invoice, guest);
    if (!first.startsWith("%PDF")) {
        std::fprintf(stderr, "rendering failed\n");
        return 1;
    }
    QFile sample(QStringLiteral("bench_documents_invoice.pdf"));
    if (sample.open(QIODevice::WriteOnly))
        sample.write(first);
    std::printf("two-page invoice: %lld bytes of PDF (bench_documents_invoice.pdf)\n", qlonglong(first.size()));

    // The client waits for the PDF: the limit holds calm and busy.
    const auto renderRound = [&](const char *round) {
        std::vector<double> times;
        QElapsedTimer timer;
        for (int i = 0; i < 20; ++i) {
            timer.restart();
            renderInvoice(printer, invoice, guest);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("%s: render to PDF: best %.1f ms, median %.1f ms (limit 200 ms) %s  (load %s)\n", round,
                    times.front(), median, BenchTiming::verdict(median < 200), qPrintable(BenchTiming::loadAverage()));
    };
    renderRound("calm");
    {
        BenchTiming::BusyMachine busy;
        renderRound("busy");
    }
    QElapsedTimer timer;

    const double before = residentMb();
    timer.restart();
    for (int i = 0; i < 100; ++i)
        renderInvoice(printer, invoice, guest);
    const double total = double(timer.nsecsElapsed()) / 1e6;
    const double after = residentMb();
    std::printf("100 invoices in a row: %.0f ms; resident memory %.1f MB before, %.1f MB after (%+.1f MB)\n", total,
                before, after, after - before);
    return 0;
}
