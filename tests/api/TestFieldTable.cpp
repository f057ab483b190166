/*
 * Holds the field names that each storage, export, REST and document form is expected to write for
 * fully filled records, and tests the program's writers and readers against them. The initTestCase
 * slot runs the writers once and keeps their names and cells in m_written under a format key. Two
 * table-driven tests then look formats up there, one for listed names, places and cells, the other
 * for the number of names. The later tests build their own stores or records to check which
 * booking members are taken, in what order they are read, and that fast text output equals the
 * object form.
 */
#include "endpointfixture.h"
#include "api/apiroutes.h"
#include "api/apienvelope.h"
#include "api/jsontext.h"
#include "api/openapidocument.h"
#include "api/reportdocuments.h"
#include "api/reporttables.h"
#include "api/resourcejson.h"
#include "support/testmain.h"

#include "exchange/bookingcsv.h"
#include "fixtures/fullrecords.h"
#include "model/bookingservice.h"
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
#include <QTest>

using namespace EndpointFixture;
using Fixtures::fullGuest;

// Lets a Guest travel as a QTest data column, which restTextIsTheObject needs. The macro
// specialises a Qt template, so it has to stand at global scope and not inside the unnamed
// namespace below.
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
// The order counts here: addRows passes each index on as the expected column. The names are
// decoded as UTF-8, so "Straße" and "Gästekarte" match only if this source is kept in UTF-8.
const char *const kCsvHeaders[] = {
    "ID", "Anrede", "Titel", "Vorname", "Nachname", "Firma", "Abteilung", "Position", "Straße", "PLZ",
    "Ort", "Bundesland", "Land", "Email", "Telefon", "Geburtstag", "Erster Kontakt", "Rabatt %",
    "Buchungen", "Sprache", "Bewertung", "Werbung", "Gästekarte", "Debitor", "Notizen"};
// Adds full_name and display_name, which the file form does not store. The order is free, because
// a QJsonObject keeps its keys sorted and loses the order they were written in.
const char *const kRestMembers[] = {
    "id", "first_name", "last_name", "full_name", "display_name", "email", "phone", "street", "zip",
    "city", "country", "company_name", "is_company", "birthday", "discount", "booking_count", "notes",
    "created_at", "updated_at"};
const char *const kRestCsvHeaders[] = {
    "ID", "First Name", "Last Name", "Email", "Phone", "Street", "ZIP", "City", "Country", "Company",
    "Is Company", "Birthday", "Discount", "Notes", "Created At"};
// Differs from the REST export in two places: Language stands before Notes, and the last header is
// Created and not Created At. A change to one of the two exports must not be copied blindly into
// the other list.
const char *const kReportHeaders[] = {
    "ID", "First Name", "Last Name", "Email", "Phone", "Street", "ZIP", "City", "Country", "Company",
    "Is Company", "Birthday", "Discount", "Language", "Notes", "Created"};

// These 26 keys are the 25 SQLite columns below plus night_prices, which the bookings table has no
// column for. The order is not tested for the file form.
const char *const kBookingKeys[] = {
    "id", "room_id", "guest_id", "start_date", "end_date", "status", "adults", "children", "price_per_night",
    "price_unit", "currency_code", "child_discount_rate", "agent_id", "commission_rate", "city_tax_per_night",
    "vat_rate", "group_id", "package_id", "notes", "check_in_time", "check_out_time", "label_id", "created_at",
    "updated_at", "portal_access_code", "night_prices"};
// Kept in the column order of the table. Inserting a name in the middle moves the expected place
// of those after it, so a new column belongs here at the position the table gives it.
const char *const kBookingColumns[] = {
    "id", "room_id", "guest_id", "start_date", "end_date", "status", "adults", "children", "price_per_night",
    "price_unit", "vat_rate", "group_id", "package_id", "label_id", "notes", "agent_id", "commission_rate",
    "city_tax_per_night", "child_discount_rate", "currency_code", "check_in_time", "check_out_time",
    "created_at", "updated_at", "portal_access_code"};
// The access code is the guest's key to the portal: the REST form keeps it back.
const char *const kBookingRestMembers[] = {
    "id", "room_id", "guest_id", "start_date", "end_date", "status", "adults", "children", "price_per_night",
    "currency_code", "nights", "total_price", "notes", "group_id", "package_id", "label_id", "created_at",
    "updated_at", "guest", "room"};
const char *const kBookingCsvHeaders[] = {
    "Buchungs-ID", "Gast", "Zimmer", "Anreise", "Abreise", "Nächte", "Erwachsene", "Kinder", "Preis/Nacht",
    "Gesamtpreis", "Status", "Zahlung", "Restbetrag"};
const char *const kBookingReportHeaders[] = {
    "ID", "Guest", "Email", "Room", "RoomType", "Arrival", "Departure", "Nights", "Status", "Price/Night",
    "Total", "Currency", "Notes", "Created"};
// Serves both the CSV and the sheet form of the booking list, so the two have to keep the same
// headers in the same order.
const char *const kBookingListHeaders[] = {"ID", "Guest", "Room", "Arrival", "Departure", "Status", "Price/Night"};
const char *const kRevenueHeaders[] = {"Booking ID", "Guest", "Room", "Nights", "Revenue"};
// The members a REST body gives, in the order they are read: a body with
// several bad values is refused for the first. A bulk item takes the
// first nine only.
const char *const kBookingBodyMembers[] = {
    "room_id", "guest_id", "start_date", "end_date", "status", "adults", "children", "price_per_night", "notes",
    "currency_code", "group_id", "package_id", "label_id", "agent_id", "commission_rate"};
