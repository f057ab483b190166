/*
 * Runs the data export and the list printing from the main window's menus and has outside
 * command-line tools judge the files. The tests attach the prompt recorder, fill the model with
 * one room, one guest and one booking, and let whileModal play the user while the menu entry is
 * busy with its dialog. They share one temporary folder, which also holds a plain file that makes
 * targets below it unwritable. The application data is cleared before each test and data row, so
 * the counts and files of one run do not carry over to the next.
 */
#include "app/mainwindow.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/iconfont.h"
#include "users/auditlogger.h"

#include "../booking_ui/promptrecorder.h"
#include "../documents/pdftools.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

// "Daten exportieren" and "Liste drucken..." from the menus: what the files
// hold (checked with python3, jq, xxd and poppler), what the user is told,
// and the audit entry of a finished export.
class TestMainWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void exportOutcomes_data();
    void exportOutcomes();
    void jsonEqualsTheDataFile();
    void listPrinting();

private:
    // Plays the export dialog once it is up: picks the format and range,
    // presses "Exportieren"; a dialog still open after that is closed
    // with "Abbrechen". True when the export had closed it.
    bool runExport(MainWindow &window, const char *format, const QDate &from, const QDate &to);
    void fillModel(MainWindow &window);
    // Counts on every call, so a test can compare the number before and after an export.
    int auditCount() const { return int(AuditLogger::instance().allEntries().size()); }

    // Lives as long as the test object, so files of earlier rows are still there. Rows that expect
    // no file need a name no other row writes.
    QTemporaryDir m_dir;
};

namespace {

// Runs `play` on the first modal dialog of that title while `trigger` runs.
void whileModal(const QString &title, const std::function<void(QDialog *)> &play,
                const std::function<void()> &trigger)
{
    // Guards against a second run: play may open nested event loops in which the timer goes on
    // firing.
    bool played = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The title is compared because a message or another dialog may be the active modal widget
        // at that moment. The timer then simply tries again 20 ms later.
        if (played || !dialog || dialog->windowTitle() != title)
            return;
        played = true;
        play(dialog);
    });
    driver.start(20);
    // Blocks until the dialog is closed, so play has to close it on every path.
    trigger();
    driver.stop();
    // This leaves only whileModal when it fails. The failure is recorded, but the caller goes on,
    // so its results need sensible start values.
    QVERIFY2(played, qPrintable(title));
}

QByteArray shell(const QString &command)
{
    // The commands go through sh because they use pipes, redirection and "&&".
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(60000);
    // Error output is appended to the result, so a missing tool or a script error shows up in the
    // failed comparison with its own message.
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// All of June 2024, around the stay that fillModel puts on 10 June.
const QDate kFrom(2024, 6, 1);
const QDate kTo(2024, 6, 30);

} // namespace

void TestMainWindowExport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    QVERIFY(m_dir.isValid());
    // A plain file where a folder would have to be: nothing under it can
    // be written.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    // Opening for writing creates the file. A path such as "blocker/x.csv" then fails because a
    // component is not a folder, which holds for root as well, unlike a missing write permission.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
}

void TestMainWindowExport::init()
{
    // No data file from the test before: a new window saves only over a
    // file it has taken over.
    TestSupport::clearAppData();
    // The logger is a singleton and outlives the windows of the tests, so it is loaded anew once
    // the application data has been cleared.
    AuditLogger::instance().load();
}

void TestMainWindowExport::fillModel(MainWindow &window)
{
    DataStore *model = window.dataStore();
    Room room;
    room.name = QStringLiteral("Seeblick");
    // Room and guest come first, because the booking refers to both by the ids returned here.
    const int roomId = model->reference().addRoom(room);
    // One name for several traps: the markup must survive printing as text, "=1+1" must not reach
    // a spreadsheet as a formula, and ";" is the separator of the CSV file.
    Guest guest = Fixtures::namedGuest(QStringLiteral("<b>x</b>"), QStringLiteral("=1+1; Huber"));
    const int guestId = model->guestService().addGuest(guest);
    Booking booking = Fixtures::stay(roomId, QDate(2024, 6, 10), 2);
    booking.guest_id = guestId;
    // The price is held in cents: 8500 appears as 85.00 in the CSV row.
    booking.price_per_night = 8500;
    model->bookingService().addBooking(booking);
}

