/*
 * Drives the invoice dialog through its buttons and menu, then checks what reaches the store, the
 * message boxes, the PDF and the mail server. Each test builds its own InvoiceDialogFixture, a
 * store with one guest and a stay of two nights, and opens a dialog on it. PromptAnswers stands in
 * for message, file and print dialogs and has to be attached before an action that may open one.
 * Results come back through the invoiceSaved signal or by reading the store again. The answer
 * about missing bank details outlives a dialog, so the test for it clears that answer before and
 * after.
 */
#include "ui/bankdetailscheck.h"
#include "documents/invoicelinebuilder.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/invoicedialog.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "documents/documentprinter.h"
#include "documents/documenttemplateengine.h"
#include "documents/invoicedocumenthtml.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"
#include "ui/promptanswers.h"

#include "pdftools.h"
#include "smtpservers.h"
#include "support/testbuttons.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

namespace {

// The dialogs keep working on the address of `store`, and the handler set in answer() holds
// `this`. The fixture therefore has to be declared before the dialog and must not be copied or
// moved while one is open.
struct InvoiceDialogFixture {
    DataStore store;
    Booking booking;
    QStringList boxes; // "title|text" of every box shown

    explicit InvoiceDialogFixture(const QString &email = QStringLiteral("anna@example.org"))
    {
        Guest guest;
        guest.last_name = QStringLiteral("Berg");
        guest.first_name = QStringLiteral("Anna");
        guest.email = email;
        guest.street = QStringLiteral("Lindenweg 4");
        guest.zip = QStringLiteral("10115");
        guest.city = QStringLiteral("Berlin");
        store.guestService().addGuest(guest);
        // The id is read after addGuest, as the booking has to point to the stored guest.
        booking.guest_id = guest.id;
        // From 15:00 to 10:00 two days later is 43 hours, less than two full days, yet it counts
        // as two nights: 2 x 100,00 € makes the 200,00 € the tests expect.
        booking.start_date = QDateTime(QDate(2024, 7, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2024, 7, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        store.bookingService().addBooking(booking);
        // The house's account: the invoices name one.
        store.setSettings(ModelData::InvoiceSettings,
                          {{QStringLiteral("bank_details"), QStringLiteral("IBAN: DE89 3704 0044 0532 0130 00")}});
    }

    // Keeps what the boxes of `dialog` say; the file and print dialogs are the test's.
    PromptAnswers *answer(QWidget &dialog)
    {
        PromptAnswers *answers = PromptAnswers::attach(&dialog);
        // Answers Ok to whatever is asked. Tests that call attach on the same dialog again add
        // their file or print answer beside this handler, and a test that needs another reply
        // replaces it through the returned pointer.
        answers->message = [this](const MessagePrompt::Request &request) {
            boxes << request.title + QLatin1Char('|') + request.text;
            return QMessageBox::Ok;
        };
        return answers;
    }
};

// Looks for the button with the action menu, then for the entry by its exact text, dots included.
// The callers trigger the result without a check, so entry texts changed in the dialog have to be
// changed in the tests too.
QAction *menuEntry(InvoiceDialog &dialog, const QString &text)
{
    auto *button = dialog.findChild<QPushButton *>();
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>()) {
        if (candidate->text() == QStringLiteral("Aktion ▼"))
            button = candidate;
    }
    for (QAction *action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

using TestSupport::buttonWithText;

} // namespace

// The invoice dialog: picking items, saving with a number, refusing to
// bill twice, and the mail program link.
class TestInvoiceDialog : public QObject
{
    Q_OBJECT

private slots:
    void pickAndSave();
    void dueDateFollowsTheSetting_data();
    void dueDateFollowsTheSetting();
    void fullyInvoicedIsNotBilledAgain();
    void failedUpdateIsReported();
    void mailtoLink();
    void mailActionsWithoutAddress();
    void otherButtons();
    void pdfMailedToServer();
    void downPaymentPerRate();
    void finalInvoiceAfterDownPayment();
    void editorPdfCarriesTheWholeInvoice_data();
    void editorPdfCarriesTheWholeInvoice();
    void withoutBankDetailsAsksFirst_data();
    void withoutBankDetailsAsksFirst();
    void paidBoxShowsTheAccount_data();
    void paidBoxShowsTheAccount();
    void typedTextsAreStoredAndPrinted();
    void noInvoiceWithoutRecipient();
};

namespace {

// The stay of the worked example: 480,00 € lodging at 7 % (4 nights at
// 120,00 €) and 112,00 € breakfast at 19 % (4 at 28,00 €).
void makeWorkedExample(InvoiceDialogFixture &f)
{
    // Works on the stored booking through the reference and copies it back into the fixture
    // afterwards, so that the dialog's booking and the one in the store agree.
    Booking &b = *f.store.bookingService().bookingById(f.booking.id);
    b.end_date = QDateTime(QDate(2024, 7, 5), QTime(10, 0));
    b.setPricePerNight(120.0);
    f.booking = b;
    Service breakfast;
    breakfast.booking_id = f.booking.id;
    breakfast.description = QStringLiteral("Frühstück");
    breakfast.setUnitPrice(28.0);
    breakfast.quantity = 4;
    // A second VAT rate beside the 7 % of the lodging, so that lines and deductions have to be
    // kept apart by rate.
    breakfast.vat_rate = 19.0;
    f.store.records().addService(breakfast);
}

// Cuts the lines down to cents and VAT rate but keeps their order, so comparing two lists also
// checks the order of the lines.
QList<std::pair<qint64, double>> centsAndRates(const Invoice &invoice)
{
    QList<std::pair<qint64, double>> result;
    for (const InvoicePosition &line : invoice.positions)
        result.append({line.total_amount, line.vat_rate});
    return result;
}

// Saves a down payment invoice with nothing picked and returns what the signal delivered. If the
// dialog does not save, the result is a default Invoice, which the id check in downPaymentPerRate
// would catch.
Invoice saveDownPayment(InvoiceDialogFixture &f)
{
    DownPaymentInvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    Invoice saved;
    // Connected before the entry is triggered, because the signal is emitted while trigger() runs.
    QObject::connect(&dialog, &InvoiceDialog::invoiceSaved, [&saved](const Invoice &invoice) { saved = invoice; });
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    return saved;
}

} // namespace

void TestInvoiceDialog::downPaymentPerRate()
{
    InvoiceDialogFixture f;
    makeWorkedExample(f);
    const Invoice saved = saveDownPayment(f);
    QVERIFY(saved.id > 0);
    QVERIFY(saved.is_down_payment);
    // 30 % per rate: 144,00 € at 7 % and 33,60 € at 19 %, 177,60 € in all.
    const QList<std::pair<qint64, double>> expected{{14400, 7.0}, {3360, 19.0}};
    QCOMPARE(centsAndRates(saved), expected);
    QCOMPARE(saved.total_amount, qint64(17760));
    QCOMPARE(saved.positions.at(0).label, QStringLiteral("Anzahlung (30 %)"));
    // Reads the invoice back from the store, since the signal alone would not show that both lines
    // were kept.
    QCOMPARE(f.store.invoicing().invoiceById(saved.id)->positions.size(), 2);
}

void TestInvoiceDialog::finalInvoiceAfterDownPayment()
{
    InvoiceDialogFixture f;
    makeWorkedExample(f);
    const Invoice downPayment = saveDownPayment(f);
    // The down payment is paid here and left unpaid in the second fixture below. Both lead to the
    // same lines, so the deduction does not depend on the payment.
    QVERIFY(f.store.invoicing().markInvoicePaid(downPayment.id, QDate(2024, 6, 1)));

    // Both items are open in full: the down payment is taken back, not off.
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    auto *open = dialog.findChild<QTableWidget *>(QStringLiteral("openItems"));
    QCOMPARE(open->rowCount(), 2);
    // Column 2 carries the text of the item and, under UserRole, its open amount in euros. The
    // invoice lines further down are in cents.
    QCOMPARE(open->item(0, 2)->data(Qt::UserRole).toDouble(), 480.0);
    QCOMPARE(open->item(1, 2)->text(), QStringLiteral("Frühstück"));
    QCOMPARE(open->item(1, 2)->data(Qt::UserRole).toDouble(), 112.0);
    // The box is found by its full text, tick mark included. It marks the rows, and the ">>"
    // button then moves the marked ones over.
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->text() == QStringLiteral("✔ Alle Posten markieren"))
            box->click();
    }
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral(">>")), Qt::LeftButton);
    Invoice saved;
    connect(&dialog, &InvoiceDialog::invoiceSaved, this, [&saved](const Invoice &invoice) { saved = invoice; });
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    // The items come first and the deductions after them, one for each VAT rate: 480,00 + 112,00 -
    // 144,00 - 33,60 = 414,40 €.
    const QList<std::pair<qint64, double>> expected{{48000, 7.0}, {11200, 19.0}, {-14400, 7.0}, {-3360, 19.0}};
    QCOMPARE(centsAndRates(saved), expected);
    // Picked items keep their units: four nights, four breakfasts at 28,00 €.
    QCOMPARE(saved.positions.at(0).amount, 4);
    QCOMPARE(saved.positions.at(1).amount, 4);
    QCOMPARE(saved.positions.at(1).unit_price, 2800);
    QCOMPARE(saved.positions.at(2).label, QStringLiteral("Abzüglich Anzahlung %1 (7 % MwSt.)").arg(downPayment.invoice_number));
    QCOMPARE(saved.total_amount, qint64(41440)); // 592,00 - 177,60 still to pay
    // The final invoice draws a number of its own and does not reuse that of the down payment.
    QVERIFY(saved.invoice_number != downPayment.invoice_number);

    // Saved with nothing picked, the same lines; a second final invoice
    // takes the down payment back no more.
    InvoiceDialogFixture g;
    // A separate store, because the first fixture's down payment has already been taken back by
    // its final invoice.
    makeWorkedExample(g);
    saveDownPayment(g);
    InvoiceDialog plain(&g.store, g.booking);
    g.answer(plain);
    Invoice whole;
    connect(&plain, &InvoiceDialog::invoiceSaved, this, [&whole](const Invoice &invoice) { whole = invoice; });
    menuEntry(plain, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(centsAndRates(whole), expected);
    QVERIFY(InvoiceLineBuilder::deductionLines(&g.store, g.booking).isEmpty());
}

