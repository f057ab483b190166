/*
 * Checks the way from a page of HTML through a print, preview or file dialog to a finished PDF.
 * Some tests answer the dialogs with prompt answers attached to a window; others let the real Qt
 * dialog open and use a timer to inspect and close it. The last test takes each kind of document
 * through its own route under the dark theme, then has poppler extract the text and draw the first
 * page. Its result is judged by pixels, since a dark background would not show in the text.
 */
#include "documents/documentprinter.h"
#include "documents/documenttemplateengine.h"
#include "documents/reminderdocumenttemplate.h"
#include "documents_ui/confirmationviewerdialog.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/letterdialog.h"
#include "documents_ui/offerviewerdialog.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "pdftools.h"
#include "reports_ui/vatreportdialog.h"
#include "support/testbuttons.h"
#include "support/testmain.h"
#include "ui/promptanswers.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTest>

#include <functional>

namespace {

// Sixty short paragraphs are too many for one page and few enough for two, both on Letter with 25
// mm margins and with the printer's defaults. The last line carries the page placeholders, so its
// text on page 2 shows that they were filled in.
QString twoPages()
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 60; ++i)
        html += QStringLiteral("<p>Zeile %1</p>").arg(i);
    return html + QStringLiteral("<p>Seite [PAGE] / [PAGES]</p></body></html>");
}

// Runs `step` on the modal dialog of type T once it is shown, then closes it.
template <typename T>
void whenShown(std::function<void(T *)> step, bool *seen)
{
    // A parentless timer that deletes itself: no self-owning closure to leak.
    auto *timer = new QTimer;
    // Call whenShown() before the code that opens the dialog, because that code blocks until the
    // dialog closes. The timer keeps firing inside the dialog's own event loop.
    timer->setInterval(20);
    // 250 tries at 20 ms give the dialog about 5 s to appear. The count sits behind a shared
    // pointer because the lambda is not mutable and could not lower a plain copy.
    auto tries = std::make_shared<int>(250);
    QObject::connect(timer, &QTimer::timeout, [timer, step, seen, tries]() {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the step runs, so the timer cannot fire a second time for the same
            // dialog. It is deleted later, not here, because this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            *seen = true;
            // The step runs while the dialog is still open, so it can read its contents; reject()
            // then ends the dialog as cancelled.
            step(dialog);
            dialog->reject();
        } else if (--*tries <= 0) {
            // Gives up without touching `seen`, so a test that checks the flag learns that the
            // dialog did not appear.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// A house with a guest, a stay, its offer and confirmation and an unpaid
// invoice of the year: something on every kind of page.
struct House {
    DataStore store;
    // Kept as a member because the letter dialog takes the booking itself, while the other
    // documents are found by id.
    Booking booking;
    int offerId = 0;
    int confirmationId = 0;
    int invoiceId = 0;

    House()
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        store.guestService().addGuest(guest);
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        // The id is written back, since the offer, the confirmation and the invoice below all
        // refer to it.
        booking.id = store.bookingService().addBooking(booking);
        Offer offer;
        offer.booking_id = booking.id;
        offer.offer_number = QStringLiteral("AN-1-20250301");
        offer.issue_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        offerId = store.documents().addOffer(offer);
        Confirmation confirmation;
        confirmation.booking_id = booking.id;
        confirmation.confirmation_number = QStringLiteral("BE-1-20250301");
        confirmation.issue_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        confirmationId = store.documents().addConfirmation(confirmation);
        Invoice invoice;
        invoice.booking_id = booking.id;
        invoice.invoice_number = QStringLiteral("RE-2025-0007");
        invoice.issue_date = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        invoice.due_date = QDateTime(QDate(2025, 3, 17), QTime(0, 0));
        // One position of 200.00, equal to two nights at 100.00 and to the total set below.
        invoice.positions = {InvoicePosition(QStringLiteral("Unterkunft"), 200.0, 7.0, 1.0)};
        invoice.setTotalAmount(200.0);
        invoiceId = store.invoicing().addInvoice(invoice);
    }
};

// Share of the page's pixels that are near white, and whether all four
// corners are.
struct Paper {
    double whiteShare = 0.0;
    bool whiteCorners = false;
};

Paper paperOf(const QImage &page)
{
    // Near white means a grey value above 240 out of 255, which leaves room for the soft edges of
    // drawn text.
    const auto white = [](QRgb pixel) { return qGray(pixel) > 240; };
    qint64 count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            count += white(page.pixel(x, y)) ? 1 : 0;
    }
    // The last column and row. An image without pixels would give -1 here and a division by zero
    // below, so the caller checks for a null image first.
    const int r = page.width() - 1;
    const int b = page.height() - 1;
    // On a page of 100 by 100 pixels with 9500 near white ones, the share is 0.95. The product is
    // formed in double, so a large page cannot overflow an int.
    return {double(count) / (double(page.width()) * page.height()),
            white(page.pixel(0, 0)) && white(page.pixel(r, 0)) && white(page.pixel(0, b)) && white(page.pixel(r, b))};
}

void answerPrintWithPdf(QWidget &window, const QString &path)
{
    // The path is captured by value, because the answer runs later, when the window prints.
    PromptAnswers::attach(&window)->print = [path](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
}

} // namespace

// The print dialog, the print preview and the PDF file choice around the
// document printer.
class TestDocumentPrintDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printOnAcceptedDialog();
    void cancelledPrintPrintsNothing();
    void realPrintDialogCancelled();
    void saveAsPdf();
    void realFileDialogStartsAtHome();
    void previewShowsEveryPage();
    void darkThemePrintsOnPaper_data();
    void darkThemePrintsOnPaper();

private:
    QTemporaryDir m_dir;
};

