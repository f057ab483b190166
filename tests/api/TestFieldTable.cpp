#include "endpointfixture.h"
#include "api/jsontext.h"
#include "api/reporttables.h"
#include "api/resourcejson.h"

#include "fixtures/fullrecords.h"
#include "model/datastore.h"
#include "model/guestcsv.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "storage/sqlitetables.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using namespace EndpointFixture;
using Fixtures::fullGuest;

Q_DECLARE_METATYPE(Guest)

namespace {

// The names each format gives a guest's members, as the formats are
// documented, in their written order where the format keeps one.
const char *const kFileKeys[] = {
    "id", "first_name", "last_name", "gender", "title", "salutation", "is_company", "company_name",
    "department", "job_title", "position", "street", "street2", "post_office_box", "zip", "city",
    "federal_state", "country", "address_format", "individual_salutation", "email", "phone", "address",
    "birthday", "first_contact", "discount", "booking_count", "standard_language", "notes",
    "consent_evaluation", "consent_marketing", "consent_guest_card", "debtor_account", "created_at",
    "updated_at"};
const char *const kCsvHeaders[] = {
    "ID", "Anrede", "Titel", "Vorname", "Nachname", "Firma", "Abteilung", "Position", "Straße", "PLZ",
    "Ort", "Bundesland", "Land", "Email", "Telefon", "Geburtstag", "Erster Kontakt", "Rabatt %",
    "Buchungen", "Sprache", "Bewertung", "Werbung", "Gästekarte", "Debitor", "Notizen"};
const char *const kRestMembers[] = {
    "id", "first_name", "last_name", "full_name", "display_name", "email", "phone", "street", "zip",
    "city", "country", "company_name", "is_company", "birthday", "discount", "booking_count", "notes",
    "created_at", "updated_at"};
const char *const kRestCsvHeaders[] = {
    "ID", "First Name", "Last Name", "Email", "Phone", "Street", "ZIP", "City", "Country", "Company",
    "Is Company", "Birthday", "Discount", "Notes", "Created At"};
const char *const kReportHeaders[] = {
    "ID", "First Name", "Last Name", "Email", "Phone", "Street", "ZIP", "City", "Country", "Company",
    "Is Company", "Birthday", "Discount", "Language", "Notes", "Created"};

const char *const kRoomKeys[] = {"id", "name", "room_type_id", "property_id", "floor", "building",
                                 "description", "is_active"};
const char *const kRoomRestMembers[] = {"id", "name", "room_type_id", "property_id", "floor", "building",
                                        "description", "is_active", "room_type", "booking_count"};
const char *const kRoomTypeKeys[] = {"id", "name", "code", "base_capacity", "max_capacity", "base_price"};

// What a format wrote for one fully filled record: its names and, where
// the test reads them, the cells under them.
struct Written
{
    QStringList names;
    QStringList cells;
    bool ordered = true;
};

QStringList texts(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &v : array)
        list << v.toString();
    return list;
}

// Header and first record of a CSV text, as python3's csv reads them.
Written readCsv(const QByteArray &bytes)
{
    const QByteArray script = R"PY(
import csv, io, json, sys
rows = list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode("utf-8-sig"), newline="")))
print(json.dumps({"head": rows[0], "first": rows[1]}))
)PY";
    const QJsonObject parsed =
        QJsonDocument::fromJson(runOutside("python3", {"-c", QString::fromUtf8(script)}, bytes)).object();
    return {texts(parsed.value("head").toArray()), texts(parsed.value("first").toArray()), true};
}

Written fromObject(const QJsonObject &object)
{
    Written w;
    w.ordered = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        w.names << it.key();
        w.cells << (it->isString() ? it->toString() : QString::fromUtf8(QJsonDocument(QJsonArray{*it}).toJson()));
    }
    return w;
}

template<std::size_t N>
void addRows(const char *format, const char *const (&names)[N], bool ordered)
{
    for (std::size_t i = 0; i < N; ++i)
        QTest::addRow("%s %s", format, names[i]) << format << QString::fromUtf8(names[i]) << (ordered ? int(i) : -1);
}

} // namespace

class TestFieldTable : public QObject
{
    Q_OBJECT

    QHash<QString, Written> m_written;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        const Guest guest = fullGuest();

        m_written["file"] = fromObject(JsonPersistence::guestToJson(guest));
        m_written["sqlite"] = {SqliteTables::guests().columnNames(), {}, true};
        m_written["sqlite"].names.removeAll("list_index"); // the row's place, not a member
        m_written["csv"] = {GuestCsv::header(), GuestCsv::row(guest, {}), true};
        m_written["rest"] = fromObject(ResourceJson().guestWithCount(guest, 3));

        auto model = std::make_shared<DataStore>();
        Guest stored = guest;
        model->guestService().addGuest(stored);
        RestApiServer server(model);
        server.setApiKey("key");
        server.setDataReady(true);
        m_written["restcsv"] = readCsv(call(server, "GET", "/api/v2/guests/export/csv").raw);