bool TestMainWindowExport::runExport(MainWindow &window, const char *format, const QDate &from, const QDate &to)
{
    bool closedByExport = false;
    whileModal(
        QStringLiteral("Daten exportieren"),
        [&](QDialog *dialog) {
            // The format is the object name of the radio button, which lets the data rows choose
            // it directly.
            dialog->findChild<QRadioButton *>(QLatin1String(format))->setChecked(true);
            dialog->findChild<QDateEdit *>(QStringLiteral("exportFromEdit"))->setDate(from);
            dialog->findChild<QDateEdit *>(QStringLiteral("exportToEdit"))->setDate(to);
            dialog->findChild<QPushButton *>(QStringLiteral("exportButton"))->click();
            // click() returns after the export has run, so the visibility tells the outcome here:
            // hidden after a finished export, still open after a failure, an empty range or a
            // cancelled file choice.
            closedByExport = !dialog->isVisible();
            if (!closedByExport) {
                // The dialog must be closed by hand in that case, or the menu entry would never
                // return to whileModal.
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    if (button->text() == QStringLiteral("Abbrechen"))
                        button->click();
            }
        },
        [&] { menuEntry(window, QStringLiteral("Verwaltung"), QStringLiteral("Exportieren..."))->trigger(); });
    // Also false when the dialog never came up, since play did not run then.
    return closedByExport;
}

void TestMainWindowExport::exportOutcomes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("chosen"); // relative to the temporary folder; empty: cancelled
    // Start of the range only; exportOutcomes adds 29 days for its end, so 1 June gives 1 to 30
    // June.
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("written"); // empty: no file
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("auditWord"); // empty: no audit entry
    QTest::newRow("csv, suffix added") << "exportCsvRadio" << "buchungen" << kFrom << "buchungen.csv"
                                       << QStringList{"Erfolg"} << "CSV";
    // The suffix is compared with regard to case: "B.CSV" does not count as ending in ".csv" and
    // becomes "B.CSV.csv".
    QTest::newRow("csv, upper-case suffix") << "exportCsvRadio" << "B.CSV" << kFrom << "B.CSV.csv"
                                            << QStringList{"Erfolg"} << "CSV";
    QTest::newRow("ical") << "exportICalRadio" << "plan" << kFrom << "plan.ics" << QStringList{"Erfolg"} << "iCal";
    // A failure is told once, with its reason.
    QTest::newRow("empty range") << "exportCsvRadio" << "leer.csv" << kFrom.addYears(2) << QString()
                                 << QStringList{"Info"} << QString();
    QTest::newRow("unwritable csv") << "exportCsvRadio" << "blocker/x.csv" << kFrom << QString()
                                    << QStringList{"Fehler"} << QString();
    QTest::newRow("unwritable ical") << "exportICalRadio" << "blocker/x.ics" << kFrom << QString()
                                     << QStringList{"Fehler"} << QString();
    QTest::newRow("unwritable json") << "exportJsonRadio" << "blocker/x.json" << kFrom << QString()
                                     << QStringList{"Fehler"} << QString();
    // Cancelling the file choice gives no message at all, and the export dialog stays open.
    QTest::newRow("cancelled") << "exportCsvRadio" << QString() << kFrom << QString() << QStringList() << QString();
}

