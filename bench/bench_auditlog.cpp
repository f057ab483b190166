// Audit log viewer timings with a full trail (10,000 entries, the trail's
// cap), all of them inside the viewer's default month: opening the viewer
// (construction and first fill), "Anwenden" (a refill), and "CSV
// exportieren" with the file written. Each figure runs from the user's
// action to an idle event loop. Prints medians.

#include "benchmain.h"
#include "benchtiming.h"
#include "benchwidgets.h"
#include "foundation/localtimezone.h"
#include "ui/promptanswers.h"
#include "users/auditlogger.h"
#include "users_ui/auditlogdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::report;
using BenchTiming::timeToIdle;
using BenchWidgets::button;

// A full trail, spread over the last 20 days.
void fillTrail()
{
    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray entries;
    for (int i = 0; i < AuditLogger::MaxEntries; ++i) {
        AuditLogEntry e;
        e.id = i + 1;
        e.timestamp = now.addSecs(-qint64(AuditLogger::MaxEntries - i) * 170);
        e.username = i % 7 ? QStringLiteral("rezeption") : QString();
        e.action = AuditAction(i % AuditLogEntry::ActionCount);
        e.entity = AuditEntity(i % AuditLogEntry::EntityCount);
        e.entityId = i;
        e.entityName = QStringLiteral("Gast %1, \"Familie\"").arg(i);
        e.description = QStringLiteral("Telefon geändert,\nneue Nummer %1").arg(i);
        e.oldValue = QStringLiteral("+49 30 %1").arg(i);
        e.newValue = QStringLiteral("=%1").arg(i);
        entries.append(e.toJson());
    }
    QJsonObject root;
    root.insert(QStringLiteral("nextId"), AuditLogger::MaxEntries + 1);
    root.insert(QStringLiteral("entries"), entries);
    QFile file(AuditLogger::instance().logFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.close();
    AuditLogger::instance().load();
}

} // namespace

QUELMONT_BENCH(bench_auditlog)
{
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("audit.csv"));

    fillTrail();
    std::printf("trail: %d entries\n", AuditLogger::instance().entryCount());

    constexpr int Runs = 7;
    std::vector<double> open, refill, exportCsv;
    for (int run = 0; run < Runs; ++run) {
        AuditLogDialog *dialog = nullptr;
        open.push_back(timeToIdle([&] {
            dialog = new AuditLogDialog;
            // No person to answer: every box is acknowledged, the export goes to csvPath.
            PromptAnswers *answers = PromptAnswers::attach(dialog);
            answers->message = [](const MessagePrompt::Request &) { return QMessageBox::Ok; };
            answers->saveFileName = [&csvPath](const MessagePrompt::FileRequest &) { return csvPath; };
            dialog->show();
        }));
        QPushButton *apply = button(dialog, QStringLiteral("Anwenden"));
        refill.push_back(timeToIdle([&] { apply->click(); }));
        QPushButton *exporter = button(dialog, QStringLiteral("CSV exportieren"));
        exportCsv.push_back(timeToIdle([&] { exporter->click(); }));
        delete dialog;
        QCoreApplication::processEvents();
    }
    report("open viewer (construct, fill, show)", open);
    report("\"Anwenden\" (refill 10,000 rows)", refill);
    report("\"CSV exportieren\" (10,000 rows)", exportCsv);
    std::printf("csv bytes: %lld\n", static_cast<long long>(QFile(csvPath).size()));

    // The trail of this run is not left behind.
    QFile::remove(AuditLogger::instance().logFilePath());
    return 0;
}
