/*
 * Exercises printing, PDF saving and preview around DocumentPrinter in two ways. Either
 * DialogPrompts holds an asker that answers in place of the dialog, or the real modal dialog opens
 * and a timer started by whenShown inspects and rejects it. That timer has to be started first,
 * because the call under test blocks until its dialog closes. Askers are cleared after each test
 * function, and written files share one temporary folder.
 */
#include "documents/documentprinter.h"
#include "documents_ui/documentprintdialogs.h"
#include "model/datastore.h"
#include "pdftools.h"
#include "ui/dialogprompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Sixty short paragraphs and the page line run past one page but not past two, both on the default
// A4 and on Letter with 25 mm margins. The page counts of 2 in the tests rest on this length.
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
    timer->setInterval(20);
    // 250 ticks of 20 ms give the dialog about five seconds to appear. The count sits behind a
    // shared pointer because the lambda is not mutable and could not decrement a captured int.
    auto tries = std::make_shared<int>(250);
    QObject::connect(timer, &QTimer::timeout, [timer, step, seen, tries]() {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the step runs, so that an event loop inside the step cannot bring
            // another tick on the same dialog.
            timer->stop();
            timer->deleteLater();
            *seen = true;
            step(dialog);
            dialog->reject();
        } else if (--*tries <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

// The print dialog, the print preview and the PDF file choice around the
// document printer.
class TestDocumentPrintDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void printOnAcceptedDialog();
    void cancelledPrintPrintsNothing();
    void realPrintDialogCancelled();
    void saveAsPdf();
    void realFileDialogStartsAtHome();
    void previewShowsEveryPage();

private:
    QTemporaryDir m_dir;
};

void TestDocumentPrintDialogs::initTestCase()
{
    // The file dialog starts there; a fresh test home has no such folder yet.
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void TestDocumentPrintDialogs::cleanup()
{
    // The askers capture locals of their test by reference and must not outlive it. The tests of
    // the real dialogs also need them gone, since an asker left in place would answer instead of
    // the dialog.
    DialogPrompts::setPrintAsker({});
    DialogPrompts::setSaveFileAsker({});
}

void TestDocumentPrintDialogs::printOnAcceptedDialog()
{
    PDFTOOLS_REQUIRE("pdftotext");
    DataStore store;
    // Neither value is a default (A4, 15 mm), so finding them in the asker shows that the printer
    // was laid out from the store before the dialog was asked.
    store.setSettings(ModelData::PrintSettings, {{"margin", 25}, {"paper_size", "Letter"}});
    const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
    QMarginsF offered;
    QPageSize::PageSizeId size = QPageSize::Custom;
    DialogPrompts::setPrintAsker([&](QPrinter &printer, QWidget *) {
        offered = printer.pageLayout().margins(QPageLayout::Millimeter);
        size = printer.pageLayout().pageSize().id();
        // What the user picks in the dialog: a PDF printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    QString error;
    QVERIFY2(DocumentPrintDialogs::print(DocumentPrinter(&store), twoPages(), nullptr, &error), qPrintable(error));
    QCOMPARE(size, QPageSize::Letter);
    QCOMPARE(offered, QMarginsF(25, 25, 25, 25));
    QCOMPARE(PdfTools::info(out, QStringLiteral("Pages")), QStringLiteral("2"));
    QVERIFY(PdfTools::text(out, 2).contains(QStringLiteral("Seite 2 / 2")));
}

void TestDocumentPrintDialogs::cancelledPrintPrintsNothing()
{
    const QString out = m_dir.filePath(QStringLiteral("never.pdf"));
    DialogPrompts::setPrintAsker([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // The printer is fully set up for a file by now, so only the refusal can keep that file
        // from being written.
        return false;
    });
    QVERIFY(!DocumentPrintDialogs::print(DocumentPrinter(), twoPages(), nullptr));
    QVERIFY(!QFile::exists(out));
}

void TestDocumentPrintDialogs::realPrintDialogCancelled()
{
    bool seen = false;
    whenShown<QPrintDialog>([](QPrintDialog *) {}, &seen);
    QVERIFY(!DocumentPrintDialogs::print(DocumentPrinter(), twoPages(), nullptr));
}

void TestDocumentPrintDialogs::saveAsPdf()
{
    QString title, start, filter;
    // Captured by reference: each later assignment changes what the asker returns. While it is
    // empty, the asker acts like a cancelled dialog.
    QString answer;
    DialogPrompts::setSaveFileAsker([&](QWidget *, const QString &t, const QString &s, const QString &f) {
        title = t;
        start = s;
        filter = f;
        return answer;
    });
    const DocumentPrinter printer;

    // Cancelled: nothing written, nothing to report.
    QString error;
    QVERIFY(!DocumentPrintDialogs::saveAsPdf(printer, twoPages(), nullptr, QStringLiteral("Rechnung_R-1.pdf"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(title, QStringLiteral("PDF speichern"));
    QCOMPARE(start, QDir::homePath() + QStringLiteral("/Rechnung_R-1.pdf"));
    QCOMPARE(filter, QStringLiteral("PDF-Dateien (*.pdf)"));

    // The answer is used as it stands.
    answer = m_dir.filePath(QStringLiteral("Rechnung ohne Endung"));
    QVERIFY2(DocumentPrintDialogs::saveAsPdf(printer, twoPages(), nullptr, QStringLiteral("x.pdf"), &error),
             qPrintable(error));
    QFile file(answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));

    // A failed write is reported: a file stands where a folder should.
    answer = m_dir.filePath(QStringLiteral("Rechnung ohne Endung/Rechnung.pdf"));
    // Depends on the save above: the file written there is what blocks the folder in this path.
    QVERIFY(!DocumentPrintDialogs::saveAsPdf(printer, twoPages(), nullptr, QStringLiteral("x.pdf"), &error));
    QVERIFY(!error.isEmpty());
}

void TestDocumentPrintDialogs::realFileDialogStartsAtHome()
{
    bool seen = false;
    QString selected;
    QString shownTitle;
    whenShown<QFileDialog>(
        [&](QFileDialog *dialog) {
            shownTitle = dialog->windowTitle();
            selected = dialog->selectedFiles().value(0);
        },
        &seen);
    QString error;
    QVERIFY(!DocumentPrintDialogs::saveAsPdf(DocumentPrinter(), twoPages(), nullptr,
                                             QStringLiteral("Angebot_A-7.pdf"), &error));
    QVERIFY(seen);
    QVERIFY(error.isEmpty());
    QCOMPARE(shownTitle, QStringLiteral("PDF speichern"));
    QCOMPARE(selected, QDir::homePath() + QStringLiteral("/Angebot_A-7.pdf"));
}

void TestDocumentPrintDialogs::previewShowsEveryPage()
{
    bool seen = false;
    // Stays -1 if the dialog holds no preview widget, which fails the comparison at the end.
    int pages = -1;
    whenShown<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *dialog) {
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
        },
        &seen);
    // Closing the preview with reject() still counts as success, unlike a cancelled print.
    QVERIFY(DocumentPrintDialogs::preview(DocumentPrinter(), twoPages(), nullptr));
    QVERIFY(seen);
    QCOMPARE(pages, 2);
}

QTEST_MAIN(TestDocumentPrintDialogs)
#include "TestDocumentPrintDialogs.moc"
