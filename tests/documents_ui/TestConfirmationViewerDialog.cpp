/*
 * Opens the confirmation viewer on an in-process store and checks what it shows, what it prints
 * and what it exports. Each test builds its own fixture, adds a confirmation and hands the id to
 * the viewer. Prompt answers attached to the viewer take the place of the print and file dialogs,
 * so a button click runs through to a PDF, or to a counter that shows whether a dialog was asked
 * for. The theme is shared by the whole process, so the test that changes it also sets it back.
 */
#include "documents_ui/confirmationviewerdialog.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "support/testmain.h"
#include "ui/iconfont.h"
#include "ui/promptanswers.h"
#include "ui/thememanager.h"

#include "pdftools.h"
#include "support/testbuttons.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

namespace {

// A store with one guest and one stay of two nights at 100.00, which makes 200.00 before any
// service is added.
struct ConfirmationViewerFixture {
    DataStore store;
    int bookingId = 0;

    ConfirmationViewerFixture()
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        store.guestService().addGuest(guest);
        Booking booking;
        // The guest is added first, and the booking then refers to it by its id.
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        bookingId = store.bookingService().addBooking(booking);
    }

    // Adds a confirmation for the fixture's booking and returns its id. It carries no positions or
    // total of its own; the tests vary just the status and the number. The default number contains
    // a slash on purpose for the file name check.
    int confirmation(int status, const QString &number = QStringLiteral("BE-1/2025"))
    {
        Confirmation c;
        c.booking_id = bookingId;
        c.confirmation_number = number;
        c.issue_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        c.status = status;
        return store.documents().addConfirmation(c);
    }
};

using TestSupport::buttonWithText;

} // namespace

// The confirmation viewer: status line, title, and its three buttons,
// with the PDF read back by poppler.
class TestConfirmationViewerDialog : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the standard data and settings locations away from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void status_data();
    void status();
    void pagesFollowTheme();
    void unknownConfirmation();
    void printAndPdfBuildAnew();
};

void TestConfirmationViewerDialog::status_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("line");
    // Status 1 is the confirmed case. The rows with 0 and 4 expect the same warning line, so a
    // value without a meaning of its own reads as open and not as confirmed.
    QTest::newRow("confirmed") << 1 << QStringLiteral("<span style='color: #81c784;'>") + IconFont::html(IconFont::Icon::Check) + QStringLiteral("  Bestätigt</span>");
    QTest::newRow("open") << 0 << QStringLiteral("<span style='color: #ffc107;'>") + IconFont::html(IconFont::Icon::Warning) + QStringLiteral("  Offen</span>");
    QTest::newRow("other") << 4 << QStringLiteral("<span style='color: #ffc107;'>") + IconFont::html(IconFont::Icon::Warning) + QStringLiteral("  Offen</span>");
}

void TestConfirmationViewerDialog::status()
{
    QFETCH(int, value);
    QFETCH(QString, line);
    ConfirmationViewerFixture f;
    ConfirmationViewerDialog viewer(&f.store, f.confirmation(value));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Bestätigung BE-1/2025"));
    // Takes the first label in the viewer, which must therefore stay the status line.
    auto *label = viewer.findChild<QLabel *>();
    QCOMPARE(label->text(), QStringLiteral("<b>Status:</b> ") + line);
    QCOMPARE(label->styleSheet(), QStringLiteral("padding: 8px; background-color: #2d2d30; border-radius: 4px;"));
    QVERIFY(viewer.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("Bestätigungsnummer: BE-1/2025")));
    QCOMPARE(viewer.minimumSize(), QSize(800, 900));
}

// The view's page in the dark theme's colours, the paper page light.
void TestConfirmationViewerDialog::pagesFollowTheme()
{
    ConfirmationViewerFixture f;
    // Both pages are made while the dark theme is on, since the paper page has to stay light under
    // exactly that condition.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    ConfirmationViewerDialog viewer(&f.store, f.confirmation(1));
    const QString screen = viewer.screenHtml();
    const QString paper = viewer.generateHtml();
    // Set back before the checks: a failed QVERIFY returns at once and would leave the dark theme
    // on for the tests that follow.
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    QVERIFY(screen.contains(QStringLiteral("#1e1e1e")));
    // An empty page would also lack the dark colour, so the next check means something only after
    // this one.
    QVERIFY(!paper.isEmpty());
    QVERIFY(!paper.contains(QStringLiteral("#1e1e1e")));
}

