/*
 * Checks that a model saved by SQLiteStorage comes back unchanged and that the file looks right to
 * an outside reader. fill() pushes a ModelData through the setters, save() writes it, and a second
 * storage loads the file for compareContent(). cli() goes round the storage and reads or edits the
 * same file with the sqlite3 tool, while readData() brings the expected listings. Tests that touch
 * files work in their own temporary folder and share no state, so their order does not matter.
 */
#include "storage/sqlitecolumns.h"
#include "storage/sqlitestorage.h"
#include "storage/storagesecrets.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include "fixtures/fullrecords.h"
#include "samplecontent.h"
#include "hexcodec.h"
#include "sqlitecli.h"
#include "support/noroomforthreads.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Compares with == alone, so the types need no printing support for QCOMPARE. The stringised
// member names the culprit, as in "nextId() differs".
#define CHECK_MEMBER(a, b, member) QVERIFY2((a).member == (b).member, #member " differs")

// Stops at the first difference and returns to the calling test, which runs on with the failure
// recorded. The storage macros supply the getters, so an entry added to them is compared here and
// filled in fill() without a change to either function.
void compareContent(const SQLiteStorage &a, const SQLiteStorage &b)
{
// The storage macros pass the same arguments to whatever macro they are given, so the unused ones
// have to stay in the parameter list.
#define QUELMONT_CHECK_LIST(Type, getter, setter, field) CHECK_MEMBER(a, b, getter());
#define QUELMONT_CHECK_SETTINGS(getter, setter, index) CHECK_MEMBER(a, b, getter());
    QUELMONT_STORAGE_LISTS(QUELMONT_CHECK_LIST)
    QUELMONT_STORAGE_SETTINGS(QUELMONT_CHECK_SETTINGS)
    QUELMONT_STORAGE_TAIL(QUELMONT_CHECK_LIST)
#undef QUELMONT_CHECK_LIST
#undef QUELMONT_CHECK_SETTINGS
    CHECK_MEMBER(a, b, nextId());
    // Designs and seasonal prices are compared by hand, as is the next id; fill() sets the same
    // three by hand, so the two functions have to be kept in step.
    CHECK_MEMBER(a, b, documentDesigns());
    CHECK_MEMBER(a, b, seasonalPrices());
}

// The counterpart of compareContent(): what is not set here is compared as two default values and
// proves nothing.
void fill(SQLiteStorage &storage, const ModelData &c)
{
#define QUELMONT_FILL_LIST(Type, getter, setter, field) storage.setter(c.field);
// ModelData holds the settings groups in one container, and the macro's third argument picks the
// group that belongs to the setter.
#define QUELMONT_FILL_SETTINGS(getter, setter, index) storage.setter(c.settings[ModelData::index]);
    QUELMONT_STORAGE_LISTS(QUELMONT_FILL_LIST)
    QUELMONT_STORAGE_SETTINGS(QUELMONT_FILL_SETTINGS)
    QUELMONT_STORAGE_TAIL(QUELMONT_FILL_LIST)
#undef QUELMONT_FILL_LIST
#undef QUELMONT_FILL_SETTINGS
    storage.setNextId(c.next_id);
    // The model calls these document_defaults, which is also their key in Quelmont_meta.
    storage.setDocumentDesigns(c.document_defaults);
    storage.setSeasonalPrices(c.seasonal_prices);
}

// The sample content plus the rows that overwrote each other in the first
// layout: lines with id 0, one position id in two invoices, an extra and a
// global service of one id, instalment ids that repeat across plans.
ModelData richContent()
{
    // The sample has to bring at least one invoice with a position and one service, because
    // first() is called on these lists below.
    ModelData c = SampleContent::everything();
    Invoice second = Fixtures::fullInvoice();
    second.id = 901;
    second.invoice_number = QStringLiteral("RE-2");
    for (InvoicePosition &p : second.positions)
        p.id = 0;
    // One line more than fullInvoice() has, a plain copy of the first. The tests that expect
    // size() + 1 positions for invoice 901 count on it.
    second.positions << second.positions.first();
    c.invoices << second;
    Invoice third = second;
    third.id = 902;
    // Two invoices now share this position_id, so a line can be told apart only together with its
    // invoice.
    third.positions.first().position_id = c.invoices.first().positions.first().position_id;
    third.salutation.clear(); // a closing text alone is kept as well
    c.invoices << third;

    // Both kinds of service go into one table, so this copy meets its twin there under the same id
    // and must not replace it.
    Service clash = c.services.first();
    clash.description = QStringLiteral("Global, same id");
    clash.booking_id = 0; // a global service belongs to no booking
    c.global_services << clash;

    // Adds the entries of fullPaymentPlan() once more under plan 903. The count in
    // fileAsSqliteSeesIt() expects exactly twice that number, so the sample may bring them only
    // once.
    PaymentPlan plan = Fixtures::fullPaymentPlan();
    plan.id = 903;
    c.payment_plans << plan;

    Confirmation confirmation = Fixtures::fullConfirmation();
    confirmation.id = 904;
    c.confirmations << confirmation;

    // Out of id order: the lists keep their order.
    Room early;
    // Added last with a low id, so a load that sorted by id instead of by list position would move
    // it.
    early.id = 2;
    early.name = QStringLiteral("Früher");
    c.rooms << early;
    return c;
}

