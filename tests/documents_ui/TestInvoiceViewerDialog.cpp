/*
 * Runs the invoice viewer on a real DataStore and checks what leaves it: status line, document,
 * print, PDF and mail. The fixtures store guest, booking and invoice and answer a window's message
 * boxes, so a click runs through with nobody at the screen. Exported PDFs are read back as text
 * and as page images with command line tools, mail is picked up from a local SMTP server. The
 * theme is one setting for the whole process, so tests that darken it turn it light again.
 */
#include "documents/invoicelinebuilder.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"
#include "ui/iconfont.h"
#include "ui/promptanswers.h"
#include "ui/thememanager.h"

#include "lindenhof.h"
#include "pdftools.h"
#include "qrtools.h"
#include "smtpservers.h"
#include "support/testbuttons.h"

#include <QImage>

#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>

namespace {

// Two nights at 100 make the 200 of invoice 7/2025. The hook set by answer() points back at this
// object, so it has to be declared before the window and outlive it.
struct InvoiceViewerFixture {
    DataStore store;
    int invoiceId = 0;
    QStringList boxes; // "title|text"
    // Taken from the front, one for each box; with the list empty a box gets Ok.
    QList<QMessageBox::StandardButton> answers;

    explicit InvoiceViewerFixture(const QString &email = QStringLiteral("anna@example.org"))
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        guest.email = email;
        // The order matters: guest.id is read only after addGuest(), and the invoice needs the id
        // that addBooking() returns.
        store.guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        Invoice invoice;
        invoice.booking_id = store.bookingService().addBooking(booking);
        invoice.invoice_number = QStringLiteral("7/2025");
        invoice.issue_date = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        invoice.setTotalAmount(200.0);
        invoiceId = store.invoicing().addInvoice(invoice);
    }

    // Answers the boxes of `window` and keeps what they said.
    PromptAnswers *answer(QWidget &window)
    {
        PromptAnswers *prompts = PromptAnswers::attach(&window);
        prompts->message = [this](const MessagePrompt::Request &request) {
            boxes << request.title + QLatin1Char('|') + request.text;
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        };
        return prompts;
    }
};

using TestSupport::buttonWithText;

// A guest house as the quick start leaves it, a guest with an address and
// a stay of three nights at 89 € with breakfast, invoiced as the invoice
// window makes it, 200 € of it paid.
struct HouseFixture : InvoiceViewerFixture {
    // The base constructor has already stored Anna Berg and invoice 7/2025, so the store holds two
    // invoices; invoiceId is overwritten below and then means RE-2025-0042.
    explicit HouseFixture(const QString &currency = QStringLiteral("EUR"))
    {
        store.setSettings(ModelData::SenderSettings, Lindenhof::sender());
        store.setSettings(ModelData::InvoiceSettings,
                          {{"bank_details", "Sparkasse Freiburg\nIBAN: DE89 3704 0044 0532 0130 00"}});
        Guest guest = Lindenhof::claraVogt();
        guest.country = QStringLiteral("Deutschland");
        store.guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 4), QTime(10, 0));
        booking.setPricePerNight(89.0);
        booking.vat_rate = 7.0;
        Invoice invoice;
        invoice.booking_id = store.bookingService().addBooking(booking);
        invoice.invoice_number = QStringLiteral("RE-2025-0042");
        invoice.issue_date = QDateTime(QDate(2025, 3, 4), QTime(0, 0));
        invoice.due_date = QDateTime(QDate(2025, 3, 18), QTime(0, 0));
        invoice.currency_code = currency;
        // Three nights at 89 make 267, breakfast adds 967.50, together the 1234.50 set as total
        // below. With 200 paid, 1034.50 stays open, the figure the tests look for.
        invoice.positions = {InvoiceLineBuilder::makeLine(QStringLiteral("Unterkunft 3 Nächte"), 267.0, 7.0, 3.0, 0.0, 2,
                                                          QDate(2025, 3, 1), QDate(2025, 3, 4)),
                             InvoiceLineBuilder::makeLine(QStringLiteral("Frühstück"), 967.5, 19.0, 1.0)};
        invoice.setTotalAmount(1234.5);
        invoiceId = store.invoicing().addInvoice(invoice);
        store.invoicing().addInvoicePayment(invoiceId, 200.0, QDate(2025, 3, 5), 0, QString());
    }
};