// The entry text does two jobs: it names the menu entry to trigger, and a text containing "Mail"
// makes the test start a mail server and read the PDF from the message.
void TestInvoiceDialog::editorPdfCarriesTheWholeInvoice_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("pdf") << "PDF erstellen...";
    QTest::newRow("print") << "Drucken..."; // the print dialog answered with a PDF file
    QTest::newRow("smtp") << "PDF erstellen und Mail-Programm öffnen..."; // the attachment as it arrived
}

// The editor's print, PDF and mail all carry the whole draft invoice.
void TestInvoiceDialog::editorPdfCarriesTheWholeInvoice()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdfinfo");
    QFETCH(QString, entry);
    InvoiceDialogFixture f;
    makeWorkedExample(f);
    saveDownPayment(f);
    // Declared before the server, so it is destroyed after it: the server keeps its files in this
    // directory.
    QTemporaryDir dir;
    AiosmtpdServer server;
    if (entry.contains(QLatin1String("Mail"))) {
        QString error;
        QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")), {}, &error), qPrintable(error));
        // Follows start(), because the port is asked from the running server, and precedes the
        // dialog.
        f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                       {"smtp_port", server.port()},
                                                       {"email_user", "hotel@example.org"},
                                                       {"email_tls", false}});
    }
    // The house prints on Letter: every road of the editor takes its page set-up.
    f.store.setSettings(ModelData::PrintSettings, {{"paper_size", "Letter"}});
    QString path = dir.filePath(QStringLiteral("entwurf.pdf"));
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    // The file and the print dialog both answer with `path`, so the checks at the end can read one
    // file whichever entry was used.
    PromptAnswers::attach(&dialog)->saveFile = [&](QWidget *, const QString &, const QString &,
                                                   const QString &) { return path; };
    // Returning true stands for a confirmed print dialog. Sending the printer's output to a PDF
    // file makes the printed page readable for the same checks.
    PromptAnswers::attach(&dialog)->print = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
    // Takes the place of the call to the system's mail program, so none is started.
    dialog.setMailOpener([](const QUrl &) { return true; });
    // Taken before the action. The draft has to show this number with "(Entwurf)" behind it.
    const QString number = f.store.invoicing().nextInvoiceNumber(QDate::currentDate().year());
    // What the user types on the texts page is printed too.
    dialog.findChild<QLineEdit *>(QStringLiteral("salutation"))->setText(QStringLiteral("Liebe Frau Berg,"));
    dialog.findChild<QTextEdit *>(QStringLiteral("closingText"))->setPlainText(QStringLiteral("Bis bald am See!"));
    // No item was moved over, so the document has to cover the open items and the deductions by
    // itself.
    menuEntry(dialog, entry)->trigger();
    if (entry.contains(QLatin1String("Mail"))) {
        // Read the PDF out of the message the server received, with
        // python's email parser, not the file the program kept.
        const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
        // Exactly one message, since a second one would mean the invoice was mailed twice.
        QCOMPARE(messages.size(), 1);
        // From here on `path` is the attachment, so the checks below apply to what the recipient
        // gets.
        path = dir.filePath(QStringLiteral("angekommen.pdf"));
        const QString script = QStringLiteral(
            "import email,email.policy,sys\n"
            "m=email.message_from_binary_file(open(sys.argv[1],'rb'),policy=email.policy.default)\n"
            "p=[q for q in m.iter_attachments() if q.get_content_type()=='application/pdf']\n"
            "open(sys.argv[2],'wb').write(p[0].get_content())\n");
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), script, messages.at(0).value("file").toString(), path});
        QVERIFY(python.waitForFinished(30000));
        // The script takes the first PDF attachment. Without one, p[0] raises an error, python
        // exits with a non-zero code and its message is shown here.
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    }
    // 612 x 792 points is 8.5 x 11 inches at 72 points to the inch, the Letter size set above.
    QVERIFY2(PdfTools::info(path, QStringLiteral("Page size")).startsWith(QStringLiteral("612 x 792 pts")),
             qPrintable(PdfTools::info(path, QStringLiteral("Page size"))));
    QCOMPARE(PdfTools::info(path, QStringLiteral("Pages")), QStringLiteral("1"));
    // simplified() turns line breaks and runs of blanks into single blanks, so the searches do not
    // depend on how pdftotext lays out the columns.
    const QString text = PdfTools::text(path).simplified();
    QVERIFY2(text.contains(QStringLiteral("Rechnungsnummer: %1 (Entwurf)").arg(number)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Frühstück")));
    QVERIFY(text.contains(QStringLiteral("Liebe Frau Berg,")));
    QVERIFY(text.contains(QStringLiteral("Bis bald am See!")));
    QVERIFY(text.contains(QStringLiteral("480,00")));
    QVERIFY(text.contains(QStringLiteral("112,00")));
    QVERIFY(text.contains(QStringLiteral("-144,00")));
    QVERIFY(text.contains(QStringLiteral("-33,60")));
    QVERIFY(text.contains(QStringLiteral("Summe (inkl. MwSt.): 414,40")));
    // The VAT block takes the deductions in: 7 % VAT 31,40 - 9,42 = 21,98.
    QVERIFY(text.contains(QStringLiteral("314,02 €")) && text.contains(QStringLiteral("21,98 €")) && text.contains(QStringLiteral("336,00 €")));
    // The same for 19 %: 112,00 - 33,60 = 78,40 € gross. The VAT is 17,88 - 5,36 = 12,52 €, which
    // leaves 65,88 € net.
    QVERIFY(text.contains(QStringLiteral("65,88 €")) && text.contains(QStringLiteral("12,52 €")) && text.contains(QStringLiteral("78,40 €")));
    // Nothing was saved by making the PDF.
    QCOMPARE(f.store.invoicing().invoicesForBooking(f.booking.id).size(), 1);
}

// The plain way through the dialog: mark an item, move it over, save. After that the signal, the
// store, the closing message and the next number are checked against one another.
void TestInvoiceDialog::pickAndSave()
{
    InvoiceDialogFixture f;
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QList<Invoice> saved;
    connect(&dialog, &InvoiceDialog::invoiceSaved, this, [&saved](const Invoice &invoice) { saved << invoice; });
    // Asked before saving, because the saved invoice uses this number up.
    const QString number = f.store.invoicing().nextInvoiceNumber(QDate::currentDate().year());
    auto *open = dialog.findChild<QTableWidget *>(QStringLiteral("openItems"));
    QCOMPARE(open->rowCount(), 1);
    // Column 0 holds the check mark that ">>" goes by.
    open->item(0, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral(">>")), Qt::LeftButton);
    // A moved item leaves the left table, so it cannot be picked a second time.
    QCOMPARE(open->rowCount(), 0);
    QCOMPARE(dialog.findChild<QTableWidget *>(QStringLiteral("selectedItems"))->rowCount(), 1);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("selectedTotal"))->text(), QStringLiteral("200,00 €"));
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    // One save must give one signal, and it also makes saved.at(0) below valid.
    QCOMPARE(saved.count(), 1);
    const Invoice invoice = saved.at(0);
    // total_amount is in cents, 200,00 € being 20000, while unitPrice() further down returns
    // euros.
    QCOMPARE(invoice.total_amount, qint64(20000));
    QCOMPARE(invoice.positions.size(), 1);
    QCOMPARE(invoice.invoice_number, number);
    QCOMPARE(invoice.due_date.date(), invoice.issue_date.date().addDays(14)); // the house's term, 14 days unless set
    QVERIFY(!invoice.is_paid);
    // Two nights at 100 €: the line counts the nights at the price of one,
    // with the dates of the stay.
    const InvoicePosition &stay = invoice.positions.at(0);
    QCOMPARE(stay.amount, 2);
    QCOMPARE(stay.unitPrice(), 100.0);
    QCOMPARE(stay.date_from, QDate(2024, 7, 1));
    QCOMPARE(stay.date_to, QDate(2024, 7, 3));
    QCOMPARE(invoice.currency_code, QStringLiteral("EUR"));
    // The stored invoice keeps whom it was made out to.
    const Invoice *stored = f.store.invoicing().invoiceById(invoice.id);
    // invoiceById returns a pointer, so it is checked before the fields are read through it.
    QVERIFY(stored);
    QCOMPARE(stored->recipient_name, QStringLiteral("Anna Berg"));
    QCOMPARE(stored->recipient_address, QStringLiteral("Lindenweg 4\n10115 Berlin"));
    QCOMPARE(f.boxes.last(), QStringLiteral("Erfolg|Rechnung %1 wurde gespeichert.").arg(number));
    // A successful save also closes the dialog as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The next invoice draws the next number.
    QVERIFY(f.store.invoicing().nextInvoiceNumber(QDate::currentDate().year()) != invoice.invoice_number);
}

