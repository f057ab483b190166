// Guest window timings on the ten-year fixture (50,000 guests, 110,000
// stays): refilling the guest list after a search keystroke, a save and an
// autosave, the duplicate check of a save, and importing 50,000 CSV rows.
// Each figure runs from the user's action to an idle event loop; the model
// reports to the real audit trail as in the program. Prints medians and
// the longest run, whose limit each verdict judges, calm and busy.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "session/housesession.h"
#include "ui/promptanswers.h"
#include "foundation/csv.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/guestcsv.h"
#include "model/guestservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::median;
using BenchTiming::timeToIdle;

// The longest run against the limit.
void reportWithLimit(const char *what, const std::vector<double> &values, double limitMs, bool busy)
{
    const double longest = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    std::printf("%-46s %s median %9.3f ms  max %9.3f ms  (n=%zu, limit %.0f ms: %s)\n", what,
                busy ? "busy" : "calm", median(values), longest, values.size(), limitMs,
                BenchTiming::verdict(longest <= limitMs));
}

} // namespace

QUELMONT_BENCH(bench_guests)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    HouseSession context;
    auto model = std::make_shared<DataStore>();
    BenchFixture::buildTenYearModel(*model);
    context.setModel(model);
    DataStore &store = *model;
    std::printf("fixture: %d guests, %d bookings\n", store.guestCount(), store.bookingCount());

    GuestManagementWindow window(&store);
    PromptAnswers *answers = PromptAnswers::attach(&window);
    answers->message = [](const MessagePrompt::Request &) { return QMessageBox::Ok; };
    answers->choice = [](const MessagePrompt::Request &) { return 0; };
    window.resize(1400, 800);
    window.show();
    QCoreApplication::processEvents();
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("guestSearchField"));
    QLineEdit *city = nullptr;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
        if (edit->placeholderText() == QStringLiteral("Ort"))
            city = edit;
    }

    const RecordList<Guest> guests = store.guests();
    // Calm, then with the machine busy.
    for (const bool busy : {false, true}) {
        auto spinners = BenchTiming::startRound(busy);

        // Search keystrokes: typing and erasing a name piece by piece.
        std::vector<double> keystrokes;
        const QString typed = QStringLiteral("nachname4711");
        for (int round = 0; round < 3; ++round) {
            for (int i = 1; i <= typed.size(); ++i)
                keystrokes.push_back(timeToIdle([&] { search->setText(typed.left(i)); }));
            for (int i = typed.size() - 1; i >= 0; --i)
                keystrokes.push_back(timeToIdle([&] { search->setText(typed.left(i)); }));
        }
        reportWithLimit("guest list after a search keystroke", keystrokes, 100, busy);

        // A save and an autosave of an edited guest (duplicate check, update,
        // contact rows, list refill over all 50,000 guests).
        std::vector<double> saves;
        std::vector<double> autosaves;
        for (int i = 0; i < 20; ++i) {
            window.selectGuestById(guests.at(i * 997 + busy).id);
            city->setText(QStringLiteral("Neustadt %1 %2").arg(i).arg(busy));
            saves.push_back(timeToIdle([&] { window.saveCurrentGuest(); }));
            city->setText(QStringLiteral("Altstadt %1 %2").arg(i).arg(busy));
            autosaves.push_back(timeToIdle([&] { window.onAutoSave(); }));
        }
        reportWithLimit("save of the card, list refilled", saves, 100, busy);
        reportWithLimit("autosave of the card, list refilled", autosaves, 100, busy);

        std::vector<double> duplicateChecks;
        for (int i = 0; i < 50; ++i) {
            Guest probe = guests.at(i * 991 + busy);
            QElapsedTimer timer;
            timer.start();
            const QList<Guest> found = store.guestService().findDuplicateGuests(probe, probe.id, false);
            duplicateChecks.push_back(double(timer.nsecsElapsed()) / 1e6);
            Q_UNUSED(found);
        }
        reportWithLimit("duplicate check of one save", duplicateChecks, 20, busy);
    }

    // 50,000 new guests from a CSV file through the import button, calm
    // and then busy (the second import meets the first one's guests too).
    QTemporaryDir dir;
    for (const bool busy : {false, true}) {
        const QString path = dir.filePath(QStringLiteral("import%1.csv").arg(busy));
        Csv::Writer writer(QLatin1Char(';'));
        writer.addRecord(GuestCsv::header());
        for (int i = 0; i < 50000; ++i) {
            Guest guest;
            guest.first_name = QStringLiteral("Neu%1").arg(i);
            guest.last_name = QStringLiteral("Import%1%2").arg(busy ? "B" : "").arg(i);
            guest.street = QStringLiteral("Weg %1").arg(i % 300);
            guest.zip = QStringLiteral("10115");
            guest.city = QStringLiteral("Berlin");
            guest.email = QStringLiteral("neu%1%2@example.org").arg(busy ? "b" : "").arg(i);
            guest.notes = i % 10 == 0 ? QStringLiteral("Zeile 1\nZeile 2") : QString();
            writer.addRecord(GuestCsv::row(guest, {}));
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(writer.data()) != writer.data().size())
            return 1;
        file.close();
        window.setFileAsker([path](QWidget *, bool, const QString &, const QString &, const QString &) {
            return path;
        });
        search->clear();
        QCoreApplication::processEvents();
        auto spinners = BenchTiming::startRound(busy);
        const int before = store.guestCount();
        const double importMs = timeToIdle([&] { window.onImportGuestsCsv(); });
        spinners.reset();
        std::printf("%-46s %s %9.1f ms  (%d guests added, limit 10 s: %s)\n", "import of 50,000 CSV rows",
                    busy ? "busy" : "calm", importMs, store.guestCount() - before,
                    BenchTiming::verdict(importMs <= 10000));
    }
    return 0;
}
