#include "documents/documentprinter.h"
#include "documents/invoicedocumenthtml.h"
#include "documents/invoicelinebuilder.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include "lindenhof.h"
#include "pdftools.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate Arrival(2025, 3, 1);
const QDate Departure(2025, 3, 4);

// A guest house with four lines of bank details, a guest with an address
// and a stay of three nights.
struct InvoiceHouse {
    DataStore store;
    int bookingId = 0;

    explicit InvoiceHouse(const QString &fontFamily = QStringLiteral("Arial"), bool swiss = false)
    {
        QVariantMap sender = Lindenhof::sender();
        if (swiss) {
            sender.insert(QStringLiteral("country"), QStringLiteral("CH"));
            sender.insert(QStringLiteral("qr_iban"), QStringLiteral("CH93 0076 2011 6238 5295 7"));
        }
        store.setSettings(ModelData::SenderSettings, sender);
        store.setSettings(ModelData::InvoiceSettings,
                          {{"bank_details", "Sparkasse Freiburg\nIBAN: DE89 3704 0044 0532 0130 00\n"
                                            "BIC: FRSPDE66XXX\nKontoinhaber: Hotel Lindenhof GmbH"}});
        store.setSettings(ModelData::PrintSettings, {{"font_family", fontFamily}});
        Guest guest = Lindenhof::claraVogt();
        store.guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(Arrival, QTime(15, 0));
        booking.end_date = QDateTime(Departure, QTime(10, 0));
        booking.setPricePerNight(89.0);
        booking.vat_rate = 7.0;
        bookingId = store.bookingService().addBooking(booking);
    }

    int invoice(const QList<InvoicePosition> &lines, double total, double paid, bool downPayment = false,
                const QString &notes = QString())
    {
        Invoice invoice;
        invoice.notes = notes;
        invoice.booking_id = bookingId;
        invoice.invoice_number = QStringLiteral("RE-2025-0042");
        invoice.issue_date = QDateTime(Departure, QTime(0, 0));
        invoice.due_date = QDateTime(QDate(2025, 3, 18), QTime(0, 0));
        invoice.positions = lines;
        invoice.is_down_payment = downPayment;
        invoice.setTotalAmount(total);
        const int id = store.invoicing().addInvoice(invoice);
        if (paid > 0.0)
            store.invoicing().addInvoicePayment(id, paid, QDate(2025, 3, 5), 0, QString());
        return id;
    }

    // The PDF as the invoice window exports it: the paper document through
    // the printer with the house's print settings.
    QString pdf(int invoiceId, const QString &path)
    {
        InvoiceDocumentHtml::Records records = InvoiceDocumentHtml::load(&store, invoiceId);
        records.dark = false;
        QString error;
        if (!DocumentPrinter(&store).writePdf(InvoiceDocumentHtml::generate(records), path, &error))
            qWarning("%s", qPrintable(error));
        return path;
    }
};

// Eight lines of a stay at two VAT rates, as the invoice window makes them:
// the room with its guests and nights, dated services, and single items.
QList<InvoicePosition> stayLines(int count)
{
    using InvoiceLineBuilder::makeLine;
    const QList<InvoicePosition> lines{
        makeLine(QStringLiteral("Doppelzimmer Linde"), 267.0, 7.0, 3.0, 89.0, 2, Arrival, Departure),
        makeLine(QStringLiteral("Frühstück"), 75.0, 19.0, 6.0, 12.5, 0, Arrival, Departure),
        makeLine(QStringLiteral("Parkplatz"), 24.0, 19.0, 3.0, 8.0, 0, Arrival, Departure),
        makeLine(QStringLiteral("Minibar"), 12.5, 19.0, 1.0),
        makeLine(QStringLiteral("Sauna"), 30.0, 19.0, 2.0, 15.0),
        makeLine(QStringLiteral("Hund"), 30.0, 7.0, 3.0, 10.0),
        makeLine(QStringLiteral("Getränke"), 18.4, 19.0, 1.0),
        makeLine(QStringLiteral("Später Check-out"), 20.0, 7.0, 1.0),
    };
    return lines.mid(0, count);
}