// The viewer's "PDF Export" into a file of dir, the dark theme on.
QString exportedInDarkTheme(InvoiceViewerFixture &f, const QString &dir)
{
    // Set before the viewer is built; the inner block destroys the viewer before the light theme
    // returns. The path comes back whether or not a file was written, so callers check the result.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    const QString path = dir + QStringLiteral("/invoice.pdf");
    {
        InvoiceViewerDialog viewer(&f.store, f.invoiceId);
        f.answer(viewer)->saveFile = [&](QWidget *, const QString &, const QString &, const QString &) { return path; };
        buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    }
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    return path;
}

// The pages of the PDF as PNG files at that resolution, in page order.
QStringList rasterPages(const QString &pdf, const QString &dir, int dpi)
{
    const QByteArray ran = PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                                      pdf, dir + QStringLiteral("/page")});
    if (ran.isNull())
        return {};
    // pdftoppm pads its page numbers to equal width, so sorting by name gives the page order.
    // Every page*.png in dir is picked up, so dir must hold no pages of an earlier call.
    QStringList pages = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (QString &page : pages)
        page = dir + QLatin1Char('/') + page;
    return pages;
}

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// Listed before and after a mail: folders that were already there do not count, and equal lists
// mean the send left none behind.
QStringList mailFolders()
{
    return QDir::temp().entryList({QStringLiteral("quelmont-mail-*")}, QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

// The invoice viewer: its status line and document, its buttons, and the
// mail of the invoice as PDF to a real SMTP server.
class TestInvoiceViewerDialog : public QObject
{
    Q_OBJECT

private slots:
    void unknownInvoice();
    void statusAndButtons();
    void mailChecks();
    void mailReachesServer();
    void paperInDarkTheme();
    void swissQrBillSlip();
    void amountsInTheHousesCurrency();
};

// With no invoice behind the id the window still opens, with a general title, an empty status and
// a message in place of the document. The four buttons are clicked too and must not raise a single
// box.
void TestInvoiceViewerDialog::unknownInvoice()
{
    InvoiceViewerFixture f;
    InvoiceViewerDialog viewer(&f.store, 4711);
    f.answer(viewer);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Rechnung anzeigen"));
    QVERIFY(viewer.html().isEmpty());
    QCOMPARE(viewer.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("Rechnung konnte nicht geladen werden."));
    QVERIFY(viewer.findChild<QLabel *>()->text().isEmpty());
    for (const QString &text : {QStringLiteral("Drucken"), QStringLiteral("PDF Export"), QStringLiteral("E-Mail senden"),
                                QStringLiteral("Zahlungen…")})
        buttonWithText(viewer, text)->click();
    QVERIFY(f.boxes.isEmpty());
}

void TestInvoiceViewerDialog::statusAndButtons()
{
    InvoiceViewerFixture f;
    // What "Zahlungen…" is handed; the test fills it in below.
    InvoiceViewerDialog::PaymentsOpener payments;
    // The viewer takes its opener when it is built, but the test's callback needs the finished
    // viewer for its parent check. So the viewer gets a forwarder that reads payments by reference
    // at click time and does nothing while it is empty.
    InvoiceViewerDialog viewer(&f.store, f.invoiceId, nullptr, [&payments](DataStore *store, int id, QWidget *parent) {
        if (payments)
            payments(store, id, parent);
    });
    PromptAnswers *prompts = f.answer(viewer);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Rechnung 7/2025"));
    auto *status = viewer.findChild<QLabel *>();
    QCOMPARE(status->text(), QStringLiteral("<b>Status:</b> <span style='color: #f44336;'>") + IconFont::html(IconFont::Icon::Warning)
                                 + QStringLiteral("  Offen</span>"));
    QVERIFY(viewer.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("Summe (inkl. MwSt.):")));

    int printed = 0;
    prompts->print = [&printed](QPrinter &, QWidget *) {
        ++printed;
        return false;
    };
    QTemporaryDir dir;
    QString proposed;
    // Keeps the proposed path for the check below and answers with another, so the export lands in
    // the temporary folder and not in the home directory.
    prompts->saveFile = [&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return dir.filePath(QStringLiteral("r.pdf"));
    };
    buttonWithText(viewer, QStringLiteral("Drucken"))->click();
    buttonWithText(viewer, QStringLiteral("PDF Export"))->click();
    QCOMPARE(printed, 1);
    // The number's slash does not make a folder of the proposed name.
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Rechnung_7_2025.pdf"));
    QVERIFY(PdfTools::installed("pdftotext"));
    QVERIFY(PdfTools::text(dir.filePath(QStringLiteral("r.pdf"))).contains(QStringLiteral("Rechnungsnummer: 7/2025")));

    // Paid meanwhile: the status line follows after the payments step.
    // "Zahlungen…" opens the installed payments window for this invoice;
    // the invoice is paid meanwhile.
    int paymentsOf = 0;
    // Runs inside the click, so the invoice is paid before the viewer gets control back. A QVERIFY
    // that fails in here leaves only the lambda; the failure still counts against the test.
    payments = [&](DataStore *store, int invoiceId, QWidget *parent) {
        paymentsOf = invoiceId;
        QVERIFY(parent == &viewer);
        QVERIFY(store->invoicing().markInvoicePaid(invoiceId, QDate(2025, 3, 10), 0));
    };
    buttonWithText(viewer, QStringLiteral("Zahlungen…"))->click();
    QCOMPARE(paymentsOf, f.invoiceId);
    // The label was fetched before the payment, so the viewer has to update it in place and not
    // put a new one there.
    QCOMPARE(status->text(), QStringLiteral("<b>Status:</b> <span style='color: #81c784;'>") + IconFont::html(IconFont::Icon::Check)
                                 + QStringLiteral("  Bezahlt am: 10.03.2025</span>"));
    buttonWithText(viewer, QStringLiteral("Schließen"))->click();
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

// Two reasons for not sending, each with one thing left out: first the mail user, then the guest's
// address. The whole list is compared, so just one box may appear and no question comes before it.
void TestInvoiceViewerDialog::mailChecks()
{
    {
        InvoiceViewerFixture f;
        f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"}});
        InvoiceViewerDialog viewer(&f.store, f.invoiceId);
        f.answer(viewer);
        buttonWithText(viewer, QStringLiteral("E-Mail senden"))->click();
        QCOMPARE(f.boxes, QStringList{QStringLiteral("SMTP nicht konfiguriert|Bitte konfigurieren Sie zuerst die "
                                                     "E-Mail-Einstellungen unter Einstellungen > E-Mail.")});
    }
    // Braces are needed: with round brackets, f(QString()) would be read as the declaration of a
    // function.
    InvoiceViewerFixture f{QString()};
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"}, {"email_user", "hotel@example.org"}});
    InvoiceViewerDialog viewer(&f.store, f.invoiceId);
    f.answer(viewer);
    buttonWithText(viewer, QStringLiteral("E-Mail senden"))->click();
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Keine E-Mail-Adresse|Der Gast hat keine E-Mail-Adresse hinterlegt.")});
}

void TestInvoiceViewerDialog::mailReachesServer()
{
    QTemporaryDir dir;
    AiosmtpdServer server;
    QString error;
    // The refused recipient is fixed at the start, so one server serves the good and the bad case;
    // the guest's address is changed later to reach the second.
    QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")), {QStringLiteral("--reject-rcpt"), QStringLiteral("nobody@example.org")},
                          &error),
             qPrintable(error));
    InvoiceViewerFixture f;
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                   {"smtp_port", server.port()},
                                                   {"email_user", "hotel@example.org"},
                                                   {"email_tls", false}});
    f.store.setSettings(ModelData::SenderSettings, {{"company", "Zur Linde"}});
    f.store.setSettings(ModelData::InvoiceSettings, {{"bank_details", "IBAN: DE89 3704 0044 0532 0130 00"}});
    // The attachment is printed as the viewer's PDF is: on the house's paper.
    f.store.setSettings(ModelData::PrintSettings, {{"paper_size", "Letter"}});
    const QStringList before = mailFolders();
    InvoiceViewerDialog viewer(&f.store, f.invoiceId);
    f.answer(viewer);

    // Declined: nothing sent, nothing left behind.
    f.answers = {QMessageBox::No};
    buttonWithText(viewer, QStringLiteral("E-Mail senden"))->click();
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Rechnung per E-Mail senden|Rechnung 7/2025 an anna@example.org senden?")});
    QCOMPARE(mailFolders(), before);

    f.boxes.clear();
    // The single Yes goes to the question; the success box after it finds the list empty and gets
    // Ok. The outcome is therefore the last entry in boxes.
    f.answers = {QMessageBox::Yes};
    buttonWithText(viewer, QStringLiteral("E-Mail senden"))->click();
    QCOMPARE(f.boxes.last(), QStringLiteral("Erfolg|Rechnung wurde erfolgreich an anna@example.org gesendet."));
    QCOMPARE(mailFolders(), before);
    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    // One message in all, which also shows that the declined attempt sent nothing.
    QCOMPARE(messages.size(), 1);
    const QJsonObject parsed = AiosmtpdServer::parse(messages.at(0).value("file").toString());
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Ihre Rechnung 7/2025"));
    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0)["text"].toString(), QStringLiteral("Sehr geehrte/r Anna Berg,\n\nanbei finden Sie Ihre "
                                                            "Rechnung.\n\nMit freundlichen Grüßen\nZur Linde\n"));
    QCOMPARE(parts.at(1)["content_type"].toString(), QStringLiteral("application/pdf"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Rechnung_7_2025_\\d{8}_\\d{6}\\.pdf$"))
                 .match(parts.at(1)["filename"].toString()).hasMatch(),
             qPrintable(parts.at(1)["filename"].toString()));
    const QString attachment = dir.filePath(QStringLiteral("angekommen.pdf"));
    QProcess python;
    // Python's email package takes the PDF out of the stored message and undoes its transfer
    // encoding. Behind -c the arguments count from sys.argv[1]: first the message file, then the
    // file to write.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import email,email.policy,sys\n"
                                 "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
                                 "p=[q for q in m.iter_attachments() if q.get_content_type()=='application/pdf']\n"
                                 "open(sys.argv[2],'wb').write(p[0].get_content())\n"),
                  messages.at(0).value("file").toString(), attachment});
    QVERIFY(python.waitForFinished(30000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    PDFTOOLS_REQUIRE("pdfinfo");
    // Letter is 8.5 by 11 inches, at 72 points to the inch 612 by 792. A4 would come out at about
    // 595 by 842.
    QVERIFY2(PdfTools::info(attachment, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792 pts")),
             qPrintable(PdfTools::info(attachment, QStringLiteral("Page size"))));
    QCOMPARE(PdfTools::info(attachment, QStringLiteral("Pages")), QStringLiteral("1"));

    // A refused recipient: the client's reason, and the file is gone too.
    Guest guest = *f.store.guestService().guestById(f.store.bookings().first().guest_id);
    guest.email = QStringLiteral("nobody@example.org");
    QVERIFY(f.store.guestService().updateGuest(guest));
    // A new viewer, opened after the address change, so the outcome does not depend on when a
    // viewer reads the guest.
    InvoiceViewerDialog refused(&f.store, f.invoiceId);
    f.answer(refused);
    f.boxes.clear();
    f.answers = {QMessageBox::Yes};
    buttonWithText(refused, QStringLiteral("E-Mail senden"))->click();
    QVERIFY2(f.boxes.last().startsWith(QStringLiteral("Fehler beim Senden|E-Mail konnte nicht gesendet werden:\n")),
             qPrintable(f.boxes.last()));
    QCOMPARE(mailFolders(), before);
}

// The status line follows the house's setting, the document the currency code stored in the
// invoice. Both halves of the test keep the two apart, francs against euro and then pounds against
// francs, so that a mix-up would show.
void TestInvoiceViewerDialog::amountsInTheHousesCurrency()
{
    InvoiceViewerFixture f;
    f.store.setSettings(ModelData::CurrencySettings, {{"currency", "CHF"}});
    f.store.invoicing().addInvoicePayment(f.invoiceId, 50.0, QDate(2025, 3, 5), 0, QString());
    {
        InvoiceViewerDialog viewer(&f.store, f.invoiceId, nullptr, {});
        f.answer(viewer);
        QVERIFY2(viewer.findChild<QLabel *>()->text().contains(QStringLiteral("Teilweise bezahlt (50,00 Fr.)")),
                 qPrintable(viewer.findChild<QLabel *>()->text()));
        // The document keeps the currency it was issued in.
        QVERIFY(viewer.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("200,00 €")));
    }
    // An invoice issued in the house's currency shows it in the document;
    // the next window follows a changed setting.
    Invoice issued = *f.store.invoicing().invoiceById(f.invoiceId);
    issued.currency_code = QStringLiteral("CHF");
    f.store.invoicing().updateInvoice(issued);
    f.store.setSettings(ModelData::CurrencySettings, {{"currency", "GBP"}});
    InvoiceViewerDialog viewer(&f.store, f.invoiceId, nullptr, {});
    f.answer(viewer);
    const QString text = viewer.findChild<QTextEdit *>()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("200,00 Fr.")) && !text.contains(QStringLiteral("€")), qPrintable(text));
    QVERIFY(viewer.findChild<QLabel *>()->text().contains(QStringLiteral("Teilweise bezahlt (50,00 £)")));
}