// Runs one statement or tool command on the file. A failure needs no handling by the caller: it is
// logged and comes back as a marked text.
QString cli(const QString &file, const QString &sql)
{
    bool ok = false;
    const QString out = SqliteCli::run(file, sql, &ok);
    if (!ok)
        qWarning().noquote() << out;
    // The marker is never empty, so callers that run an INSERT and expect no output fail as well
    // when the tool does.
    return ok ? out : QStringLiteral("<sqlite3 failed: %1>").arg(out);
}

using TestSupport::readFile;

// Trimmed at both ends, so a newline at the end of the data file does not count as a difference.
QString readData(const QString &name)
{
    return QString::fromUtf8(readFile(QStringLiteral(QUELMONT_TEST_DATA_DIR "/") + name)).trimmed();
}

} // namespace

// Qt Test pairs the slots by name: one ending in _data lists the rows, and the slot without that
// ending runs once for each row.
class TestSQLiteStorage : public QObject
{
    Q_OBJECT

private slots:

    void newStorageIsEmptyAndSettersReplace()
    {
        SQLiteStorage storage;
        QVERIFY(storage.rooms().isEmpty());
        QVERIFY(storage.cityTaxConfigs().isEmpty());
        QVERIFY(storage.posSystemSettings().isEmpty());
        QVERIFY(storage.guestGroupMemberships().isEmpty());
        QCOMPARE(storage.nextId(), 1);

        storage.setNextId(57);
        QCOMPARE(storage.nextId(), 57);
        storage.setTaxSettings({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
        // The second call has to replace the whole map. Merging would leave the keys a and b
        // beside rate.
        storage.setTaxSettings({{QStringLiteral("rate"), 19}});
        QCOMPARE(storage.taxSettings().keys(), QStringList{QStringLiteral("rate")});

        storage.setRooms({Fixtures::fullRoom()});
        // Changing the returned list must not reach the rooms inside the storage.
        QList<Room> copy = storage.rooms();
        copy.first().name = QStringLiteral("changed");
        QCOMPARE(storage.rooms().first().name, Fixtures::fullRoom().name);
    }

    void canHandle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("handled");
        QTest::newRow("db") << "a/b.db" << true;
        QTest::newRow("upper SQLITE3") << "x.SQLITE3" << true;
        QTest::newRow("mixed Db") << "x.Db" << true;
        QTest::newRow("sqlite") << "x.sqlite" << true;
        QTest::newRow("json") << "x.json" << false;
        // Only the last extension decides, whatever its case, so a backup copy is not taken for a
        // database.
        QTest::newRow("db in the middle") << "x.db.bak" << false;
    }
    void canHandle()
    {
        QFETCH(QString, path);
        QFETCH(bool, handled);
        SQLiteStorage storage;
        QCOMPARE(storage.canHandle(path), handled);
        QCOMPARE(storage.defaultExtension(), QStringLiteral(".db"));
    }

    // Everything the data file keeps comes back, in list order, with the
    // lines of every owner, and nothing else is left beside the file.
    void saveAndLoadLoseNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.db"));
        SQLiteStorage saved;
        fill(saved, richContent());
        // The old message shows that a successful save() clears the error text.
        QString error = QStringLiteral("old");
        QVERIFY2(saved.save(path, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        // A leftover temporary or journal file beside the database would show up in this list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("model.db")});

        SQLiteStorage loaded;
        QVERIFY2(loaded.load(path, error), qPrintable(error));
        compareContent(saved, loaded);
        QVERIFY(loaded.hasDocumentDesigns());
        QVERIFY(loaded.hasSeasonalPrices());
        // Index 1 is invoice 901 as long as the sample brings a single invoice before it. The
        // extra position is the copy made in richContent().
        QCOMPARE(loaded.invoices().at(1).positions.size(), Fixtures::fullInvoice().positions.size() + 1);
        QCOMPARE(loaded.globalServices().last().description, QStringLiteral("Global, same id"));
        QCOMPARE(loaded.paymentPlans().last().entries.size(), Fixtures::fullPaymentPlan().entries.size());
    }

    // The tables read side by side are read one after the other when no
    // thread can be started for them.
    void loadWithoutThreadsLosesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.db"));
        SQLiteStorage saved;
        fill(saved, richContent());
        QString error;
        QVERIFY2(saved.save(path, error), qPrintable(error));

        SQLiteStorage loaded;
        {
            NoRoomForThreads cap;
            // Checked before loading: if the limit did not take hold, load() could start its
            // threads and the test would pass without trying the other path.
            QVERIFY(cap.holds());
            QVERIFY2(loaded.load(path, error), qPrintable(error));
        }
        compareContent(saved, loaded);
        // Two empty storages would compare equal as well, so the tables must be seen to hold
        // something.
        QVERIFY(!loaded.bookings().isEmpty());
        QVERIFY(!loaded.invoices().isEmpty());
    }

    // Large tables are written several rows per statement: every row
    // lands, in order, with its own values, also in the short last
    // statements and with a record id taken twice.
    void largeTablesLoseNothing()
    {
        RecordList<Guest> guests;
        RecordList<Booking> bookings;
        // The odd seven rows keep the total off a round number, so that the last statement of a
        // table is a short one.
        for (int i = 0; i < 5000 + 7; ++i) {
            Guest guest = Fixtures::fullGuest();
            guest.id = i + 1;
            guest.last_name = QStringLiteral("Gast %1 Müller").arg(i);
            // Every third note is null and the others run from 0 to 49 characters, so neighbouring
            // rows differ and a value that slipped into the next row would be noticed.
            guest.notes = i % 3 == 0 ? QString() : QString(i % 50, QLatin1Char('x'));
            guest.birthday = i % 4 == 0 ? QDate() : QDate(1950, 1, 1).addDays(i);
            guests << guest;
            Booking booking = Fixtures::fullBooking();
            // Rows 999, 1999, 2999, 3999 and 4999 take id 1, which row 0 has already. Six bookings
            // thus compete for one id.
            booking.id = i % 1000 == 999 ? 1 : i + 1; // the later row wins
            booking.start_date = QDateTime(QDate(2020, 1, 1).addDays(i), QTime(14, 0));
            bookings << booking;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.db"));
        SQLiteStorage saved;
        saved.setGuests(guests);
        saved.setBookings(bookings);
        QString error;
        QVERIFY2(saved.save(path, error), qPrintable(error));

        SQLiteStorage loaded;
        QVERIFY2(loaded.load(path, error), qPrintable(error));
        // Guest ids are unique, so the whole list has to match. Bookings lose rows to the repeated
        // id and are checked through the tool instead.
        QVERIFY(loaded.guests() == guests);
        // Six bookings with id 1 leave one row, so five of the 5007 are missing and 5002 remain.
        QCOMPARE(cli(path, QStringLiteral("SELECT count(*) FROM bookings")), QString::number(bookings.size() - 5));
        // The last booking with id 1 is row 4999, and 4999 days after 2020-01-01 is 2033-09-08.
        QCOMPARE(cli(path, QStringLiteral("SELECT start_date FROM bookings WHERE id = 1")),
                 QStringLiteral("2033-09-08T14:00:00"));
    }

    void emptyStorageRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.sqlite"));
        SQLiteStorage saved;
        QString error;
        QVERIFY(saved.save(path, error));
        // A storage nobody has filled still writes all four meta keys, with empty lists in place
        // of missing ones.
        QCOMPARE(cli(path, QStringLiteral("SELECT key || '=' || value FROM Quelmont_meta ORDER BY key")),
                 QStringLiteral("document_defaults=[]\nnext_id=1\nseasonal_prices=[]\nversion=2"));
        SQLiteStorage loaded;
        QVERIFY(loaded.load(path, error));
        QVERIFY(error.isEmpty());
        compareContent(saved, loaded);
    }

    // Settings come back as the type they went in, lists and maps too.
    void settingsKeepTheirTypes_data()
    {
        // The second column is the text found in the value cell. It does not settle the type
        // alone: a whole double is stored as 5, just as an int would be, and null and empty text
        // both leave an empty cell.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bool") << QVariant(true) << "true";
        QTest::newRow("int") << QVariant(15) << "15";
        // Five thousand million does not fit into 32 bits, so reading it back as an int would lose
        // the value.
        QTest::newRow("long long") << QVariant(qlonglong(5000000000LL)) << "5000000000";
        QTest::newRow("double") << QVariant(0.1) << "0.1";
        QTest::newRow("whole double") << QVariant(5.0) << "5";
        QTest::newRow("text") << QVariant(QStringLiteral("Grüße \"x\"")) << "Grüße \"x\"";
        QTest::newRow("empty text") << QVariant(QString()) << "";
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "2024-02-29";
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                     << "[\"a\",\"b\"]";
        QTest::newRow("list") << QVariant(QVariantList{1, QStringLiteral("x"), true}) << "[1,\"x\",true]";
        QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("k"), 2}}) << "{\"k\":2}";
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "";
        QTest::newRow("null in a list") << QVariant(QVariantList{QVariant::fromValue(nullptr), 1}) << "[null,1]";
    }
    void settingsKeepTheirTypes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.db"));
        SQLiteStorage saved;
        saved.setInvoiceSettings({{QStringLiteral("value"), value}});
        QString error;
        QVERIFY(saved.save(path, error));
        QCOMPARE(cli(path, QStringLiteral("SELECT value FROM settings WHERE category = 'invoice'")), stored);

        SQLiteStorage loaded;
        QVERIFY(loaded.load(path, error));
        const QVariant back = loaded.invoiceSettings().value(QStringLiteral("value"));
        // The type is compared on its own because QVariant's == converts between numbers: an int 5
        // equals a double 5.0 there.
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(back, value);
    }

    // The layout as an outside reader sees it.
    void fileAsSqliteSeesIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("check.db"));
        ModelData c = richContent();
        c.bookings.first().status = BookingStatus::NewOnline;
        // Prices are whole hundredths in the model and a REAL in the file: 1999 has to be stored
        // as 19.99.
        c.bookings.first().price_per_night = 1999;
        c.bookings.first().check_in_time = QTime(14, 30);
        // An invalid time has to become NULL, not an empty text; the typeof() check below tells
        // the two apart.
        c.bookings.first().check_out_time = QTime();
        // A raw number in place of a named status. The check on id 0 expects "confirmed" for this
        // row, which needs the second sample booking to have id 0.
        c.bookings[1].status = static_cast<BookingStatus>(42);
        c.guests.first().birthday = QDate(1980, 4, 3);
        c.next_id = 57;
        SQLiteStorage storage;
        fill(storage, c);
        QString error;
        QVERIFY2(storage.save(path, error), qPrintable(error));

        QCOMPARE(cli(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(cli(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")),
                 QStringLiteral("33"));
        // The tool pads the names into columns, so runs of blanks and line breaks are reduced to
        // single blanks on both sides.
        QCOMPARE(cli(path, QStringLiteral(".tables")).simplified(), readData(QStringLiteral("tables.txt")).simplified());
        // Collects each table name followed by its columns as name, type and key position, where
        // pk is 0 for a column outside the primary key. A change to the layout needs
        // table_info.txt changed with it.
        QString layout;
        const QStringList tables = cli(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                            "ORDER BY rowid")).split(QLatin1Char('\n'));
        for (const QString &table : tables)
            layout += table + QLatin1Char('\n')
                + cli(path, QStringLiteral("SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('%1')")
                                .arg(table))
                + QLatin1Char('\n');
        QCOMPARE(layout.trimmed(), readData(QStringLiteral("table_info.txt")));

        const QString booking = QString::number(c.bookings.first().id);
        const QString guest = QString::number(c.guests.first().id);
        // Each query returns one value. typeof() shows how SQLite stores it, and it is also what
        // makes a NULL visible, since joining NULL with || gives NULL again.
        const struct {
            const char *sql;
            QString expected;
        } checks[] = {
            {"SELECT value || ' ' || typeof(value) FROM Quelmont_meta WHERE key = 'version'", "2 text"},
            {"SELECT value || ' ' || typeof(value) FROM Quelmont_meta WHERE key = 'next_id'", "57 text"},
            {"SELECT status FROM bookings WHERE id = BOOKING", "new_online"},
            {"SELECT status FROM bookings WHERE id = 0", "confirmed"},
            {"SELECT price_per_night || ' ' || typeof(price_per_night) FROM bookings WHERE id = BOOKING", "19.99 real"},
            {"SELECT check_in_time || ' ' || typeof(check_out_time) FROM bookings WHERE id = BOOKING", "14:30:00 null"},
            {"SELECT typeof(start_date) FROM bookings WHERE id = 0", "null"},
            {"SELECT birthday FROM guests WHERE id = GUEST", "1980-04-03"},
            {"SELECT typeof(birthday) FROM guests WHERE id = 0", "null"},
            {"SELECT booking_id || ' ' || is_global FROM services WHERE is_global = 1 LIMIT 1", "0 1"},
            {"SELECT count(*) FROM services", QString::number(c.services.size() + c.global_services.size())},
            {"SELECT count(*) FROM invoice_positions WHERE invoice_id = 901",
             QString::number(Fixtures::fullInvoice().positions.size() + 1)},
            {"SELECT count(*) FROM payment_plan_entries", QString::number(2 * Fixtures::fullPaymentPlan().entries.size())},
            {"SELECT value FROM settings WHERE category = 'pos_system' AND key = 'enabled'", "true"},
            {"SELECT typeof(updated_at) FROM offers LIMIT 1", "null"},
        };
        // BOOKING and GUEST are placeholders for ids known only at run time. The replacement minds
        // letter case, so table names such as bookings stay as they are.
        for (const auto &check : checks)
            QCOMPARE(cli(path, QString::fromLatin1(check.sql)
                                   .replace(QLatin1String("BOOKING"), booking)
                                   .replace(QLatin1String("GUEST"), guest)),
                     check.expected);
    }

    // The whole layout, constraints and column order with it, as the
    // sqlite3 tool prints it: files written before keep being read, and
    // files written now read elsewhere as before.
    void schemaOfANewFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fresh.db"));
        // Nothing is filled in, so the full set of tables has to be created whatever the model
        // holds.
        SQLiteStorage storage;
        QString error;
        QVERIFY2(storage.save(path, error), qPrintable(error));
        QCOMPARE(cli(path, QStringLiteral(".schema")), readData(QStringLiteral("schema.sql")));
    }

    // Every save writes the file anew: two saves of one model are the same
    // file for sqldiff, and a removed guest is gone.
    void saveReplacesTheWholeFile()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.db"));
        const QString second = dir.filePath(QStringLiteral("b.db"));
        SQLiteStorage storage;
        fill(storage, richContent());
        QString error;
        QVERIFY(storage.save(first, error));
        QVERIFY(storage.save(second, error));
        bool ok = false;
        // sqldiff prints the SQL that would turn one file into the other, so no output means equal
        // content. The tool's success is checked apart, because a failed run could be silent too.
        QCOMPARE(SqliteCli::runTool(QStringLiteral("sqldiff"), {first, second}, &ok), QString());
        QVERIFY(ok);

        // From here the model shrinks in three places, one guest, one membership and one settings
        // group, and is saved over the first file. Rows that outlived the old save would show in
        // the counts.
        const int removed = storage.guests().first().id;
        RecordList<Guest> guests = storage.guests();
        guests.removeFirst();
        storage.setGuests(guests);
        QMap<GuestGroupMembership, bool> memberships = storage.guestGroupMemberships();
        // The map has to hold at least one membership, since firstKey() may not be called on an
        // empty one.
        memberships.remove(memberships.firstKey());
        storage.setGuestGroupMemberships(memberships);
        storage.setProxySettings({});
        QVERIFY(storage.save(first, error));
        QCOMPARE(cli(first, QStringLiteral("SELECT count(*) FROM guests WHERE id = %1").arg(removed)),
                 QStringLiteral("0"));
        QCOMPARE(cli(first, QStringLiteral("SELECT count(*) FROM guest_group_memberships")),
                 QString::number(memberships.size()));
        QCOMPARE(cli(first, QStringLiteral("SELECT count(*) FROM settings WHERE category = 'proxy'")),
                 QStringLiteral("0"));
    }

    // A failed save leaves the old file byte for byte and nothing beside it.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("blocker"); // what stands in the way
        QTest::addColumn<QString>("message");
        QTest::newRow("temporary name taken") << "tmp-dir" << "SQLite-Datenbank konnte nicht erstellt werden: ";
        QTest::newRow("folder missing") << "no-folder" << "SQLite-Datenbank konnte nicht erstellt werden: ";
        QTest::newRow("target is a folder") << "target-dir" << "SQLite-Datei konnte nicht ersetzt werden: ";
    }
    // Saves once without trouble, puts the blocker in place and saves again. The first two
    // blockers stop the database from being created, the third only its move to the final name,
    // hence the different message.
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("model.db"));
        SQLiteStorage storage;
        fill(storage, richContent());
        QString error;
        QVERIFY(storage.save(path, error));
        const QByteArray before = readFile(path);

        if (blocker == QLatin1String("tmp-dir")) {
            // The temporary file is the target's name with .tmp added. The folder of that name
            // holds another one, so it cannot simply be deleted as an empty folder could.
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("model.db.tmp/inside")));
        } else if (blocker == QLatin1String("no-folder")) {
            // SQLite does not create folders, so opening a file inside a missing one fails.
            path = dir.filePath(QStringLiteral("missing/model.db"));
        } else {
            path = dir.filePath(QStringLiteral("folder.db"));
            // The new file can be written beside the target here, and only replacing the filled
            // folder fails.
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.db/inside")));
        }
        // The model now differs from the saved one, so a save that reached model.db would change
        // its bytes.
        storage.setGuests({});
        QVERIFY(!storage.save(path, error));
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("model.db"))), before);
        // The finished temporary file has to be cleared away when the replacement fails.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("folder.db.tmp"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }

    // Passwords go through the secret protection, never in the clear.
    void passwordsAreProtected()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.db"));
        SQLiteStorage storage;
        storage.setEmailSettings({{QStringLiteral("email_password"), QStringLiteral("R2VoZWlt")},
                                  {QStringLiteral("smtp_server"), QStringLiteral("mail.local")}});
        // A second settings group with a password under another key, so that protection tied to
        // the e-mail settings alone would not be enough.
        storage.setProxySettings({{QStringLiteral("password"), QStringLiteral("cHJveHk=")}});
        QString error;

        QVERIFY(storage.save(path, error)); // no protection handed in: left out
        // Both passwords are missing and the save still succeeds: the mail server is the only row
        // left.
        QCOMPARE(cli(path, QStringLiteral("SELECT category || '/' || key FROM settings ORDER BY 1")),
                 QStringLiteral("email/smtp_server"));

        const HexCodec codec;
        // The storage is given a pointer, so the codec has to be alive during the saves and loads
        // that follow.
        storage.setSecretCodec(&codec);
        QVERIFY(storage.save(path, error));
        const QString stored = cli(path, QStringLiteral("SELECT value FROM settings WHERE key = 'email_password'"));
        QVERIFY2(stored.startsWith(QLatin1String("enc:")), qPrintable(stored));
        // The dump covers the whole database, so the plain value may not turn up in another table
        // either.
        QVERIFY(!cli(path, QStringLiteral(".dump")).contains(QLatin1String("R2VoZWlt")));
        SQLiteStorage loaded;
        // The codec is not kept in the file; the loading storage needs its own call before load().
        loaded.setSecretCodec(&codec);
        QVERIFY(loaded.load(path, error));
        QCOMPARE(loaded.emailSettings(), storage.emailSettings());
        QCOMPARE(loaded.proxySettings(), storage.proxySettings());
    }

    // The quick reading of exact times gives what Qt's parser gives.
    void exactTimesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        // Beside well-formed times there are numbers out of range, a missing or extra part, blanks
        // at either end, other separators and letters among the digits.
        for (const char *text : {"14:30:00", "00:00:00", "23:59:59", "24:00:00", "12:60:00", "14:30", "", "1:02:03",
                                 " 14:30:00", "14:30:00 ", "14:30:00.5", "ab:cd:ef", "14-30-00", "14:3x:00"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void exactTimesReadAsQtReadsThem()
    {
        QFETCH(QString, text);
        // Qt's parser supplies the expected value, so the rows need not say which texts are valid.
        // Two invalid times compare equal, which covers the refused ones.
        QCOMPARE(SqliteValue::readTimeExactText(text), QTime::fromString(text, QStringLiteral("HH:mm:ss")));
    }

    // A hand-edited cell reads as the same value in the data file does:
    // out of range, non-numeric, NULL.
    void cellsReadAsTheDataFileReadsThem_data()
    {
        // Each row gives one value twice: as an SQL literal for the cell and as the same value in
        // JSON.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("huge") << "1e300" << QByteArray("1e300");
        QTest::newRow("words") << "'viele'" << QByteArray("\"viele\"");
        QTest::newRow("number as text") << "' 12 '" << QByteArray("\" 12 \"");
        QTest::newRow("decimal comma") << "'12,5'" << QByteArray("\"12,5\"");
        QTest::newRow("fraction") << "2.5" << QByteArray("2.5");
        QTest::newRow("beyond 32 bits") << "99999999999" << QByteArray("99999999999");
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << QByteArray("99999999999999999999");
        QTest::newRow("negative") << "-3" << QByteArray("-3");
        QTest::newRow("null") << "NULL" << QByteArray("null");
    }
    void cellsReadAsTheDataFileReadsThem()
    {
        QFETCH(QString, cell);
        QFETCH(QByteArray, json);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edited.db"));
        // Saving an empty model creates the tables that the tool then inserts into.
        SQLiteStorage empty;
        QString error;
        QVERIFY(empty.save(path, error));
        // arg() replaces both %1, so the same cell lands in a count and in a price column.
        QVERIFY(cli(path, QStringLiteral("INSERT INTO bookings (id, adults, price_per_night, list_index) "
                                         "VALUES (1, %1, %1, 0);")
                              .arg(cell))
                    .isEmpty());
        SQLiteStorage loaded;
        QVERIFY2(loaded.load(path, error), qPrintable(error));
        // The JSON reader is the yardstick. No numbers are written down here, so a change to its
        // rules has to be made in the SQLite reader as well.
        const Booking fromFile = JsonPersistence::bookingFromJson(
            QJsonDocument::fromJson("{\"id\":1,\"adults\":" + json + ",\"price_per_night\":" + json + "}").object());
        QCOMPARE(loaded.bookings().size(), 1);
        QCOMPARE(loaded.bookings().first().adults, fromFile.adults);
        QCOMPARE(loaded.bookings().first().price_per_night, fromFile.price_per_night);
    }

    // Rows that another program wrote: the readers' rules for odd values.
    void rowReadersTakeOddValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("odd.db"));
        SQLiteStorage empty;
        QString error;
        QVERIFY(empty.save(path, error));
        // All rows are in one call, each table trying a few departures from what save() writes:
        // other spellings, missing values, lines without an owner, unknown categories and a
        // missing meta key.
        const QString rows = QStringLiteral(
            "INSERT INTO bookings (id, status, price_per_night, check_in_time, check_out_time, list_index) VALUES "
            "(1, ' CHECKED_IN ', 0.125, '14:30', NULL, 0), (2, 'blocked', 1.005, '14:30:00', NULL, 1), "
            "(3, NULL, NULL, NULL, NULL, 2);"
            "INSERT INTO properties (id, check_in_from, list_index) VALUES (4, '15:00', 0);"
            "INSERT INTO guests (id, birthday, first_contact, list_index) VALUES (5, '03.04.1980', '1980-04-03', 0);"
            "INSERT INTO invoices (id, list_index) VALUES (6, 0);"
            "INSERT INTO invoice_positions (invoice_id, amount, label, list_index) VALUES "
            "(6, 2.9, 'kept', 0), (99, 1, 'orphan', 0);"
            "INSERT INTO services (id, booking_id, is_global, list_index) VALUES (7, 1, NULL, 0), (8, 0, 1, 0);"
            "INSERT INTO guest_group_memberships VALUES (0, 7);"
            "INSERT INTO settings (category, key, value) VALUES ('tax', 'rate', '19'), ('Tax', 'x', '1'), "
            "('nothing', 'y', '2');"
            "DELETE FROM Quelmont_meta WHERE key = 'next_id';");
        QVERIFY(cli(path, rows).isEmpty());

        SQLiteStorage loaded;
        QVERIFY2(loaded.load(path, error), qPrintable(error));
        const RecordList<Booking> bookings = loaded.bookings();
        QCOMPARE(bookings.size(), 3);
        // Blanks around the name and capital letters do not matter.
        QCOMPARE(bookings.at(0).status, BookingStatus::CheckedIn);
        // 0.125 is 12.5 hundredths, and the half is rounded up to 13.
        QCOMPARE(bookings.at(0).price_per_night, qint64(13));
        // A booking's time needs its seconds, so 14:30 reads as invalid. The property below takes
        // 15:00 without them.
        QVERIFY(!bookings.at(0).check_in_time.isValid());
        // The reader falls back to Confirmed for the text "blocked", and for NULL in the third
        // row.
        QCOMPARE(bookings.at(1).status, BookingStatus::Confirmed);
        // 1.005 has no exact double; the nearest lies just below it, so the price comes to
        // slightly less than 100.5 and rounds to 100.
        QCOMPARE(bookings.at(1).price_per_night, qint64(100));
        QCOMPARE(bookings.at(1).check_in_time, QTime(14, 30));
        QCOMPARE(bookings.at(2).status, BookingStatus::Confirmed);
        QCOMPARE(bookings.at(2).price_per_night, qint64(0));
        QCOMPARE(loaded.properties().first().check_in_from, QTime(15, 0));
        // The date with dots is refused and stays invalid, while the ISO date in the next column
        // of the same row is read.
        QVERIFY(!loaded.guests().first().birthday.isValid());
        QCOMPARE(loaded.guests().first().first_contact, QDate(1980, 4, 3));
        // The line of invoice 99 has no owner in the file. It is dropped and does not end up with
        // invoice 6.
        QCOMPARE(loaded.invoices().first().positions.size(), 1);
        // Amounts are cut off, not rounded as prices are: 2.9 becomes 2.
        QCOMPARE(loaded.invoices().first().positions.first().amount, 2);
        // A NULL in is_global counts as not global, so service 7 goes to the ordinary list and
        // service 8 to the global one.
        QCOMPARE(loaded.services().size(), 1);
        QCOMPARE(loaded.globalServices().size(), 1);
        // The pair is kept as it stands, although the only guest in the file has id 5.
        QVERIFY(loaded.guestGroupMemberships().contains(GuestGroupMembership(0, 7)));
        // Category names are matched with their case, so Tax is dropped along with the unknown
        // one. The bare 19 comes back as text, not as a number.
        QCOMPARE(loaded.taxSettings(), (QVariantMap{{QStringLiteral("rate"), QStringLiteral("19")}}));
        // Without its meta key the next id falls back to 1; it is not worked out from the ids in
        // the tables.
        QCOMPARE(loaded.nextId(), 1);
        QVERIFY(!loaded.hasSeasonalPrices() || loaded.seasonalPrices().isEmpty());
    }

    void loadFailures_data()
    {
        // The setup is SQL for the tool, the word text for a file of plain characters, or empty
        // for no file at all.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // The file is a proper database with a meta table, so the load gets as far as the first
        // missing table.
        QTest::newRow("no room_types") << "CREATE TABLE Quelmont_meta (key TEXT PRIMARY KEY, value TEXT);"
                                          "INSERT INTO Quelmont_meta VALUES ('next_id', '57');"
                                       << "no such table: room_types";
        QTest::newRow("not a database") << "text" << "file is not a database";
        QTest::newRow("missing file") << "" << "SQLite-Datenbank konnte nicht geöffnet werden: ";
    }
    void loadFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.db"));
        if (setup == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The block ends here and closes the file, so its bytes are on disk before they are
            // read below.
            file.write(QByteArray(4096, 'x'));
        } else if (!setup.isEmpty()) {
            QVERIFY(cli(path, setup).isEmpty());
        }
        // Kept for the comparison at the end, which shows that a failed load did not alter the
        // file.
        const QByteArray before = readFile(path);
        SQLiteStorage storage;
        QString error;
        QVERIFY(!storage.load(path, error));
        // The expected words may stand anywhere in the message, since SQLite's own text can follow
        // an introduction.
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(storage.roomTypes().isEmpty());
        // Read-only: the file is as it was, and a missing one is not made.
        QCOMPARE(QFileInfo::exists(path), !setup.isEmpty());
        QCOMPARE(readFile(path), before);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below it.
QUELMONT_TEST_GUILESS_MAIN(TestSQLiteStorage)
#include "TestSQLiteStorage.moc"