// Cuts kBookingBodyMembers after notes, which has index 8. The next one, currency_code at index 9,
// is taken by a PUT body but not by a bulk item. A member inserted earlier in that list would
// shift this cut.
constexpr int kBookingBulkMembers = 9;
// What the OpenAPI document shows of a booking and of the bodies that make
// and change one; a new booking must give the first four of the body.
const char *const kBookingSchemaMembers[] = {
    "id", "room_id", "guest_id", "start_date", "end_date", "status", "adults", "children", "price_per_night",
    "currency_code", "nights", "total_price", "notes", "group_id", "package_id", "label_id", "created_at",
    "updated_at", "guest", "room", "_links"};
// Every member the body is read for, by a creation and by a change alike.
const char *const kBookingInputMembers[] = {
    "room_id", "guest_id", "start_date", "end_date", "adults", "children", "price_per_night", "status", "notes",
    "currency_code", "group_id", "package_id", "label_id", "agent_id", "commission_rate"};
// The schema gives these as a JSON array, which keeps its order, so unlike the properties they are
// tested by place as well.
const char *const kBookingRequired[] = {"room_id", "guest_id", "start_date", "end_date"};
// Holds the same 15 names as kBookingInputMembers but in a list of its own, as the document has
// one schema for creation and one for change, and each is tested against its own list.
const char *const kBookingChangeMembers[] = {
    "room_id", "guest_id", "start_date", "end_date", "adults", "children", "price_per_night", "status", "notes",
    "currency_code", "group_id", "package_id", "label_id", "agent_id", "commission_rate"};
const char *const kListDocumentHeaders[] = {"ID", "Gast", "Zimmer", "Ankunft", "Abreise", "Status"};
const char *const kRevenueDocumentHeaders[] = {"Buchung", "Gast", "Zimmer", "Umsatz"};
// The guest portal keeps the house's notes back.
const char *const kPortalMembers[] = {"booking_id", "status", "arrival", "departure", "nights", "adults",
                                      "children", "price", "guest", "room"};
const char *const kPortalPriceMembers[] = {"total", "per_night", "currency"};
const char *const kPortalGuestMembers[] = {"display_name", "language"};
// A new guest and a change take the same body.
const char *const kGuestInputMembers[] = {"first_name", "last_name", "is_company", "company_name", "street",
                                          "zip", "city", "country", "email", "phone", "birthday", "discount",
                                          "notes"};
// The short guest a booking embeds; the guest's schema adds the count.
const char *const kGuestShortMembers[] = {"id", "first_name", "last_name", "full_name", "display_name"};
const char *const kGuestSchemaMembers[] = {"id", "first_name", "last_name", "full_name", "display_name",
                                           "booking_count", "_links"};

// Of these 29 keys the SQLite columns below lack positions, payments, salutation and closing_text,
// and they have correspondence_language where the file has language. That leaves 25 columns.
const char *const kInvoiceKeys[] = {
    "id", "booking_id", "issue_date", "total_amount", "currency_code", "notes", "created_at", "recipient_name",
    "recipient_address", "invoice_number", "due_date", "paid_amount", "is_paid", "paid_date", "is_down_payment",
    "storno_date", "zq_key", "template_id", "payment_method_id", "positions", "payments", "commission_amount",
    "dunning_fees", "language", "dunning_level", "last_reminder_date", "reminder_history", "salutation",
    "closing_text"};
const char *const kInvoiceColumns[] = {
    "id", "booking_id", "invoice_number", "issue_date", "due_date", "total_amount", "paid_amount",
    "currency_code", "is_paid", "paid_date", "is_down_payment", "storno_date", "zq_key", "notes", "created_at",
    "template_id", "payment_method_id", "dunning_level", "commission_amount", "dunning_fees",
    "correspondence_language", "recipient_name", "recipient_address", "last_reminder_date", "reminder_history"};
// The REST form goes its own way: its lines are under items and not positions, it splits the total
// into total_net and total_gross, and it gives an updated_at that neither list above has.
const char *const kInvoiceRestMembers[] = {
    "id", "booking_id", "invoice_number", "issue_date", "due_date", "status", "total_net", "total_gross",
    "currency_code", "vat_rate", "notes", "created_at", "updated_at", "items", "payments"};
const char *const kInvoiceItemMembers[] = {"description", "quantity", "unit_price", "total"};
const char *const kInvoicePaymentMembers[] = {"amount", "method", "date"};

const char *const kRoomKeys[] = {"id", "name", "room_type_id", "property_id", "floor", "building",
                                 "description", "is_active"};
// The eight stored members plus room_type and booking_count, which the room record itself does not
// store.
const char *const kRoomRestMembers[] = {"id", "name", "room_type_id", "property_id", "floor", "building",
                                        "description", "is_active", "room_type", "booking_count"};
// One list for the file, SQLite and REST forms of a room type. A member added to just one of them
// needs a list of its own.
const char *const kRoomTypeKeys[] = {"id", "name", "code", "base_capacity", "max_capacity", "base_price"};

// What a format wrote for one fully filled record: its names and, where
// the test reads them, the cells under them.
struct Written
{
    QStringList names;
    // Parallel to names: the cell at an index belongs to the name at that index. It is left empty
    // for formats that give names without a record, such as SQLite columns, sheet headers and
    // schemas, and the test then skips the cell checks.
    QStringList cells;
    bool ordered = true;
};

// An element that is not a string becomes an empty string and still takes its place, so the list
// has the length of the array and the indexes stay true.
QStringList texts(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &v : array)
        list << v.toString();
    return list;
}