// Each page's text as pdftotext reads it, on one line.
QStringList pageTexts(const QString &pdf)
{
    QStringList pages;
    const int count = PdfTools::info(pdf, QStringLiteral("Pages")).toInt();
    for (int page = 1; page <= count; ++page) {
        QString text = PdfTools::text(pdf, page);
        // pdftotext writes ligatures as one character.
        text.replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB01), QStringLiteral("fi"));
        pages << text.simplified();
    }
    return pages;
}

// The number (from 1) of the one page that holds the text; 0 when none
// does as a whole.
int pageOf(const QStringList &pages, const QString &text)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).contains(text))
            return i + 1;
    }
    return 0;
}

const QStringList BankLines{QStringLiteral("Bankverbindung:"), QStringLiteral("Sparkasse Freiburg"),
                            QStringLiteral("IBAN: DE89 3704 0044 0532 0130 00"), QStringLiteral("BIC: FRSPDE66XXX"),
                            QStringLiteral("Kontoinhaber: Hotel Lindenhof GmbH")};

} // namespace

// Where the parts of an invoice land on its pages, read back per page by
// poppler: a stay fits on one page with its totals, payment request and
// bank details; a long invoice breaks between its lines, and the payment
// request keeps the account it names on its page.
class TestInvoicePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stayOnOnePage_data();
    void stayOnOnePage();
    void longInvoiceBreaksBetweenLines();
};

void TestInvoicePages::initTestCase()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdfinfo");
    PDFTOOLS_REQUIRE("pdffonts");
    PDFTOOLS_REQUIRE("pdfimages");
}

void TestInvoicePages::stayOnOnePage_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("downPayment");
    QTest::addColumn<QString>("fontFamily");
    QTest::addColumn<bool>("swiss");
    QTest::addColumn<QString>("face"); // what pdffonts names, without "-Bold"
    QTest::newRow("two lines") << 2 << false << "Arial" << false << "LiberationSans";
    QTest::newRow("eight lines, two rates, down payment paid") << 8 << false << "Arial" << false << "LiberationSans";
    QTest::newRow("eight lines in Times New Roman") << 8 << false << "Times New Roman" << false << "LiberationSerif";
    // Asked for at booking, before the services of the stay are known.
    QTest::newRow("the down payment's own invoice, four lines") << 4 << true << "Verdana" << false
                                                                << "LiberationSans";
    // The Swiss QR-bill takes the lowest 105 mm of the last page; where
    // the invoice leaves too little, it gets a page of its own.
    QTest::newRow("eight lines, Swiss QR-bill") << 8 << false << "Arial" << true << "LiberationSans";
}

