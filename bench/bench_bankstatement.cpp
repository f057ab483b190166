// Bank statement timings on the ten-year fixture (100,000 invoices): a
// statement of 5,000 lines read and matched through the import dialog,
// from the click on "Importieren" to an idle event loop, and booked from
// the click on "Zahlungen übernehmen" to an idle event loop. Each must stay
// under 1 s; the machine's load is printed beside the figures.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "benchwidgets.h"
#include "tenyearfixture.h"

#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "receivables_ui/bankimportdialog.h"
#include "ui/promptanswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::loadAverage;
using BenchTiming::timeToIdle;
using BenchWidgets::button;

QString mtAmount(qint64 cents)
{
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Field 86 in the structured form: purpose text cut into subfields of 27
// characters wherever the width runs out, identifiers opening their own.
QString field86(const QString &code, const QString &posting, const QList<QPair<QString, QString>> &parts,
                const QString &name, const QString &iban)
{
    QString out = code + QStringLiteral("?00") + posting + QStringLiteral("?109310");
    int sub = 20;
    for (const auto &[identifier, text] : parts) {
        QString rest = identifier + text;
        while (!rest.isEmpty() && sub <= 29) {
            out += QStringLiteral("?%1").arg(sub++) + rest.left(27).trimmed();
            rest = rest.mid(27);
        }
    }
    if (!iban.isEmpty())
        out += QStringLiteral("?30GENODEF1S04?31") + iban;
    if (!name.isEmpty())
        out += QStringLiteral("?32") + name.left(27) + (name.size() > 27 ? QStringLiteral("?33") + name.mid(27, 27) : QString());
    return out;
}

// The lines of one field as the statement holds them: one bank cuts at 65
// characters whatever stands there, another starts a line per subfield.
QString physicalLines(const QString &value, bool perSubfield)
{
    const QString tagged = QStringLiteral(":86:") + value;
    if (perSubfield) {
        QString out = tagged;
        out.replace(QLatin1String("?2"), QLatin1String("\n?2"));
        out.replace(QLatin1String("?3"), QLatin1String("\n?3"));
        return out;
    }
    QString out;
    for (qsizetype at = 0; at < tagged.size(); at += 65)
        out += (at > 0 ? QStringLiteral("\n") : QString()) + tagged.mid(at, 65);
    return out;
}

// 5,000 lines as German banks send them, in the Sparkasse and the
// Volksbank layout. Of the credits, most pay an open invoice in full by
// its number (in the purpose, cut by the line width where it falls, or
// only in the end-to-end reference), some pay part of one, some name only
// the guest, some send a paid invoice's money again, and the rest match
// nothing: unknown payers, numbers that do not exist. A third are debits.
// The invoices referred to lean to the recent years, as payments do.
QByteArray statement(const DataStore &store)
{
    const RecordList<Invoice> invoices = store.invoices();
    QString text = QStringLiteral(":20:STARTUMSE\n:25:70051540/0001234567\n:28C:00001/001\n:60F:C250101EUR0,00\n");
    const QDate day(2025, 1, 2);
    quint32 seed = 12345;
    const auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const auto pick = [&](bool open) -> const Invoice & {
        // Three in four from the last two years, the rest from any year.
        const int count = static_cast<int>(invoices.size());
        int i = next(4) < 3 ? count - 1 - int(next(quint32(count / 5))) : int(next(quint32(count)));
        if (open != (i % 2 == 1)) // the fixture's odd invoices are open
            i = i > 0 ? i - 1 : 1;
        return invoices.at(i);
    };
    const auto guestOf = [&store](const Invoice &invoice) -> const Guest * {
        const Booking *booking = store.bookingService().bookingById(invoice.booking_id);
        return booking ? store.guestService().guestById(booking->guest_id) : nullptr;
    };
    const auto payer = [](const Guest *guest) {
        return guest ? (guest->last_name + QStringLiteral(", ") + guest->first_name).toUpper() : QString();
    };
    for (int i = 0; i < 5000; ++i) {
        const quint32 kind = next(100);
        QString info;
        qint64 cents = 0;
        char mark = 'C';
        if (kind < 30) {
            const Invoice &invoice = pick(true);
            cents = invoice.total_amount;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHR. UEBERWEISUNG"),
                           {{QStringLiteral("EREF+"), QStringLiteral("NOTPROVIDED")},
                            {QStringLiteral("SVWZ+"), QStringLiteral("Rechnung %1 Zimmer %2 vielen Dank")
                                                          .arg(invoice.invoice_number).arg(101 + i % 100)}},
                           payer(guestOf(invoice)), QStringLiteral("DE75640901000098765432"));
        } else if (kind < 38) {
            const Invoice &invoice = pick(true);
            cents = invoice.total_amount;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("EREF+"), invoice.invoice_number},
                            {QStringLiteral("SVWZ+"), QStringLiteral("Uebernachtung")}},
                           payer(guestOf(invoice)), QStringLiteral("DE89370400440532013000"));
        } else if (kind < 46) {
            const Invoice &invoice = pick(true);
            cents = invoice.total_amount * 9 / 10;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Teilzahlung %1").arg(invoice.invoice_number)}},
                           payer(guestOf(invoice)), QString());
        } else if (kind < 56) {
            // The stay's total by name only: the booking pass finds it.
            const Invoice &invoice = pick(true);
            const Booking *booking = store.bookingService().bookingById(invoice.booking_id);
            cents = booking ? booking->totalPriceCents() : 10000;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Urlaub Familie")}}, payer(guestOf(invoice)),
                           QStringLiteral("DE02700515400000123456"));
        } else if (kind < 61) {
            const Invoice &invoice = pick(false);
            cents = invoice.total_amount;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("RG %1").arg(invoice.invoice_number)}},
                           payer(guestOf(invoice)), QString());
        } else if (kind < 67) {
            cents = 5000 + next(40000);
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Gutschein Weihnachten %1").arg(i)}},
                           QStringLiteral("UNBEKANNT, PETRA"), QString());
        } else if (kind < 70) {
            cents = 5000 + next(40000);
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Rechnung RE-9%1").arg(next(100000), 6, 10, QLatin1Char('0'))}},
                           QStringLiteral("MEIER, KARL"), QString());
        } else if (kind < 95) {
            mark = 'D';
            cents = 2000 + next(90000);
            info = field86(QStringLiteral("105"), QStringLiteral("FOLGELASTSCHRIFT"),
                           {{QStringLiteral("EREF+"), QStringLiteral("LS-%1").arg(i)},
                            {QStringLiteral("MREF+"), QStringLiteral("M-%1").arg(i % 37)},
                            {QStringLiteral("CRED+"), QStringLiteral("DE98ZZZ09999999999")},
                            {QStringLiteral("SVWZ+"), QStringLiteral("Lieferung Waesche und Getraenke %1").arg(i)}},
                           QStringLiteral("Grosshandel Sued GmbH"), QStringLiteral("DE12500105170648489890"));
        } else {
            mark = 'D';
            cents = 100 + next(2000);
            info = QStringLiteral("Entgelt Kontofuehrung %1").arg(i);
        }
        const QString date = day.addDays(i / 50).toString(QStringLiteral("yyMMdd"));
        text += QStringLiteral(":61:%1%2%3R%4NTRFNONREF//B%5\n%6\n")
                    .arg(date, date.mid(2), QString(QLatin1Char(mark)), mtAmount(cents))
                    .arg(i, 15, 10, QLatin1Char('0'))
                    .arg(physicalLines(info, i % 2 == 1));
    }
    text += QStringLiteral(":62F:C251231EUR0,00\n-\n");
    return text.toLatin1();
}

} // namespace