// Header and first record of a CSV text, as python3's csv reads them.
Written readCsv(const QByteArray &bytes, const QString &delimiter = QStringLiteral(","))
{
    // Reading with a parser from outside the program tests the quoting and separators as another
    // program sees them. The utf-8-sig codec drops a leading byte order mark, which would
    // otherwise stick to the first header, and newline="" leaves line breaks inside quoted cells
    // to the csv module. The text needs a header and at least one record, as rows[1] raises an
    // error otherwise.
    const QByteArray script = R"PY(
import csv, io, json, sys
rows = list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode("utf-8-sig"), newline=""), delimiter=sys.argv[1]))
print(json.dumps({"head": rows[0], "first": rows[1]}))
)PY";
    // After -c the next argument is sys.argv[1], so the delimiter reaches the script there.
    // json.dumps escapes characters beyond ASCII, so names such as "Nächte" come back whole
    // whatever encoding python3 uses for its output. Output that is not a JSON object gives two
    // empty lists here.
    const QJsonObject parsed = QJsonDocument::fromJson(
        runOutside("python3", {"-c", QString::fromUtf8(script), delimiter}, bytes)).object();
    return {texts(parsed.value("head").toArray()), texts(parsed.value("first").toArray()), true};
}

// Reads the names in the sorted key order of QJsonObject, so their places mean nothing and the
// rows for such formats carry -1.
Written fromObject(const QJsonObject &object)
{
    Written w;
    w.ordered = false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        w.names << it.key();
        // A string is its own cell; any other value is wrapped in a one-element array and written
        // as JSON text. Thus 3 becomes text with brackets around the 3, and 0, false or an empty
        // list count as written too. Just an empty string leaves the cell empty.
        w.cells << (it->isString() ? it->toString() : QString::fromUtf8(QJsonDocument(QJsonArray{*it}).toJson()));
    }
    return w;
}

// The head and first row of a document's table, as python3's HTML parser
// reads them.
Written readDocument(const QString &html)
{
    // Collects text between a th or td tag and its end tag, so markup inside a cell is dropped and
    // the pieces of text are joined. Text outside cells is ignored. The first two tr elements of
    // the whole page are taken as head and first record, so the report's table has to come first
    // in the page.
    const QByteArray script = R"PY(
import html.parser, json, sys
class Rows(html.parser.HTMLParser):
    rows, cell = [], None
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.rows.append([])
        if tag in ("th", "td"): self.cell = ""
    def handle_endtag(self, tag):
        if tag in ("th", "td"): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
rows = Rows()
rows.feed(sys.stdin.read())
print(json.dumps({"head": rows.rows[0], "first": rows.rows[1]}))
)PY";
    const QJsonObject parsed =
        QJsonDocument::fromJson(runOutside("python3", {"-c", QString::fromUtf8(script)}, html.toUtf8())).object();
    return {texts(parsed.value("head").toArray()), texts(parsed.value("first").toArray()), true};
}

// Writes the table into memory through a QBuffer. An empty result stands for a failed write; it
// has no header row, so readCsv finds no names in it.
QByteArray reportCsv(const QString &type, const ModelData &data)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    if (!ReportTables::writeCsv(ReportTables::csvTable(type, data, QDateTime()), device))
        return {};
    return bytes;
}

// A guest, a room of a type, a booking of both and an invoice with a line
// and a payment, each fully filled.
ModelData bookingContent()
{
    // The references between the records are set from the ids held in this same data, so that the
    // room finds its type, the booking its guest and room, and the payment its method. Without
    // them the joined cells, such as a guest's name in a booking export, would hang on the
    // fixtures' ids agreeing by themselves.
    ModelData data;
    data.guests << fullGuest();
    data.room_types << Fixtures::fullRoomType();
    data.rooms << Fixtures::fullRoom();
    data.rooms.first().room_type_id = data.room_types.first().id;
    data.bookings << Fixtures::fullBooking();
    data.bookings.first().guest_id = data.guests.first().id;
    data.bookings.first().room_id = data.rooms.first().id;
    data.payment_methods << Fixtures::fullPaymentMethod();
    Invoice invoice = Fixtures::fullInvoice();
    // The REST invoice writes updated_at, a member that the file and SQLite lists do not have. It
    // is given a value here so that its cell is not empty.
    invoice.updated_at = Fixtures::stamp(26);
    invoice.payments.first().payment_method_id = data.payment_methods.first().id;
    data.invoices << invoice;
    return data;
}

// Two rooms and two guests, and a stay in the first room for the first
// guest from 2026-05-01 15:00 to 2026-05-04 10:00.
struct Stay
{
    // Shared because a RestApiServer is built on the same store. A const Stay keeps the pointer
    // fixed but not the store behind it, so the tests can change the booking through the server or
    // the import and read the result with stored().
    std::shared_ptr<DataStore> model = std::make_shared<DataStore>();
    int rooms[2] = {};
    int guests[2] = {};
    int id = 0;

    Stay()
    {
        // Makes rooms "101" and "102" and guests "A" and "B". The first of each goes into the
        // stay; the second is there so that a changed room_id or guest_id can name a record that
        // exists. The room's id is returned by addRoom, while the guest's is read from the record
        // passed to addGuest.
        for (int i = 0; i < 2; ++i) {
            Room room;
            room.name = QString::number(101 + i);
            rooms[i] = model->reference().addRoom(room);
            Guest guest;
            guest.last_name = QString(QChar('A' + i));
            model->guestService().addGuest(guest);
            guests[i] = guest.id;
        }
        Booking stay;
        stay.room_id = rooms[0];
        stay.guest_id = guests[0];
        stay.start_date = QDateTime(QDate(2026, 5, 1), QTime(15, 0));
        stay.end_date = QDateTime(QDate(2026, 5, 4), QTime(10, 0));
        // Differs from the 2020-01-01 that the tests offer as created_at, so a creation time
        // wrongly taken from a body or an import entry would show up as a change.
        stay.created_at = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        id = model->bookingService().addBooking(stay);
    }
    // Compares through the file form because it has the members that the REST form leaves out,
    // such as portal_access_code and vat_rate. The lookup is dereferenced unchecked, so the stay
    // must still be in the store.
    QJsonObject stored() const { return JsonPersistence::bookingToJson(*model->bookingService().bookingById(id)); }
    // ROOM and GUEST stand for the second room and guest.
    QString value(QString text) const
    {
        // Works on its own copy of the text. "ROOM" becomes the id of the second room, while a
        // value without either word, such as "99.5", comes back as it was.
        return text.replace("ROOM", QString::number(rooms[1])).replace("GUEST", QString::number(guests[1]));
    }
};

