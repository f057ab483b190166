// iCalendar timings on the ten-year fixture (50,000 guests, 110,000 stays):
// exporting every booking, against python3-icalendar parsing that file;
// and importing 5,000 events through the import dialog, from the click on
// "Durchsuchen..." (file read, preview) and on "Importieren" to an idle
// event loop. The model reports to the real audit trail as in the program.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "session/housesession.h"
#include "ui/promptanswers.h"
#include "exchange/icalexporter.h"
#include "exchange/icalimporter.h"
#include "exchange_ui/icalimportdialog.h"
#include "model/guestrepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::median;
using BenchTiming::timeToIdle;

// python3-icalendar's own parse of the file, timed inside python.
double pythonParseMs(const QString &path, int *events)
{
    QProcess python;
    // The script reads the whole file before it starts its clock, so the interpreter's start, the
    // import and the disk read stay out of the figure. It prints the number of events and the
    // milliseconds, parted by one space.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import icalendar, sys, time\n"
                                 "data = open(sys.argv[1], 'rb').read()\n"
                                 "t = time.perf_counter()\n"
                                 "cal = icalendar.Calendar.from_ical(data)\n"
                                 "print(len(cal.walk('VEVENT')), (time.perf_counter() - t) * 1000)\n"),
                  path});
    // No time limit: the default of 30 seconds could cut off the parse of a large file.
    python.waitForFinished(-1);
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    // A Python error, such as the module not being installed, leaves no such pair on standard
    // output, so anything but two parts counts as failure.
    if (out.size() != 2) {
        std::printf("python3-icalendar failed: %s\n", python.readAllStandardError().constData());
        // A negative time can't pass the caller's python > 0 test, and *events keeps the caller's
        // 0.
        return -1;
    }
    *events = out.at(0).toInt();
    return out.at(1).toDouble();
}

// 5,000 portal events: half of them for guests the house knows, each naming
// a room; every tenth on the dates and in the room of a stored stay.
QByteArray importFile(const DataStore &store)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Portal//EN\r\n";
    const RecordList<Guest> &guests = store.guestList();
    const RecordList<Booking> &bookings = store.bookingList();
    const QList<Room> &rooms = store.roomList();
    for (int i = 0; i < 5000; ++i) {
        // Starts run over 700 days, from 1 January 2026 to 1 December 2027, and stays last 1 to 6
        // nights. For i = 8 that is 9 January to 12 January, 3 nights.
        QDate start = QDate(2026, 1, 1).addDays(i % 700);
        QDate end = start.addDays(1 + i % 6);
        QString room = rooms.at(i % rooms.size()).name;
        // Event 20 takes the dates and room of booking 140 (20 * 7). If no room has the stored id,
        // the room picked by i stays. The guest named below is still chosen by i, not taken from
        // that booking.
        if (i % 10 == 0) {
            const Booking &stored = bookings.at(i * 7 % bookings.size());
            start = stored.start_date.date();
            end = stored.end_date.date();
            for (const Room &r : rooms) {
                if (r.id == stored.room_id)
                    room = r.name;
            }
        }
        const QString summary = i % 2 == 0 ? guestDisplayName(guests.at(i * 3 % guests.size()))
                                           : QStringLiteral("Gast %1").arg(i);
        // The last arg() call fills %3 to %6 in one pass, so a percent sign in a guest or room
        // name is not taken for a placeholder. Commas in the summary are escaped because iCalendar
        // text values need it, and i keeps each UID unique.
        text += QStringLiteral("BEGIN:VEVENT\r\nUID:bench-%1@%2\r\nSUMMARY:%3\r\nDESCRIPTION:%4\r\n"
                               "DTSTART;VALUE=DATE:%5\r\nDTEND;VALUE=DATE:%6\r\nEND:VEVENT\r\n")
                    .arg(i)
                    .arg(i % 3 == 0 ? QStringLiteral("airbnb.com") : QStringLiteral("booking.com"))
                    .arg(QString(summary).replace(QLatin1Char(','), QStringLiteral("\\,")), room,
                         start.toString(QStringLiteral("yyyyMMdd")), end.toString(QStringLiteral("yyyyMMdd")))
                    .toUtf8();
    }
    text += "END:VCALENDAR\r\n";
    return text;
}

} // namespace