// The last two test bodies may stand below this: the class already declares them, and the linker
// finds their definitions. The moc include has to come after the class, because Q_OBJECT is used
// in a .cpp file here.
QUELMONT_TEST_MAIN(TestInvoiceViewerDialog)
#include "TestInvoiceViewerDialog.moc"

void TestInvoiceViewerDialog::paperInDarkTheme()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdftoppm");
    HouseFixture f;
    QTemporaryDir dir;
    const QString pdf = exportedInDarkTheme(f, dir.path());
    QVERIFY(QFileInfo::exists(pdf));

    // What a German invoice must carry, read back by poppler.
    // pdftotext writes the "ff" of "offenen" as its ligature.
    const QString text = PdfTools::text(pdf).replace(QChar(0xFB00), QStringLiteral("ff"));
    // simplified() turns line breaks and runs of spaces into one space, so the long payment
    // sentence matches even where the page wraps it.
    for (const char *item : {"Hotel Lindenhof GmbH", "Am Markt 5", "79098 Freiburg", "Steuernummer: 06/123/45678",
                             "USt-IdNr.: DE123456789", "Rechnungsnummer: RE-2025-0042", "Rechnungsdatum: 04.03.2025",
                             "Clara Vogt", "Lindenweg 4", "10115 Berlin", "Leistungszeitraum: 01.03.2025 – 04.03.2025",
                             "Unterkunft 3 Nächte", "Preis: 89,00 € pro Nacht", "89,00 €", "267,00 €", "967,50 €",
                             "1.234,50 €", "Bereits bezahlt:", "200,00 €", "Noch zu zahlen:", "1.034,50 €",
                             "Bitte überweisen Sie den offenen Betrag von 1.034,50 € auf das unten angegebene Konto, "
                             "zahlbar bis 18.03.2025.",
                             "Bankverbindung:", "IBAN: DE89 3704 0044 0532 0130 00"}) {
        QVERIFY2(text.simplified().contains(QString::fromUtf8(item)), item);
    }
    // 267 is the price of the whole stay and 267 / 3 = 89 the nightly one; the total must not be
    // labelled as a price per night.
    QVERIFY(!text.contains(QStringLiteral("267,00 € pro Nacht")));
    QVERIFY(!text.contains(QStringLiteral("1.234,50€")));

    // The page is paper: white ground, dark text, in the dark theme too.
    const QStringList pages = rasterPages(pdf, dir.path(), 40);
    QCOMPARE(pages.size(), 1);
    const QImage page(pages.first());
    QVERIFY(!page.isNull());
    int white = 0;
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
            const QRgb pixel = page.pixel(x, y);
            // Each comparison adds 0 or 1. Grey values from 128 to 245, such as softened letter
            // edges, count for neither.
            white += qGray(pixel) > 245;
            dark += isDark(pixel);
        }
    }
    // Rounded up, as the loops start at 0: a height of 5 is sampled at 0, 2 and 4, and (5 + 1) / 2
    // gives 3.
    const int samples = ((page.height() + 1) / 2) * ((page.width() + 1) / 2);
    QVERIFY2(white > samples * 0.85, qPrintable(QStringLiteral("%1 of %2 white").arg(white).arg(samples)));
    QVERIFY(dark > 50);
    // Full 255 is asked near the edges, stricter than the 245 above, so that even a faint tint of
    // the margins fails.
    for (const QPoint corner : {QPoint(2, 2), QPoint(page.width() - 3, 2), QPoint(page.width() / 2, page.height() - 3)})
        QCOMPARE(qGray(page.pixel(corner)), 255);

    // The view on the screen follows the theme.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    {
        // One viewer gives both forms: the HTML for the screen with the dark ground, and that of
        // generateHtml(), which must stay free of it.
        InvoiceViewerDialog viewer(&f.store, f.invoiceId);
        f.answer(viewer);
        QVERIFY(viewer.screenHtml().contains(QStringLiteral("background-color: #1e1e1e")));
        QVERIFY(!viewer.generateHtml().contains(QStringLiteral("#1e1e1e")));
    }
    ThemeManager::instance()->setTheme(ThemeManager::Light);
}

