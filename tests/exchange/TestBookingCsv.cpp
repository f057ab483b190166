/*
 * Checks the bookings CSV from the inside out: first the text of a single amount, then the parsed
 * records, then the raw bytes, and last the file as other programs read it. All but the first
 * build the CSV from the same sample of four bookings, three of which fall into the range from
 * kFrom to kTo. The last test needs python3 and LibreOffice installed and fails without them.
 */
#include "exchange/bookingcsv.h"
#include "support/testmain.h"

#include "foundation/csv.h"
#include "model/modeldata.h"
#include "fixtures/stays.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The bookings CSV of the export: its columns, number form, range rule and
// quoting, checked against python3's csv reader and LibreOffice.
class TestBookingCsv : public QObject
{
    Q_OBJECT

private slots:
    void amountText_data();
    void amountText();
    void recordsAndRange();
    void quotingKeepsColumns();
    void outsideReadersSeeThirteenColumns();

private:
    static ModelData sample();
};

namespace {

// Returns the tool's normal and error output as one text, ready for a failure message. When the
// tool is not found, that text says so and *exitCode is left as it was, so the caller sets it to a
// failing value beforehand. A crash is turned into -1.
QString runTool(const QString &tool, const QStringList &arguments, int *exitCode, int timeout = 60000)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QStringLiteral("%1 is not installed").arg(tool);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(timeout);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

// The range covers all of June 2024 up to its last second.
const QDateTime kFrom(QDate(2024, 6, 1), QTime(0, 0));
const QDateTime kTo(QDate(2024, 6, 30), QTime(23, 59, 59));

} // namespace

ModelData TestBookingCsv::sample()
{
    ModelData content;
    Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Huber"));
    // The ids are set by hand, because the bookings and payments below refer to guests, rooms and
    // each other by number.
    guest.id = 1;
    // This name is awkward in two ways: it holds the separator and quotes, and since the last name
    // is written first, its cell would start with "=".
    Guest formula = Fixtures::namedGuest(QStringLiteral("Meier; \"Sohn\""), QStringLiteral("=1+1"));
    formula.id = 2;
    content.guests << guest << formula;
    Room room;
    room.id = 10;
    room.name = QStringLiteral("Seeblick");
    content.rooms << room;

    // Touches the range from the month before; ends inside it.
    Booking before = Fixtures::stay(10, QDate(2024, 5, 30), QDate(2024, 6, 2));
    before.id = 100;
    before.guest_id = 1;
    // Prices and payments are in cents, so 8500 is 85.00 a night.
    before.price_per_night = 8500;
    // Ends exactly at the start of the range: still in.
    Booking edge = Fixtures::stay(10, QDateTime(QDate(2024, 5, 28), QTime(15, 0)), kFrom);
    edge.id = 101;
    edge.guest_id = 2;
    edge.price_per_night = 10000;
    // Ends the day before: out.
    Booking outside = Fixtures::stay(10, QDate(2024, 5, 20), QDate(2024, 5, 31));
    outside.id = 102;
    // Unknown guest and room.
    Booking lost = Fixtures::stay(99, QDate(2024, 6, 10), 2, BookingStatus::CheckedIn);
    lost.id = 103;
    lost.guest_id = 77;
    lost.price_per_night = 5000;
    // The records come out in this order, so with 102 left out the file lists 100, 101 and 103.
    content.bookings << before << edge << outside << lost;

    Payment paid;
    paid.booking_id = 100;
    paid.amount_cents = 20000;
    Payment more = paid;
    more.amount_cents = 10000; // overpaid by 45.00
    content.payments << paid << more;
    return content;
}

void TestBookingCsv::amountText_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("text");
    QTest::newRow("eighty-five") << qint64(8500) << QStringLiteral("85.00");
    QTest::newRow("cents") << qint64(7) << QStringLiteral("0.07");
    // No thousands separator may appear, whatever the locale uses.
    QTest::newRow("no grouping") << qint64(123456789) << QStringLiteral("1234567.89");
    QTest::newRow("negative") << qint64(-4500) << QStringLiteral("-45.00");
    // The sign must survive although the whole part is 0; dividing -1 by 100 as integers gives 0
    // and loses it.
    QTest::newRow("small negative") << qint64(-1) << QStringLiteral("-0.01");
    // The lowest qint64 has no positive counterpart, so code that negates the amount before
    // formatting it would overflow here.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << QStringLiteral("-92233720368547758.08");
}

void TestBookingCsv::amountText()
{
    QFETCH(qint64, cents);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::German)); // a comma locale changes nothing
    QCOMPARE(BookingCsv::amountText(cents), text);
    QLocale::setDefault(QLocale::c());
}