void TestInvoiceDialog::dueDateFollowsTheSetting_data()
{
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<int>("expected");
    // An invalid QVariant means the setting is not written at all, which has to give 14 days. That
    // differs from the 0 in the last row, a real setting that must not be taken for a missing one.
    QTest::newRow("never set") << QVariant() << 14;
    QTest::newRow("30 days") << QVariant(30) << 30;
    QTest::newRow("due at once") << QVariant(0) << 0;
}

void TestInvoiceDialog::dueDateFollowsTheSetting()
{
    QFETCH(QVariant, days);
    QFETCH(int, expected);
    InvoiceDialogFixture f;
    // Has to happen before the dialog is built, as the radio button is checked before anything is
    // entered.
    if (days.isValid())
        f.store.setSettings(ModelData::InvoiceSettings, {{QStringLiteral("payment_due_days"), days}});
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    // The first radio button found is on for a term of 0 days and off for 14 or 30.
    QCOMPARE(dialog.findChild<QRadioButton *>()->isChecked(), expected == 0);
    QList<Invoice> saved;
    connect(&dialog, &InvoiceDialog::invoiceSaved, this, [&saved](const Invoice &invoice) { saved << invoice; });
    dialog.findChild<QTableWidget *>(QStringLiteral("openItems"))->item(0, 0)->setCheckState(Qt::Checked);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral(">>")), Qt::LeftButton);
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(saved.size(), 1);
    // Compares dates without the time of day: with a term of 30 the due date is the issue date
    // plus 30 days, with 0 it is the issue date itself.
    QCOMPARE(saved.at(0).due_date.date(), saved.at(0).issue_date.date().addDays(expected));
}