void TestInvoicePages::stayOnOnePage()
{
    QFETCH(int, lines);
    QFETCH(bool, downPayment);
    QFETCH(QString, fontFamily);
    QFETCH(bool, swiss);
    QFETCH(QString, face);
    InvoiceHouse house(fontFamily, swiss);
    const QList<InvoicePosition> stay = stayLines(lines);
    const double total = InvoiceLineBuilder::linesTotal(stay);
    // A down payment of 30 %, asked for by its own invoice or paid already.
    const int id = downPayment ? house.invoice(stay, 0.3 * total, 0.0, true) : house.invoice(stay, total, 0.3 * total);
    QTemporaryDir dir;
    const QString pdf = house.pdf(id, dir.filePath(QStringLiteral("rechnung.pdf")));

    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), swiss ? 2 : 1);
    const QString first = pages.first();
    for (const InvoicePosition &line : stay)
        QVERIFY2(first.contains(line.label), qPrintable(line.label));
    const QString totalLine = downPayment ? QStringLiteral("Zu zahlende Anzahlung (inkl. MwSt.):")
                                       : QStringLiteral("Summe (inkl. MwSt.):");
    QVERIFY2(first.contains(totalLine), qPrintable(first));
    // The VAT per rate as a table of net, VAT and gross.
    for (const char *head : {"MwSt.-Satz", "Netto", "Brutto", "19 % "})
        QVERIFY2(first.contains(QLatin1String(head)), head);
    const QString request = downPayment ? QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag von")
                                        : QStringLiteral("Bitte überweisen Sie den offenen Betrag von");
    QVERIFY2(first.contains(request + QLatin1Char(' ')), qPrintable(first));
    QVERIFY(first.contains(QStringLiteral("auf das unten angegebene Konto, zahlbar bis 18.03.2025.")));
    for (const QString &bank : BankLines)
        QVERIFY2(first.contains(bank), qPrintable(bank));
    if (swiss) {
        // The slip alone on the last page: no text, one picture.
        QVERIFY2(pages.last().isEmpty(), qPrintable(pages.last()));
        const QString last = QString::number(pages.size());
        const QStringList images = QString::fromUtf8(PdfTools::run("pdfimages", {QStringLiteral("-list"), QStringLiteral("-f"), last,
                                                                                 QStringLiteral("-l"), last, pdf}))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(images.size(), 3); // two heading lines, the slip
    }
    // The face the settings name, in the PDF itself.
    QCOMPARE(PdfTools::fonts(pdf), (QStringList{face, face + QStringLiteral("-Bold")}));
}

void TestInvoicePages::longInvoiceBreaksBetweenLines()
{
    // Room lines of four text lines each. Lines of notes above the table
    // move the lines against the page edge; every further line moves the
    // totals and the payment part.
    QList<QPair<int, int>> cases; // notes, lines
    for (int notes = 0; notes <= 4; ++notes)
        cases.append({notes, 20});
    for (int count = 9; count <= 32; ++count)
        cases.append({0, count});
    for (const auto &[notes, count] : cases) {
        InvoiceHouse house;
        QList<InvoicePosition> lines;
        for (int i = 1; i <= count; ++i) {
            const double night = 100.0 + i;
            lines << InvoiceLineBuilder::makeLine(QStringLiteral("Zimmer %1").arg(i, 2, 10, QLatin1Char('0')), 3 * night,
                                                  7.0, 3.0, night, 2, Arrival, Departure);
        }
        const int id = house.invoice(lines, InvoiceLineBuilder::linesTotal(lines), 200.0,
                                     false, QStringLiteral("Anmerkung\n").repeated(notes));
        QTemporaryDir dir;
        const QStringList pages = pageTexts(house.pdf(id, dir.filePath(QStringLiteral("lang.pdf"))));
        const QByteArray where = QByteArray::number(notes) + " lines of notes, " + QByteArray::number(count) + " lines";
        QVERIFY2(pages.size() >= 2, where.constData());

        // Every line whole on one page.
        for (int i = 1; i <= count; ++i) {
            const QString line = QStringLiteral("Zimmer %1 für 2 Personen 01.03.2025 - 04.03.2025 Preis: %2,00 € pro Nacht")
                                     .arg(i, 2, 10, QLatin1Char('0'))
                                     .arg(100 + i);
            QVERIFY2(pageOf(pages, line) > 0, (where + ": " + line.toUtf8()).constData());
        }
        // The payment request on the page of the account it names and of
        // the totals.
        const int request = pageOf(pages, QStringLiteral("Bitte überweisen Sie den offenen Betrag von"));
        QVERIFY2(request > 0, where.constData());
        QVERIFY2(pageOf(pages, QStringLiteral("Summe (inkl. MwSt.):")) == request, where.constData());
        QVERIFY2(pageOf(pages, QStringLiteral("MwSt.-Satz")) == request, where.constData());
        for (const QString &bank : BankLines)
            QVERIFY2(pageOf(pages, bank) == request, (where + ": " + bank.toUtf8()).constData());
        QCOMPARE(pageOf(pages, QStringLiteral("auf das unten angegebene Konto, zahlbar bis")), request);
    }
}

QUELMONT_TEST_MAIN(TestInvoicePages)
#include "TestInvoicePages.moc"
