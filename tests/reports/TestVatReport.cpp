/*
 * Issues invoices into a DataStore and checks how VatReport::calculate sorts their gross amounts
 * into net, tax and tax-free columns per month, quarter or year. The rows are compared as whole
 * CSV-like lines, so a shift between columns shows as well as a wrong sum. A down payment is tied
 * to its final invoice by the booking id and must appear once, in the period of its own invoice.
 * The last test proves this for several ways of writing the final invoice, all of which have to
 * give the same year.
 */
#include "reports/vatreport.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QTest>

// Rows of the VAT pre-return: columns by rate, tax-free positions, down
// payments counted once, cancelled invoices left out.
class TestVatReport : public QObject
{
    Q_OBJECT

private slots:
    void fixtureToTheCent();
    void rates_data();
    void rates();
    void periodsAndBoundaries();
    void downPaymentRoadYear_data();
    void downPaymentRoadYear();

private:
    // One position of an invoice: the amount with tax and the tax rate in percent.
    struct Line {
        double gross;
        double rate;
    };
    // Adds an invoice with the given positions and returns its id. The number comes from the count
    // of invoices so far, which keeps the numbers within a store distinct. A booking id of 0 ties
    // the invoice to no booking.
    static int invoice(DataStore &store, const QDateTime &issued, const QList<Line> &lines, int bookingId = 0,
                       bool downPayment = false, bool cancelled = false)
    {
        Invoice invoice;
        invoice.invoice_number = QStringLiteral("R-%1").arg(store.invoiceCount() + 1);
        invoice.issue_date = issued;
        invoice.booking_id = bookingId;
        invoice.is_down_payment = downPayment;
        // The cancellation date is what marks an invoice as cancelled; an invoice without one
        // counts.
        if (cancelled)
            invoice.storno_date = issued.addDays(1);
        for (const Line &line : lines)
            invoice.positions.append(InvoicePosition(QStringLiteral("Position"), line.gross, line.rate, 1));
        return store.invoicing().addInvoice(invoice);
    }
    // Noon keeps these dates away from the edges of a day; the edges have a test of their own.
    static QDateTime at(int month, int day) { return QDateTime(QDate(2025, month, day), QTime(12, 0)); }
    // The row as the CSV line writes it, to the cent.
    static QString line(const VatReportRow &row)
    {
        QStringList fields{row.label, QString::number(row.invoiceCount)};
        for (double v : {row.net19, row.net7, row.taxFree, row.vat19, row.vat7, row.totalVat, row.gross})
            fields << QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        return fields.join(QLatin1Char(';'));
    }
};

void TestVatReport::fixtureToTheCent()
{
    DataStore store;
    // 119 at 19 % and 107 at 7 % both hold a net of 100, so the expected columns are round.
    invoice(store, at(3, 12), {{119.0, 19.0}, {107.0, 7.0}, {50.0, 0.0}});
    invoice(store, at(3, 20), {{500.0, 19.0}}, 0, false, true); // cancelled
    invoice(store, at(4, 2), {{119.0, 19.0}}, 7, true);
    // Shares booking 7 with the down payment of April, so May must show 357 - 119 = 238 gross: 200
    // net and 38 tax.
    invoice(store, at(5, 15), {{357.0, 19.0}}, 7);

    const QList<VatReportRow> months = VatReport::calculate(store, 2025, 0, VatReport::Monthly);
    QCOMPARE(months.size(), 12);
    QCOMPARE(line(months.at(2)), QStringLiteral("März 2025;1;100,00;100,00;50,00;19,00;7,00;26,00;276,00"));
    QCOMPARE(line(months.at(3)), QStringLiteral("April 2025;1;100,00;0,00;0,00;19,00;0,00;19,00;119,00"));
    QCOMPARE(line(months.at(4)), QStringLiteral("Mai 2025;1;200,00;0,00;0,00;38,00;0,00;38,00;238,00"));
    QCOMPARE(line(months.at(0)), QStringLiteral("Januar 2025;0;0,00;0,00;0,00;0,00;0,00;0,00;0,00"));

    const QList<VatReportRow> year = VatReport::calculate(store, 2025, 0, VatReport::Yearly);
    QCOMPARE(year.size(), 1);
    // Three invoices, as the cancelled one is left out: 276 + 119 + 238 = 633 gross.
    QCOMPARE(line(year.first()), QStringLiteral("2025;3;400,00;100,00;50,00;76,00;7,00;83,00;633,00"));

    // A final invoice that deducts the down payment in a negative line
    // counts as it stands.
    invoice(store, at(6, 1), {{119.0, 19.0}}, 8, true);
    invoice(store, at(6, 30), {{357.0, 19.0}, {-119.0, 19.0}}, 8);
    const QList<VatReportRow> june = VatReport::calculate(store, 2025, 6, VatReport::Monthly);
    // 119 + 357 - 119 = 357. Taking the down payment off once more would leave 238.
    QCOMPARE(line(june.first()), QStringLiteral("Juni 2025;2;300,00;0,00;0,00;57,00;0,00;57,00;357,00"));
}

