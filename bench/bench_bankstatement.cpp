// Bank statement timings on the ten-year fixture (100,000 invoices): a
// statement of 5,000 lines read and matched through the import dialog,
// from the click on "Importieren" to an idle event loop, and booked from
// the click on "Zahlungen übernehmen" to an idle event loop.

#include "benchtiming.h"
#include "tenyearfixture.h"

#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "receivables_ui/bankimportdialog.h"
#include "ui/messageprompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::timeToIdle;

QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QString mtAmount(qint64 cents)
{
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// 5,000 lines as a German bank sends them: two in five pay an open invoice
// in full by its number, one in five pays part of one, one in five names
// only the guest, the rest are debits.
QByteArray statement(const DataStore &store)
{
    const QList<Invoice> invoices = store.invoices();
    QString text = QStringLiteral(":20:BENCH\n:25:10020030/1234567890\n:28C:1/1\n:60F:C250101EUR0,00\n");
    const QDate day(2025, 1, 2);
    for (int i = 0; i < 5000; ++i) {
        const Invoice &invoice = invoices.at((i * 38 + 1) % invoices.size() | 1); // odd: unpaid
        QString purpose;
        qint64 cents = invoice.total_amount;
        char mark = 'C';
        switch (i % 5) {
        case 0:
        case 1:
            purpose = QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Rechnung %1?21Danke").arg(invoice.invoice_number);
            break;
        case 2:
            cents = cents * 9 / 10;
            purpose = QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Teilzahlung %1").arg(invoice.invoice_number);
            break;
        case 3: {
            const Booking *booking = store.bookingService().bookingById(invoice.booking_id);
            const Guest *guest = booking ? store.guestService().guestById(booking->guest_id) : nullptr;
            purpose = QStringLiteral("166?00GUTSCHRIFT?20Urlaub?32/NAME/%1").arg(guest ? guest->last_name : QString());
            cents = 12345;
            break;
        }
        default:
            mark = 'D';
            cents = 2000 + i;
            purpose = QStringLiteral("105?00LASTSCHRIFT?20Lieferung %1").arg(i);
        }
        const QString date = day.addDays(i / 50).toString(QStringLiteral("yyMMdd"));
        text += QStringLiteral(":61:%1%2%3R%4NTRFNONREF//B%5\n:86:%6\n")
                    .arg(date, date.mid(2), QString(QLatin1Char(mark)), mtAmount(cents))
                    .arg(i, 15, 10, QLatin1Char('0'))
                    .arg(purpose);
    }
    text += QStringLiteral(":62F:C251231EUR0,00\n-\n");
    return text.toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MessagePrompt::setHandler([](const MessagePrompt::Request &request) {
        std::printf("message: %s\n", qPrintable(request.text));
        return QMessageBox::Ok;
    });
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    std::printf("fixture: %d invoices, %d bookings\n", store.invoiceCount(), store.bookingCount());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("auszug.sta"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(statement(store));
    file.close();

    // The steps on their own, to see where the time goes.
    {
        BankStatementParser parser;
        QString error;
        const double read = timeToIdle([&] { parser.parseMt940File(path, &error); });
        const double marks = timeToIdle([&] { parser.markAlreadyImported(&store); });
        const double invoices = timeToIdle([&] { parser.matchInvoices(&store); });
        const double bookings = timeToIdle([&] { parser.matchBookings(&store); });
        std::printf("steps: read %.1f ms, re-import marks %.1f ms, invoice pass %.1f ms, booking pass %.1f ms\n",
                    read, marks, invoices, bookings);
    }

    std::vector<double> imports;
    double apply = 0.0;
    for (int run = 0; run < 3; ++run) {
        BankStatementImportDialog dialog(&store);
        dialog.setFileChooser([path](QWidget *) { return path; });
        dialog.show();
        QCoreApplication::processEvents();
        button(&dialog, QStringLiteral("Datei auswählen..."))->click();
        imports.push_back(timeToIdle([&] { button(&dialog, QStringLiteral("Importieren"))->click(); }));
        int matched = 0;
        for (const BankTransaction &t : dialog.parser().transactions())
            matched += t.isMatched ? 1 : 0;
        std::printf("run %d: %d lines, %d matched, read and match %.1f ms\n", run + 1, dialog.parser().count(),
                    matched, imports.back());
        if (run == 2)
            apply = timeToIdle([&] { button(&dialog, QStringLiteral("Zahlungen übernehmen"))->click(); });
    }
    std::sort(imports.begin(), imports.end());
    std::printf("read and match 5,000 lines: median %.1f ms (n=3) -> %s\n", imports[1],
                imports[1] < 1000 ? "under 1 s (ok)" : "OVER 1 s");
    std::printf("apply: %.1f ms -> %s\n", apply, apply < 1000 ? "under 1 s (ok)" : "OVER 1 s");
    return 0;
}