void TestInvoiceDialog::fullyInvoicedIsNotBilledAgain()
{
    InvoiceDialogFixture f;
    Invoice earlier;
    earlier.booking_id = f.booking.id;
    // 200,00 € is the full price of the two nights, so nothing is left to bill. The earlier
    // invoice has no lines; its total is enough.
    earlier.setTotalAmount(200.0);
    f.store.invoicing().addInvoice(earlier);
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QSignalSpy saved(&dialog, &InvoiceDialog::invoiceSaved);
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Rechnung|Diese Buchung ist bereits vollständig abgerechnet.")});
    // The one invoice left is the earlier one.
    QCOMPARE(f.store.invoicing().invoicesForBooking(f.booking.id).size(), 1);
}

void TestInvoiceDialog::failedUpdateIsReported()
{
    InvoiceDialogFixture f;
    Invoice gone;
    // No invoice with this id is in the store. Passed as the fourth argument it is opened for
    // editing, so saving has to update a record that does not exist.
    gone.id = 999;
    gone.booking_id = f.booking.id;
    // Gives the invoice a line of 50,00 €, so that the refusal cannot come from an empty invoice.
    gone.positions = {InvoiceLineBuilder::makeLine(QStringLiteral("A"), 50.0, 7.0, 1)};
    InvoiceDialog dialog(&f.store, f.booking, nullptr, &gone);
    f.answer(dialog);
    QSignalSpy saved(&dialog, &InvoiceDialog::invoiceSaved);
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(saved.count(), 0);
    // An invoice that is not (or no longer) stored is named as such.
    QCOMPARE(f.boxes, QStringList{QStringLiteral(
                          "Speichern nicht möglich|Die Rechnung ist nicht mehr vorhanden. Es wurde nichts gespeichert.")});
    // After a failed save the dialog must not report success to its caller.
    QVERIFY(dialog.result() != int(QDialog::Accepted));
}