void TestDocumentPrintDialogs::initTestCase()
{
    // The file dialog starts there; a fresh test home has no such folder yet.
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void TestDocumentPrintDialogs::printOnAcceptedDialog()
{
    PDFTOOLS_REQUIRE("pdftotext");
    DataStore store;
    // Settings that differ from common defaults, so the checks below show that they reached the
    // printer.
    store.setSettings(ModelData::PrintSettings, {{"margin", 25}, {"paper_size", "Letter"}});
    const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
    QMarginsF offered;
    // Starts as a value the test does not expect, so an answer that was not asked for fails the
    // comparison with Letter.
    QPageSize::PageSizeId size = QPageSize::Custom;
    QWidget window;
    PromptAnswers::attach(&window)->print = [&](QPrinter &printer, QWidget *) {
        // Read before the output format changes, so these are the values the dialog would have
        // offered to the user.
        offered = printer.pageLayout().margins(QPageLayout::Millimeter);
        size = printer.pageLayout().pageSize().id();
        // What the user picks in the dialog: a PDF printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    QString error;
    QVERIFY2(DocumentPrintDialogs::print(DocumentPrinter(&store), twoPages(), &window, &error), qPrintable(error));
    QCOMPARE(size, QPageSize::Letter);
    QCOMPARE(offered, QMarginsF(25, 25, 25, 25));
    // Two pages, and the placeholders on the second one filled as "2 / 2", show that the whole
    // text was laid out before printing.
    QCOMPARE(PdfTools::info(out, QStringLiteral("Pages")), QStringLiteral("2"));
    QVERIFY(PdfTools::text(out, 2).contains(QStringLiteral("Seite 2 / 2")));
}

void TestDocumentPrintDialogs::cancelledPrintPrintsNothing()
{
    const QString out = m_dir.filePath(QStringLiteral("never.pdf"));
    QWidget window;
    PromptAnswers::attach(&window)->print = [&](QPrinter &printer, QWidget *) {
        // The printer is pointed at a file although the answer is no. If printing went on
        // regardless, that file would appear and fail the last check.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return false;
    };
    QVERIFY(!DocumentPrintDialogs::print(DocumentPrinter(), twoPages(), &window));
    QVERIFY(!QFile::exists(out));
}

void TestDocumentPrintDialogs::realPrintDialogCancelled()
{
    bool seen = false;
    // Nothing to inspect here: the empty step leaves the timer to cancel the dialog, and print()
    // must then report false.
    whenShown<QPrintDialog>([](QPrintDialog *) {}, &seen);
    QVERIFY(!DocumentPrintDialogs::print(DocumentPrinter(), twoPages(), nullptr));
}

void TestDocumentPrintDialogs::saveAsPdf()
{
    QString title, start, filter;
    // The answer lambda captures this by reference, so each new value decides the next call. It
    // starts out empty, which means cancelled.
    QString answer;
    QWidget window;
    PromptAnswers::attach(&window)->saveFile = [&](QWidget *, const QString &t, const QString &s, const QString &f) {
        title = t;
        start = s;
        filter = f;
        return answer;
    };
    const DocumentPrinter printer;

    // Cancelled: nothing written, nothing to report.
    QString error;
    QVERIFY(!DocumentPrintDialogs::saveAsPdf(printer, twoPages(), &window, QStringLiteral("Rechnung_R-1.pdf"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(title, QStringLiteral("PDF speichern"));
    // The proposed name is placed in the home folder.
    QCOMPARE(start, QDir::homePath() + QStringLiteral("/Rechnung_R-1.pdf"));
    QCOMPARE(filter, QStringLiteral("PDF-Dateien (*.pdf)"));

    // The answer is used as it stands.
    answer = m_dir.filePath(QStringLiteral("Rechnung ohne Endung"));
    QVERIFY2(DocumentPrintDialogs::saveAsPdf(printer, twoPages(), &window, QStringLiteral("x.pdf"), &error),
             qPrintable(error));
    // Opens the path exactly as it was answered, so an added .pdf ending would make this fail.
    QFile file(answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));

    // A failed write is reported: a file stands where a folder should.
    answer = m_dir.filePath(QStringLiteral("Rechnung ohne Endung/Rechnung.pdf"));
    // Depends on the step before it: the file written there blocks the path as a folder, so the
    // new file cannot be created.
    QVERIFY(!DocumentPrintDialogs::saveAsPdf(printer, twoPages(), &window, QStringLiteral("x.pdf"), &error));
    QVERIFY(!error.isEmpty());
}

void TestDocumentPrintDialogs::realFileDialogStartsAtHome()
{
    bool seen = false;
    QString selected;
    QString shownTitle;
    // Armed before saveAsPdf() opens the dialog. With no window there are no prompt answers, so
    // Qt's own file dialog appears.
    whenShown<QFileDialog>(
        [&](QFileDialog *dialog) {
            shownTitle = dialog->windowTitle();
            // value(0) gives an empty string when nothing is selected, where at(0) would stop the
            // test program.
            selected = dialog->selectedFiles().value(0);
        },
        &seen);
    QString error;
    QVERIFY(!DocumentPrintDialogs::saveAsPdf(DocumentPrinter(), twoPages(), nullptr,
                                             QStringLiteral("Angebot_A-7.pdf"), &error));
    // Without this check, a dialog that did not appear could pass for a cancelled one.
    QVERIFY(seen);
    QVERIFY(error.isEmpty());
    QCOMPARE(shownTitle, QStringLiteral("PDF speichern"));
    QCOMPARE(selected, QDir::homePath() + QStringLiteral("/Angebot_A-7.pdf"));
}

void TestDocumentPrintDialogs::previewShowsEveryPage()
{
    bool seen = false;
    // Starts at -1, so a preview without the expected widget fails the page count instead of
    // passing by chance.
    int pages = -1;
    whenShown<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *dialog) {
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
        },
        &seen);
    // Closing the preview is no failure: preview() returns true although the timer rejects the
    // dialog.
    QVERIFY(DocumentPrintDialogs::preview(DocumentPrinter(), twoPages(), nullptr));
    QVERIFY(seen);
    QCOMPARE(pages, 2);
}

void TestDocumentPrintDialogs::darkThemePrintsOnPaper_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("text"); // what pdftotext must find
    // The first column picks the branch in the test. The number is the one House gave the offer,
    // so the text proves that the stored record was printed and not an empty page.
    QTest::newRow("offer") << "offer" << "AN-1-20250301";
    QTest::newRow("confirmation") << "confirmation" << "BE-1-20250301";
    QTest::newRow("reminder") << "reminder" << "1. Zahlungserinnerung";
    QTest::newRow("letter") << "letter" << "Wir freuen uns auf Ihren Besuch.";
    QTest::newRow("report") << "report" << "Periode";
}

// Every kind of document, made the way its window makes it while the
// window theme is dark, comes out as light paper with its text on it.
void TestDocumentPrintDialogs::darkThemePrintsOnPaper()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdftoppm");
    QFETCH(QString, document);
    QFETCH(QString, text);
    House house;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(document + QStringLiteral(".pdf"));
    // Each window says yes to its boxes and writes its file dialogs' PDF.
    const auto answer = [&pdf](QWidget &window) {
        PromptAnswers *prompts = PromptAnswers::attach(&window);
        // Answers message boxes at once, since a real one would wait for a click that does not
        // come.
        prompts->message = [](const MessagePrompt::Request &) { return QMessageBox::Ok; };
        prompts->saveFile = [&pdf](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
        answerPrintWithPdf(window, pdf);
    };
    // Set before any window is built, so that whatever a window prepares while it is created is
    // made under the dark theme too.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    if (document == QLatin1String("offer")) {
        OfferViewerDialog viewer(&house.store, house.offerId);
        answer(viewer);
        TestSupport::buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    } else if (document == QLatin1String("confirmation")) {
        ConfirmationViewerDialog viewer(&house.store, house.confirmationId);
        answer(viewer);
        TestSupport::buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    } else if (document == QLatin1String("reminder")) {
        const Invoice *invoice = house.store.invoicing().invoiceById(house.invoiceId);
        // The reminder is printed here without a dialog of its own: the engine builds the
        // document, and a plain widget carries the prompt answers.
        const auto reminder =
            DocumentTemplateEngine(&house.store).buildReminderDocument(invoice, nullptr, 1, 200.0, 14);
        QWidget window;
        answer(window);
        DocumentPrintDialogs::print(DocumentPrinter(&house.store), reminder->generateHtml(), &window);
    } else if (document == QLatin1String("letter")) {
        LetterDialog letter(&house.store, house.booking);
        answer(letter);
        letter.findChild<QTextEdit *>()->setPlainText(QStringLiteral("Wir freuen uns auf Ihren Besuch."));
        // Printing sits in the menu of one of the buttons, so the action is found by its text and
        // triggered directly.
        for (QPushButton *button : letter.findChildren<QPushButton *>()) {
            if (button->menu()) {
                for (QAction *action : button->menu()->actions()) {
                    if (action->text() == QLatin1String("Drucken..."))
                        action->trigger();
                }
            }
        }
    } else {
        VatReportDialog report(&house.store);
        answer(report);
        TestSupport::buttonWithText(report, QStringLiteral("Drucken"))->click();
    }
    // Back to light before the first check below, because a failed check returns at once and the
    // theme outlives this test.
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    // Shows that the route got as far as writing a file; the message names the kind of document
    // that did not.
    QVERIFY2(QFileInfo::exists(pdf), qPrintable(document));

    QVERIFY2(PdfTools::text(pdf).simplified().contains(text), qPrintable(PdfTools::text(pdf)));
    // pdftoppm writes to a file and may print nothing, so the test is for null: run() gives an
    // empty but non-null array on success and a null one on failure. With -singlefile the image is
    // called page.png, without a page number. 30 dpi is coarse but enough to judge the background.
    QVERIFY(!PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"),
                                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                        dir.filePath(QStringLiteral("page"))})
                 .isNull());
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    const Paper paper = paperOf(page);
    // The corners lie in the page margin, outside the text, so a dark one means the background
    // colour reached the paper.
    QVERIFY2(paper.whiteCorners, qPrintable(document));
    // Text covers a small part of a light page, so more than nine tenths must be near white. This
    // also finds a dark area that stops short of the corners.
    QVERIFY2(paper.whiteShare > 0.9, qPrintable(QString::number(paper.whiteShare)));
}

QUELMONT_TEST_MAIN(TestDocumentPrintDialogs)
#include "TestDocumentPrintDialogs.moc"