// The members of the stored stay that differ, the change time aside.
QStringList changedMembers(QJsonObject before, QJsonObject after)
{
    before.remove("updated_at");
    after.remove("updated_at");
    QStringList changed;
    // Walks the members of the later object. One that the earlier object did not have compares as
    // undefined against a value and so counts as changed. A stay moved to the second room gives
    // just "room_id".
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != *it)
            changed << it.key();
    }
    return changed;
}

// N is deduced from the array, so a list can grow without a count to keep in step. The row's tag
// joins format and name, as in "booking rest id", because many names occur in several formats. The
// last column is the index for an ordered format and -1 otherwise, so "first_name" gets place 1
// under "sqlite" and -1 under "file".
template<std::size_t N>
void addRows(const char *format, const char *const (&names)[N], bool ordered)
{
    for (std::size_t i = 0; i < N; ++i)
        QTest::addRow("%s %s", format, names[i]) << format << QString::fromUtf8(names[i]) << (ordered ? int(i) : -1);
}

} // namespace

// QTest pairs a slot with the one of the same name ending in _data and runs it once for each row
// that one adds. A new format needs three things under the same key: an entry made in
// initTestCase, a line in writesEveryListedMember_data and one in writesNothingElse_data.
class TestFieldTable : public QObject
{
    Q_OBJECT

    QHash<QString, Written> m_written;

private slots:
    // QTest calls this slot before the others. If a check in here fails, the test functions do not
    // run at all, since the formats they look up may not have been written.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Has to come before the QSettings object below: a default-constructed QSettings picks its
        // store by the organization name at the moment it is made.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        const Guest guest = fullGuest();

        m_written["file"] = fromObject(JsonPersistence::guestToJson(guest));
        // The table gives its column names without a row, so there are no cells and only names and
        // places are tested. The list_index column has to go before the comparison, both because
        // no list has it and because it would shift the columns that follow it.
        m_written["sqlite"] = {SqliteTables::guests().columnNames(), {}, true};
        m_written["sqlite"].names.removeAll("list_index"); // the row's place, not a member
        m_written["csv"] = {GuestCsv::header(), GuestCsv::row(guest, {}), true};
        // The booking count is handed in by the caller, as this ResourceJson is built without any
        // data to count in.
        m_written["rest"] = fromObject(ResourceJson().guestWithCount(guest, 3));

        auto model = std::make_shared<DataStore>();
        // addGuest needs a record it can change, as it puts the new id into it, and guest is
        // const. Hence the copy.
        Guest stored = guest;
        model->guestService().addGuest(stored);
        RestApiServer server(model);
        server.setApiKey("key");
        server.setDataReady(true);
        // The export answers with CSV and not JSON, so the raw bytes go to the parser.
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
        // The type is added first so that its new id can be put into the room before the room is
        // stored. That lets the REST form of the room find the type it shows as room_type.
        room.room_type_id = model->reference().addRoomType(type);
        model->reference().addRoom(room);
        // Taken after both additions. The room is read back from the snapshot, so the record
        // written and the data used for its lookups belong together.
        const ModelData held = model->snapshot();
        m_written["room rest"] = fromObject(ResourceJson(std::make_shared<ModelData>(held)).room(held.rooms.last()));

        m_written["report"] = readCsv(reportCsv("guests_export", model->snapshot()));

        const ModelData content = bookingContent();
        // Both references point into content and are used to the end of this slot. The content is
        // const, so its lists are not changed under them; variants are made from copies.
        const Booking &booking = content.bookings.first();
        const Invoice &invoice = content.invoices.first();
        const ResourceJson rest(std::make_shared<ModelData>(content));
        m_written["booking file"] = fromObject(JsonPersistence::bookingToJson(booking));
        m_written["booking sqlite"] = {SqliteTables::bookings().columnNames(), {}, true};
        m_written["booking sqlite"].names.removeAll("list_index");
        m_written["booking rest"] = fromObject(rest.booking(booking));
        JsonText text;
        ResourceJson::appendBookingText(text, rest.bookingRow(booking), "http://127.0.0.1:1/api/v2");
        QJsonObject textObject = QJsonDocument::fromJson(text.take()).object();
        // The text form carries the links and the plain object does not. They are checked for and
        // then taken out, so that one list of members can serve both forms.
        QVERIFY(textObject.contains("_links"));
        textObject.remove("_links");
        m_written["booking rest text"] = fromObject(textObject);
        m_written["booking guest"] = fromObject(rest.booking(booking).value("guest").toObject());
        m_written["booking guest text"] = fromObject(textObject.value("guest").toObject());
        QCOMPARE(textObject.value("guest"), rest.booking(booking).value("guest"));
        // The range is the stay's own, from arrival to departure, so the one booking falls into
        // it. The count is checked first, since an export without a record would leave readCsv no
        // first row.
        const BookingCsv::Result csv = BookingCsv::build(content, booking.start_date, booking.end_date);
        QCOMPARE(csv.bookings, 1);
        // This export separates with semicolons. Read with the default comma, its header would
        // come out as a single name.
        m_written["booking csv"] = readCsv(csv.data, ";");
        m_written["booking report"] = readCsv(reportCsv("bookings_export", content));
        // The revenue table leaves cancelled stays out.
        ModelData earning = content;
        // Changes the copy alone: booking still refers to content, and the formats written from it
        // keep the status of the fixture.
        earning.bookings.first().status = BookingStatus::Confirmed;
        m_written["booking list"] = readCsv(reportCsv("booking_list", earning));
        m_written["booking list sheet"] = {ReportTables::sheetTable("booking_list", earning, {}).headers, {}, true};
        m_written["revenue"] = readCsv(reportCsv("revenue", earning));
        m_written["revenue sheet"] = {ReportTables::sheetTable("revenue", earning, {}).headers, {}, true};
        // The document gets a fixed day handed in and not the current date.
        const QDate today(2024, 9, 1);
        m_written["list document"] =
            readDocument(ReportDocuments::page(ReportDocuments::build("booking_list", earning, today, {})));
        m_written["revenue document"] =
            readDocument(ReportDocuments::page(ReportDocuments::build("revenue", earning, today, {})));