void TestVatReport::rates_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("expected"); // net19;net7;taxFree;vat19;vat7
    QTest::newRow("10 % is reduced") << 10.0 << QStringLiteral("0,00;100,00;0,00;0,00;10,00");
    // Marks the border between the columns: a rate up to 10 % goes to the reduced one, anything
    // above to the standard one, and the tax is still worked out at the invoice's own rate.
    QTest::newRow("10.01 % is standard") << 10.01 << QStringLiteral("100,00;0,00;0,00;10,01;0,00");
    QTest::newRow("16 % at its own rate") << 16.0 << QStringLiteral("100,00;0,00;0,00;16,00;0,00");
    QTest::newRow("5 % at its own rate") << 5.0 << QStringLiteral("0,00;100,00;0,00;0,00;5,00");
    QTest::newRow("0 % is tax-free") << 0.0 << QStringLiteral("0,00;0,00;100,00;0,00;0,00");
    QTest::newRow("negative rate in the reduced net") << -5.0 << QStringLiteral("0,00;100,00;0,00;0,00;0,00");
}

void TestVatReport::rates()
{
    QFETCH(double, rate);
    QFETCH(QString, expected);
    DataStore store;
    // Builds the gross so that the net is 100 for any positive rate. Without tax, gross and net
    // are the same 100.
    const double gross = rate > 0 ? 100.0 * (1.0 + rate / 100.0) : 100.0;
    invoice(store, at(8, 8), {{gross, rate}});
    const QList<VatReportRow> rows = VatReport::calculate(store, 2025, 8, VatReport::Yearly);
    // Takes fields 2 to 6, the five columns of the table, and drops the label, the count and the
    // two totals.
    QCOMPARE(line(rows.first()).section(QLatin1Char(';'), 2, 6), expected);
}

void TestVatReport::periodsAndBoundaries()
{
    DataStore store;
    // The last second of March and the first moment of April sit next to each other, so a border
    // off by one moves an invoice to the wrong month.
    invoice(store, QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)), {{10.0, 0.0}});
    invoice(store, QDateTime(QDate(2025, 4, 1), QTime(0, 0)), {{20.0, 0.0}});

    const QList<VatReportRow> march = VatReport::calculate(store, 2025, 3, VatReport::Monthly);
    QCOMPARE(march.size(), 1);
    QCOMPARE(march.first().invoiceCount, 1);
    QCOMPARE(march.first().gross, 10.0);

    // Quarters ignore the chosen month.
    const QList<VatReportRow> quarters = VatReport::calculate(store, 2025, 3, VatReport::Quarterly);
    QCOMPARE(quarters.size(), 4);
    QCOMPARE(quarters.at(1).label, QStringLiteral("Q2 2025"));
    QCOMPARE(quarters.at(1).start, QDate(2025, 4, 1));
    QCOMPARE(quarters.at(1).end, QDate(2025, 6, 30));
    QCOMPARE(quarters.at(0).gross, 10.0);
    QCOMPARE(quarters.at(1).gross, 20.0);

    const QList<VatReportRow> yearOfMonth = VatReport::calculate(store, 2025, 4, VatReport::Yearly);
    QCOMPARE(yearOfMonth.first().label, QStringLiteral("2025"));
    // A yearly row does follow the chosen month: it starts on 1 April and leaves out the invoice
    // of March, under the label of the whole year.
    QCOMPARE(yearOfMonth.first().start, QDate(2025, 4, 1));
    QCOMPARE(yearOfMonth.first().gross, 20.0);
}