void TestMainWindowExport::exportOutcomes()
{
    QFETCH(QString, format);
    QFETCH(QString, chosen);
    QFETCH(QDate, from);
    QFETCH(QString, written);
    QFETCH(QStringList, titles);
    QFETCH(QString, auditWord);
    PromptRecorder prompts;
    // An empty save path makes the recorder answer the file question as a user who cancels.
    prompts.savePath = chosen.isEmpty() ? QString() : m_dir.filePath(chosen);
    MainWindow window;
    prompts.attach(&window);
    fillModel(window);
    const int auditBefore = auditCount();

    const bool closed = runExport(window, qPrintable(format), from, from.addDays(29));
    QCOMPARE(prompts.titles(), titles);
    // The file is asked for exactly once, even when the export then fails, and the proposal is the
    // data folder without a file name.
    QCOMPARE(prompts.fileRequests.size(), 1);
    QCOMPARE(prompts.fileRequests.first().title, QStringLiteral("Export speichern"));
    QCOMPARE(prompts.fileRequests.first().proposedName, window.dataDir());
    // Only a finished export closes the dialog and is audited.
    QCOMPARE(closed, !written.isEmpty());
    QCOMPARE(auditCount(), auditBefore + (auditWord.isEmpty() ? 0 : 1));
    if (written.isEmpty()) {
        if (!chosen.isEmpty()) {
            // A failed or empty export must not leave a file behind.
            QVERIFY(!QFile::exists(m_dir.filePath(chosen)));
            if (titles == QStringList{QStringLiteral("Fehler")}) {
                const QString text = prompts.lastText();
                QVERIFY2(text.startsWith(QStringLiteral("Export fehlgeschlagen: ")), qPrintable(text));
                // The reason for the failure has to reach the user, here that "blocker" is not a
                // folder.
                QVERIFY2(text.contains(QStringLiteral("Ein Teil des Pfads ist kein Ordner")),
                         qPrintable(text));
            }
        }
        return;
    }
    const QString path = m_dir.filePath(written);
    QCOMPARE(prompts.lastText(), QStringLiteral("Export abgeschlossen:\n%1").arg(path));
    QCOMPARE(AuditLogger::instance().allEntries().last().entityName, auditWord);
    QVERIFY(QFile::exists(path));
    // The byte and column checks below apply to CSV only; for iCal the message, the audit entry
    // and the existing file are enough.
    if (auditWord != QStringLiteral("CSV"))
        return;
    // No byte-order mark, as xxd sees the first bytes.
    QCOMPARE(shell(QStringLiteral("head -c3 '%1' | xxd -p").arg(path)).trimmed(), QByteArray("427563"));
    // python3's csv reader: thirteen columns on every line, the name with
    // its ";" in one field and guarded against formulas.
    const QByteArray rows = shell(QStringLiteral(
        "python3 -c \"import csv,sys; r=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline=''),"
        "delimiter=';')); print(len(r), {len(x) for x in r}, r[1][1], r[1][8])\" '%1'").arg(path));
    // Two rows are the heading and the booking, and {13} is the set of all row lengths, so no row
    // differs. The leading apostrophe keeps a spreadsheet from evaluating "=1+1".
    QCOMPARE(rows.trimmed(), QByteArray("2 {13} '=1+1; Huber, <b>x</b> 85.00"));
}

void TestMainWindowExport::jsonEqualsTheDataFile()
{
    PromptRecorder prompts;
    const QString path = m_dir.filePath(QStringLiteral("daten.json"));
    prompts.savePath = path;
    MainWindow window;
    prompts.attach(&window);
    fillModel(window);
    // The data file must hold the filled model before it is compared, so the save is waited for.
    QVERIFY(window.saveDataAndWait());
    QVERIFY(runExport(window, "exportJsonRadio", kFrom, kTo));
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Erfolg")});
    QCOMPARE(AuditLogger::instance().allEntries().last().entityName, QStringLiteral("JSON"));
    // jq -S sorts the keys and lays both files out alike, so only the content counts. The "&&"
    // chain prints "same" only if both files parse and diff finds nothing.
    const QByteArray diff = shell(QStringLiteral("jq -S . '%1' > '%1.a' && jq -S . '%2' > '%1.b' && "
                                                 "diff '%1.a' '%1.b' && echo same")
                                      .arg(path, window.dataFilePath()));
    QCOMPARE(diff.trimmed(), QByteArray("same"));
}