        // The document as a client reads it.
        const QJsonObject schemas = QJsonDocument::fromJson(runOutside("python3", {"-c",
            "import json, sys; print(json.dumps(json.load(sys.stdin)['components']['schemas']))"},
            OpenApiDocument::render("127.0.0.1", 1, 2))).object();
        // A name that the document does not have gives an empty object and so an empty list of
        // names, which then fails in the tests for that schema. The properties come from keys(),
        // which sorts them, so their order is not tested.
        const auto schema = [&schemas](const char *name) { return schemas.value(name).toObject(); };
        m_written["booking schema"] = {schema("Booking").value("properties").toObject().keys(), {}, false};
        m_written["booking input schema"] = {schema("BookingInput").value("properties").toObject().keys(), {}, false};
        m_written["booking input required"] = {texts(schema("BookingInput").value("required").toArray()), {}, true};
        m_written["booking change schema"] = {schema("BookingChange").value("properties").toObject().keys(), {}, false};
        m_written["guest input schema"] = {schema("GuestInput").value("properties").toObject().keys(), {}, false};
        m_written["guest schema"] = {schema("Guest").value("properties").toObject().keys(), {}, false};
        QCOMPARE(schema("Guest").value("required").toArray(), QJsonArray{"id"});

        auto portalModel = std::make_shared<DataStore>();
        ModelData portalContent = earning;
        // The code has to equal the last part of the path called below. The id in that path comes
        // from booking, which is right because this content is a copy of the same record.
        portalContent.bookings.first().portal_access_code = "Code42";
        // The content is moved into the store, so portalContent must not be read after this.
        portalModel->replaceContent(std::move(portalContent));
        RestApiServer portalServer(portalModel);
        portalServer.setApiKey("key");
        portalServer.setDataReady(true);
        const Reply portal = call(portalServer, "GET", QStringLiteral("/api/v2/guest/booking/%1/Code42").arg(booking.id));
        // Checked before the members are read, so that a refused call shows up as its status and
        // not as a row of absent names.
        QCOMPARE(portal.status, 200);
        m_written["portal"] = fromObject(portal.data());
        m_written["portal price"] = fromObject(portal.data().value("price").toObject());
        m_written["portal guest"] = fromObject(portal.data().value("guest").toObject());