// Checks the payment slip twice: by decoding the QR code and comparing its lines, and by measuring
// slip and code on the page image.
void TestInvoiceViewerDialog::swissQrBillSlip()
{
    PDFTOOLS_REQUIRE("pdftoppm");
    QRTOOLS_REQUIRE();
    HouseFixture f(QStringLiteral("CHF"));
    f.store.setSettings(ModelData::SenderSettings,
                        {{"company", "Hotel Bärengraben AG"}, {"street", "Marktgasse 12"}, {"zip", "3011"},
                         {"city", "Bern"}, {"country", "CH"}, {"qr_iban", "CH93 0076 2011 6238 5295 7"}});
    QTemporaryDir dir;
    const QString pdf = exportedInDarkTheme(f, dir.path());
    // The invoice's own currency, with its symbol.
    QVERIFY(PdfTools::text(pdf).contains(QStringLiteral("1.034,50 Fr.")));

    // Fine enough to decode and measure: the 46 mm code is 543 pixels wide at 300 dpi, but only 72
    // at the 40 dpi of the paper test.
    constexpr int Dpi = 300;
    const QStringList pages = rasterPages(pdf, dir.path(), Dpi);
    QVERIFY(!pages.isEmpty());
    QString diagnostics;
    const QByteArray decoded = QrTools::decodeFile(pages.last(), &diagnostics);
    QVERIFY2(!decoded.isNull(), qPrintable(diagnostics));
    const QStringList lines = QString::fromUtf8(decoded).split(QLatin1Char('\n'));
    // One value per line, so positions are fixed and an empty value still takes its line. The
    // exact count also fails on a trailing line break.
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(0), QStringLiteral("SPC"));
    QCOMPARE(lines.at(3), QStringLiteral("CH9300762011623852957"));
    QCOMPARE(lines.mid(4, 7), (QStringList{"S", "Hotel Bärengraben AG", "Marktgasse", "12", "3011", "Bern", "CH"}));
    // 1234.50 less the 200 paid, with a decimal point and without the thousands mark of the
    // printed text.
    QCOMPARE(lines.at(18), QStringLiteral("1034.50")); // what is still to pay
    QCOMPARE(lines.at(19), QStringLiteral("CHF"));
    // The guest's country is stored as Deutschland and has to arrive as the two-letter code.
    QCOMPARE(lines.mid(20, 7), (QStringList{"S", "Clara Vogt", "Lindenweg", "4", "10115", "Berlin", "DE"}));
    QCOMPARE(lines.at(27), QStringLiteral("SCOR"));
    QCOMPARE(lines.at(30), QStringLiteral("EPD"));
    for (int i = 0; i + 1 < pages.size(); ++i)
        QVERIFY(QrTools::decodeFile(pages.at(i)).isNull());

    // On the last page: the slip's upper edge 105 mm above the paper's
    // lower edge, the code 46 mm square in the payment part (62 mm from
    // the left), the cross's white in its middle.
    const QImage page(pages.last());
    // Millimetres to pixels, 25.4 mm to the inch: px(105.0) is 105 * 300 / 25.4, rounded to 1240.
    const auto px = [](double mm) { return int(std::lround(mm * Dpi / 25.4)); };
    const int slipTop = page.height() - px(105.0);
    // Counts the columns with something dark within three rows of the expected edge, about a
    // quarter of a millimetre. A dashed line leaves gaps, so a quarter of the page width is
    // enough.
    int dashes = 0;
    for (int x = 0; x < page.width(); ++x) {
        bool any = false;
        for (int y = slipTop - 3; y <= slipTop + 3; ++y)
            any = any || isDark(page.pixel(x, y));
        dashes += any;
    }
    QVERIFY2(dashes > page.width() / 4, qPrintable(QString::number(dashes)));
    // Grows a rectangle over the dark pixels in a window a little wider than the code: 64 to 116
    // mm, where the code should cover 67 to 113. A null QRect means nothing found yet. The result
    // meets the code's edges because the corner patterns of a QR code touch all four sides.
    QRect code;
    for (int y = slipTop + px(12.0); y < slipTop + px(67.0); ++y) {
        for (int x = px(64.0); x < px(116.0); ++x) {
            if (isDark(page.pixel(x, y)))
                code = code.isNull() ? QRect(x, y, 1, 1) : code.united(QRect(x, y, 1, 1));
        }
    }
    // The tolerance of 0.4 mm is 5 pixels. The left edge is due 5 mm inside the payment part, at
    // 62 + 5 = 67 mm.
    QVERIFY(std::abs(code.width() - px(46.0)) <= px(0.4));
    QVERIFY(std::abs(code.height() - px(46.0)) <= px(0.4));
    QVERIFY(std::abs(code.left() - px(67.0)) <= px(0.5));
    const QPoint middle = code.center();
    // The cross: white bars on a black square of 5 mm in a white border,
    // 7 mm in all.
    QVERIFY(!isDark(page.pixel(middle)));
    // The diagonal offsets miss the bars: 2 mm is still inside the black square, whose half side
    // is 2.5 mm; 3 mm is past it but within the white border that ends at 3.5 mm.
    QVERIFY(isDark(page.pixel(middle + QPoint(px(2.0), px(2.0)))));
    QVERIFY(!isDark(page.pixel(middle + QPoint(px(3.0), px(3.0)))));
}
