/*
 * Checks the tables built for reports and exports, and the CSV and XLSX files written from them,
 * both by direct string comparison and by letting Python parse the files back. The small in-memory
 * data set from fixture() feeds the table tests, so their expected cells are worked out from its
 * ids, dates and cent amounts. The usual path runs from a table name through csvTable() or
 * sheetTable() to a file in a temporary directory, then through a python3 script that prints JSON,
 * and ends in comparisons on that JSON. The tests share only the directory and use different file
 * names in it, so none depends on another having run.
 */
#include "api/reporttables.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingstatus.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// QTest::addColumn and QFETCH carry the enum through Qt's meta-type system. The declaration
// belongs at global scope, ahead of those uses.
Q_DECLARE_METATYPE(ReportTable::Kind)

// The CSV and workbook tables of report and export jobs; python3's csv
// module and openpyxl read what we write.
class TestReportTables : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Text without a zone gives a local time, text ending in Z gives UTC. The fixture uses both:
    // arrival and departure are local, created_at is UTC. Malformed text raises no error, it gives
    // an invalid QDateTime.
    static QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

    // Two guests whose texts hold everything a CSV field can trip on.
    static ModelData fixture()
    {
        // Ids are not shared between record kinds (type 1, rooms 2 and 3, guests 4 and 5, bookings
        // 10 and 11), so a lookup with the wrong id finds nothing instead of matching by luck.
        ModelData data;
        RoomType type;
        type.id = 1;
        type.name = "Doppel";
        data.room_types.append(type);
        Room room;
        room.id = 2;
        room.name = "101, \"Seeblick\"";
        room.room_type_id = 1;
        data.rooms.append(room);
        // Gets no room_type_id on purpose for the second booking's row, which expects "-" as its
        // room type.
        Room plain;
        plain.id = 3;
        plain.name = "102";
        data.rooms.append(plain);
        Guest tricky;
        tricky.id = 4;
        tricky.first_name = "Anna \"Ann\"";
        tricky.last_name = "Berg, von";
        tricky.email = "anna@example.org";
        tricky.city = "Bad\nKissingen";
        // Begins with an equals sign, as the notes begin with @, so a spreadsheet would take
        // either for a formula; the guest export has to defuse both.
        tricky.phone = "=HYPERLINK(\"x\")";
        tricky.notes = "@SUM(1)";
        tricky.discount = 7.5;
        // An empty country must still be counted in guest_origin, where it appears as "Unknown".
        tricky.country = "";
        data.guests.append(tricky);
        Guest company;
        company.id = 5;
        company.is_company = true;
        company.company_name = "Kranich GmbH";
        company.country = "Deutschland";
        company.birthday = QDate(1980, 2, 29);
        data.guests.append(company);

        Booking stay;
        stay.id = 10;
        stay.room_id = 2;
        stay.guest_id = 4;
        stay.start_date = at("2026-03-01T15:00:00");
        stay.end_date = at("2026-03-04T11:00:00");
        stay.price_per_night = 1234567; // 12345.67 euros
        stay.status = BookingStatus::CheckedIn;
        stay.notes = "Late \"arrival\",\nbaby cot";
        stay.created_at = at("2026-02-01T10:00:00Z");
        data.bookings.append(stay);
        // Copies the dates and created_at too; only the fields set below differ from booking 10.
        Booking cancelled = stay;
        cancelled.id = 11;
        cancelled.room_id = 3;
        cancelled.guest_id = 99; // gone
        cancelled.status = BookingStatus::Cancelled;
        cancelled.price_per_night = 12000;
        cancelled.notes.clear();
        data.bookings.append(cancelled);
        return data;
    }

    // A failed open or write only logs a warning and the path is returned all the same; the test
    // then fails when it reads the file back. The local QFile closes on return, so the bytes are
    // on disk before Python opens the path.
    QString writeCsvFile(const ReportTable &table, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !ReportTables::writeCsv(table, file))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

    // Runs the script with -c, so the arguments arrive as sys.argv[1:]. A non-zero exit is only
    // logged: the callers parse the output as JSON, get an empty document from anything else, and
    // fail at their first size check.
    static QByteArray python(const QByteArray &script, const QStringList &arguments)
    {
        // Debian's python3 has the modules of the packages (openpyxl).
        QString program = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        // Given a list of paths, findExecutable looks nowhere else. An empty result therefore
        // means /usr/bin has no python3, and the bare name is left for run() to resolve.
        if (program.isEmpty())
            program = "python3";
        QByteArray out;
        const int code = TestHttp::run(program, QStringList{"-c", QString::fromUtf8(script)} + arguments, &out);
        if (code != 0)
            qWarning("python3 exited with %d: %s", code, out.constData());
        return out.trimmed();
    }