void TestInvoiceDialog::mailtoLink()
{
    InvoiceDialogFixture f;
    // Changes the fixture's copy alone, not the stored booking. It gives the link a known number
    // to compare with.
    f.booking.id = 12;
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QList<QUrl> opened;
    dialog.setMailOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    menuEntry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    QCOMPARE(opened.size(), 1);
    // Fully encoded, "ü" becomes %C3%BC, a blank %20 and "#" %23. A bare "#" would start the
    // fragment of the URL and cut the subject off before the 12.
    const QString link = opened.at(0).toString(QUrl::FullyEncoded);
    QVERIFY2(link.startsWith(QStringLiteral("mailto:anna@example.org?subject=Rechnung%20f%C3%BCr%20Buchung%20%2312&body=f%C3%BCr%20Ihren")), qPrintable(link));
    // Handing the link over successfully shows no message.
    QVERIFY(f.boxes.isEmpty());
    // An address that would bring recipients or headers of its own is refused.
    QVERIFY(InvoiceDialog::mailtoUrl(QStringLiteral("a@b.de?cc=x@y.de"), QString(), QString()).isEmpty());
    // A refused address gives an empty URL. Here the line break would start a header line of its
    // own.
    QVERIFY(InvoiceDialog::mailtoUrl(QStringLiteral("a@b.de\r\nBcc: x@y.de"), QString(), QString()).isEmpty());
}

void TestInvoiceDialog::mailActionsWithoutAddress()
{
    // The braces matter: with round brackets this line would declare a function instead of
    // creating a fixture.
    InvoiceDialogFixture f{QString()};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    QString proposed;
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    PromptAnswers::attach(&dialog)->saveFile = [&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return path;
    };
    bool openedMailer = false;
    // The assignment also supplies the return value, so the opener would report success if it were
    // called.
    dialog.setMailOpener([&openedMailer](const QUrl &) { return openedMailer = true; });
    menuEntry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    menuEntry(dialog, QStringLiteral("PDF erstellen und Mail-Programm öffnen..."))->trigger();
    QVERIFY(!openedMailer);
    // One warning for each of the two entries.
    QCOMPARE(f.boxes.size(), 2);
    QCOMPARE(f.boxes.at(1), QStringLiteral("E-Mail|Gast hat keine E-Mail-Adresse hinterlegt."));
    QVERIFY(QFile(path).size() > 0); // the PDF was written before the warning
    // This entry proposes a name with a small "r", while "PDF erstellen..." proposes "Rechnung_"
    // with a capital; both end in the booking's id.
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/rechnung_%1.pdf").arg(f.booking.id));
}