void TestMainWindowExport::listPrinting()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("qpdf");
    PDFTOOLS_REQUIRE("pdfinfo");
    PDFTOOLS_REQUIRE("pdffonts");
    PromptRecorder prompts;
    MainWindow window;
    prompts.attach(&window);
    fillModel(window);
    // Given without a suffix on purpose: the save has to add ".pdf", which the message and the
    // file checks below rely on.
    const QString pdf = m_dir.filePath(QStringLiteral("liste"));
    const QString printed = m_dir.filePath(QStringLiteral("gedruckt.pdf"));
    // The print dialog is answered by sending the printer to a file.
    PromptAnswers::attach(&window)->print = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        // True stands for an accepted print dialog; the printer now writes its pages to the file.
        return true;
    };
    QString bookingsHtml;
    QString guestsHtml;
    whileModal(
        QStringLiteral("Liste drucken"),
        [&](QDialog *dialog) {
            auto *preview = dialog->findChild<QTextEdit *>(QStringLiteral("listPreview"));
            bookingsHtml = preview->toPlainText();
            dialog->findChild<QRadioButton *>(QStringLiteral("listGuestsRadio"))->setChecked(true);
            // Read straight after the switch, so the preview has to follow the radio button at
            // once. Both texts are plain text, whatever the variable names say.
            guestsHtml = preview->toPlainText();
            // Back to the bookings, because the PDF and the printout made next are checked for
            // that list.
            dialog->findChild<QRadioButton *>(QStringLiteral("listBookingsRadio"))->setChecked(true);
            // Finds a button by its exact label. The cast gives both returns the same type, which
            // the deduced return type of the lambda needs.
            auto button = [dialog](const QString &text) {
                for (QPushButton *b : dialog->findChildren<QPushButton *>())
                    if (b->text() == text)
                        return b;
                return static_cast<QPushButton *>(nullptr);
            };
            prompts.savePath = pdf;
            button(QStringLiteral("PDF speichern"))->click();
            // A target that cannot be written is not reported as saved.
            prompts.savePath = m_dir.filePath(QStringLiteral("blocker/x.pdf"));
            button(QStringLiteral("PDF speichern"))->click();
            // The label goes through the same icon font step with the dialog's font, as the plain
            // text with the symbol need not equal what the button shows.
            button(IconFont::drawable(QStringLiteral("🖨 Drucken"), dialog->font()))->click();
            // Closing ends the dialog's event loop and lets the menu entry return.
            button(QStringLiteral("Schließen"))->click();
        },
        [&] { menuEntry(window, QStringLiteral("Listen"), QStringLiteral("Liste drucken..."))->trigger(); });

    QVERIFY(bookingsHtml.startsWith(QStringLiteral("Buchungsliste")));
    QVERIFY(guestsHtml.startsWith(QStringLiteral("Gästeliste")));
    // One message for each of the two saves; printing adds none.
    QCOMPARE(prompts.titles(), (QStringList{"Erfolg", "Fehler"}));
    QCOMPARE(prompts.requests.first().text, QStringLiteral("PDF gespeichert:\n%1.pdf").arg(pdf));
    // The saved PDF and the printout have to pass the same checks.
    for (const QString &file : {pdf + QStringLiteral(".pdf"), printed}) {
        const QString text = PdfTools::text(file);
        QVERIFY2(text.contains(QStringLiteral("Buchungsliste")), qPrintable(text));
        // The markup in the name is printed as the text it is.
        QVERIFY2(text.contains(QStringLiteral("<b>x</b>")), qPrintable(text));
        QVERIFY(!PdfTools::run("qpdf", {QStringLiteral("--check"), file}).isNull());
        QCOMPARE(PdfTools::info(file, QStringLiteral("Pages")), QStringLiteral("1"));
        // Paper in the installed document face, not the window font.
        QCOMPARE(PdfTools::fonts(file), (QStringList{"LiberationSans", "LiberationSans-Bold"}));
    }
}

QUELMONT_TEST_MAIN(TestMainWindowExport)
#include "TestMainWindowExport.moc"
