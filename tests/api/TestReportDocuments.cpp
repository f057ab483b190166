#include "api/reportdocuments.h"
#include "support/testmain.h"

#include "documents/documentprinter.h"
#include "model/bookingstatus.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The HTML documents of report jobs; qpdf checks the PDF and pdftotext
// reads it back.
class TestReportDocuments : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    const QDate m_today = QDate(2026, 6, 15);

    QDateTime day(int offset, int hour = 12) const { return QDateTime(m_today.addDays(offset), QTime(hour, 0)); }

    static Room room(int id, const QString &name)
    {
        Room r;
        r.id = id;
        r.name = name;
        return r;
    }

    Booking stay(int id, int roomId, int from, int to, BookingStatus status = BookingStatus::Confirmed) const
    {
        Booking b;
        b.id = id;
        b.room_id = roomId;
        b.guest_id = 1;
        b.start_date = day(from, 15);
        b.end_date = day(to, 10);
        b.status = status;
        return b;
    }

    // Outside tools; a missing one fails the test.
    static QString tool(const QString &name, const QStringList &arguments, int *code)
    {
        QProcess process;
        process.start(name, arguments);
        if (!process.waitForFinished(60000)) {
            *code = -1;
            return name + " did not run";
        }
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    // The PDF of the document as the job writes it, read by pdftotext
    // after qpdf passed it.
    QString pdfText(const ReportDocuments::Document &document, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!DocumentPrinter().writePdf(ReportDocuments::page(document), path, &error))
            return "no pdf: " + error;
        int code = 0;
        const QString check = tool("qpdf", {"--check", path}, &code);
        if (code != 0)
            return "qpdf: " + check;
        const QString text = tool("pdftotext", {"-layout", path, "-"}, &code);
        return code == 0 ? text : "pdftotext: " + text;
    }

