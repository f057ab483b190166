/*
 * Checks out a priced stay, prints its invoice to PDF and reads the result back with outside
 * tools. CheckedOutStay fills a DataStore in its constructor and keeps the id of the invoice
 * created from it; its pdf() loads that invoice, turns it into HTML and writes the file. The test
 * then compares the extracted text with the expected rows and looks for a QR code on an image of
 * the last page. It runs once for a German house in euros, where no code may appear, and once for
 * a Swiss one in francs, where the code must carry the total.
 */
#include "documents/documentprinter.h"
#include "documents/invoicedocumenthtml.h"
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "lindenhof.h"
#include "pdftools.h"
#include "qrtools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A German or a Swiss house; the booking of 5 nights at 249,90 (7 %),
// ten breakfasts at 14,50 and five days of parking at 9,00 (19 %) is
// priced in the house's currency and checked out.
struct CheckedOutStay {
    DataStore store;
    // Stays 0 when wanted() declines the booking, which the test detects before it prints
    // anything.
    int invoiceId = 0;

    // The order matters: settings, room and guest come first, then the booking that refers to
    // them, then the services that need the booking's id. The invoice is created last so that it
    // can take in all of them.
    CheckedOutStay(bool swiss, const QString &currency)
    {
        QVariantMap sender = Lindenhof::sender();
        if (swiss) {
            sender.insert(QStringLiteral("country"), QStringLiteral("CH"));
            sender.insert(QStringLiteral("qr_iban"), QStringLiteral("CH93 0076 2011 6238 5295 7"));
        }
        store.setSettings(ModelData::SenderSettings, sender);
        store.setSettings(ModelData::CurrencySettings, {{"currency", currency}});
        store.setSettings(ModelData::InvoiceSettings,
                          {{"auto_invoice_checkout", true},
                           {"bank_details", "Sparkasse Freiburg\nIBAN: DE89 3704 0044 0532 0130 00"}});
        Room room;
        room.name = QStringLiteral("Zimmer 101");
        const int roomId = store.reference().addRoom(room);
        Guest guest = Lindenhof::claraVogt();
        store.guestService().addGuest(guest);
        // The third argument is the number of nights here: 14 December plus 5 gives the departure
        // on 19 December that the printed line shows.
        Booking booking = Fixtures::stay(roomId, QDate(2026, 12, 14), 5, BookingStatus::CheckedOut);
        booking.guest_id = guest.id;
        booking.setPricePerNight(249.90);
        booking.vat_rate = 7.0;
        booking.currency_code = currency;
        const int bookingId = store.bookingService().addBooking(booking);
        // The descriptions are plain UTF-8 literals in the tuples, so they go through fromUtf8 to
        // keep the umlaut in "Frühstück".
        for (const auto &[description, quantity, price] :
             {std::tuple{"Frühstück", 10, 14.50}, std::tuple{"Parkplatz", 5, 9.00}}) {
            Service s;
            s.booking_id = bookingId;
            s.description = QString::fromUtf8(description);
            s.quantity = quantity;
            s.setUnitPrice(price);
            s.vat_rate = 19.0;
            store.records().addService(s);
        }
        if (CheckOutInvoice::wanted(store, bookingId))
            invoiceId = CheckOutInvoice::create(store, bookingId);
    }

    // Returns the path even when writing fails and only logs the reason; the failure then surfaces
    // in the caller's checks on the text. The dark flag has to be cleared between loading and
    // generating, as generate() works from these records.
    QString pdf(const QString &path)
    {
        InvoiceDocumentHtml::Records records = InvoiceDocumentHtml::load(&store, invoiceId);
        records.dark = false;
        QString error;
        if (!DocumentPrinter(&store).writePdf(InvoiceDocumentHtml::generate(records), path, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }
};

} // namespace

// The check-out invoice as it is printed: each line with its quantity and
// unit price, in the booking's currency, the Swiss QR-bill in it too.
class TestCheckOutInvoicePrint : public QObject
{
    Q_OBJECT

private slots:
    void printedInTheBookingsCurrency_data();
    void printedInTheBookingsCurrency();
};

void TestCheckOutInvoicePrint::printedInTheBookingsCurrency_data()
{
    QTest::addColumn<bool>("swiss");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("symbol");
    // The other currency's symbol, which must not occur anywhere in the text, so a single amount
    // printed in the wrong currency fails the row.
    QTest::addColumn<QString>("absent");
    QTest::newRow("German house, euros") << false << "EUR" << "€" << "Fr.";
    QTest::newRow("Swiss house, francs") << true << "CHF" << "Fr." << "€";
}

void TestCheckOutInvoicePrint::printedInTheBookingsCurrency()
{
    QFETCH(bool, swiss);
    QFETCH(QString, currency);
    QFETCH(QString, symbol);
    QFETCH(QString, absent);
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdftoppm");
    QRTOOLS_REQUIRE();

    CheckedOutStay stay(swiss, currency);
    QVERIFY(stay.invoiceId > 0);
    QTemporaryDir dir;
    const QString pdf = stay.pdf(dir.filePath(QStringLiteral("invoice.pdf")));
    // simplified() turns line breaks and runs of blanks into single blanks, so a table spread over
    // several lines can be matched as one string.
    const QString text = PdfTools::text(pdf).simplified();
    // Each row of the table: persons, quantity, unit price, rate, total.
    const QString rows = QStringLiteral("1 5 249,90 € 7% 1.249,50 € Frühstück 10 14,50 € 19 % 145,00 € "
                                        "Parkplatz 5 9,00 € 19 % 45,00 € Summe (inkl. MwSt.): 1.439,50 €")
                             .replace(QStringLiteral("€"), symbol);
    const QString stayLine = QStringLiteral("Zimmer 101 für 1 Person 14.12.2026 - 19.12.2026 Preis: 249,90 € pro Nacht")
                             .replace(QStringLiteral("€"), symbol);
    QVERIFY2(text.contains(rows), qPrintable(text));
    QVERIFY2(text.contains(stayLine), qPrintable(text));
    QVERIFY2(!text.contains(absent), qPrintable(text));

    const QByteArray ran = PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
                                                      pdf, dir.filePath(QStringLiteral("page"))});
    QVERIFY(!ran.isNull());
    // Sorting by name puts the pages in order, so the last entry is the final page, where the code
    // is expected.
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QVERIFY(!pages.isEmpty());
    const QByteArray decoded = QrTools::decodeFile(dir.filePath(pages.last()));
    if (!swiss) {
        QVERIFY(decoded.isNull());
        return;
    }
    QVERIFY(!decoded.isNull());
    const QStringList lines = QString::fromUtf8(decoded).split(QLatin1Char('\n'));
    // split() keeps empty parts, so unused fields still count and every field has a fixed
    // position. Counted from 0, the amount is at 18 and the currency at 19; the amount has a
    // decimal point here and no thousands separator, unlike the printed 1.439,50.
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(18), QStringLiteral("1439.50"));
    QCOMPARE(lines.at(19), QStringLiteral("CHF"));
}

QUELMONT_TEST_MAIN(TestCheckOutInvoicePrint)
#include "TestCheckOutInvoicePrint.moc"
