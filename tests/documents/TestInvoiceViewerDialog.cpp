/*
 * Opens the invoice viewer on a small data store, clicks its buttons as a user would, and checks
 * the labels, message boxes, exported PDF and delivered mail that result. Every test builds a
 * Fixture, which stores one guest, booking and invoice and takes over the message prompt, so that
 * boxes are recorded and answered without a user. The print, save and payments steps are replaced
 * through static setters that outlive a single dialog, so the test that sets them also clears
 * them. The mail test starts a local SMTP server first, because the settings need its port.
 */
#include "ui/dialogprompts.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "ui/iconfont.h"
#include "ui/messageprompt.h"

#include "pdftools.h"
#include "smtpservers.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// The prompt handler captures this object's address, so a Fixture must stay where it was built.
// One handler is set at a time: two fixtures alive together would share the later one's list, and
// the first to go would clear it.
struct Fixture {
    DataStore store;
    int invoiceId = 0;
    QStringList boxes; // "title|text"
    // Taken from the front, one for each prompt. A test lists only the answers that matter, since
    // an empty list answers Ok.
    QList<QMessageBox::StandardButton> answers;

    explicit Fixture(const QString &email = QStringLiteral("anna@example.org"))
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        guest.email = email;
        // Guest, booking and invoice are stored in this order because each later record carries
        // the id of the one before.
        store.guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        // Two nights, 1 to 3 March, at 100.00 make the 200.00 that the invoice carries as its
        // total.
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        Invoice invoice;
        invoice.booking_id = store.bookingService().addBooking(booking);
        invoice.invoice_number = QStringLiteral("7/2025");
        invoice.issue_date = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        invoice.setTotalAmount(200.0);
        invoiceId = store.invoicing().addInvoice(invoice);
        MessagePrompt::setHandler([this](const MessagePrompt::Request &request) {
            boxes << request.title + QLatin1Char('|') + request.text;
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
    }
    // The handler points into this object, so it has to be cleared before the members are gone.
    ~Fixture() { MessagePrompt::setHandler({}); }
};

// Finds a button by its exact visible text, searching nested children too. Callers use the result
// unchecked, so the text must match the label to the letter, including the single ellipsis
// character in "Zahlungen…".
QPushButton *button(QDialog &dialog, const QString &text)
{
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Taken before and after a send, the two lists must be equal. Comparing with a snapshot, not with
// an empty list, keeps folders that were already there from disturbing the test.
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
};

// An id that is not in the store still gives a usable window: general title, a notice in place of
// the document, an empty status line, and buttons that raise no message.
void TestInvoiceViewerDialog::unknownInvoice()
{
    Fixture f;
    InvoiceViewerDialog viewer(&f.store, 4711);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Rechnung anzeigen"));
    QVERIFY(viewer.html().isEmpty());
    QCOMPARE(viewer.findChild<QTextEdit *>()->toPlainText(), QStringLiteral("Rechnung konnte nicht geladen werden."));
    QVERIFY(viewer.findChild<QLabel *>()->text().isEmpty());
    for (const QString &text : {QStringLiteral("Drucken"), QStringLiteral("PDF Export"), QStringLiteral("E-Mail senden"),
                                QStringLiteral("Zahlungen…")})
        button(viewer, text)->click();
    QVERIFY(f.boxes.isEmpty());
}

void TestInvoiceViewerDialog::statusAndButtons()
{
    Fixture f;
    InvoiceViewerDialog viewer(&f.store, f.invoiceId);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Rechnung 7/2025"));
    // The same label pointer is read again after the payment, so the viewer has to update this
    // label and not put a new one in its place.
    auto *status = viewer.findChild<QLabel *>();
    QCOMPARE(status->text(), QStringLiteral("<b>Status:</b> <span style='color: #f44336;'>") + IconFont::html(IconFont::Icon::Warning)
                                 + QStringLiteral("  Offen</span>"));
    QVERIFY(viewer.findChild<QTextEdit *>()->toPlainText().contains(QStringLiteral("Summe (inkl. Mwst.):")));

    int printed = 0;
    // Counts the requests and answers false, so this part shows only that one click asks once.
    DialogPrompts::setPrintAsker([&printed](QPrinter &, QWidget *) {
        ++printed;
        return false;
    });
    QTemporaryDir dir;
    QString proposed;
    // Keeps the path the viewer proposes but answers with one in the temporary folder. The export
    // therefore writes there, and the PDF can be read back below.
    DialogPrompts::setSaveFileAsker([&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return dir.filePath(QStringLiteral("r.pdf"));
    });
    button(viewer, QStringLiteral("Drucken"))->click();
    button(viewer, QStringLiteral("PDF Export"))->click();
    // Both replacements capture local variables by reference and must not outlast this function.
    DialogPrompts::setPrintAsker({});
    DialogPrompts::setSaveFileAsker({});
    QCOMPARE(printed, 1);
    // The number's slash does not make a folder of the proposed name.
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Rechnung_7_2025.pdf"));
    QVERIFY(PdfTools::installed("pdftotext"));
    QVERIFY(PdfTools::text(dir.filePath(QStringLiteral("r.pdf"))).contains(QStringLiteral("Rechnungsnummer: 7/2025")));

    // Paid meanwhile: the status line follows after the payments step.
    // "Zahlungen…" opens the installed payments window for this invoice;
    // the invoice is paid meanwhile.
    int paymentsOf = 0;
    // Stands in for the payments window and marks the invoice paid while the viewer waits. A
    // failed QVERIFY in here leaves only the lambda; the test is marked as failed but runs on to
    // the comparisons below.
    InvoiceViewerDialog::setPaymentsOpener([&](DataStore *store, int invoiceId, QWidget *parent) {
        paymentsOf = invoiceId;
        QVERIFY(parent == &viewer);
        QVERIFY(store->invoicing().markInvoicePaid(invoiceId, QDate(2025, 3, 10), 0));
    });
    button(viewer, QStringLiteral("Zahlungen…"))->click();
    InvoiceViewerDialog::setPaymentsOpener({});
    QCOMPARE(paymentsOf, f.invoiceId);
    QCOMPARE(status->text(), QStringLiteral("<b>Status:</b> <span style='color: #81c784;'>") + IconFont::html(IconFont::Icon::Check)
                                 + QStringLiteral("  Bezahlt am: 10.03.2025</span>"));
    // A dialog's result starts as Rejected, so Accepted shows that the button really closed it
    // through accept.
    button(viewer, QStringLiteral("Schließen"))->click();
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

void TestInvoiceViewerDialog::mailChecks()
{
    {
        // The inner block ends this fixture, and with it the handler, before the second fixture
        // sets its own.
        Fixture f;
        // A server without a user name does not count as configured, so the viewer stops before it
        // looks at the guest's address.
        f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"}});
        InvoiceViewerDialog viewer(&f.store, f.invoiceId);
        button(viewer, QStringLiteral("E-Mail senden"))->click();
        QCOMPARE(f.boxes, QStringList{QStringLiteral("SMTP nicht konfiguriert|Bitte konfigurieren Sie zuerst die "
                                                     "E-Mail-Einstellungen unter Einstellungen > E-Mail.")});
    }
    // Braces are needed: with round brackets, this line would declare a function. The null string
    // leaves the guest without an address.
    Fixture f{QString()};
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"}, {"email_user", "hotel@example.org"}});
    InvoiceViewerDialog viewer(&f.store, f.invoiceId);
    button(viewer, QStringLiteral("E-Mail senden"))->click();
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Keine E-Mail-Adresse|Der Gast hat keine E-Mail-Adresse hinterlegt.")});
}

void TestInvoiceViewerDialog::mailReachesServer()
{
    // Declared before the server so that it is destroyed after it.
    QTemporaryDir dir;
    AiosmtpdServer server;
    QString error;
    QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")), {QStringLiteral("--reject-rcpt"), QStringLiteral("nobody@example.org")},
                          &error),
             qPrintable(error));
    Fixture f;
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                   {"smtp_port", server.port()},
                                                   {"email_user", "hotel@example.org"},
                                                   {"email_tls", false}});
    f.store.setSettings(ModelData::SenderSettings, {{"company", "Zur Linde"}});
    const QStringList before = mailFolders();
    InvoiceViewerDialog viewer(&f.store, f.invoiceId);

    // Declined: nothing sent, nothing left behind.
    f.answers = {QMessageBox::No};
    button(viewer, QStringLiteral("E-Mail senden"))->click();
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Rechnung per E-Mail senden|Rechnung 7/2025 an anna@example.org senden?")});
    QCOMPARE(mailFolders(), before);

    f.boxes.clear();
    // Yes goes to the question; the success box that follows finds the list empty and gets Ok.
    f.answers = {QMessageBox::Yes};
    button(viewer, QStringLiteral("E-Mail senden"))->click();
    QCOMPARE(f.boxes.last(), QStringLiteral("Erfolg|Rechnung wurde erfolgreich an anna@example.org gesendet."));
    QCOMPARE(mailFolders(), before);
    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    // One message in all: the declined attempt never reached the server.
    QCOMPARE(messages.size(), 1);
    const QJsonObject parsed = AiosmtpdServer::parse(messages.at(0).value("file").toString());
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Ihre Rechnung 7/2025"));
    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0)["text"].toString(), QStringLiteral("Sehr geehrte(r) Anna Berg,\n\nanbei finden Sie Ihre "
                                                            "Rechnung.\n\nMit freundlichen Grüßen\nZur Linde\n"));
    QCOMPARE(parts.at(1)["content_type"].toString(), QStringLiteral("application/pdf"));
    // The slash of 7/2025 becomes an underscore. The digits behind it differ between runs, so only
    // their number is checked, as in Rechnung_7_2025_20250303_101500.pdf.
    QVERIFY2(QRegularExpression(QStringLiteral("^Rechnung_7_2025_\\d{8}_\\d{6}\\.pdf$"))
                 .match(parts.at(1)["filename"].toString()).hasMatch(),
             qPrintable(parts.at(1)["filename"].toString()));

    // A refused recipient: the client's reason, and the file is gone too.
    Guest guest = *f.store.guestService().guestById(f.store.bookings().first().guest_id);
    guest.email = QStringLiteral("nobody@example.org");
    QVERIFY(f.store.guestService().updateGuest(guest));
    // A new viewer is opened after the change, so it does not matter whether the first one had
    // already read the old address.
    InvoiceViewerDialog refused(&f.store, f.invoiceId);
    f.boxes.clear();
    f.answers = {QMessageBox::Yes};
    button(refused, QStringLiteral("E-Mail senden"))->click();
    // Only the beginning is compared, because the reason after the line break comes from the mail
    // client.
    QVERIFY2(f.boxes.last().startsWith(QStringLiteral("Fehler beim Senden|E-Mail konnte nicht gesendet werden:\n")),
             qPrintable(f.boxes.last()));
    QCOMPARE(mailFolders(), before);
}

QTEST_MAIN(TestInvoiceViewerDialog)
#include "TestInvoiceViewerDialog.moc"