void TestConfirmationViewerDialog::unknownConfirmation()
{
    ConfirmationViewerFixture f;
    // Two ways to have nothing to show: a store without the id, and no store at all. The cast
    // gives both list entries the same type, which the braced list needs.
    for (DataStore *store : {&f.store, static_cast<DataStore *>(nullptr)}) {
        ConfirmationViewerDialog viewer(store, 4711);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Bestätigung anzeigen"));
        QVERIFY(viewer.findChild<QLabel *>()->text().isEmpty());
        QVERIFY(viewer.findChild<QLabel *>()->styleSheet().isEmpty());
        QCOMPARE(viewer.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("Bestätigung konnte nicht geladen werden."));
        int asked = 0;
        // The comma expression counts the call and then answers false, as a cancelled dialog
        // would.
        PromptAnswers::attach(&viewer)->print = [&asked](QPrinter &, QWidget *) { return ++asked, false; };
        PromptAnswers::attach(&viewer)->saveFile = [&asked](QWidget *, const QString &, const QString &,
                                                            const QString &) {
            ++asked;
            return QString();
        };
        buttonWithText(viewer, QStringLiteral("Drucken"))->click();
        buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
        // With nothing loaded, neither button may get as far as a dialog; the counter covers both.
        QCOMPARE(asked, 0);
        QVERIFY(viewer.generateHtml().isEmpty());
    }
    // An empty number: the general title and file name.
    ConfirmationViewerDialog unnamed(&f.store, f.confirmation(0, QString()));
    // This confirmation does exist, but its number is empty, so the title falls back to the
    // general one.
    QCOMPARE(unnamed.windowTitle(), QStringLiteral("Bestätigung anzeigen"));
    QString proposed;
    PromptAnswers::attach(&unnamed)->saveFile = [&proposed](QWidget *, const QString &, const QString &start,
                                                            const QString &) {
        proposed = start;
        // An empty path stands for a cancelled file dialog, so the proposed name is recorded and
        // no file is written.
        return QString();
    };
    buttonWithText(unnamed, QStringLiteral("PDF Export"))->click();
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Bestaetigung_.pdf"));
}

void TestConfirmationViewerDialog::printAndPdfBuildAnew()
{
    PDFTOOLS_REQUIRE("pdftotext");
    ConfirmationViewerFixture f;
    ConfirmationViewerDialog viewer(&f.store, f.confirmation(1));
    // A service added while the viewer is open: the view keeps its text,
    // print and PDF show the booking as it is now.
    Service sauna;
    // The service is added through the store after the viewer was built. It raises the booking
    // from 200.00 to 230.00, the total the PDF is checked for below.
    sauna.booking_id = f.bookingId;
    sauna.description = QStringLiteral("Sauna");
    sauna.setUnitPrice(30.0);
    f.store.records().addService(sauna);
    QVERIFY(!viewer.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("Sauna")));

    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("gedruckt.pdf"));
    // Stands in for a user who picks a PDF printer and accepts, so the printed page can be read
    // back as a file.
    PromptAnswers::attach(&viewer)->print = [&printed](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    buttonWithText(viewer, QStringLiteral("Drucken"))->click();
    QVERIFY(PdfTools::text(printed).contains(QStringLiteral("Sauna")));

    QString proposed, title;
    QWidget *askedBy = nullptr;
    PromptAnswers::attach(&viewer)->saveFile = [&](QWidget *parent, const QString &caption, const QString &start,
                                                   const QString &) {
        proposed = start;
        title = caption;
        askedBy = parent;
        return dir.filePath(QStringLiteral("b.pdf"));
    };
    buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    QCOMPARE(title, QStringLiteral("PDF speichern"));
    QCOMPARE(askedBy, &viewer);
    // The slash of BE-1/2025 becomes an underscore; left as it is, it would name a folder. The
    // file name also spells the umlaut as "ae", unlike the window title.
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Bestaetigung_BE-1_2025.pdf"));
    // simplified() turns line breaks into single blanks, so the label and the amount match even
    // when pdftotext puts them on separate lines.
    const QString text = PdfTools::text(dir.filePath(QStringLiteral("b.pdf"))).simplified();
    QVERIFY2(text.contains(QStringLiteral("Gesamtbetrag: 230,00 €")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Sauna")));

    buttonWithText(viewer, QStringLiteral("Schließen"))->click();
    // The close button ends the viewer as accepted; result() is an int, so the enum value is
    // converted for the comparison.
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

QUELMONT_TEST_MAIN(TestConfirmationViewerDialog)
#include "TestConfirmationViewerDialog.moc"