QUELMONT_BENCH(bench_ical)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    // Switches the standard paths to Qt's test locations before the session is built, so the bench
    // stays away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);

    HouseSession context;
    auto model = std::make_shared<DataStore>();
    BenchFixture::buildTenYearModel(*model);
    context.setModel(model);
    DataStore &store = *model;
    std::printf("fixture: %d guests, %d bookings\n", store.guestCount(), store.bookingCount());

    QTemporaryDir dir;
    const QString exportPath = dir.filePath(QStringLiteral("all.ics"));
    std::vector<double> exports;
    // Each run writes to the same path, and Python then parses what the last one left. This has to
    // come before the imports, which add bookings to the store.
    for (int run = 0; run < 3; ++run)
        exports.push_back(timeToIdle([&] { ICalExporter(&store).exportAll(exportPath); }));
    int parsed = 0;
    const double python = pythonParseMs(exportPath, &parsed);
    std::printf("export of %d bookings (%.1f MB)      median %9.1f ms  (n=%zu)\n", store.bookingCount(),
                double(QFileInfo(exportPath).size()) / 1e6, median(exports), exports.size());
    // With Python missing or failing, the time is -1 and the verdict is a miss, not a win by
    // default.
    std::printf("python3-icalendar parse of it (%d events) %9.1f ms  -> export not slower (limit) %s\n", parsed,
                python, BenchTiming::verdict(python > 0 && median(exports) <= python));

    // Written once from the untouched fixture, since both rounds read this file. Closing it
    // flushes the buffered rest before the importer opens it.
    const QString importPath = dir.filePath(QStringLiteral("portal.ics"));
    QFile file(importPath);
    file.open(QIODevice::WriteOnly);
    file.write(importFile(store));
    file.close();

    // The dialog is what the user waits for: the limit holds calm and busy,
    // each round on the model as it was before the import.
    const auto importRound = [&](const char *round) {
        // The parser alone, without the dialog; this figure is printed for comparison and does not
        // enter the total below.
        std::vector<double> parses;
        for (int run = 0; run < 3; ++run) {
            QList<ICalImportEvent> events;
            parses.push_back(timeToIdle([&] { ICalImporter(&store).parseFile(importPath, events); }));
        }

        std::vector<double> loads;
        double import = 0;
        {
            // The prompt answer and the file asker stand in for the user, as a modal box would
            // otherwise wait for a click. The block destroys the dialog before the store's content
            // can be replaced for the next round.
            ICalImportDialog dialog(&store);
            PromptAnswers::attach(&dialog)->message = [](const MessagePrompt::Request &) { return QMessageBox::Ok; };
            dialog.setFileAsker([importPath](QWidget *, const QString &, const QString &) { return importPath; });
            dialog.show();
            QCoreApplication::processEvents();
            auto *browse = dialog.findChild<QPushButton *>(QStringLiteral("browseButton"));
            auto *importButton = dialog.findChild<QPushButton *>(QStringLiteral("importButton"));
            // Loading can be repeated, but the import changes the model, so it is timed once per
            // round.
            for (int run = 0; run < 3; ++run)
                loads.push_back(timeToIdle([&] { browse->click(); }));
            const int bookingsBefore = store.bookingCount();
            import = timeToIdle([&] { importButton->click(); });
            std::printf("%s: import: %d bookings made, %d guests now\n", round, store.bookingCount() - bookingsBefore,
                        store.guestCount());
        }
        std::printf("parse of 5,000 events against the model   median %9.1f ms  (n=%zu)\n", median(parses),
                    parses.size());
        std::printf("load + preview of 5,000 events          median %9.1f ms  (n=%zu)\n", median(loads), loads.size());
        std::printf("import of the importable events                %9.1f ms\n", import);
        // Loads of 400, 450 and 700 ms with an import of 900 ms give 450 + 900 = 1350 ms, within
        // the limit.
        const double total = median(loads) + import;
        std::printf("load + import                                  %9.1f ms  (limit 2000 ms) %s  (load %s)\n", total,
                    BenchTiming::verdict(total < 2000), qPrintable(BenchTiming::loadAverage()));
    };
    importRound("calm");
    {
        // Undoes the calm round's import; otherwise the busy round would meet its own events
        // already booked. The rebuild comes before the machine is made busy, so it doesn't run
        // under that load.
        DataStore fresh;
        BenchFixture::buildTenYearModel(fresh);
        store.replaceContent(fresh.snapshot());
    }
    {
        BenchTiming::BusyMachine busy;
        importRound("busy");
    }
    // A missed limit shows in the printed verdicts, not in the exit code.
    return 0;
}