private slots:
    // A row holds the column kind, the raw value and the exact field expected in the CSV line.
    // Amounts are passed as whole cents.
    void csvFields_data()
    {
        QTest::addColumn<ReportTable::Kind>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        using K = ReportTable::Kind;
        QTest::newRow("quoted doubles quotes") << K::Quoted << QVariant("Say \"hi\"") << "\"Say \"\"hi\"\"\"";
        QTest::newRow("quoted comma") << K::Quoted << QVariant("Berg, Anna") << "\"Berg, Anna\"";
        // Text gets quotes only when its content needs them: Anna stays bare, while a line feed or
        // carriage return forces them. The Quoted rows expect quotes in any case.
        QTest::newRow("text plain") << K::Text << QVariant("Anna") << "Anna";
        QTest::newRow("text line break") << K::Text << QVariant("a\nb") << "\"a\nb\"";
        QTest::newRow("text carriage return") << K::Text << QVariant("a\rb") << "\"a\rb\"";
        // Text that starts with =, +, -, @ or a tab gets an apostrophe in front, so a spreadsheet
        // shows it instead of calculating it. In a quoted field the apostrophe goes inside the
        // quotes.
        QTest::newRow("formula =") << K::Text << QVariant("=1+2") << "'=1+2";
        QTest::newRow("formula + quoted") << K::Quoted << QVariant("+cmd") << "\"'+cmd\"";
        QTest::newRow("formula -") << K::Text << QVariant("-2+3") << "'-2+3";
        QTest::newRow("formula @") << K::Text << QVariant("@x") << "'@x";
        QTest::newRow("formula tab") << K::Text << QVariant("\tx") << "'\tx";
        // The leading minus alone does not decide: -5 reads as a number and stays as it is, while
        // -2+3 above does not and gets the apostrophe.
        QTest::newRow("negative number is no formula") << K::Text << QVariant("-5") << "-5";
        QTest::newRow("amount keeps cents") << K::Amount << QVariant(qint64(1234567)) << "12345.67";
        QTest::newRow("amount whole") << K::Amount << QVariant(qint64(12000)) << "120.00";
        // Whole euros from -5 cents are 0, which has no sign, so the minus must be written
        // separately or the field would read 0.05.
        QTest::newRow("amount negative") << K::Amount << QVariant(qint64(-5)) << "-0.05";
        // The lowest qint64 has no positive counterpart, so simply negating it would overflow. A
        // double could not hold all its digits either.
        QTest::newRow("amount lowest") << K::Amount << QVariant(std::numeric_limits<qint64>::min())
                                       << "-92233720368547758.08";
        QTest::newRow("decimal") << K::Decimal << QVariant(7.5) << "7.5";
        QTest::newRow("integer") << K::Integer << QVariant(qint64(42)) << "42";
    }

    void csvFields()
    {
        QFETCH(ReportTable::Kind, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        ReportTable table;
        // The leading integer column puts the tested field behind a separator. Only the kinds are
        // filled in, and the expected line has no line end.
        table.kinds = {ReportTable::Kind::Integer, kind};
        QCOMPARE(ReportTables::csvLine(table, {qint64(1), value}), "1," + field);
    }

    void exportsReadBackWithPython()
    {
        const ModelData data = fixture();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString bookings = writeCsvFile(ReportTables::csvTable("bookings_export", data, now), "b.csv");
        const QString guests = writeCsvFile(ReportTables::csvTable("guests_export", data, now), "g.csv");
        // Outside check: every row has its 14 / 16 fields and the texts
        // come back whole.
        const QByteArray script = R"PY(
import csv, json, sys
def rows(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        return list(csv.reader(f))
b = rows(sys.argv[1]); g = rows(sys.argv[2])
assert all(len(r) == 14 for r in b), [len(r) for r in b]
assert all(len(r) == 16 for r in g), [len(r) for r in g]
print(json.dumps({"b": b, "g": g}))
)PY";
        // newline="" leaves line breaks inside fields to the csv module, and utf-8-sig drops the
        // byte order mark that would otherwise stick to the first header. A failed assert prints
        // no JSON, so both arrays come back empty.
        const QJsonObject out = QJsonDocument::fromJson(python(script, {bookings, guests})).object();
        const QJsonArray b = out.value("b").toArray();
        const QJsonArray g = out.value("g").toArray();
        // The header and two records; the rows follow the order in which the fixture appended
        // them.
        QCOMPARE(b.size(), 3);
        QCOMPARE(g.size(), 3);
        const QJsonArray stay = b.at(1).toArray();
        QCOMPARE(stay.at(1).toString(), QStringLiteral("Berg, von, Anna \"Ann\""));
        QCOMPARE(stay.at(2).toString(), QStringLiteral("anna@example.org"));
        QCOMPARE(stay.at(3).toString(), QStringLiteral("101, \"Seeblick\""));
        QCOMPARE(stay.at(4).toString(), QStringLiteral("Doppel"));
        // From 1 March 15:00 to 4 March 11:00 is 68 hours, only two full days, yet three nights:
        // the count goes by calendar dates.
        QCOMPARE(stay.at(7).toString(), QStringLiteral("3"));
        QCOMPARE(stay.at(8).toString(), bookingStatusDisplayName(BookingStatus::CheckedIn));
        QCOMPARE(stay.at(9).toString(), QStringLiteral("12345.67"));
        QCOMPARE(stay.at(12).toString(), QStringLiteral("Late \"arrival\",\nbaby cot"));
        QCOMPARE(stay.at(13).toString(), QStringLiteral("2026-02-01T10:00:00Z"));
        // Guest 99 does not exist, but the booking keeps its row, with "-" for the name and an
        // empty e-mail.
        const QJsonArray orphan = b.at(2).toArray();
        QCOMPARE(orphan.at(1).toString(), QStringLiteral("-"));
        QCOMPARE(orphan.at(2).toString(), QString());
        QCOMPARE(orphan.at(4).toString(), QStringLiteral("-")); // room without a type
        QCOMPARE(orphan.at(8).toString(), bookingStatusDisplayName(BookingStatus::Cancelled));

        const QJsonArray anna = g.at(1).toArray();
        QCOMPARE(anna.at(1).toString(), QStringLiteral("Anna \"Ann\""));
        // The apostrophe is part of the field's text, so a reader that is no spreadsheet receives
        // it as well.
        QCOMPARE(anna.at(4).toString(), QStringLiteral("'=HYPERLINK(\"x\")"));
        QCOMPARE(anna.at(7).toString(), QStringLiteral("Bad\nKissingen"));
        QCOMPARE(anna.at(10).toString(), QStringLiteral("no"));
        // No birthday was set for this guest; a missing date is written as an empty field.
        QCOMPARE(anna.at(11).toString(), QString());
        QCOMPARE(anna.at(12).toString(), QStringLiteral("7.5"));
        QCOMPARE(anna.at(14).toString(), QStringLiteral("'@SUM(1)"));
        QCOMPARE(g.at(2).toArray().at(11).toString(), QStringLiteral("1980-02-29"));
    }

    void reportTables()
    {
        const ModelData data = fixture();
        // A fixed time, because the Generated line is compared byte for byte below.
        const QDateTime now = at("2026-05-01T08:00:00Z");
        // The booking list shows each stay's own status.
        const ReportTable list = ReportTables::csvTable("booking_list", data, now);
        QCOMPARE(list.rows.size(), 2);
        QCOMPARE(list.rows.at(1).at(5).toString(), bookingStatusDisplayName(BookingStatus::Cancelled));
        // Revenue leaves the cancelled stay out: 3 nights at 12345.67.
        const ReportTable revenue = ReportTables::csvTable("revenue", data, now);
        QCOMPARE(revenue.rows.size(), 1);
        // 3 x 1234567 cents are 3703701 cents, written as 37037.01. Name and room hold commas and
        // quotes, so both fields are quoted with their inner quotes doubled.
        QCOMPARE(ReportTables::csvLine(revenue, revenue.rows.at(0)),
                 QStringLiteral("10,\"Berg, von, Anna \"\"Ann\"\"\",\"101, \"\"Seeblick\"\"\",3,37037.01"));
        const ReportTable origin = ReportTables::csvTable("guest_origin", data, now);
        QCOMPARE(origin.rows, (QList<QList<QVariant>>{{"Deutschland", qint64(1)}, {"Unknown", qint64(1)}}));
        // Other types: the generic table of three lines.
        const QString generic = writeCsvFile(ReportTables::csvTable("occupancy", data, now), "o.csv");
        QFile file(generic);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Opened without the Text flag, so line ends are compared as stored: CR LF, after the last
        // line too. The three leading bytes are the UTF-8 byte order mark.
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF" "Report,Value\r\nType,occupancy\r\n"
                                            "Generated,2026-05-01T08:00:00Z\r\n"));
        // No bookings: the header alone.
        const QString empty = writeCsvFile(ReportTables::csvTable("booking_list", ModelData(), now), "e.csv");
        QFile emptyFile(empty);
        QVERIFY(emptyFile.open(QIODevice::ReadOnly));
        QCOMPARE(emptyFile.readAll(), QByteArray("\xEF\xBB\xBF" "ID,Guest,Room,Arrival,Departure,Status,Price/Night\r\n"));
    }

    void writeErrorIsReported()
    {
        // /dev/full takes the open and refuses every byte.
        QFile full("/dev/full");
        // QFile buffers its writes, so a small table may be refused only when the buffer is
        // flushed. writeCsv has to notice the failure at that point too, before it returns.
        QVERIFY(full.open(QIODevice::WriteOnly));
        QString error;
        QVERIFY(!ReportTables::writeCsv(ReportTables::csvTable("bookings_export", fixture(), {}), full, &error));
        QCOMPARE(error, QStringLiteral("Cannot write CSV file"));
    }

    void workbooksReadBackWithOpenpyxl()
    {
        const ModelData data = fixture();
        const QDateTime now = at("2026-05-01T08:00:00Z");
        const QString list = m_dir.filePath("list.xlsx");
        const QString generic = m_dir.filePath("generic.xlsx");
        QVERIFY(ReportTables::writeXlsx(ReportTables::sheetTable("booking_list", data, now), list));
        // For this name sheetTable gives the generic two-line table, whereas csvTable gives the
        // full export of 14 columns.
        QVERIFY(ReportTables::writeXlsx(ReportTables::sheetTable("bookings_export", data, now), generic));
        const QByteArray script = R"PY(
import json, sys, openpyxl
out = []
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out.append({"sheets": wb.sheetnames,
                "rows": [[c if isinstance(c, (int, float, str)) or c is None else str(c) for c in r]
                         for r in ws.iter_rows(values_only=True)],
                "types": [[type(c).__name__ for c in r] for r in ws.iter_rows(values_only=True)]})
print(json.dumps(out))
)PY";
        // One object per path, in argument order. The script sends each cell's Python type beside
        // its value, because its str() call would otherwise hide a real date cell behind the same
        // kind of text.
        const QJsonArray out = QJsonDocument::fromJson(python(script, {list, generic})).array();
        QCOMPARE(out.size(), 2);
        const QJsonObject sheet = out.at(0).toObject();
        QCOMPARE(sheet.value("sheets").toArray(), QJsonArray{"booking_list"});
        const QJsonArray rows = sheet.value("rows").toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).toArray().at(6).toString(), QStringLiteral("Price/Night"));
        const QJsonArray first = rows.at(1).toArray();
        QCOMPARE(first.at(0).toInt(), 10);
        QCOMPARE(first.at(1).toString(), QStringLiteral("Berg, von, Anna \"Ann\""));
        QCOMPARE(first.at(3).toString(), QStringLiteral("2026-03-01"));
        QCOMPARE(first.at(5).toString(), bookingStatusDisplayName(BookingStatus::CheckedIn));
        // The workbook holds euros as a number, not cents and not formatted text.
        QCOMPARE(first.at(6).toDouble(), 12345.67);
        // Index 1 is the first booking, below the header row. Its arrival date is expected as a
        // text cell.
        const QJsonArray types = sheet.value("types").toArray().at(1).toArray();
        QCOMPARE(types.at(0).toString(), QStringLiteral("int"));
        QCOMPARE(types.at(6).toString(), QStringLiteral("float"));
        QCOMPARE(types.at(3).toString(), QStringLiteral("str"));

        const QJsonObject other = out.at(1).toObject();
        QCOMPARE(other.value("sheets").toArray(), QJsonArray{"bookings_export"});
        // Unlike the generic CSV table, the sheet has no "Report,Value" header and names the
        // report in its first row.
        QCOMPARE(other.value("rows").toArray(),
                 (QJsonArray{QJsonArray{"Report", "bookings_export"}, QJsonArray{"Generated", "2026-05-01T08:00:00Z"}}));
    }
};

// The class is defined in a .cpp file, so its moc output must be included below it; without that
// the meta-object is missing at link time.
QUELMONT_TEST_MAIN(TestReportTables)
#include "TestReportTables.moc"
