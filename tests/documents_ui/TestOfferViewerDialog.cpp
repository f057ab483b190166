/*
 * Opens the offer viewer on a store filled in code and checks what it shows, prints and exports.
 * Every test starts from a fixture with one guest and one booking, and most add an offer and open
 * the dialog on the returned id. Hooks attached to the dialog answer its print and save prompts,
 * so a click on a button runs through to a PDF file whose text is read back. The theme belongs to
 * a shared singleton, so the test that changes it sets it back before its first check.
 */
#include "documents_ui/offerviewerdialog.h"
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

// The dialogs keep working on a pointer to this store, so a test declares the fixture before the
// viewer; locals are destroyed in reverse order and the store then outlives the dialog.
struct OfferViewerFixture {
    DataStore store;
    int bookingId = 0;

    OfferViewerFixture()
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        store.guestService().addGuest(guest);
        Booking booking;
        // The id is read from the guest after addGuest, so the guest has to be added before the
        // booking is filled in.
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        // From 1 to 3 March is two nights, so the offer comes to 2 x 100.00 = 200.00, the total
        // the print test looks for.
        booking.setPricePerNight(100.0);
        bookingId = store.bookingService().addBooking(booking);
    }

    // Adds an offer for the fixture's booking and returns the id that the viewer is opened with.
    // The status is a plain int, so a test can also store a value such as 5 that has no line of
    // its own.
    int offer(int status, const QString &number = QStringLiteral("AN-1-20250301"))
    {
        Offer o;
        o.booking_id = bookingId;
        o.offer_number = number;
        o.issue_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        o.status = status;
        return store.documents().addOffer(o);
    }
};

using TestSupport::buttonWithText;

// The print dialogs of `window` answered by writing the pages to a PDF file.
void printInto(QWidget &window, const QString &path)
{
    // The path is captured by value because the hook runs at a later click, when printInto has
    // long returned. Returning true stands for a confirmed dialog.
    PromptAnswers::attach(&window)->print = [path](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
}

} // namespace

// The offer viewer: status line and title, and print and PDF of what the
// view shows, read back by poppler.
class TestOfferViewerDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests and points the standard paths at test locations, away from the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void status_data();
    void status();
    void pagesFollowTheme();
    void printAndPdfKeepTheOpenedText();
    void unknownOffer();
};

void TestOfferViewerDialog::status_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("line");
    // The line is compared exactly as markup, so spacing counts: two blanks follow the check icon,
    // one follows the clear icon.
    QTest::newRow("accepted") << 1 << QStringLiteral("<span style='color: #81c784;'>") + IconFont::html(IconFont::Icon::Check) + QStringLiteral("  Angenommen</span>");
    QTest::newRow("rejected") << 2 << QStringLiteral("<span style='color: #f44336;'>") + IconFont::html(IconFont::Icon::Clear) + QStringLiteral(" Abgelehnt</span>");
    QTest::newRow("open") << 0 << QStringLiteral("<span style='color: #ffc107;'>Offen</span>");
    // A status outside 0 to 2 falls back to the same line as an open offer.
    QTest::newRow("other") << 5 << QStringLiteral("<span style='color: #ffc107;'>Offen</span>");
}

void TestOfferViewerDialog::status()
{
    QFETCH(int, value);
    QFETCH(QString, line);
    OfferViewerFixture f;
    OfferViewerDialog viewer(&f.store, f.offer(value));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Angebot AN-1-20250301"));
    // findChild returns the first label it meets, so this relies on the status line coming before
    // any other label in the dialog.
    QCOMPARE(viewer.findChild<QLabel *>()->text(), QStringLiteral("<b>Status:</b> ") + line);
    QVERIFY(viewer.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("Angebotsnummer: AN-1-20250301")));
    QVERIFY(buttonWithText(viewer, QStringLiteral("Drucken"))->isEnabled());
    QVERIFY(buttonWithText(viewer, QStringLiteral("PDF Export"))->isEnabled());
}