        m_written["room file"] = fromObject(JsonPersistence::roomToJson(Fixtures::fullRoom()));
        m_written["room sqlite"] = {SqliteTables::rooms().columnNames(), {}, true};
        m_written["room sqlite"].names.removeAll("list_index");
        m_written["room type file"] = fromObject(JsonPersistence::roomTypeToJson(Fixtures::fullRoomType()));
        m_written["room type sqlite"] = {SqliteTables::roomTypes().columnNames(), {}, true};
        m_written["room type sqlite"].names.removeAll("list_index");
        m_written["room type rest"] = fromObject(ResourceJson::roomType(Fixtures::fullRoomType()));
        RoomType type = Fixtures::fullRoomType();
        Room room = Fixtures::fullRoom();
        room.room_type_id = model->reference().addRoomType(type);
        model->reference().addRoom(room);
        const ModelData held = model->snapshot();
        m_written["room rest"] = fromObject(ResourceJson(std::make_shared<ModelData>(held)).room(held.rooms.last()));

        QByteArray report;
        QBuffer device(&report);
        device.open(QIODevice::WriteOnly);
        QVERIFY(ReportTables::writeCsv(ReportTables::csvTable("guests_export", model->snapshot(), QDateTime()),
                                       device));
        m_written["report"] = readCsv(report);
    }

    // Each format writes every member listed for it, under its name, at its
    // place, and a fully filled guest leaves none of those cells empty.
    void writesEveryListedMember_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("place"); // -1: the format keeps no order of its own
        addRows("file", kFileKeys, false);
        addRows("sqlite", kFileKeys, true);
        addRows("csv", kCsvHeaders, true);
        addRows("rest", kRestMembers, false);
        addRows("restcsv", kRestCsvHeaders, true);
        addRows("report", kReportHeaders, true);
        addRows("room file", kRoomKeys, false);
        addRows("room sqlite", kRoomKeys, true);
        addRows("room rest", kRoomRestMembers, false);
        addRows("room type file", kRoomTypeKeys, false);
        addRows("room type sqlite", kRoomTypeKeys, true);
        addRows("room type rest", kRoomTypeKeys, false);
    }

    void writesEveryListedMember()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(int, place);
        const Written &written = m_written[format];
        const int at = int(written.names.indexOf(name));
        QVERIFY2(at >= 0, qPrintable(written.names.join(',')));
        if (place >= 0)
            QCOMPARE(at, place);
        if (!written.cells.isEmpty()) {
            QCOMPARE(written.cells.size(), written.names.size());
            QVERIFY2(!written.cells.at(at).isEmpty(), qPrintable(name));
        }
    }

    // ... and nothing beyond them.
    void writesNothingElse_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("count");
        QTest::newRow("file") << "file" << int(std::size(kFileKeys));
        QTest::newRow("sqlite") << "sqlite" << int(std::size(kFileKeys));
        QTest::newRow("csv") << "csv" << int(std::size(kCsvHeaders));
        QTest::newRow("rest") << "rest" << int(std::size(kRestMembers));
        QTest::newRow("restcsv") << "restcsv" << int(std::size(kRestCsvHeaders));
        QTest::newRow("report") << "report" << int(std::size(kReportHeaders));
        QTest::newRow("room file") << "room file" << int(std::size(kRoomKeys));
        QTest::newRow("room sqlite") << "room sqlite" << int(std::size(kRoomKeys));
        QTest::newRow("room rest") << "room rest" << int(std::size(kRoomRestMembers));
        QTest::newRow("room type file") << "room type file" << int(std::size(kRoomTypeKeys));
        QTest::newRow("room type sqlite") << "room type sqlite" << int(std::size(kRoomTypeKeys));
        QTest::newRow("room type rest") << "room type rest" << int(std::size(kRoomTypeKeys));
    }

    void writesNothingElse()
    {
        QFETCH(QString, format);
        QFETCH(int, count);
        QCOMPARE(m_written[format].names.size(), count);
    }

    // The fast text form of a REST guest is byte for byte the object's.
    void restTextIsTheObject_data()
    {
        QTest::addColumn<Guest>("guest");
        QTest::newRow("full") << fullGuest();
        QTest::newRow("empty") << Guest();
    }

    void restTextIsTheObject()
    {
        QFETCH(Guest, guest);
        JsonText out;
        ResourceJson::appendGuestText(out, guest, 7);
        QCOMPARE(out.take(), QJsonDocument(ResourceJson().guestWithCount(guest, 7)).toJson(QJsonDocument::Compact));
    }

    // The guest CSV reader takes each accepted header name for its member
    // and reads nothing from the written ID, department and position.
    void csvReaderNames_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("key");
        QTest::newRow("gender") << "Salutation" << "gender";
        QTest::newRow("last name") << "\"Name\"" << "last_name";
        QTest::newRow("street 2") << "Straße 2" << "street2";
        QTest::newRow("post-office box") << "P.O. Box" << "post_office_box";
        QTest::newRow("birthday") << "Date of Birth" << "birthday";
        QTest::newRow("discount") << " Rabatt % " << "discount";
        QTest::newRow("guest card") << "GAESTEKARTE" << "consent_guest_card";
        QTest::newRow("id") << "ID" << "";
        QTest::newRow("department") << "Abteilung" << "";
        QTest::newRow("position") << "Position" << "";
        QTest::newRow("homepage") << "Homepage" << "";
    }

    void csvReaderNames()
    {
        QFETCH(QString, header);
        QFETCH(QString, key);
        const GuestCsv::Columns columns = GuestCsv::columnsOf({header});
        if (key.isEmpty())
            QVERIFY(columns.index.isEmpty());
        else
            QCOMPARE(columns.index, (QHash<QString, int>{{key, 0}}));
    }
};

QTEST_GUILESS_MAIN(TestFieldTable)
#include "TestFieldTable.moc"
