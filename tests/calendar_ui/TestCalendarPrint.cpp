// The occupancy plan printed from the calendar into a PDF file, checked with
// poppler's pdfinfo and pdftotext: orientation, page count, title, every
// room, the footer, what is left out, and the size of a row on paper.

#include "calendarfixture.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "ui/promptanswers.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace CalendarFixture;

namespace {

// Runs a poppler tool; a missing tool fails the test, it never skips it.
QString runTool(const QString &tool, const QStringList &arguments)
{
    // qFail() only records the failure and does not leave the test function, so the caller runs on
    // with whatever is returned here: an empty string when the tool did not start.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted(10000)) {
        QTest::qFail(qPrintable(tool + QStringLiteral(" is missing (poppler-utils)")), __FILE__, __LINE__);
        return QString();
    }
    process.waitForFinished(60000);
    if (process.exitCode() != 0)
        QTest::qFail(qPrintable(tool + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The two dialogs of `window` answered by the test: the file and the
// printer as asked.
struct Answers {
    // Handed back as the chosen file; left empty, it plays the user cancelling the file dialog.
    QString file;
    bool acceptPrinter = true;
    int fileAsked = 0;
    int printerAsked = 0;
    QString proposed;
    QString title;
    QString filter;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QPageLayout layout;
    int resolution = 0;

    // Both handlers capture this object and write what they are asked into its fields, so it has
    // to stay in place while they are installed.
    explicit Answers(QWidget *window) : answers(PromptAnswers::attach(window))
    {
        answers->saveFile = [this](QWidget *, const QString &t, const QString &p, const QString &f) {
            ++fileAsked;
            title = t;
            proposed = p;
            filter = f;
            return file;
        };
        answers->print = [this](QPrinter &printer, QWidget *) {
            ++printerAsked;
            format = printer.outputFormat();
            layout = printer.pageLayout();
            resolution = printer.resolution();
            return acceptPrinter;
        };
    }
    // Takes the handlers out again, since they would otherwise point at a dead object. If the
    // PromptAnswers object went first, the QPointer is null and there is nothing to clear.
    ~Answers()
    {
        if (!answers)
            return;
        answers->saveFile = {};
        answers->print = {};
    }
    QPointer<PromptAnswers> answers;
};

// Forty rooms "Raum01".."Raum40", a stay of Anna Berg and a cancelled one.
struct PrintModel : Model {
    PrintModel() : Model(40)
    {
        for (int i = 0; i < roomIds.size(); ++i) {
            // Changes a copy and hands it back through updateRoom(). Padding to two digits turns
            // index 0 into Raum01 and index 39 into Raum40, so no name is the beginning of
            // another.
            Room room = *store.reference().roomById(roomIds.at(i));
            room.name = QStringLiteral("Raum%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            store.reference().updateRoom(room);
        }
        // Leaves on the 9th: inside a plan from 1 March, but over before one that starts on 10
        // March.
        addStay(0, QDate(2026, 3, 3), QDate(2026, 3, 9));
        // Falls in the same days as the first stay but in another room, so its dates alone would
        // not keep it off the plan.
        Booking cancelled = Fixtures::stay(roomIds.at(1), QDate(2026, 3, 4), QDate(2026, 3, 10),
                                           BookingStatus::Cancelled);
        Guest guest = Fixtures::namedGuest("Carl", "Storno");
        cancelled.guest_id = store.guestService().addGuest(guest);
        store.bookingService().addBooking(cancelled);
    }
};

} // namespace

class TestCalendarPrint : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test slot, so a theme left dark by one test cannot reach the
    // next.
    void init() { startClean(); ThemeManager::instance()->setTheme(ThemeManager::Light); }

    void printsThePlanIntoAPdf()
    {
        PrintModel model;
        auto view = shownView(&model.store);
        QTemporaryDir dir;
        Answers answers(view.get());
        answers.file = dir.filePath("plan.pdf");
        PromptRecorder prompts(view.get());

        view->printCalendar();

        QCOMPARE(answers.title, QStringLiteral("Kalender als PDF exportieren"));
        QCOMPARE(answers.filter, QStringLiteral("PDF-Dateien (*.pdf)"));
        QCOMPARE(answers.proposed, QDir::homePath() + QStringLiteral("/Quelmont_Kalender_")
                                       + QDate::currentDate().toString("yyyyMMdd") + QStringLiteral(".pdf"));
        QCOMPARE(answers.format, QPrinter::PdfFormat);
        QCOMPARE(answers.resolution, 1200);
        QCOMPARE(answers.layout.orientation(), QPageLayout::Landscape);
        QCOMPARE(answers.layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
        QCOMPARE(prompts.titles(), QStringList("PDF erstellt"));
        QCOMPARE(prompts.lastText(),
                 QStringLiteral("Der Kalender wurde erfolgreich als PDF gespeichert:\n") + answers.file);

        const QString info = runTool("pdfinfo", {answers.file});
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(info));
        // pdfinfo gives width before height in points, for example 842 x 595 for A4 on its side,
        // so landscape means that the first number is larger.
        const QRegularExpressionMatch size =
            QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), qPrintable(info));

        // In the installed document face, not the window font.
        const QString fonts = runTool("pdffonts", {answers.file});
        // The blank after the name keeps LiberationSans-BoldItalic from matching.
        QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Bold ")), qPrintable(fonts));
        QCOMPARE(fonts.trimmed().split(QLatin1Char('\n')).size(), 3); // two heading lines, that face

        const QString text = runTool("pdftotext", {"-layout", answers.file, "-"});
        QVERIFY2(text.contains(QStringLiteral("Belegungsplan 01.03.2026 – 01.04.2026")), qPrintable(text));
        for (int i = 1; i <= 40; ++i)
            QVERIFY2(text.contains(QStringLiteral("Raum%1 (").arg(i, 2, 10, QLatin1Char('0'))), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Zimmer")));
        QVERIFY(text.contains(QStringLiteral("Quelmont Belegungsplan – gedruckt am ")));
        QVERIFY(text.contains(QStringLiteral("Berg, Anna")));
        QVERIFY2(!text.contains(QStringLiteral("Storno")), "a cancelled stay was printed");
        // The footer is on the last page only.
        const QStringList pages = text.split(QLatin1Char('\f'));
        // pdftotext ends each page with a form feed, so two pages split into three pieces, the
        // last of them empty.
        QVERIFY(!pages.at(0).contains(QStringLiteral("gedruckt am")));
        QVERIFY(pages.at(1).contains(QStringLiteral("gedruckt am")));

        // Rows are as tall on paper as on a 96 dpi screen: 30 px, 22.5 pt.
        const QString boxes = runTool("pdftotext", {"-bbox", answers.file, "-"});
        // Finds the upper edge of a word in points. The -bbox output has one element per word with
        // yMin among its attributes, and the pattern wants the word complete between > and <. A
        // word that is not found gives 0.
        auto top = [&boxes](const QString &word) {
            const QRegularExpression re(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>%1<").arg(word));
            return re.match(boxes).captured(1).toDouble();
        };
        // y grows downwards, so the difference is positive. 30 px at 96 dpi are 30 * 72 / 96 =
        // 22.5 pt, while 30 device units at 1200 dpi would be only 1.8 pt and fail here. If
        // neither word is found the result is 0, which fails as well.
        const double spacing = top("Raum02") - top("Raum01");
        QVERIFY2(spacing > 21.5 && spacing < 23.5, qPrintable(QString::number(spacing)));
    }

    void paperInTheDarkThemeToo()
    {
        PrintModel model;
        ThemeManager::instance()->setTheme(ThemeManager::Dark);
        auto view = shownView(&model.store);
        QTemporaryDir dir;
        Answers answers(view.get());
        answers.file = dir.filePath("dunkel.pdf");
        PromptRecorder prompts(view.get());
        view->printCalendar();
        ThemeManager::instance()->setTheme(ThemeManager::Light);
        // Renders page 1 alone at 30 dpi, enough to count light pixels. With -singlefile no page
        // number is added to the name, so the picture is dunkel.png.
        runTool("pdftoppm", {"-png", "-r", "30", "-f", "1", "-l", "1", "-singlefile", answers.file,
                             dir.filePath("dunkel")});
        const QImage page(dir.filePath("dunkel.png"));
        QVERIFY(!page.isNull());
        int white = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x)
                white += qGray(page.pixel(x, y)) > 230;
        }
        // Mostly light paper with a light grid, as in the light theme.
        QVERIFY2(white > page.width() * page.height() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(white).arg(page.width() * page.height())));
        // The 10 mm margin is about 12 pixels at 30 dpi, so this pixel lies outside the plan and
        // has to be bare paper.
        QCOMPARE(qGray(page.pixel(2, 2)), 255);
    }

    void aLongRangeIsPrintedFromTheFirstDayInView()
    {
        PrintModel model;
        auto view = shownView(&model.store);
        view->setDateRange(QDate(2016, 1, 1), 240);
        // 10 March 2026 is 3721 days after the start of the range, so scrolling by that many day
        // widths brings it to the left edge of the day columns.
        view->horizontalScrollBar()->setValue(int(QDate(2016, 1, 1).daysTo(QDate(2026, 3, 10)))
                                              * view->laidOutDayWidth());
        QApplication::processEvents();
        QTemporaryDir dir;
        Answers answers(view.get());
        answers.file = dir.filePath("lang.pdf");
        PromptRecorder prompts(view.get());
        view->printCalendar();
        const QString text = runTool("pdftotext", {"-layout", answers.file, "-"});
        // The print starts at the scrolled day and not in 2016. Both ends count, which makes 22
        // days in March and 23 in April, 45 in all.
        QVERIFY2(text.contains(QStringLiteral("Belegungsplan 10.03.2026 – 23.04.2026")), qPrintable(text));
        // Anna Berg has left on the 9th, before the first printed day.
        QVERIFY(!text.contains(QStringLiteral("Berg, Anna")));
    }

    void givingUpWritesNothing()
    {
        PrintModel model;
        auto view = shownView(&model.store);
        QTemporaryDir dir;
        // Stays attached over both attempts, so the empty check at the end covers each of them.
        PromptRecorder prompts(view.get());
        {
            Answers answers(view.get()); // no file chosen
            view->printCalendar();
            QCOMPARE(answers.fileAsked, 1);
            QCOMPARE(answers.printerAsked, 0);
        }
        {
            Answers answers(view.get());
            answers.file = dir.filePath("nie.pdf");
            answers.acceptPrinter = false;
            view->printCalendar();
            QCOMPARE(answers.printerAsked, 1);
            QVERIFY(!QFile::exists(answers.file));
        }
        QVERIFY(prompts.requests.isEmpty());
    }

    void aPrinterThatCannotStartIsReported()
    {
        PrintModel model;
        auto view = shownView(&model.store);
        Answers answers(view.get());
        // The folder does not exist, so printing cannot start although both dialogs are accepted.
        // The single title expected below also rules out a success message.
        answers.file = QStringLiteral("/nonexistent-folder/plan.pdf");
        PromptRecorder prompts(view.get());
        view->printCalendar();
        QCOMPARE(prompts.titles(), QStringList("Drucken"));
        QCOMPARE(prompts.lastText(), QStringLiteral("Drucker konnte nicht initialisiert werden."));
    }

    void withoutModelNothingIsAsked()
    {
        auto view = shownView(nullptr);
        Answers answers(view.get());
        view->printCalendar();
        // The view gives up before the first dialog when it has no store.
        QCOMPARE(answers.fileAsked, 0);
    }
};

QUELMONT_TEST_MAIN(TestCalendarPrint)
#include "TestCalendarPrint.moc"
