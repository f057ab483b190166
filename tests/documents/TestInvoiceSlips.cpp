/*
 * Builds one Swiss guest house per data row, brings its invoice into a given payment state, prints
 * it to PDF and reads the page back. The same states run along two roads, the viewer's HTML and
 * the template engine's, against the same expected values, so a difference between the two fails a
 * row. Text from pdftotext shows what the page asks for, and the QR code decoded from page images
 * shows what the slip asks for. Both must match what remains of the 690,00 after payments, or ask
 * for nothing once the invoice is settled or cancelled.
 */
#include "documents/documentprinter.h"
#include "documents/documenttemplateengine.h"
#include "documents/invoicedocumenthtml.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include "lindenhof.h"
#include "pdftools.h"
#include "qrtools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A Swiss house with a booking and one invoice of 690,00 on it.
struct SwissHouse {
    DataStore store;
    // Set once by the constructor. Payments on the booking and the invoice both carry this id,
    // which is their only link to each other here.
    int bookingId = 0;

    SwissHouse()
    {
        QVariantMap sender = Lindenhof::sender();
        sender.insert(QStringLiteral("country"), QStringLiteral("CH"));
        // Written with dashes on purpose: the slip must carry the same account without separators,
        // as the test compares it with CH9300762011623852957.
        sender.insert(QStringLiteral("qr_iban"), QStringLiteral("CH93-0076-2011-6238-5295-7"));
        store.setSettings(ModelData::SenderSettings, sender);
        store.setSettings(ModelData::InvoiceSettings, {{"bank_details", "IBAN: CH93 0076 2011 6238 5295 7"}});
        Guest guest = Lindenhof::claraVogt();
        store.guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2026, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        // Three nights at 230,00 make the 690,00 that the invoice asks for.
        booking.setPricePerNight(230.0);
        booking.vat_rate = 3.8;
        bookingId = store.bookingService().addBooking(booking);
    }

    // Records a payment that names the booking but no invoice. With 189,00 paid this way, the
    // invoice has to ask for 690,00 - 189,00 = 501,00.
    void payOnBooking(double euros)
    {
        Payment payment;
        payment.booking_id = bookingId;
        payment.setAmount(euros);
        payment.payment_date = QDateTime(QDate(2026, 2, 20), QTime(12, 0));
        store.records().addPayment(payment);
    }

    // An empty currency is stored as it is; the rows that pass one expect € on the page and EUR in
    // the slip.
    int invoice(const QString &currency)
    {
        Invoice invoice;
        invoice.booking_id = bookingId;
        invoice.invoice_number = QStringLiteral("RE-2026-0007");
        invoice.currency_code = currency;
        invoice.issue_date = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
        invoice.due_date = QDateTime(QDate(2026, 3, 18), QTime(0, 0));
        invoice.positions = {InvoicePosition(QStringLiteral("Doppelzimmer"), 690.0, 3.8, 3.0)};
        invoice.setTotalAmount(690.0);
        return store.invoicing().addInvoice(invoice);
    }

    // Settles the invoice by its flag and date alone, with no payment entry, so the open amount
    // cannot be worked out from payments. The last check makes sure that the account counts as
    // paid in just this state. The method returns void because QVERIFY leaves it with a plain
    // return on failure.
    void markPaidWithoutAmount(int id)
    {
        Invoice invoice = *store.invoicing().invoiceById(id);
        invoice.is_paid = true;
        invoice.paid_date = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        QVERIFY(store.invoicing().updateInvoice(invoice));
        QVERIFY(invoice.payments.isEmpty() && store.invoicing().account(id).isPaid());
    }

    // Cancels by setting the storno date on a copy and writing that back. Payments made earlier
    // are not removed here.
    void cancel(int id)
    {
        Invoice invoice = *store.invoicing().invoiceById(id);
        invoice.storno_date = QDateTime(QDate(2026, 3, 6), QTime(0, 0));
        QVERIFY(store.invoicing().updateInvoice(invoice));
    }

    // The page the road makes, printed as the house prints it.
    QString pdf(const QString &road, int id, const QString &dir)
    {
        QString html;
        // Any road other than "viewer" takes the template engine, so a misspelt name in a data row
        // would test that one.
        if (road == QLatin1String("viewer")) {
            InvoiceDocumentHtml::Records records = InvoiceDocumentHtml::load(&store, id);
            records.dark = false;
            html = InvoiceDocumentHtml::generate(records);
        } else {
            html = DocumentTemplateEngine(&store).invoicePage(id, true);
        }
        const QString path = dir + QStringLiteral("/rechnung.pdf");
        QString error;
        // A failed write is only logged, and the path is returned either way.
        if (!DocumentPrinter(&store).writePdf(html, path, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }
};

// The payment text of the one QR code on any page, as zbar reads it; null
// when no page carries one.
QByteArray slipPayload(const QString &pdf, const QString &dir)
{
    // Writes one PNG per page, named from the prefix "page", into the same directory as the PDF.
    // The directory must be fresh for each document, since the loop would also read page images
    // left from an earlier one.
    PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), pdf,
                               dir + QStringLiteral("/page")});
    for (const QString &page : QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        const QByteArray decoded = QrTools::decodeFile(dir + QLatin1Char('/') + page);
        if (!decoded.isNull())
            return decoded;
    }
    // A default QByteArray is null, which is what the caller tests for when it expects no slip.
    return QByteArray();
}

} // namespace