QUELMONT_BENCH(bench_bankstatement)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    DataStore store;
    BenchFixture::buildTenYearModel(store);
    std::printf("fixture: %d invoices, %d bookings\n", store.invoiceCount(), store.bookingCount());
    std::printf("load average (1, 5, 15 min) before: %s on %d cores\n", qPrintable(loadAverage()),
                QThread::idealThreadCount());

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
        PromptAnswers::attach(&dialog)->message = [](const MessagePrompt::Request &request) {
            std::printf("message: %s\n", qPrintable(request.text));
            return QMessageBox::Ok;
        };
        dialog.setFileChooser([path](QWidget *) { return path; });
        dialog.show();
        QCoreApplication::processEvents();
        button(&dialog, QStringLiteral("Datei auswählen..."))->click();
        imports.push_back(timeToIdle([&] { button(&dialog, QStringLiteral("Importieren"))->click(); }));
        int matched = 0, settled = 0, named = 0;
        for (const BankTransaction &t : dialog.parser().transactions()) {
            matched += t.isMatched ? 1 : 0;
            settled += !t.isMatched && t.isAlreadyPaid() ? 1 : 0;
            named += t.counterparty.isEmpty() ? 0 : 1;
        }
        std::printf("run %d: %d lines (%d with a counterparty), %d matched, %d already paid, read and match %.1f ms\n",
                    run + 1, dialog.parser().count(), named, matched, settled, imports.back());
        if (run == 2)
            apply = timeToIdle([&] { button(&dialog, QStringLiteral("Zahlungen übernehmen"))->click(); });
    }
    std::sort(imports.begin(), imports.end());
    std::printf("read and match 5,000 lines: median %.1f ms (n=3), limit 1000 ms -> %s\n", imports[1],
                imports[1] < 1000 ? "ok" : "OVER THE LIMIT");
    std::printf("apply: %.1f ms, limit 1000 ms -> %s\n", apply, apply < 1000 ? "ok" : "OVER THE LIMIT");
    std::printf("load average (1, 5, 15 min) after: %s\n", qPrintable(loadAverage()));
    return 0;
}
