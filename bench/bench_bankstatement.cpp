// Bank statement timings on the ten-year fixture (100,000 invoices): a
// statement of 5,000 lines read and matched through the import dialog,
// from the click on "Importieren" to an idle event loop, and booked from
// the click on "Zahlungen übernehmen" to an idle event loop. Read and match
// must stay under 0.5 s in the longest of five runs, on a calm machine and
// with 8 cores busy (every core on a smaller machine); booking under 1 s. Bare Qt reading
// the same file is timed in the same rounds.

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
#include <QSet>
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
// Volksbank layout; about a third of them match. Of the credits, some pay
// an open invoice in full by its number (in the purpose, cut by the line
// width where it falls, or only in the end-to-end reference), some pay part
// of one, some name only the guest, some send a paid invoice's money
// again, and the rest match nothing: guests of the house paying for
// something else, unknown payers, numbers that do not exist. Nearly half
// are debits.
// The invoices referred to lean to the recent years, as payments do.
QByteArray statement(const DataStore &store)
{
    const RecordList<Invoice> invoices = store.invoices();
    // Ten years into the house's stays.
    const QDate day = BenchFixture::firstDay().addYears(10).addDays(1);
    QString text = QStringLiteral(":20:STARTUMSE\n:25:70051540/0001234567\n:28C:00001/001\n:60F:C%1EUR0,00\n")
                       .arg(day.addDays(-1).toString(QStringLiteral("yyMMdd")));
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
        if (kind < 12) {
            const Invoice &invoice = pick(true);
            cents = invoice.total_amount;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHR. UEBERWEISUNG"),
                           {{QStringLiteral("EREF+"), QStringLiteral("NOTPROVIDED")},
                            {QStringLiteral("SVWZ+"), QStringLiteral("Rechnung %1 Zimmer %2 vielen Dank")
                                                          .arg(invoice.invoice_number).arg(101 + i % 100)}},
                           payer(guestOf(invoice)), QStringLiteral("DE75640901000098765432"));
        } else if (kind < 16) {
            const Invoice &invoice = pick(true);
            cents = invoice.total_amount;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("EREF+"), invoice.invoice_number},
                            {QStringLiteral("SVWZ+"), QStringLiteral("Uebernachtung")}},
                           payer(guestOf(invoice)), QStringLiteral("DE89370400440532013000"));
        } else if (kind < 20) {
            const Invoice &invoice = pick(true);
            cents = invoice.total_amount * 9 / 10;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Teilzahlung %1").arg(invoice.invoice_number)}},
                           payer(guestOf(invoice)), QString());
        } else if (kind < 33) {
            // The stay's total by name only: the booking pass finds it.
            const Invoice &invoice = pick(true);
            const Booking *booking = store.bookingService().bookingById(invoice.booking_id);
            cents = booking ? booking->totalPriceCents() : 10000;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Urlaub Familie")}}, payer(guestOf(invoice)),
                           QStringLiteral("DE02700515400000123456"));
        } else if (kind < 36) {
            const Invoice &invoice = pick(false);
            cents = invoice.total_amount;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("RG %1").arg(invoice.invoice_number)}},
                           payer(guestOf(invoice)), QString());
        } else if (kind < 44) {
            // A guest of the house sends money for something else: the name
            // has hundreds of candidates, the amount fits none of them.
            cents = (5000 + next(40000)) | 1;
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Gutschein Weihnachten %1").arg(i)}},
                           payer(guestOf(pick(false))), QString());
        } else if (kind < 50) {
            cents = 5000 + next(40000);
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Gutschein Weihnachten %1").arg(i)}},
                           QStringLiteral("UNBEKANNT, PETRA"), QString());
        } else if (kind < 53) {
            cents = 5000 + next(40000);
            info = field86(QStringLiteral("166"), QStringLiteral("GUTSCHRIFT"),
                           {{QStringLiteral("SVWZ+"), QStringLiteral("Rechnung RE-9%1").arg(next(100000), 6, 10, QLatin1Char('0'))}},
                           QStringLiteral("MEIER, KARL"), QString());
        } else if (kind < 90) {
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
    {
        QHash<QString, int> bySurname;
        for (const Guest &guest : store.guests())
            ++bySurname[guest.last_name];
        QList<QPair<int, QString>> ranked;
        for (auto it = bySurname.cbegin(); it != bySurname.cend(); ++it)
            ranked.append({it.value(), it.key()});
        std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList top;
        for (int i = 0; i < 8 && i < ranked.size(); ++i)
            top << QStringLiteral("%1 %2").arg(ranked.at(i).second).arg(ranked.at(i).first);
        std::printf("guests: %d surnames; most frequent: %s; rarest %d\n", int(bySurname.size()),
                    qPrintable(top.join(QStringLiteral(", "))), ranked.isEmpty() ? 0 : ranked.last().first);
    }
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

    // The floor in the same rounds: bare Qt reads the file, splits it into
    // lines and words and looks every word up in a set of the invoice
    // numbers and surnames.
    QSet<QString> keys;
    for (const Invoice &invoice : store.invoices())
        keys.insert(invoice.invoice_number);
    for (const Guest &guest : store.guests())
        keys.insert(guest.last_name.toUpper());
    const auto anchor = [&] {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QString text = QString::fromLatin1(in.readAll());
        int hits = 0;
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
            for (const QStringView word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                hits += keys.contains(word.toString()) ? 1 : 0;
        return hits;
    };

    double apply = 0.0;
    bool allMet = true;
    const auto round = [&](const char *label, double limitMs, bool book) {
        std::vector<double> imports, floors;
        for (int run = 0; run < 5; ++run) {
            floors.push_back(timeToIdle([&] { anchor(); }));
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
            if (run == 0) {
                int matched = 0, settled = 0, named = 0;
                for (const BankTransaction &t : dialog.parser().transactions()) {
                    matched += t.isMatched ? 1 : 0;
                    settled += !t.isMatched && t.isAlreadyPaid() ? 1 : 0;
                    named += t.counterparty.isEmpty() ? 0 : 1;
                }
                std::printf("%s: %d lines (%d with a counterparty), %d matched, %d already paid\n", label,
                            dialog.parser().count(), named, matched, settled);
            }
            if (book && run == 4)
                apply = timeToIdle([&] { button(&dialog, QStringLiteral("Zahlungen übernehmen"))->click(); });
        }
        const double ms = BenchTiming::median(imports);
        const double longest = *std::max_element(imports.begin(), imports.end());
        const double floor = BenchTiming::median(floors);
        std::printf("%s: read and match 5,000 lines: median %.1f ms, longest %.1f ms (n=5); bare Qt %.1f ms (%.1fx); "
                    "limit %.0f ms on the longest -> %s\n",
                    label, ms, longest, floor, floor > 0 ? ms / floor : 0.0, limitMs,
                    BenchTiming::verdict(longest < limitMs));
        allMet = allMet && longest < limitMs;
    };
    round("calm", 500, false);
    {
        BenchTiming::BusyMachine hogs;
        std::printf("%s; load average %s\n", BenchTiming::busyLabel(), qPrintable(loadAverage()));
        round("busy", 500, false);
    }
    round("calm, booked", 500, true);
    std::printf("apply: %.1f ms, limit 1000 ms -> %s\n", apply, BenchTiming::verdict(apply < 1000));
    std::printf("load average (1, 5, 15 min) after: %s\n", qPrintable(loadAverage()));
    return allMet && apply < 1000 ? 0 : 1;
}