// Whether an invoice's page carries the Swiss QR-bill and for how much,
// and what its payment request asks for, read back from the printed PDF
// by poppler and zbar: the viewer's page (printed and mailed) and the
// template engine's page (export, REST) agree with the invoice's account.
class TestInvoiceSlips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void slipAndRequestFollowTheAccount_data();
    void slipAndRequestFollowTheAccount();
};

void TestInvoiceSlips::initTestCase()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdftoppm");
    QRTOOLS_REQUIRE();
}

void TestInvoiceSlips::slipAndRequestFollowTheAccount_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<double>("onBooking"); // paid on the booking before the invoice
    QTest::addColumn<double>("onInvoice"); // an entry on the invoice
    QTest::addColumn<QString>("then");     // "", "marked paid", "cancelled"
    QTest::addColumn<QString>("amount");   // the slip's amount; empty: no slip
    QTest::addColumn<QString>("request");  // what the page asks; empty: nothing

    const QString paid = QStringLiteral("Der Rechnungsbetrag ist vollständig bezahlt.");
    // Each state is listed once and added for both roads, giving 16 rows.
    for (const char *road : {"viewer", "template"}) {
        // The return type is spelled out because a deduced one would drop the reference, and
        // QTestData cannot be copied.
        const auto row = [road](const char *name) -> QTestData & { return QTest::addRow("%s: %s", road, name); };
        row("open") << road << "" << 0.0 << 0.0 << "" << "690.00"
                    << "Bitte überweisen Sie den Rechnungsbetrag von 690,00 € auf das unten angegebene Konto";
        row("partly paid") << road << "" << 0.0 << 200.0 << "" << "490.00"
                           << "Bitte überweisen Sie den offenen Betrag von 490,00 € auf das unten angegebene Konto";
        row("prepaid on the booking") << road << "" << 189.0 << 0.0 << "" << "501.00"
                                      << "Bitte überweisen Sie den offenen Betrag von 501,00 €";
        row("paid in full on the booking") << road << "" << 690.0 << 0.0 << "" << "" << paid;
        row("marked paid without an amount") << road << "" << 0.0 << 0.0 << "marked paid" << "" << paid;
        row("cancelled") << road << "" << 0.0 << 0.0 << "cancelled" << "" << "";
        row("cancelled after a partial payment") << road << "" << 0.0 << 200.0 << "cancelled" << "" << "";
        // The page writes the currency as "Fr." while the slip must carry the code CHF.
        row("Swiss francs, prepaid on the booking") << road << "CHF" << 189.0 << 0.0 << "" << "501.00"
                                                    << "Bitte überweisen Sie den offenen Betrag von 501,00 Fr.";
    }
}

void TestInvoiceSlips::slipAndRequestFollowTheAccount()
{
    QFETCH(QString, road);
    QFETCH(QString, currency);
    QFETCH(double, onBooking);
    QFETCH(double, onInvoice);
    QFETCH(QString, then);
    QFETCH(QString, amount);
    QFETCH(QString, request);

    SwissHouse house;
    // The booking payment has to come before the invoice, as in a real prepayment; a payment on
    // the invoice or a change of its state needs the id and comes after.
    if (onBooking > 0.0)
        house.payOnBooking(onBooking);
    const int id = house.invoice(currency);
    if (onInvoice > 0.0)
        QVERIFY(house.store.invoicing().addInvoicePayment(id, onInvoice, QDate(2026, 3, 5)));
    if (then == QLatin1String("marked paid"))
        house.markPaidWithoutAmount(id);
    else if (then == QLatin1String("cancelled"))
        house.cancel(id);

    QTemporaryDir dir;
    const QString pdf = house.pdf(road, id, dir.path());
    // Joins wrapped lines with single spaces, so that a request sentence matches wherever the page
    // breaks it.
    const QString text = PdfTools::text(pdf).simplified();
    // Proves that the invoice was printed and read at all; without it, the checks for absent text
    // below would pass on an empty page.
    QVERIFY2(text.contains(QStringLiteral("Doppelzimmer")), qPrintable(text));
    if (!request.isEmpty())
        QVERIFY2(text.contains(request), qPrintable(text));
    // Covers the paid rows and the cancelled ones: neither may ask for a transfer.
    if (!request.startsWith(QLatin1String("Bitte")))
        QVERIFY2(!text.contains(QStringLiteral("Bitte überweisen")), qPrintable(text));
    // A cancelled invoice must not claim to be paid either, even after a partial payment.
    if (then == QLatin1String("cancelled"))
        QVERIFY2(!text.contains(QStringLiteral("vollständig bezahlt")), qPrintable(text));

    const QByteArray payload = slipPayload(pdf, dir.path());
    if (amount.isEmpty()) {
        QVERIFY2(payload.isNull(), payload.constData());
        return;
    }
    // Empty parts are kept, because blank fields hold their place in the payload; dropping them
    // would shift the fixed positions read below. Counting from 0, the account is at 3, the amount
    // at 18 and the currency at 19.
    const QStringList lines = QString::fromUtf8(payload).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(3), QStringLiteral("CH9300762011623852957"));
    QCOMPARE(lines.at(18), amount);
    QCOMPARE(lines.at(19), currency.isEmpty() ? QStringLiteral("EUR") : currency);
}

QUELMONT_TEST_MAIN(TestInvoiceSlips)
#include "TestInvoiceSlips.moc"