void TestBookingCsv::recordsAndRange()
{
    const BookingCsv::Result csv = BookingCsv::build(sample(), kFrom, kTo);
    QCOMPARE(csv.bookings, 3);
    // Checked on the raw bytes, since a byte order mark could disappear in the decoding below.
    QVERIFY(!csv.data.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> records = Csv::parse(Csv::decode(csv.data), QLatin1Char(';'));
    // The header and three bookings.
    QCOMPARE(records.size(), 4);
    QCOMPARE(records.at(0).join(QLatin1Char(';')),
             QStringLiteral("Buchungs-ID;Gast;Zimmer;Anreise;Abreise;Nächte;Erwachsene;Kinder;Preis/Nacht;"
                            "Gesamtpreis;Status;Zahlung;Restbetrag"));
    // The stay counts in full although it begins before the range: 30 May to 2 June is 3 nights, 3
    // x 85.00 = 255.00, and less the 300.00 paid this leaves -45.00.
    QCOMPARE(records.at(1), (QStringList{"100", "Huber, Anna", "Seeblick", "30.05.2024", "02.06.2024", "3", "1", "0",
                                         "85.00", "255.00", "Bestätigt", "300.00", "-45.00"}));
    QCOMPARE(records.at(2).first(), QStringLiteral("101"));
    // Guest 77 and room 99 do not exist in the sample, and the booking is still listed with a
    // placeholder for both. Two nights at 50.00 with no payment leave the full 100.00 open.
    QCOMPARE(records.at(3), (QStringList{"103", "Unbekannt", "Unbekannt", "10.06.2024", "12.06.2024", "2", "1", "0",
                                         "50.00", "100.00", "Eingecheckt", "0.00", "100.00"}));
    // Nothing in range: only the header, and the count says so.
    const BookingCsv::Result empty = BookingCsv::build(sample(), kFrom.addYears(1), kTo.addYears(1));
    QCOMPARE(empty.bookings, 0);
}

void TestBookingCsv::quotingKeepsColumns()
{
    const BookingCsv::Result csv = BookingCsv::build(sample(), kFrom, kTo);
    // The ";" and the quotes of the name are quoted per RFC 4180, and the
    // name that looks like a formula carries the apostrophe.
    QVERIFY2(csv.data.contains("101;\"'=1+1, Meier; \"\"Sohn\"\"\";Seeblick;"), csv.data.constData());
    // The last record is closed by a line end too.
    QVERIFY(csv.data.endsWith("\r\n"));
}

void TestBookingCsv::outsideReadersSeeThirteenColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("buchungen.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(BookingCsv::build(sample(), kFrom, kTo).data);
    // Closing writes out what is still buffered, so the tools started below see the complete file.
    file.close();

    int exitCode = -1;
    // Prints the number of rows, the set of different row lengths and the guest cell of booking
    // 101, which is row 2 because row 0 is the header. A single 13 in the set means that every row
    // has thirteen columns.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), delimiter=';'))\n"
        "print(len(rows), sorted({len(r) for r in rows}), rows[2][1])\n");
    const QString python = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(python));
    QCOMPARE(python.trimmed(), QStringLiteral("4 [13] '=1+1, Meier; \"Sohn\""));

    // LibreOffice reads the file as a spreadsheet would; the saved sheet's
    // XML (python3's standard library) tells whether a cell became a formula.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("lo-profile"))).toString();
    // The profile in the temporary folder keeps this run apart from the user's LibreOffice
    // settings and from an instance already open. Starting with a new profile takes time, hence
    // three minutes instead of the usual one.
    const QString office = runTool(QStringLiteral("soffice"),
                                   {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                    QStringLiteral("--infilter=CSV:59,34,76,1"), QStringLiteral("--convert-to"),
                                    QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), path},
                                   &exitCode, 180000);
    const QString xlsx = dir.filePath(QStringLiteral("buchungen.xlsx"));
    // Success is judged by the converted file; the tool's output only serves the failure message.
    QVERIFY2(QFile::exists(xlsx), qPrintable(office));
    // The column number comes from the letter in the cell reference: "M" is 77 - 64 = 13. A cell
    // with an "f" element is a formula. Type "s" means that the value is only an index into the
    // shared strings, so the text has to be fetched from there.
    const QString check = QStringLiteral(
        "import re, sys, zipfile, xml.etree.ElementTree as ET\n"
        "ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "rows = ET.fromstring(z.read('xl/worksheets/sheet1.xml')).findall('.//m:row', ns)\n"
        "col = lambda c: int(''.join(str(ord(x) - 64) for x in re.match('[A-Z]+', c.get('r')).group()))\n"
        "widths = sorted({max(col(c) for c in r.findall('m:c', ns)) for r in rows})\n"
        "c = rows[2].findall('m:c', ns)[1]\n"
        "kind = 'formula' if c.find('m:f', ns) is not None else c.get('t')\n"
        "v = c.find('m:v', ns).text\n"
        "if kind == 's':\n"
        "    si = ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns)[int(v)]\n"
        "    v = ''.join(x.text or '' for x in si.iter('{%s}t' % ns['m']))\n"
        "print(len(rows), widths, kind, v)\n");
    const QString sheet = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), check, xlsx}, &exitCode);
    QVERIFY2(exitCode == 0, qPrintable(sheet));
    // The "s" says the guest cell stayed text, and the apostrophe is still part of it.
    QCOMPARE(sheet.trimmed(), QStringLiteral("4 [13] s '=1+1, Meier; \"Sohn\""));
}

QUELMONT_TEST_GUILESS_MAIN(TestBookingCsv)
#include "TestBookingCsv.moc"
