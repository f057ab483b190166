#include "../api/endpointfixture.h"
#include "../documents/lindenhof.h"
#include "../documents/pdftools.h"
#include "support/testmain.h"

#include "api/restapiserver.h"
#include "documents/documentprinter.h"
#include "documents/invoicedocumenthtml.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "receivables_ui/openinvoicesdialog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// One invoice through every road it reaches a guest by: the viewer's page
// (as the viewer, its print and mail, and the editor's draft take it), the
// export of the open invoices with its QR-bill, and the REST server's PDF.
// Each is printed and read back by pdftotext, which must find the same
// items and figures on every paper.
class TestInvoicePaths : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_store;
    int m_invoice = 0;

    QString pdfText(const QString &html, const QString &dir) const
    {
        const QString path = dir + QStringLiteral("/rechnung.pdf");
        QString error;
        if (!DocumentPrinter(m_store.get()).writePdf(html, path, &error))
            qFatal("%s", qPrintable(error));
        return pdftotext(path);
    }

    static QString pdftotext(const QString &path)
    {
        int code = -1;
        const QByteArray text = EndpointFixture::runOutside(QStringLiteral("pdftotext"), {path, QStringLiteral("-")},
                                                            {}, &code);
        if (code != 0)
            qFatal("pdftotext failed");
        // pdftotext writes "ff" as its ligature.
        return QString::fromUtf8(text).replace(QChar(0xFB00), QStringLiteral("ff")).simplified();
    }

    QString restPdf(int invoiceId, const QString &dir) const
    {
        RestApiServer server(m_store);
        server.setApiKey(QStringLiteral("key"));
        server.setDataReady(true);
        const EndpointFixture::Reply reply =
            EndpointFixture::call(server, QStringLiteral("GET"), QStringLiteral("/api/v2/invoices/%1/pdf").arg(invoiceId));
        if (reply.status != 200)
            qFatal("REST PDF: %d %s", reply.status, reply.raw.constData());
        const QString path = dir + QStringLiteral("/rest.pdf");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(QByteArray::fromBase64(reply.data().value(QStringLiteral("pdf_base64")).toString().toLatin1()));
        file.close();
        return path;
    }

    QString restPdfText(const QString &dir) const { return pdftotext(restPdf(m_invoice, dir)); }

    // The PDF file of the invoice as the road makes it.
    QString roadPdf(const QString &road, int invoiceId, const QString &dir) const
    {
        if (road == QLatin1String("rest"))
            return restPdf(invoiceId, dir);
        QString html;
        if (road == QLatin1String("viewer")) {
            html = InvoiceDocumentHtml::generate(InvoiceDocumentHtml::load(m_store.get(), invoiceId));
        } else if (road == QLatin1String("draft")) {
            InvoiceDocumentHtml::Records records =
                InvoiceDocumentHtml::forInvoice(m_store.get(), *m_store->invoicing().invoiceById(invoiceId));
            records.draft = true;
            html = InvoiceDocumentHtml::generate(records);
        } else {
            html = OpenInvoicesDialog(m_store.get()).invoiceHtml(invoiceId);
        }
        const QString path = dir + QStringLiteral("/%1.pdf").arg(road);
        QString error;
        if (!DocumentPrinter(m_store.get()).writePdf(html, path, &error))
            qFatal("%s", qPrintable(error));
        return path;
    }

    // An invoice of that many lines at two rates, a tenth of it paid: the
    // room for two and two services with the dates of the stay, then items.
    int invoiceOfLines(int count, bool typedTexts = false)
    {
        QList<InvoicePosition> lines;
        double total = 0.0;
        for (int i = 1; i <= count; ++i) {
            const double price = 10.0 * i;
            const bool dated = i <= 3;
            lines << InvoicePosition(QStringLiteral("Leistung %1").arg(i), 3 * price, i == 1 ? 7.0 : 19.0, 3.0, price,
                                     i == 1 ? 2 : 0, dated ? QDate(2025, 3, 1) : QDate(), dated ? QDate(2025, 3, 4) : QDate());
            total += 3 * price;
        }
        Invoice invoice = *m_store->invoicing().invoiceById(m_invoice);
        invoice.id = 0;
        invoice.invoice_number = QStringLiteral("RE-2025-%1").arg(100 + count);
        invoice.positions = lines;
        invoice.setTotalAmount(total);
        if (typedTexts) {
            invoice.salutation = QStringLiteral("Sehr geehrte Frau Vogt-Brenner,");
            invoice.closing_text = QStringLiteral("Vielen Dank für Ihren Aufenthalt im Lindenhof.\n"
                                                  "Wir freuen uns auf Ihren nächsten Besuch.");
        }
        const int id = m_store->invoicing().addInvoice(invoice);
        m_store->invoicing().addInvoicePayment(id, total / 10, QDate(2025, 3, 5), 0, QString());
        return id;
    }