// Goes through the actions that must not store an invoice: printing, PDF, moving items there and
// back, preview and cancel. The last check finds no invoice for the booking.
void TestInvoiceDialog::otherButtons()
{
    InvoiceDialogFixture f;
    QTemporaryDir dir;
    QString proposed;
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    PromptAnswers::attach(&dialog)->saveFile = [&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return dir.filePath(QStringLiteral("p.pdf"));
    };
    int printed = 0;
    // The counter shows that the print dialog was asked although nothing came of it, and the PDF
    // entry has to work after the cancelled print.
    PromptAnswers::attach(&dialog)->print = [&printed](QPrinter &, QWidget *) {
        ++printed;
        return false; // cancelled: nothing printed
    };
    menuEntry(dialog, QStringLiteral("Drucken..."))->trigger();
    menuEntry(dialog, QStringLiteral("PDF erstellen..."))->trigger();
    QCOMPARE(printed, 1);
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Rechnung_%1.pdf").arg(f.booking.id));
    QVERIFY(QFile(dir.filePath(QStringLiteral("p.pdf"))).size() > 0);

    // Mark all, move over and back.
    auto *open = dialog.findChild<QTableWidget *>(QStringLiteral("openItems"));
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->text() == QStringLiteral("✔ Alle Posten markieren"))
            box->click();
    }
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral(">>")), Qt::LeftButton);
    QCOMPARE(open->rowCount(), 0);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("<<")), Qt::LeftButton);
    // "<<" needs no mark set by the test here: the item just moved over goes back and can be
    // picked again.
    QCOMPARE(open->rowCount(), 1);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("selectedTotal"))->text(), QStringLiteral("0,00 €"));

    // The preview is the invoice document itself, not a message.
    const int boxesBefore = int(f.boxes.size());
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Vorschau")), Qt::LeftButton);
    // The click returns while the preview is still open, so it can be found as a child of the
    // dialog.
    auto *preview = dialog.findChild<InvoiceViewerDialog *>();
    QVERIFY(preview);
    QCOMPARE(int(f.boxes.size()), boxesBefore);
    const QString shown = preview->findChild<QTextEdit *>()->toPlainText();
    // Asked again after printing and the PDF: the draft shows the number that is next now, as a
    // draft does not use one up.
    const QString next = f.store.invoicing().nextInvoiceNumber(QDate::currentDate().year());
    QVERIFY2(shown.contains(QStringLiteral("%1 (Entwurf)").arg(next)), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("Summe (inkl. MwSt.):")));
    preview->close();
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(f.store.invoicing().invoicesForBooking(f.booking.id).isEmpty());
}

void TestInvoiceDialog::pdfMailedToServer()
{
    PDFTOOLS_REQUIRE("pdfinfo");
    PDFTOOLS_REQUIRE("pdftotext");
    QTemporaryDir dir;
    // Declared after the directory, so the server goes first and its files are removed after it.
    AiosmtpdServer server;
    QString error;
    QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")), {}, &error), qPrintable(error));
    InvoiceDialogFixture f;
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                   {"smtp_port", server.port()},
                                                   {"email_user", "hotel@example.org"},
                                                   {"email_tls", false}});
    // The company name is the signature expected at the end of the mail.
    f.store.setSettings(ModelData::SenderSettings, {{"company", "Pension Seeblick"}});
    const QString path = dir.filePath(QStringLiteral("rechnung.pdf"));
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    PromptAnswers::attach(&dialog)->saveFile = [&](QWidget *, const QString &, const QString &,
                                                   const QString &) { return path; };
    dialog.setMailOpener([](const QUrl &) { return true; });
    // The mail program sends on its own: nothing goes out from here.
    menuEntry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    // With a mail server set up, this entry sends the PDF itself. The single box in the next line
    // comes from it, as the entry before shows none.
    menuEntry(dialog, QStringLiteral("PDF erstellen und Mail-Programm öffnen..."))->trigger();
    QCOMPARE(f.boxes, QStringList{QStringLiteral("E-Mail|Rechnung per E-Mail gesendet.")});

    QCOMPARE(PdfTools::info(path, QStringLiteral("Pages")), QStringLiteral("1"));
    // No paper size is set in this test, so the page has to come out as A4.
    QVERIFY2(PdfTools::info(path, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
             qPrintable(PdfTools::info(path, QStringLiteral("Page size"))));
    const QString text = PdfTools::text(path).simplified();
    QVERIFY(text.contains(QStringLiteral("für Ihren Aufenthalt erlauben wir uns")));
    // The mailed PDF is the whole invoice: number, positions and total.
    QVERIFY2(text.contains(QStringLiteral("(Entwurf)")), qPrintable(text));
    // Two nights at 100,00 €, without a deduction because there was no down payment.
    QVERIFY(text.contains(QStringLiteral("Summe (inkl. MwSt.): 200,00")));

    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).value("recipients").toArray(), QJsonArray{QStringLiteral("anna@example.org")});
    const QJsonObject parsed = AiosmtpdServer::parse(messages.at(0).value("file").toString());
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Rechnung für Buchung #%1").arg(f.booking.id));
    // The parser lists breaches of the mail format here, so an empty list means it found none.
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());
    const QJsonArray parts = parsed.value("parts").toArray();
    // One part for the text and one for the PDF. The count is checked before both are read by
    // index.
    QCOMPARE(parts.size(), 2);
    // Greeted first name first and signed by the house.
    QCOMPARE(parts.at(0)["text"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
             QStringLiteral("Sehr geehrte/r Anna Berg,\n\nanbei finden Sie die Rechnung für Ihre Buchung #%1.\n\n"
                            "Mit freundlichen Grüßen\nPension Seeblick")
                 .arg(f.booking.id));
    QCOMPARE(parts.at(1)["content_type"].toString(), QStringLiteral("application/pdf"));
    QCOMPARE(parts.at(1)["filename"].toString(), QStringLiteral("rechnung.pdf"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Equal hashes show that the attachment is byte for byte the file written to `path`, so
    // encoding it for the mail changed nothing.
    QCOMPARE(parts.at(1)["sha256"].toString(),
             QString::fromLatin1(QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex()));
}

// Saving and handing over to the mail program both have to ask, so the same steps run for either
// entry.
void TestInvoiceDialog::withoutBankDetailsAsksFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("save") << QStringLiteral("Nur Speichern");
    QTest::newRow("mail program") << QStringLiteral("Im Mail-Programm öffnen...");
}

void TestInvoiceDialog::withoutBankDetailsAsksFirst()
{
    QFETCH(QString, action);
    // The answer is kept outside the dialog and would carry over from a test that ran before.
    BankDetailsCheck::forgetAnswer();
    InvoiceDialogFixture f;
    // Overrides the account the fixture has set up; the empty text counts as no bank details.
    f.store.setSettings(ModelData::InvoiceSettings, {{QStringLiteral("bank_details"), QString()}});
    // Opens a new dialog for each run, so an answer that is remembered cannot come from the dialog
    // itself. `done` goes up when an invoice is saved or the mail link is opened, which lets one
    // counter serve both rows.
    const auto run = [&](QMessageBox::StandardButton answer, int *done) {
        InvoiceDialog dialog(&f.store, f.booking);
        PromptAnswers *answers = f.answer(dialog);
        // Replaces the fixture's handler and keeps titles without texts. A box that offers Ok
        // alone gets Ok, and a real question gets the answer under test.
        answers->message = [&](const MessagePrompt::Request &request) {
            f.boxes << request.title;
            return request.buttons == QMessageBox::Ok ? QMessageBox::Ok : answer;
        };
        dialog.setMailOpener([done](const QUrl &) {
            ++*done;
            return true;
        });
        auto *intro = dialog.findChild<QTextEdit *>();
        intro->setPlainText(QStringLiteral("Vielen Dank für Ihren Besuch."));
        connect(&dialog, &InvoiceDialog::invoiceSaved, &dialog, [done] { ++*done; });
        menuEntry(dialog, action)->trigger();
        // Nothing entered is lost to a "Nein".
        if (dialog.result() != QDialog::Accepted)
            QCOMPARE(intro->toPlainText(), QStringLiteral("Vielen Dank für Ihren Besuch."));
    };
    int done = 0;
    run(QMessageBox::No, &done);
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Keine Bankverbindung")});
    // After "Nein" neither a save nor a link may have happened.
    QCOMPARE(done, 0);
    QVERIFY(f.store.invoicing().invoicesForBooking(f.booking.id).isEmpty());

    f.boxes.clear();
    run(QMessageBox::Yes, &done);
    // value(0) looks at the first box alone, because saving adds its own message after the
    // question.
    QCOMPARE(f.boxes.value(0), QStringLiteral("Keine Bankverbindung"));
    QCOMPARE(done, 1);
    // Once gone on, the run does not ask again (a new invoice for the
    // booking: the first is taken back).
    for (const Invoice &invoice : f.store.invoicing().invoicesForBooking(f.booking.id))
        QVERIFY(f.store.invoicing().deleteInvoice(invoice.id));
    f.boxes.clear();
    // Would answer "Nein" if asked. The action goes through all the same and raises `done` to 2,
    // so the question was not put again.
    run(QMessageBox::No, &done);
    QVERIFY(!f.boxes.contains(QStringLiteral("Keine Bankverbindung")));
    QCOMPARE(done, 2);
    // Clears the "Ja" given above, so that tests running later are asked afresh.
    BankDetailsCheck::forgetAnswer();
}

void TestInvoiceDialog::paidBoxShowsTheAccount_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("shownPaid");
    QTest::newRow("paid on its booking") << false << true;
    QTest::newRow("cancelled") << true << false;
}