private slots:
    void occupancyCountsNightsOfStays_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<int>("progress");
        const int confirmed = int(BookingStatus::Confirmed);
        QTest::newRow("two nights up to today") << -2 << 0 << confirmed << "6.5%</td><td>2" << 33;
        QTest::newRow("departure day is no night") << -1 << 0 << confirmed << "3.2%</td><td>1" << 31;
        QTest::newRow("arrives today") << 0 << 3 << confirmed << "3.2%</td><td>1" << 31;
        QTest::newRow("whole window") << -45 << 5 << confirmed << "100.0%</td><td>31" << 80;
        QTest::newRow("left before the window") << -60 << -30 << confirmed << "0.0%</td><td>0" << 30;
        QTest::newRow("checked out counts") << -2 << 0 << int(BookingStatus::CheckedOut) << "6.5%</td><td>2" << 33;
        QTest::newRow("cancelled") << -2 << 0 << int(BookingStatus::Cancelled) << "0.0%</td><td>0" << 30;
        QTest::newRow("cancelled online") << -2 << 0 << int(BookingStatus::CancelledOnline) << "0.0%</td><td>0" << 30;
        QTest::newRow("no-show") << -2 << 0 << int(BookingStatus::NoShow) << "0.0%</td><td>0" << 30;
    }

    void occupancyCountsNightsOfStays()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, status);
        QFETCH(QString, cells);
        QFETCH(int, progress);
        ModelData data;
        data.rooms = {room(1, "101"), room(2, "102")};
        data.bookings = {stay(10, 1, from, to, BookingStatus(status)), stay(11, 2, -3, -1)};
        QList<int> seen;
        const auto doc = ReportDocuments::build("occupancy", data, m_today, [&](int p) { seen.append(p); });
        QCOMPARE(doc.title, QStringLiteral("Belegungsbericht"));
        QVERIFY2(doc.body.contains("<tr><td>101</td><td>" + cells + "</td></tr>"), qPrintable(doc.body));
        QVERIFY(doc.body.contains("<tr><td>102</td><td>6.5%</td><td>2</td></tr>"));
        QCOMPARE(seen, (QList<int>{progress, 33}));
    }

    void overlappingStaysCountOnce()
    {
        ModelData data;
        data.rooms = {room(1, "101")};
        data.bookings = {stay(10, 1, -5, 0), stay(11, 1, -3, 1)};
        QVERIFY(ReportDocuments::build("occupancy", data, m_today).body.contains("<td>19.4%</td><td>6</td>"));
        QVERIFY(ReportDocuments::build("occupancy", ModelData(), m_today).body.endsWith("</tr></table>"));
    }

    void revenueInThePdf()
    {
        ModelData data;
        data.rooms = {room(1, "101")};
        Guest guest;
        guest.id = 1;
        guest.first_name = "Anna";
        guest.last_name = "Berg";
        data.guests = {guest};
        Booking three = stay(10, 1, 0, 3);
        three.price_per_night = 8550;
        Booking cancelled = stay(11, 1, 5, 9, BookingStatus::Cancelled);
        cancelled.price_per_night = 10000;
        Booking sameDay = stay(12, 7, 4, 4);
        sameDay.guest_id = 42;
        sameDay.price_per_night = 9900;
        data.bookings = {three, cancelled, sameDay};
        const auto doc = ReportDocuments::build("revenue", data, m_today);
        QVERIFY(doc.body.contains("<tr><td>#10</td><td>Berg, Anna</td><td>101</td><td>256.50 €</td></tr>"));
        QVERIFY(doc.body.contains("<tr><td>#12</td><td>-</td><td>-</td><td>0.00 €</td></tr>"));
        QVERIFY(!doc.body.contains("#11"));
        QVERIFY(doc.body.contains("<b>256.50 €</b>"));

        const QString text = pdfText(doc, "revenue.pdf");
        QVERIFY2(text.contains("Umsatzbericht"), qPrintable(text));
        QVERIFY2(text.contains("256.50 €"), qPrintable(text));
        QVERIFY(text.contains("Erstellt am 2026-06-15"));
        // The page names the installed document face, and the PDF carries
        // it and no other.
        QVERIFY(ReportDocuments::page(doc).contains("font-family:'Liberation Sans', sans-serif;"));
        int code = 0;
        const QStringList lines = tool("pdffonts", {m_dir.filePath("revenue.pdf")}, &code).trimmed().split('\n');
        QCOMPARE(code, 0);
        QStringList fonts; // below the two heading lines
        for (qsizetype i = 2; i < lines.size(); ++i)
            fonts << lines.at(i).section(' ', 0, 0);
        fonts.sort();
        QCOMPARE(fonts, (QStringList{"LiberationSans", "LiberationSans-Bold"}));
    }

    void modelTextIsEscaped()
    {
        ModelData data;
        data.rooms = {room(1, "<img src='file:///etc/hostname'>")};
        Guest guest;
        guest.id = 1;
        guest.last_name = "<b>x</b>";
        guest.country = "<i>Land</i> & Co";
        data.guests = {guest};
        data.bookings = {stay(10, 1, -1, 1)};
        Invoice invoice;
        invoice.invoice_number = "<script>R1</script>";
        invoice.total_amount = 100;
        data.invoices = {invoice};
        for (const char *type : {"occupancy", "revenue", "booking_list", "guest_origin", "open_invoices",
                                 "<h2>vat</h2>"}) {
            const auto doc = ReportDocuments::build(type, data, m_today);
            const QString html = ReportDocuments::page(doc);
            QVERIFY2(!html.contains("<img") && !html.contains("<b>x") && !html.contains("<i>")
                         && !html.contains("<script") && !html.contains("<h2>"),
                     type);
        }
        const QString text = pdfText(ReportDocuments::build("booking_list", data, m_today), "list.pdf");
        QVERIFY2(text.contains("<b>x</b>"), qPrintable(text));
        QVERIFY2(text.contains("<img"), qPrintable(text));
    }

    void bookingListShowsEachStatus()
    {
        ModelData data;
        data.rooms = {room(1, "101")};
        data.bookings = {stay(10, 1, 0, 2, BookingStatus::Cancelled), stay(11, 1, 3, 4, BookingStatus::CheckedIn)};
        const QString body = ReportDocuments::build("booking_list", data, m_today).body;
        QVERIFY(body.contains("<td>2026-06-15</td><td>2026-06-17</td><td>"
                              + bookingStatusDisplayName(BookingStatus::Cancelled) + "</td>"));
        QVERIFY(body.contains("<td>" + bookingStatusDisplayName(BookingStatus::CheckedIn) + "</td>"));
        QVERIFY(!body.contains("confirmed"));
    }

    void openInvoices()
    {
        ModelData data;
        const auto invoice = [&](const char *number, int dueOffset, qint64 total, qint64 paid) {
            Invoice i;
            i.invoice_number = number;
            i.booking_id = 7;
            i.total_amount = total;
            i.paid_amount = paid;
            if (dueOffset != 999)
                i.due_date = day(dueOffset);
            return i;
        };
        Invoice cancelled = invoice("R5", -3, 1000, 0);
        cancelled.storno_date = day(-1);
        data.invoices = {invoice("R1", 0, 10000, 2550), invoice("R2", -10, 500, 0), invoice("R3", 4, 500, 0),
                         invoice("R4", 999, 500, 0), cancelled, invoice("R6", -3, 500, 500)};
        const QString body = ReportDocuments::build("open_invoices", data, m_today).body;
        QVERIFY(body.contains("<tr><td>R1</td><td>#7</td><td>74.50 €</td><td>2026-06-15</td><td>0</td></tr>"));
        QVERIFY(body.contains("<td>R2</td><td>#7</td><td>5.00 €</td><td>2026-06-05</td><td>10</td>"));
        QVERIFY(body.contains("<td>R3</td><td>#7</td><td>5.00 €</td><td>2026-06-19</td><td>0</td>"));
        QVERIFY(body.contains("<td>R4</td><td>#7</td><td>5.00 €</td><td></td><td>0</td>"));
        QVERIFY(!body.contains("R5"));
        QVERIFY(!body.contains("R6"));
    }

    void otherTypesGetTheGenericPage()
    {
        ModelData data;
        Guest a, b, c;
        a.country = "Deutschland";
        b.country = "deutschland";
        data.guests = {a, b, c};
        const QString origin = ReportDocuments::build("guest_origin", data, m_today).body;
        for (const char *country : {"Deutschland", "deutschland", "Unbekannt"})
            QVERIFY(origin.contains(QStringLiteral("<tr><td>%1</td><td>1</td></tr>").arg(country)));

        const auto vat = ReportDocuments::build("vat", data, m_today);
        QCOMPARE(vat.title, QStringLiteral("Bericht"));
        QCOMPARE(vat.body, QStringLiteral("<h1>vat</h1><p>Erstellt am 2026-06-15</p>"));
        // A "%" in the body survives the page.
        QVERIFY(ReportDocuments::page({"T", "100%1 %2"}).contains("<body>100%1 %2</body>"));
    }
};

QUELMONT_TEST_MAIN(TestReportDocuments)
#include "TestReportDocuments.moc"