// The view's page in the dark theme's colours, the paper page light.
void TestOfferViewerDialog::pagesFollowTheme()
{
    OfferViewerFixture f;
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    OfferViewerDialog viewer(&f.store, f.offer(1));
    const QString screen = viewer.screenHtml();
    // Built while the dark theme is still set, so a light page here comes from the paper layout
    // and not from the current theme.
    const QString paper = viewer.buildOfferHtml();
    // Set back before the checks, because a failing QVERIFY leaves the function at once and later
    // tests would run in the dark theme.
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    QVERIFY(screen.contains(QStringLiteral("#1e1e1e")));
    // An empty page would pass the colour check below without showing anything.
    QVERIFY(!paper.isEmpty());
    QVERIFY(!paper.contains(QStringLiteral("#1e1e1e")));
}

void TestOfferViewerDialog::printAndPdfKeepTheOpenedText()
{
    PDFTOOLS_REQUIRE("pdftotext");
    OfferViewerFixture f;
    const int id = f.offer(0);
    OfferViewerDialog viewer(&f.store, id);
    // Changes made while it is open show neither on paper nor in the PDF.
    Offer changed = *f.store.documents().offerById(id);
    changed.notes = QStringLiteral("Später geändert");
    QVERIFY(f.store.documents().updateOffer(changed));
    f.store.setSettings(ModelData::SenderSettings, {{"company", "Neue Firma"}});

    QTemporaryDir dir;
    printInto(viewer, dir.filePath(QStringLiteral("gedruckt.pdf")));
    buttonWithText(viewer, QStringLiteral("Drucken"))->click();
    // simplified() folds line breaks and runs of blanks into single blanks, so a phrase is found
    // however the page layout splits it.
    const QString printed = PdfTools::text(dir.filePath(QStringLiteral("gedruckt.pdf"))).simplified();
    QVERIFY2(printed.contains(QStringLiteral("Gesamtbetrag: 200,00 €")), qPrintable(printed));
    QVERIFY(!printed.contains(QStringLiteral("Später")) && !printed.contains(QStringLiteral("Neue Firma")));

    QString proposed;
    // Takes the place of the file dialog: it notes the path the viewer proposes and answers with
    // one in the temporary folder. The captured locals live until the end of the test, which
    // covers the click.
    PromptAnswers::attach(&viewer)->saveFile = [&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return dir.filePath(QStringLiteral("a.pdf"));
    };
    buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Angebot_AN-1-20250301.pdf"));
    const QString exported = PdfTools::text(dir.filePath(QStringLiteral("a.pdf"))).simplified();
    QVERIFY(exported.contains(QStringLiteral("Angebotsnummer: AN-1-20250301")));
    QVERIFY(!exported.contains(QStringLiteral("Später")));
    buttonWithText(viewer, QStringLiteral("Schließen"))->click();
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

void TestOfferViewerDialog::unknownOffer()
{
    PDFTOOLS_REQUIRE("pdftotext");
    OfferViewerFixture f;
    // No offer has been added yet, so any id is unknown to this store.
    OfferViewerDialog viewer(&f.store, 4711);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Angebot anzeigen"));
    QVERIFY(viewer.findChild<QLabel *>()->text().isEmpty());
    QVERIFY(viewer.buildOfferHtml().isEmpty());
    // "Drucken" prints the could-not-load text; "PDF Export" asks nothing.
    QTemporaryDir dir;
    printInto(viewer, dir.filePath(QStringLiteral("leer.pdf")));
    buttonWithText(viewer, QStringLiteral("Drucken"))->click();
    QVERIFY(PdfTools::text(dir.filePath(QStringLiteral("leer.pdf"))).contains(QStringLiteral("Angebot konnte nicht geladen werden.")));
    bool asked = false;
    PromptAnswers::attach(&viewer)->saveFile = [&asked](QWidget *, const QString &, const QString &, const QString &) {
        asked = true;
        return QString();
    };
    buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    QVERIFY(!asked);

    // An offer that exists but has no number gets the same title as an unknown one, yet its export
    // does ask for a file, and the proposed name simply ends after the underscore.
    OfferViewerDialog unnamed(&f.store, f.offer(0, QString()));
    QCOMPARE(unnamed.windowTitle(), QStringLiteral("Angebot anzeigen"));
    QString proposed;
    PromptAnswers::attach(&unnamed)->saveFile = [&proposed](QWidget *, const QString &, const QString &start,
                                                            const QString &) {
        proposed = start;
        return QString();
    };
    buttonWithText(unnamed, QStringLiteral("PDF Export"))->click();
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Angebot_.pdf"));
}

QUELMONT_TEST_MAIN(TestOfferViewerDialog)
#include "TestOfferViewerDialog.moc"