// The box shows what the account says; saving the form unchanged keeps the
// stored paid state, so a cancelled invoice is never stored as paid by it
// and money taken at the booking is not put on the invoice a second time.
void TestInvoiceDialog::paidBoxShowsTheAccount()
{
    QFETCH(bool, cancelled);
    QFETCH(bool, shownPaid);
    InvoiceDialogFixture f;
    // The money is recorded at the booking and not at the invoice. It covers the invoice in full,
    // 200,00 € against 200,00 €.
    Payment payment;
    payment.booking_id = f.booking.id;
    payment.payment_date = QDateTime(QDate(2024, 7, 3), QTime(10, 0));
    payment.setAmount(200.0);
    QVERIFY(f.store.records().addPayment(payment) > 0);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("7/2024");
    invoice.booking_id = f.booking.id;
    invoice.issue_date = QDateTime(QDate(2024, 7, 3), QTime(9, 0));
    invoice.positions = {InvoicePosition(QStringLiteral("Unterkunft 2 Nächte"), 200.0, 7.0, 2.0)};
    invoice.setTotalAmount(200.0);
    // A valid storno_date is what makes the invoice a cancelled one.
    if (cancelled)
        invoice.storno_date = QDateTime(QDate(2024, 7, 4), QTime(9, 0));
    const int id = f.store.invoicing().addInvoice(invoice);
    Invoice stored = *f.store.invoicing().invoiceById(id);
    // The dialog gets a pointer to `stored` and may change it, so the values to compare with are
    // kept in a copy of their own.
    const Invoice before = stored;

    InvoiceDialog dialog(&f.store, f.booking, nullptr, &stored);
    f.answer(dialog);
    auto *paid = dialog.findChild<QCheckBox *>(QStringLiteral("paid"));
    QVERIFY(paid);
    QCOMPARE(paid->isChecked(), shownPaid);
    // On a cancelled invoice the box is off and locked, so it cannot be marked as paid by hand.
    QCOMPARE(paid->isEnabled(), !cancelled);
    menuEntry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    // Fetched again after saving, so the checks see what the store holds and not the dialog's
    // copy.
    const Invoice *after = f.store.invoicing().invoiceById(id);
    QCOMPARE(after->is_paid, before.is_paid);
    QCOMPARE(after->paid_amount, before.paid_amount);
    QCOMPARE(after->storno_date.isValid(), cancelled);
    // The booking's payment must not turn up on the invoice too, or the same 200,00 € would count
    // twice.
    QVERIFY(after->payments.isEmpty());
    // The account works out the paid state from the booking's payment, although the save left the
    // is_paid field as it was.
    QCOMPARE(f.store.invoicing().account(id).isPaid(), shownPaid);
}