        m_written["invoice file"] = fromObject(JsonPersistence::invoiceToJson(invoice));
        m_written["invoice sqlite"] = {SqliteTables::invoices().columnNames(), {}, true};
        m_written["invoice sqlite"].names.removeAll("list_index");
        const QJsonObject restInvoice = rest.invoice(invoice);
        m_written["invoice rest"] = fromObject(restInvoice);
        // Takes the first line and, below, the first payment as examples of their kind. An invoice
        // without them would give an empty object here and fail for each listed member, so the
        // fixture needs at least one of both.
        m_written["invoice item rest"] = fromObject(restInvoice.value("items").toArray().first().toObject());
        m_written["invoice payment rest"] = fromObject(restInvoice.value("payments").toArray().first().toObject());
    }

    // Each format writes every member listed for it, under its name, at its
    // place, and a fully filled guest leaves none of those cells empty.
    void writesEveryListedMember_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("place"); // -1: the format keeps no order of its own
        // A list can serve several formats: kFileKeys is tested without order for the JSON file
        // and with order for the SQLite columns. The format text must be the key used in
        // initTestCase.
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
        addRows("booking file", kBookingKeys, false);
        addRows("booking sqlite", kBookingColumns, true);
        addRows("booking rest", kBookingRestMembers, false);
        addRows("booking rest text", kBookingRestMembers, false);
        addRows("booking csv", kBookingCsvHeaders, true);
        addRows("booking report", kBookingReportHeaders, true);
        addRows("booking list", kBookingListHeaders, true);
        addRows("booking list sheet", kBookingListHeaders, true);
        addRows("revenue", kRevenueHeaders, true);
        addRows("revenue sheet", kRevenueHeaders, true);
        addRows("list document", kListDocumentHeaders, true);
        addRows("revenue document", kRevenueDocumentHeaders, true);
        addRows("booking schema", kBookingSchemaMembers, false);
        addRows("booking input schema", kBookingInputMembers, false);
        addRows("booking input required", kBookingRequired, true);
        addRows("booking change schema", kBookingChangeMembers, false);
        addRows("portal", kPortalMembers, false);
        addRows("portal price", kPortalPriceMembers, false);
        addRows("portal guest", kPortalGuestMembers, false);
        addRows("guest input schema", kGuestInputMembers, false);
        addRows("guest schema", kGuestSchemaMembers, false);
        addRows("booking guest", kGuestShortMembers, false);
        addRows("booking guest text", kGuestShortMembers, false);
        addRows("invoice file", kInvoiceKeys, false);
        addRows("invoice sqlite", kInvoiceColumns, true);
        addRows("invoice rest", kInvoiceRestMembers, false);
        addRows("invoice item rest", kInvoiceItemMembers, false);
        addRows("invoice payment rest", kInvoicePaymentMembers, false);
    }

    void writesEveryListedMember()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(int, place);
        // The lookup inserts an empty record for an unknown key, so a misspelt format fails at the
        // next check with an empty list of names and does not crash.
        const Written &written = m_written[format];
        const int at = int(written.names.indexOf(name));
        // On failure the message shows the names that were written, which makes a renamed member
        // easy to spot. A name written twice is found at its first place; the count in
        // writesNothingElse catches the second.
        QVERIFY2(at >= 0, qPrintable(written.names.join(',')));
        if (place >= 0)
            QCOMPARE(at, place);
        if (!written.cells.isEmpty()) {
            // The sizes have to agree before a cell is read by the index of its name. The guest
            // CSV, for example, must give 25 cells for its 25 headers; a row one cell short would
            // otherwise pair names with the wrong cells or read past the end.
            QCOMPARE(written.cells.size(), written.names.size());
            QVERIFY2(!written.cells.at(at).isEmpty(), qPrintable(name));
        }
    }

    // ... and nothing beyond them.
    void writesNothingElse_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("count");
        // The counts are taken from the same arrays that addRows walks, so a name added to a list
        // raises the expected count by itself. Formats that share a list share its count.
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
        QTest::newRow("booking file") << "booking file" << int(std::size(kBookingKeys));
        QTest::newRow("booking sqlite") << "booking sqlite" << int(std::size(kBookingColumns));
        QTest::newRow("booking rest") << "booking rest" << int(std::size(kBookingRestMembers));
        QTest::newRow("booking rest text") << "booking rest text" << int(std::size(kBookingRestMembers));
        QTest::newRow("booking csv") << "booking csv" << int(std::size(kBookingCsvHeaders));
        QTest::newRow("booking report") << "booking report" << int(std::size(kBookingReportHeaders));
        QTest::newRow("booking list") << "booking list" << int(std::size(kBookingListHeaders));
        QTest::newRow("booking list sheet") << "booking list sheet" << int(std::size(kBookingListHeaders));
        QTest::newRow("revenue") << "revenue" << int(std::size(kRevenueHeaders));
        QTest::newRow("revenue sheet") << "revenue sheet" << int(std::size(kRevenueHeaders));
        QTest::newRow("list document") << "list document" << int(std::size(kListDocumentHeaders));
        QTest::newRow("revenue document") << "revenue document" << int(std::size(kRevenueDocumentHeaders));
        QTest::newRow("booking schema") << "booking schema" << int(std::size(kBookingSchemaMembers));
        QTest::newRow("booking input schema") << "booking input schema" << int(std::size(kBookingInputMembers));
        QTest::newRow("booking input required") << "booking input required" << int(std::size(kBookingRequired));
        QTest::newRow("booking change schema") << "booking change schema" << int(std::size(kBookingChangeMembers));
        QTest::newRow("portal") << "portal" << int(std::size(kPortalMembers));
        QTest::newRow("portal price") << "portal price" << int(std::size(kPortalPriceMembers));
        QTest::newRow("portal guest") << "portal guest" << int(std::size(kPortalGuestMembers));
        QTest::newRow("guest input schema") << "guest input schema" << int(std::size(kGuestInputMembers));
        QTest::newRow("guest schema") << "guest schema" << int(std::size(kGuestSchemaMembers));
        QTest::newRow("booking guest") << "booking guest" << int(std::size(kGuestShortMembers));
        QTest::newRow("booking guest text") << "booking guest text" << int(std::size(kGuestShortMembers));
        QTest::newRow("invoice file") << "invoice file" << int(std::size(kInvoiceKeys));
        QTest::newRow("invoice sqlite") << "invoice sqlite" << int(std::size(kInvoiceColumns));
        QTest::newRow("invoice rest") << "invoice rest" << int(std::size(kInvoiceRestMembers));
        QTest::newRow("invoice item rest") << "invoice item rest" << int(std::size(kInvoiceItemMembers));
        QTest::newRow("invoice payment rest") << "invoice payment rest" << int(std::size(kInvoicePaymentMembers));
    }

    void writesNothingElse()
    {
        QFETCH(QString, format);
        QFETCH(int, count);
        // Completes the proof begun in writesEveryListedMember: if every listed name was found and
        // the number of names is the same, there is no room for another name or a repeated one.
        QCOMPARE(m_written[format].names.size(), count);
    }

    // A change through the body, or through an item of a bulk update, takes
    // each member listed for it into that member alone and every other
    // member not at all.
    void bookingBodyTakesListedMembers_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value"); // with the second room and guest for ROOM and GUEST
        QTest::addColumn<bool>("taken");
        // The values are pieces of JSON text, so strings bring their own quotes. Each must differ
        // from what the stay holds, or taking it would not show as a change. The dates also keep
        // the stay in order when just one is moved: 30 April still lies before the departure on 4
        // May, and 9 May after the arrival on 1 May. A member without an entry here would give an
        // empty value and a body that is not JSON.
        const QHash<QString, QString> values{
            {"room_id", "ROOM"}, {"guest_id", "GUEST"}, {"start_date", "\"2026-04-30T12:00:00\""},
            {"end_date", "\"2026-05-09T10:00:00\""}, {"status", "\"checked_in\""}, {"adults", "2"},
            {"children", "1"}, {"price_per_night", "99.5"}, {"notes", "\"Hund\""}, {"currency_code", "\"CHF\""},
            {"group_id", "4"}, {"package_id", "5"}, {"label_id", "6"}, {"agent_id", "7"},
            {"commission_rate", "0.2"}};
        for (const bool bulk : {false, true}) {
            const char *route = bulk ? "bulk" : "body";
            for (int i = 0; i < int(std::size(kBookingBodyMembers)); ++i) {
                const QString member = kBookingBodyMembers[i];
                // A PUT body takes the whole list, a bulk item just the indexes below
                // kBookingBulkMembers. So "bulk notes" expects a change, while "bulk
                // currency_code" expects none.
                QTest::addRow("%s %s", route, kBookingBodyMembers[i])
                    << bulk << member << values.value(member) << (!bulk || i < kBookingBulkMembers);
            }
            // Members that a booking stores but these routes do not take. The test still wants
            // status 200 for them: they are passed over, not refused.
            const QList<QPair<const char *, const char *>> ignored{
                {"vat_rate", "19"}, {"price_unit", "\"pro Woche\""}, {"city_tax_per_night", "2.5"},
                {"child_discount_rate", "10"}, {"check_in_time", "\"12:00:00\""},
                {"check_out_time", "\"09:00:00\""}, {"created_at", "\"2020-01-01T00:00:00\""},
                {"portal_access_code", "\"x\""}};
            for (const auto &[member, value] : ignored)
                QTest::addRow("%s %s", route, member) << bulk << QString(member) << QString(value) << false;
        }
        // Tested for the body alone, since a bulk item already uses its id to name the booking it
        // changes.
        QTest::newRow("body id") << false << "id" << "99" << false;
    }

    void bookingBodyTakesListedMembers()
    {
        QFETCH(bool, bulk);
        QFETCH(QString, member);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        // A new stay for each row, so that a change made by one row cannot hide or add to that of
        // the next.
        const Stay stay;
        const QJsonObject before = stay.stored();
        RestApiServer server(stay.model);
        server.setApiKey("key");
        server.setDataReady(true);
        const QString given = QStringLiteral("\"%1\":%2").arg(member, stay.value(value));
        // For adults and a stay with id 1 the bulk body is
        // {"operation":"update","items":[{"id":1,"adults":2}]}, while the PUT names the stay in
        // its path and sends {"adults":2}.
        const Reply reply = bulk ? call(server, "POST", "/api/v2/bookings/bulk",
                                        QStringLiteral(R"({"operation":"update","items":[{"id":%1,%2}]})")
                                            .arg(stay.id).arg(given).toUtf8())
                                 : call(server, "PUT", QStringLiteral("/api/v2/bookings/%1").arg(stay.id),
                                        ("{" + given + "}").toUtf8());
        QVERIFY2(reply.status == 200, reply.raw.constData());
        // The whole list of differences is compared, so a side effect fails the row too: a new
        // room_id that also altered the price would give two names where one is expected. For a
        // member not taken the list has to be empty.
        QCOMPARE(changedMembers(before, stay.stored()), taken ? QStringList{member} : QStringList());
    }

    // An entry of the JSON import that names a stored stay takes each
    // member listed for it into that member alone and every other member
    // not at all. The entry gives the stay's room, guest and dates as
    // stored, as it must, and then the member under test.
    void bookingImportTakesListedMembers_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        // Shorter than the list for a REST body. For a stay that is already stored, the import
        // changes the room, guest, dates, notes and currency.
        const QList<QPair<const char *, const char *>> taken{
            {"room_id", "ROOM"}, {"guest_id", "GUEST"}, {"start_date", "\"2026-04-30T12:00:00\""},
            {"end_date", "\"2026-05-09T10:00:00\""}, {"notes", "\"Hund\""}, {"currency_code", "\"CHF\""}};
        for (const auto &[member, value] : taken)
            QTest::newRow(member) << QString(member) << QString(value) << true;
        // Several of these, such as status, adults and price_per_night, are taken by a PUT body
        // but left alone by the import of a stored stay. The two paths therefore need separate
        // lists.
        const QList<QPair<const char *, const char *>> ignored{
            {"status", "\"checked_in\""}, {"adults", "2"}, {"children", "1"}, {"price_per_night", "99.5"},
            {"group_id", "4"}, {"package_id", "5"}, {"label_id", "6"}, {"agent_id", "7"},
            {"commission_rate", "0.2"}, {"vat_rate", "19"}, {"price_unit", "\"pro Woche\""},
            {"city_tax_per_night", "2.5"}, {"child_discount_rate", "10"}, {"check_in_time", "\"12:00:00\""},
            {"check_out_time", "\"09:00:00\""}, {"created_at", "\"2020-01-01T00:00:00\""},
            {"portal_access_code", "\"x\""}};
        for (const auto &[member, value] : ignored)
            QTest::newRow(member) << QString(member) << QString(value) << false;
    }

    void bookingImportTakesListedMembers()
    {
        QFETCH(QString, member);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        const Stay stay;
        const QJsonObject before = stay.stored();
        QJsonObject entry{{"id", stay.id}, {"room_id", stay.rooms[0]}, {"guest_id", stay.guests[0]},
                          {"start_date", "2026-05-01T15:00:00"}, {"end_date", "2026-05-04T10:00:00"}};
        // QJsonDocument reads an object or an array at the top level but not a bare value, so the
        // text is wrapped: 2 becomes [2] and its first element is the number. The insert replaces
        // the member if the entry already has it, as with room_id, and adds it otherwise, as with
        // adults.
        entry.insert(member, QJsonDocument::fromJson(("[" + stay.value(value) + "]").toUtf8()).array().first());
        const BulkImportResult result = JsonPersistence::bulkImportBookings(*stay.model, {entry}, true);
        // An update of a stored stay counts as imported as well, and so does an entry whose extra
        // member is passed over. The import's messages are shown if the count is wrong.
        QVERIFY2(result.imported == 1, qPrintable(result.messages.join('\n')));
        QCOMPARE(changedMembers(before, stay.stored()), taken ? QStringList{member} : QStringList());
    }

    // Of two bad values the member read first is the one refused.
    void bookingBodyReadingOrder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Pairs each member with its neighbour, which makes 14 rows from 15 members. Neighbours
        // are enough to fix the whole order, since each one being read before the next puts them
        // all in line. The bound of i + 1 keeps the last pair inside the array.
        for (std::size_t i = 0; i + 1 < std::size(kBookingBodyMembers); ++i)
            QTest::addRow("%s before %s", kBookingBodyMembers[i], kBookingBodyMembers[i + 1])
                << kBookingBodyMembers[i] << kBookingBodyMembers[i + 1];
    }

    void bookingBodyReadingOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        auto model = std::make_shared<DataStore>();
        Room room;
        room.name = "101";
        Booking stay;
        stay.room_id = model->reference().addRoom(room);
        stay.start_date = QDateTime(QDate(2026, 5, 1), QTime(15, 0));
        stay.end_date = QDateTime(QDate(2026, 5, 4), QTime(10, 0));
        const int id = model->bookingService().addBooking(stay);
        RestApiServer server(model);
        server.setApiKey("key");
        server.setDataReady(true);
        // No member takes an array; the later one is written first.
        const Reply reply = call(server, "PUT", QStringLiteral("/api/v2/bookings/%1").arg(id),
                                 QStringLiteral(R"({"%1":[],"%2":[]})").arg(second, first).toUtf8());
        // For the pair room_id and guest_id the body is {"guest_id":[],"room_id":[]}, and the
        // refusal has to name room_id. A reader that followed the order of the body would name
        // guest_id, so this tells a fixed reading order from a borrowed one.
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.body.value("field").toString(), first);
    }

    // The fast text form of a REST guest is byte for byte the object's.
    void restTextIsTheObject_data()
    {
        QTest::addColumn<Guest>("guest");
        QTest::newRow("full") << fullGuest();
        // A guest with nothing set covers the members without a value, where a hand-written text
        // form could easily differ from the object in how it writes or leaves out an empty one.
        QTest::newRow("empty") << Guest();
    }

    void restTextIsTheObject()
    {
        QFETCH(Guest, guest);
        JsonText out;
        ResourceJson::appendGuestText(out, guest, 7);
        // The object's text has its keys in sorted order and no blanks, so the text writer has to
        // put out its members in that same order. A new REST member must go to its sorted place
        // there, not to the end. The count of 7 is arbitrary but must be the same on both sides.
        QCOMPARE(out.take(), QJsonDocument(ResourceJson().guestWithCount(guest, 7)).toJson(QJsonDocument::Compact));
    }

    // The fast text form of a REST booking is byte for byte the object
    // with its links, with and without the guest and room it names; the
    // object from the copied row is the one from the model.
    void bookingTextIsTheObject_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("guestId");
        QTest::addColumn<int>("roomId");
        const Booking full = Fixtures::fullBooking();
        QTest::newRow("full") << full.id << full.guest_id << full.room_id;
        // These ids are meant to match no guest or room in the content, which tests how both forms
        // write a booking whose guest and room cannot be found.
        QTest::newRow("guest and room gone") << full.id << 999 << 998;
        QTest::newRow("no id yet") << 0 << full.guest_id << full.room_id;
    }

    void bookingTextIsTheObject()
    {
        QFETCH(int, id);
        QFETCH(int, guestId);
        QFETCH(int, roomId);
        ModelData content = bookingContent();
        Booking &booking = content.bookings.first();
        // The ids are changed before ResourceJson gets its own copy of the content below. Set
        // later, they would be in booking but not in the data that rest works with.
        booking.id = id;
        booking.guest_id = guestId;
        booking.room_id = roomId;
        const ResourceJson rest(std::make_shared<ModelData>(content));
        const QString base = QStringLiteral("http://127.0.0.1:1/api/v2");
        // The links the route table gives, on port 1 as the base above.
        const QJsonObject expected = ApiRoutes::withBookingLinks(rest.booking(booking), 1);
        JsonText text;
        // The writer gets just the row and the base address and no model, so what it needs of the
        // guest and room must already be in the row that bookingRow makes.
        ResourceJson::appendBookingText(text, rest.bookingRow(booking), base.toLatin1());
        // The links are part of the object's sorted keys, so the text form has to put them at
        // their sorted place as well for the bytes to agree.
        QCOMPARE(text.take(), QJsonDocument(expected).toJson(QJsonDocument::Compact));
        // The object written from the copied row, as webhooks get it.
        QCOMPARE(ResourceJson::bookingObject(rest.bookingRow(booking)), rest.booking(booking));
    }

    // The guest CSV reader takes each accepted header name for its member
    // and reads nothing from the written ID, department and position.
    void csvReaderNames_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("key");
        // An empty key in a row means that the header is to be passed over. Note that "Salutation"
        // goes to gender and not to the member named salutation.
        QTest::newRow("gender") << "Salutation" << "gender";
        // This row and the ones for discount and guest card test the loose matching of headers:
        // quotes around the name, blanks at both ends, and capitals with AE written for the
        // umlaut.
        QTest::newRow("last name") << "\"Name\"" << "last_name";
        QTest::newRow("street 2") << "Straße 2" << "street2";
        QTest::newRow("post-office box") << "P.O. Box" << "post_office_box";
        QTest::newRow("birthday") << "Date of Birth" << "birthday";
        QTest::newRow("discount") << " Rabatt % " << "discount";
        QTest::newRow("guest card") << "GAESTEKARTE" << "consent_guest_card";
        // The guest CSV writes this column and the next two but does not read them back, so they
        // do not survive a round trip through the file. "Homepage" stands for a header that is not
        // known at all.
        QTest::newRow("id") << "ID" << "";
        QTest::newRow("department") << "Abteilung" << "";
        QTest::newRow("position") << "Position" << "";
        QTest::newRow("homepage") << "Homepage" << "";
    }

    void csvReaderNames()
    {
        QFETCH(QString, header);
        QFETCH(QString, key);
        // With a single header the column index can only be 0. Comparing the whole hash with one
        // entry also shows that the header is not taken for a second member.
        const GuestCsv::Columns columns = GuestCsv::columnsOf({header});
        if (key.isEmpty())
            QVERIFY(columns.index.isEmpty());
        else
            QCOMPARE(columns.index, (QHash<QString, int>{{key, 0}}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included below, after
// the full definition. Without it the meta-object that QTest uses to find the slots would not be
// linked in.
QUELMONT_TEST_GUILESS_MAIN(TestFieldTable)
#include "TestFieldTable.moc"