private slots:
    void init()
    {
        m_store = std::make_shared<DataStore>();
        QVariantMap sender = Lindenhof::sender();
        sender.insert(QStringLiteral("qr_iban"), QStringLiteral("CH93 0076 2011 6238 5295 7"));
        m_store->setSettings(ModelData::SenderSettings, sender);
        m_store->setSettings(ModelData::InvoiceSettings,
                             {{"bank_details", "Sparkasse Freiburg\nIBAN: DE89 3704 0044 0532 0130 00"}});
        Guest guest = Lindenhof::claraVogt();
        m_store->guestService().addGuest(guest);
        Booking booking;
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 4), QTime(10, 0));
        booking.setPricePerNight(89.0);
        booking.vat_rate = 7.0;
        const int bookingId = m_store->bookingService().addBooking(booking);

        // Two rates and a down payment taken back: 1.249,50 € in all.
        Invoice invoice;
        invoice.booking_id = bookingId;
        invoice.invoice_number = QStringLiteral("RE-2025-0042");
        invoice.issue_date = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
        invoice.due_date = QDateTime(QDate(2025, 3, 18), QTime(9, 0));
        // The name and address stored with the invoice, not the guest's.
        invoice.recipient_name = QStringLiteral("Clara Vogt-Brenner");
        invoice.recipient_address = QStringLiteral("Ahornallee 9\n10117 Berlin");
        invoice.positions = {InvoicePosition(QStringLiteral("Doppelzimmer Linde"), 267.0, 7.0, 3.0, 89.0, 2,
                                             QDate(2025, 3, 1), QDate(2025, 3, 4)),
                             InvoicePosition(QStringLiteral("Tagungsraum"), 1082.5, 19.0, 1.0),
                             InvoicePosition(QStringLiteral("Abzüglich Anzahlung RE-2025-0040 (7 % MwSt.)"), -100.0,
                                             7.0, 1.0)};
        invoice.setTotalAmount(1249.5);
        m_invoice = m_store->invoicing().addInvoice(invoice);
        QVERIFY(m_invoice > 0);
    }

    void cleanup() { m_store.reset(); }

    void totalsAndPaymentShareOnePage_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("lines");
        // Texts of the page the road prints: the viewer's, or the REST
        // server's design template with its page numbers.
        QTest::addColumn<QStringList>("wording");
        // With the salutation and a two-line closing text typed in the
        // invoice window.
        QTest::addColumn<bool>("typedTexts");
        const QStringList viewer{QStringLiteral("Rechnungsnummer: RE-2025-"), QStringLiteral("Leistungen")};
        const QStringList design{QStringLiteral("RE-Nr.: RE-2025-"), QStringLiteral("Rechnungspositionen"),
                                 QStringLiteral("hiermit stellen wir Ihnen folgende Rechnung aus:"),
                                 QStringLiteral("Seite 1 / 1")};
        for (const char *road : {"viewer", "draft", "export", "rest"}) {
            const QStringList texts = qstrcmp(road, "rest") == 0 ? design : viewer;
            for (const int lines : {1, 3, 8})
                QTest::addRow("%s, %d lines", road, lines) << QString::fromLatin1(road) << lines << texts << false;
            QTest::addRow("%s, 8 lines and typed texts", road)
                << QString::fromLatin1(road) << 8
                << (texts + QStringList{QStringLiteral("Sehr geehrte Frau Vogt-Brenner,"),
                                        QStringLiteral("Wir freuen uns auf Ihren nächsten Besuch.")})
                << true;
        }
    }

    // Up to eight lines, the invoice is one page; the payment request and
    // the account stand on the page of the total whatever the road.
    void totalsAndPaymentShareOnePage()
    {
        PDFTOOLS_REQUIRE("pdfinfo");
        PDFTOOLS_REQUIRE("pdftotext");
        QFETCH(QString, road);
        QFETCH(int, lines);
        QFETCH(QStringList, wording);
        QFETCH(bool, typedTexts);
        // A house without a Swiss account: the QR-bill would take a page of its own.
        QVariantMap sender = Lindenhof::sender();
        sender.insert(QStringLiteral("qr_iban"), QString());
        m_store->setSettings(ModelData::SenderSettings, sender);
        m_store->setSettings(ModelData::InvoiceSettings,
                             {{"bank_details", "Sparkasse Freiburg\nIBAN: DE89 3704 0044 0532 0130 00\n"
                                               "BIC: FRSPDE66XXX\nKontoinhaber: Hotel Lindenhof GmbH"}});
        const int id = invoiceOfLines(lines, typedTexts);
        QTemporaryDir dir;
        const QString pdf = roadPdf(road, id, dir.path());
        QCOMPARE(PdfTools::info(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        const QString page = PdfTools::text(pdf, 1).simplified();
        for (const char *item : {"Summe (inkl. MwSt.):", "Bitte überweisen Sie den offenen Betrag von", "zahlbar bis 18.03.2025.",
                                 "Bankverbindung:", "Sparkasse Freiburg", "IBAN: DE89 3704 0044 0532 0130 00",
                                 "BIC: FRSPDE66XXX", "Kontoinhaber: Hotel Lindenhof GmbH"})
            QVERIFY2(page.contains(QString::fromUtf8(item)), qPrintable(QString::fromUtf8(item) + QLatin1Char('\n') + page));
        for (int i = 1; i <= lines; ++i)
            QVERIFY(page.contains(QStringLiteral("Leistung %1").arg(i)));
        for (const QString &text : wording)
            QVERIFY2(page.contains(text), qPrintable(text + QLatin1Char('\n') + page));
    }

    void everyPaperCarriesTheSameInvoice_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("viewer, print and mail") << "viewer";
        QTest::newRow("editor's draft") << "draft";
        QTest::newRow("open invoices export with QR-bill") << "export";
        QTest::newRow("REST PDF") << "rest";
    }

    void everyPaperCarriesTheSameInvoice()
    {
        QFETCH(QString, road);
        QTemporaryDir dir;
        QString text;
        if (road == QLatin1String("viewer")) {
            text = pdfText(InvoiceDocumentHtml::generate(InvoiceDocumentHtml::load(m_store.get(), m_invoice)), dir.path());
        } else if (road == QLatin1String("draft")) {
            InvoiceDocumentHtml::Records records =
                InvoiceDocumentHtml::forInvoice(m_store.get(), *m_store->invoicing().invoiceById(m_invoice));
            records.draft = true;
            text = pdfText(InvoiceDocumentHtml::generate(records), dir.path());
        } else if (road == QLatin1String("export")) {
            const OpenInvoicesDialog dialog(m_store.get());
            const QString html = dialog.invoiceHtml(m_invoice);
            QVERIFY(html.contains(QStringLiteral("qr-bill-slip")));
            text = pdfText(html, dir.path());
        } else {
            text = restPdfText(dir.path());
        }

        // The house, the recipient by name and address, number and dates.
        for (const char *item :
             {"Hotel Lindenhof GmbH", "Am Markt 5", "79098 Freiburg", "Steuernummer: 06/123/45678",
              "USt-IdNr.: DE123456789", "Clara Vogt-Brenner", "Ahornallee 9", "10117 Berlin", "RE-2025-0042",
              "Rechnungsdatum: 04.03.2025", "Leistungszeitraum: 01.03.2025 – 04.03.2025",
              // Each service with its quantity, the deduction of the down payment.
              "Doppelzimmer Linde", "Tagungsraum", "Abzüglich Anzahlung RE-2025-0040", "267,00 €", "-100,00 €",
              "1.082,50 €",
              // The VAT table: rate, net, VAT and gross of each rate.
              "MwSt.-Satz", "Netto", "Brutto", "19 %", "909,66 €", "172,84 €", "156,07 €", "10,93 €", "167,00 €",
              // Total, the request with its due date, the account.
              "Summe (inkl. MwSt.): 1.249,50 €", "Bitte überweisen Sie den Rechnungsbetrag von 1.249,50 €",
              "zahlbar bis 18.03.2025.", "Bankverbindung:", "IBAN: DE89 3704 0044 0532 0130 00"}) {
            QVERIFY2(text.contains(QString::fromUtf8(item)), qPrintable(QString::fromUtf8(item) + QStringLiteral("\n") + text));
        }
        // German forms only: no amount without grouping, no "7,0%".
        for (const char *wrong : {"1249,50", "1082,50", "7,0%", "19,0%", "Netto zu zahlen", "Fällig bis"})
            QVERIFY2(!text.contains(QLatin1String(wrong)), wrong);
    }
};

QUELMONT_TEST_MAIN(TestInvoicePaths)
#include "TestInvoicePaths.moc"