void TestInvoiceDialog::typedTextsAreStoredAndPrinted()
{
    PDFTOOLS_REQUIRE("pdftotext");
    InvoiceDialogFixture f;
    // Stays 0 until the signal arrives, so a save that fails leads to a lookup with id 0 and the
    // check after the block catches it.
    int id = 0;
    {
        InvoiceDialog dialog(&f.store, f.booking);
        f.answer(dialog);
        connect(&dialog, &InvoiceDialog::invoiceSaved, this, [&id](const Invoice &invoice) { id = invoice.id; });
        dialog.findChild<QLineEdit *>(QStringLiteral("salutation"))->setText(QStringLiteral("Liebe Anna,"));
        dialog.findChild<QTextEdit *>(QStringLiteral("closingText"))
            ->setPlainText(QStringLiteral("Auf ein Wiedersehen im Herbst.\n\nIhre Familie Lind"));
        // Calls the save directly and not through the menu. Nothing was picked, so the stay is
        // billed as a whole, and its 200,00 appears in the pages below.
        dialog.saveInvoice();
    }
    const Invoice *stored = f.store.invoicing().invoiceById(id);
    QVERIFY(stored);
    QCOMPARE(stored->salutation, QStringLiteral("Liebe Anna,"));
    QCOMPARE(stored->closing_text, QStringLiteral("Auf ein Wiedersehen im Herbst.\n\nIhre Familie Lind"));

    // Opened again, the window shows them.
    Invoice copy = *stored;
    {
        // Gets a copy, as the dialog takes a pointer it can write through and the stored invoice
        // is const. No prompt answers are attached because no action is triggered.
        InvoiceDialog edit(&f.store, f.booking, nullptr, &copy);
        QCOMPARE(edit.findChild<QLineEdit *>(QStringLiteral("salutation"))->text(), stored->salutation);
        QCOMPARE(edit.findChild<QTextEdit *>(QStringLiteral("closingText"))->toPlainText(), stored->closing_text);
    }

    // The viewer's page and the page of "Offene Rechnungen" and the REST
    // PDF print them both.
    QTemporaryDir dir;
    // Both pages are made from the id, so the texts have to come out of the store and not out of a
    // dialog that is still open.
    const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("viewer"), InvoiceDocumentHtml::generate(InvoiceDocumentHtml::load(&f.store, id))},
        {QStringLiteral("stored page"), DocumentTemplateEngine(&f.store).invoicePage(id, false)},
    };
    // The name serves as file name and as label in failure messages, so a failed check tells which
    // of the two pages is wrong.
    for (const auto &[name, html] : pages) {
        const QString path = dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        QVERIFY2(DocumentPrinter(&f.store).writePdf(html, path, &error), qPrintable(error));
        const QString text = PdfTools::text(path).simplified();
        QVERIFY2(text.contains(QStringLiteral("Liebe Anna,")), qPrintable(name + QLatin1Char(':') + text));
        // The blank line between the two paragraphs has become a single blank through
        // simplified().
        QVERIFY2(text.contains(QStringLiteral("Auf ein Wiedersehen im Herbst. Ihre Familie Lind")), qPrintable(name));
        // Checks the order on the page: the salutation before the first amount, the closing text
        // after it. If the amount is missing, indexOf gives -1 and this check fails.
        QVERIFY2(text.indexOf(QStringLiteral("Liebe Anna,")) < text.indexOf(QStringLiteral("200,00")), qPrintable(name));
        QVERIFY2(text.indexOf(QStringLiteral("Auf ein Wiedersehen")) > text.indexOf(QStringLiteral("200,00")), qPrintable(name));
    }
}

void TestInvoiceDialog::noInvoiceWithoutRecipient()
{
    InvoiceDialogFixture f;
    Booking &b = *f.store.bookingService().bookingById(f.booking.id);
    // Takes the guest away in the store and, through the next line, in the fixture's copy, so
    // neither can supply a name for the invoice.
    b.guest_id = 0;
    f.booking = b;
    InvoiceDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QSignalSpy saved(&dialog, &InvoiceDialog::invoiceSaved);
    dialog.saveInvoice();
    QCOMPARE(saved.size(), 0);
    // Counts the invoices of the whole store, not just those of this booking.
    QCOMPARE(f.store.invoiceCount(), 0);
    QCOMPARE(f.boxes.size(), 1);
    // Compares the title and the first sentence; the wording that follows in the box is left open.
    QVERIFY2(f.boxes.first().startsWith(QStringLiteral("Rechnung|Die Rechnung hat keinen Empfänger.")),
             qPrintable(f.boxes.first()));
}

// As the class with Q_OBJECT sits in this source file, its moc output has to be included after the
// class definition.
QUELMONT_TEST_MAIN(TestInvoiceDialog)
#include "TestInvoiceDialog.moc"