void TestVatReport::downPaymentRoadYear_data()
{
    // The final invoices of a stay of 480,00 € lodging at 7 % and 112,00 €
    // breakfast at 19 % after a down payment of 144,00 € + 33,60 €.
    QTest::addColumn<QList<QList<double>>>("finals"); // per invoice: gross, rate, gross, rate …
    // The stay without a price of its own costs its room type's rate, as
    // the booking's one total has it.
    QTest::addColumn<bool>("roomTypeRate");
    // 592.00 less 177.60 leaves 414.40 on the final invoice, and the deduction is written out in
    // its lines.
    QTest::newRow("deduction lines") << QList<QList<double>>{{480.0, 7.0, 112.0, 19.0, -144.0, 7.0, -33.6, 19.0}}
                                     << false;
    // Bills all 592.00 without naming the down payment, so the report itself has to take the
    // 177.60 off.
    QTest::newRow("older file: the stay in full") << QList<QList<double>>{{480.0, 7.0, 112.0, 19.0}} << false;
    // 336.00 + 78.40 = 414.40 is already the remainder, and nothing more may be deducted.
    QTest::newRow("older file: only the rest") << QList<QList<double>>{{336.0, 7.0, 78.4, 19.0}} << false;
    // Lodging and breakfast are billed apart, so the down payment has to be spread over two
    // invoices and still come off once.
    QTest::newRow("older file: two final invoices") << QList<QList<double>>{{480.0, 7.0}, {112.0, 19.0}} << false;
    QTest::newRow("older file: only the rest, room type rate") << QList<QList<double>>{{336.0, 7.0, 78.4, 19.0}}
                                                               << true;
}

void TestVatReport::downPaymentRoadYear()
{
    QFETCH(QList<QList<double>>, finals);
    QFETCH(bool, roomTypeRate);
    DataStore store;
    RoomType type;
    // Four nights at 120 give the 480.00 of lodging. The same price is set on the stay itself
    // unless the row asks for the room type's rate.
    type.setBasePrice(120.0);
    Room room;
    room.room_type_id = store.reference().addRoomType(type);
    Booking stay;
    stay.room_id = store.reference().addRoom(room);
    stay.start_date = QDateTime(QDate(2025, 7, 1), QTime(15, 0));
    stay.end_date = QDateTime(QDate(2025, 7, 5), QTime(10, 0));
    stay.setPricePerNight(roomTypeRate ? 0.0 : 120.0);
    stay.vat_rate = 7.0;
    const int bookingId = store.bookingService().addBooking(stay);
    Service breakfast;
    breakfast.booking_id = bookingId;
    // 4 * 28 = 112.00, the breakfast of the table.
    breakfast.setUnitPrice(28.0);
    breakfast.quantity = 4;
    breakfast.vat_rate = 19.0;
    store.records().addService(breakfast);
    // 30 % of each part, 144 of 480 and 33.60 of 112, issued in June, ahead of the final invoices
    // in July.
    invoice(store, at(6, 1), {{144.0, 7.0}, {33.6, 19.0}}, bookingId, true);
    int day = 5;
    for (const QList<double> &final : finals) {
        QList<Line> lines;
        // Reads the flat list in pairs of gross and rate; the bound i + 1 keeps the second read
        // inside the list.
        for (qsizetype i = 0; i + 1 < final.size(); i += 2)
            lines.append({final.at(i), final.at(i + 1)});
        invoice(store, at(7, day++), lines, bookingId);
    }

    // Every figure once: lodging VAT 480 * 7/107 = 31,40 (9,42 with the
    // down payment, 21,98 with the final invoice), net 448,60; breakfast
    // VAT 112 * 19/119 = 17,88 (5,36 + 12,52), net 94,12.
    const QString count = QString::number(1 + finals.size());
    const QList<VatReportRow> year = VatReport::calculate(store, 2025, 0, VatReport::Yearly);
    QCOMPARE(line(year.first()), QStringLiteral("2025;%1;94,12;448,60;0,00;17,88;31,40;49,28;592,00").arg(count));
    // The down payment in June with its own per-rate figures.
    const QList<VatReportRow> june = VatReport::calculate(store, 2025, 6, VatReport::Monthly);
    // 144 * 7/107 = 9,42 and 33,60 * 19/119 = 5,36. June stays the same however the final invoice
    // is written, since the deduction belongs to July.
    QCOMPARE(line(june.first()), QStringLiteral("Juni 2025;1;28,24;134,58;0,00;5,36;9,42;14,78;177,60"));
}

QUELMONT_TEST_GUILESS_MAIN(TestVatReport)
#include "TestVatReport.moc"
