/*
 * Imports documents from older native data files into a DataStore and checks the records, ids and
 * counts that result. Tests get their database from open(), which builds a fixture from an SQL
 * script, notes its path, digest and connection name in members, and hands back a read-only
 * connection. cleanup() uses those members to close the connection and to prove that reading left
 * the file alone. The members describe a single file, so a test calls open() once and passes the
 * same handle to each importer it needs. Ids run through the tests: an imported record keeps its
 * id if that is free, and the store's next id must end up above the ids read.
 */
#include <QSignalSpy>
#include <QTest>

#include "exchange/legacydocumentimporter.h"
#include "exchange/legacyfile.h"
#include "legacyfixture.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

// The invoices, templates, offers, confirmations and letter layouts of an
// older native data file, on fixtures built by sqlite3.
class TestLegacyDocumentImporter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the tests and cleanup() after each of them. The
    // remaining private slots run as tests in the order declared here.
    void initTestCase();
    void cleanup();
    void invoices();
    void templatesFollowEveryId();
    void rerunAddsNothing();
    void takenIdsGetNewOnes();
    void oldLayout();
    void offersAndConfirmations();
    void letterLayouts();

private:
    // Kept out of the slots section, because Qt Test would treat a slot as a test of its own.
    QSqlDatabase open(const QString &script);
    // The folder and the fixtures in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_file;
    // Digest of the fixture as built, the reference value for the comparison in cleanup().
    QString m_digest;
};

void TestLegacyDocumentImporter::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so open() can count on a usable
    // folder.
    QVERIFY(m_dir.isValid());
}

QSqlDatabase TestLegacyDocumentImporter::open(const QString &script)
{
    m_file = m_dir.filePath(script + QStringLiteral(".zqdb"));
    const QString built = LegacyFixture::build(script, m_file);
    // An empty string means the build succeeded. QVERIFY cannot be used in this method: on failure
    // it executes a plain return, which does not compile where a QSqlDatabase has to be returned.
    // qFatal ends the whole run instead.
    if (!built.isEmpty())
        qFatal("fixture: %s", qPrintable(built));
    // The digest has to be taken after the build and before the connection is opened. That way a
    // change caused by the opening itself is noticed too, not just one caused by an import.
    m_digest = LegacyFixture::sha256(m_file);
    m_connection = LegacyFile::uniqueConnectionName();
    QString error;
    if (!LegacyFile::openReadOnly(m_file, m_connection, error))
        qFatal("open: %s", qPrintable(error));
    // With false, the lookup does not try to open the connection; openReadOnly() has already done
    // so.
    return QSqlDatabase::database(m_connection, false);
}

void TestLegacyDocumentImporter::cleanup()
{
    // The test's QSqlDatabase handles were locals or temporaries, so they are gone by now. Qt
    // warns that a connection is still in use if it is removed while handles to it exist, so a
    // handle must not be kept in a member.
    LegacyFile::closeLegacyConnection(m_connection);
    // Read only: the same bytes and no journal beside the file.
    QCOMPARE(LegacyFixture::sha256(m_file), m_digest);
    QCOMPARE(LegacyFixture::sideFiles(m_file), QStringList());
}

void TestLegacyDocumentImporter::invoices()
{
    DataStore store;
    const auto added = LegacyDocumentImporter::importInvoicesFromZqdb(store, open(QStringLiteral("zqdb_b_rechnung.sql")));
    // Left out: the row with id 0 and the repeat of booking 8's "RE-X".
    QCOMPARE(added.invoices, 5);
    const RecordList<Invoice> list = store.invoices();
    QCOMPARE(list.size(), 5);

    const Invoice &first = list[0];
    QCOMPARE(first.id, 11);
    QCOMPARE(first.booking_id, 5);
    QCOMPARE(first.invoice_number, QStringLiteral("RE-2019-0042"));
    QCOMPARE(first.zq_key, QStringLiteral("1001"));
    // Amounts are whole hundredths: 10000 is 100.00, and the partly paid invoice below has 3000
    // for its 30.
    QCOMPARE(first.total_amount, 10000);
    QCOMPARE(first.payments.size(), 2);
    QVERIFY(first.is_paid); // from its payments
    QCOMPARE(first.paid_date, QDateTime(QDate(2019, 3, 10), QTime(9, 30)));
    QCOMPARE(first.commission_amount, 1550);
    QCOMPARE(first.recipient_name, QStringLiteral("Eva Lind"));
    QCOMPARE(first.recipient_address, QStringLiteral("Hauptstr. 1, 12345 Neustadt"));
    QCOMPARE(first.notes, QStringLiteral("Vielen Dank"));
    QCOMPARE(first.due_date, QDateTime(QDate(2019, 3, 15), QTime(0, 0)));
    QCOMPARE(first.positions.size(), 1);
    const InvoicePosition &line = first.positions.first();
    QCOMPARE(line.amount, 2); // "2,5" cut to whole units
    QCOMPARE(line.unit_price, 4000);
    QCOMPARE(line.vat_rate, 19.0);
    // The total must not be recomputed from the cut amount: 2 * 4000 would give 8000, while 2.5 *
    // 4000 gives the 10000 expected here.
    QCOMPARE(line.total_amount, 10000);
    QCOMPARE(line.date_from, QDate(2019, 3, 1));
    QCOMPARE(first.payments.first().status, 0); // no "rbz_status" column

    const Invoice &second = list[1];
    QCOMPARE(second.invoice_number, QStringLiteral("RE-42"));
    QVERIFY(!second.is_paid); // status 1, but only 30 of 100 paid
    QCOMPARE(second.paid_amount, 3000);
    QCOMPARE(second.dunning_fees, 250);
    QCOMPARE(second.recipient_name, QStringLiteral("Berg"));
    QCOMPARE(second.recipient_address, QString()); // not ","

    const Invoice &third = list[2];
    QCOMPARE(third.total_amount, 123456);
    QVERIFY(third.is_down_payment);
    QVERIFY(third.is_paid); // cancelled: paid in full
    QCOMPARE(third.paid_amount, 123456);
    QCOMPARE(third.issue_date, QDateTime(QDate(2019, 5, 1), QTime(0, 0)));
    QCOMPARE(third.positions.size(), 1);

    QCOMPARE(list[3].invoice_number, QStringLiteral("RE-X"));
    QCOMPARE(list[4].invoice_number, QStringLiteral("RE-EMPTY"));
    // An invoice with neither a key nor positions is still imported; both simply stay empty.
    QVERIFY(list[4].zq_key.isEmpty());
    QVERIFY(list[4].positions.isEmpty());
}

void TestLegacyDocumentImporter::templatesFollowEveryId()
{
    DataStore store;
    LegacyDocumentImporter::importInvoicesFromZqdb(store, open(QStringLiteral("zqdb_b_rechnung.sql")));
    const QList<InvoiceTemplate> templates = store.documents().invoiceTemplates();
    QCOMPARE(templates.size(), 3); // de, en, and fr of the dropped row
    // Templates are made per kind, not per invoice row: the five imported invoices and the dropped
    // row together yield three. Further rows of a kind do not overwrite the texts taken from its
    // first row.
    QCOMPARE(templates[0].name, QStringLiteral("Vorlage de"));
    QCOMPARE(templates[0].header_text, QStringLiteral("Kopf A")); // first row of its kind
    QVERIFY(templates[0].print_flat_fee_extra_items);
    QCOMPARE(templates[0].giro_code_iban, QStringLiteral("DE02120300000000202051"));
    QCOMPARE(templates[0].unit_price_decimal_places, 0);
    QCOMPARE(templates[1].name, QStringLiteral("Vorlage en"));
    QVERIFY(!templates[1].print_flat_fee_extra_items);
    QCOMPARE(templates[2].name, QStringLiteral("Vorlage fr"));
    QVERIFY(templates[2].created_at.isValid());
    // The highest id read is 900 (a version row): templates come after it.
    QCOMPARE(templates[0].id, 901);
    QCOMPARE(templates[2].id, 903);
    // Three templates after 900 take 901 to 903, which leaves 904. Letter layouts in the same file
    // reach uid 950, but this import does not read them, so they do not move the counter.
    QCOMPARE(store.nextId(), 904);
}

void TestLegacyDocumentImporter::rerunAddsNothing()
{
    DataStore store;
    const QSqlDatabase db = open(QStringLiteral("zqdb_b_rechnung.sql"));
    LegacyDocumentImporter::importInvoicesFromZqdb(store, db);
    LegacyDocumentImporter::importOffersFromZqdb(store, db);
    LegacyDocumentImporter::importConfirmationsFromZqdb(store, db);
    LegacyDocumentImporter::importLetterLayoutsFromZqdb(store, db);
    // Both the next id and the signal spy are set up after the first round of imports, so they
    // measure the second round alone.
    const int next = store.nextId();
    QSignalSpy changes(&store, &DataStore::changed);

    // The four importers share one signature, which lets the list deduce a single function pointer
    // type. An importer with different parameters would not compile here.
    for (auto run : {&LegacyDocumentImporter::importInvoicesFromZqdb, &LegacyDocumentImporter::importOffersFromZqdb,
                     &LegacyDocumentImporter::importConfirmationsFromZqdb,
                     &LegacyDocumentImporter::importLetterLayoutsFromZqdb}) {
        // Default arguments do not carry over to a call through a function pointer, so the third
        // one is passed explicitly.
        const auto added = run(store, db, nullptr);
        QCOMPARE(added.invoices + added.templates + added.offers + added.confirmations + added.letterLayouts, 0);
    }
    QCOMPARE(store.invoices().size(), 5);
    QCOMPARE(store.documents().invoiceTemplates().size(), 3);
    QCOMPARE(store.letterLayouts().size(), 2);
    QCOMPARE(store.nextId(), next);
    // A run that adds nothing must also stay silent: emitting changed() would announce a change
    // that did not happen.
    QCOMPARE(changes.count(), 0);
}

void TestLegacyDocumentImporter::takenIdsGetNewOnes()
{
    DataStore store;
    Invoice mine;
    mine.booking_id = 1;
    mine.invoice_number = QStringLiteral("EIGENE");
    // Adds invoices until an id of 12 or more has been handed out, which occupies the legacy ids
    // 11 and 12. The loop relies on addInvoice() returning the new id and on those ids growing.
    while (store.invoicing().addInvoice(mine) < 12) {
    }
    LetterLayout layout;
    layout.id = QStringLiteral("EIGEN");
    store.reference().addLetterLayout(layout);
    // The store's own invoices are counted rather than assumed, since their number depends on the
    // id at which the store starts.
    const int before = store.invoiceCount();

    const QSqlDatabase db = open(QStringLiteral("zqdb_b_rechnung.sql"));
    LegacyDocumentImporter::importInvoicesFromZqdb(store, db);
    LegacyDocumentImporter::importLetterLayoutsFromZqdb(store, db);
    const RecordList<Invoice> list = store.invoices();
    QCOMPARE(list.size(), before + 5);
    QSet<int> ids;
    for (const Invoice &invoice : list)
        ids.insert(invoice.id);
    QCOMPARE(ids.size(), list.size()); // no id twice
    // Legacy 11 and 12 were taken: they got the first ids after the file's 900.
    const auto legacy = [&list](const char *key) {
        // Looks an invoice up by its legacy key, because the id is the very thing that may have
        // changed during the import.
        return std::find_if(list.begin(), list.end(), [key](const Invoice &i) { return i.zq_key == QLatin1String(key); })->id;
    };
    QCOMPARE(legacy("1001"), 901);
    QCOMPARE(legacy("1002"), 902);
    // The store's own ids stop at 12, so legacy id 13 is still free and is kept. Only colliding
    // records are renumbered.
    QCOMPARE(legacy("1003"), 13);
    for (const InvoiceTemplate &t : store.documents().invoiceTemplates())
        QVERIFY(!ids.contains(t.id));

    // Letter layouts have a text id and a numeric uid. The uid must be unique across the store's
    // own layout and the imported ones, and the next id must lie above the highest of them.
    QSet<int> uids;
    int highest = 0;
    for (const LetterLayout &l : store.letterLayouts()) {
        uids.insert(l.uid);
        highest = qMax(highest, l.uid);
    }
    QCOMPARE(uids.size(), store.letterLayouts().size());
    QVERIFY(store.nextId() > highest);
}

void TestLegacyDocumentImporter::oldLayout()
{
    DataStore store;
    const QSqlDatabase db = open(QStringLiteral("zqdb_rechnungen.sql"));
    // This fixture keeps its invoices in a table stored as "Rechnungen" instead of b_rechnung, and
    // the same importer has to cope with both.
    QCOMPARE(LegacyDocumentImporter::importInvoicesFromZqdb(store, db).invoices, 2);
    const Invoice first = store.invoices().first();
    QCOMPARE(first.invoice_number, QStringLiteral("1007"));
    // Number and legacy key come out the same here, unlike in the newer layout, where invoice 11
    // has "RE-2019-0042" and "1001".
    QCOMPARE(first.zq_key, QStringLiteral("1007"));
    QCOMPARE(first.total_amount, 9990);
    QCOMPARE(first.issue_date, QDateTime(QDate(2018, 5, 1), QTime(0, 0)));
    QCOMPARE(first.positions.size(), 1);
    QVERIFY(store.invoices().last().is_paid); // cancelled

    QCOMPARE(LegacyDocumentImporter::importOffersFromZqdb(store, db).offers, 1);
    QCOMPARE(store.documents().offerById(51)->offer_number, QStringLiteral("A-7"));
    // Finding nothing to import is a normal result: the importer returns zero counts and the run
    // goes on.
    QCOMPARE(LegacyDocumentImporter::importConfirmationsFromZqdb(store, db).confirmations, 0);
    QCOMPARE(LegacyDocumentImporter::importLetterLayoutsFromZqdb(store, db).letterLayouts, 0);
}

void TestLegacyDocumentImporter::offersAndConfirmations()
{
    DataStore store;
    const QSqlDatabase db = open(QStringLiteral("zqdb_b_rechnung.sql"));
    // The third offer repeats booking 5's "AN-42".
    QCOMPARE(LegacyDocumentImporter::importOffersFromZqdb(store, db).offers, 2);
    const Offer *first = store.documents().offerById(21);
    // Checked before use, since the lookup returns a pointer and the lines below dereference it.
    QVERIFY(first);
    QCOMPARE(first->offer_number, QStringLiteral("AN-42"));
    QCOMPARE(first->total_amount, 123456);
    QVERIFY(first->is_accepted);
    QCOMPARE(first->notes, QStringLiteral("Hallo"));
    QCOMPARE(first->end_string, QStringLiteral("Tschüss"));
    QCOMPARE(first->valid_until, QDateTime(QDate(2023, 2, 10), QTime(0, 0)));
    QCOMPARE(first->recipient_name, QStringLiteral("Anna Berg"));
    QCOMPARE(first->recipient_address, QStringLiteral("Hauptstr. 1, 12345 Neustadt"));
    QCOMPARE(first->positions.size(), 1);
    QCOMPARE(first->positions.first().vat_rate, 19.0);
    QCOMPARE(first->positions.first().room_name, QStringLiteral("Zimmer 1"));
    const Offer *second = store.documents().offerById(22);
    QCOMPARE(second->offer_number, QStringLiteral("AN-2023-17"));
    QVERIFY(!second->is_accepted);
    QCOMPARE(second->recipient_address, QString());
    // Position ids count as well as offer ids: the offers end at 22, but position 31 pushes the
    // counter to 32. Stopping at 23 would later hand out an id that a position already has.
    QCOMPARE(store.nextId(), 32); // above the position id 31

    QCOMPARE(LegacyDocumentImporter::importConfirmationsFromZqdb(store, db).confirmations, 1);
    // The offer pointers above are last read before this import adds records, so nothing depends
    // on them staying valid across it.
    const Confirmation *confirmation = store.documents().confirmationById(41);
    QVERIFY(confirmation);
    QCOMPARE(confirmation->confirmation_number, QStringLiteral("C1"));
    QCOMPARE(confirmation->status, 3);
    QCOMPARE(confirmation->positions.size(), 1);
    QCOMPARE(confirmation->positions.first().total_amount, 8000);
}

void TestLegacyDocumentImporter::letterLayouts()
{
    DataStore store;
    const QSqlDatabase db = open(QStringLiteral("zqdb_b_rechnung.sql"));
    // Left out: the deleted one and the one without a text id.
    QCOMPARE(LegacyDocumentImporter::importLetterLayoutsFromZqdb(store, db).letterLayouts, 2);
    const QList<LetterLayout> layouts = store.letterLayouts();
    QCOMPARE(layouts.size(), 2);
    QCOMPARE(layouts[0].id, QStringLiteral("L1"));
    QCOMPARE(layouts[0].uid, 1);
    QVERIFY(layouts[0].print_return_address);
    QCOMPARE(layouts[0].preprinted_header_height, 25);
    QCOMPARE(layouts[0].footer_text, QStringLiteral("Fuß"));
    QCOMPARE(layouts[0].footer_height_unit, QStringLiteral("cm"));
    QCOMPARE(layouts[0].picture_scale_value, 90);
    QCOMPARE(layouts[0].created_at, QDateTime(QDate(2020, 2, 1), QTime(10, 0)));
    // Absent columns give the conversion's fallback.
    QCOMPARE(layouts[0].picture_scale_slider_value, 0);
    QCOMPARE(layouts[0].preprinted_header_height_unit, QString());
    QCOMPARE(layouts[1].id, QStringLiteral("L3"));
    QVERIFY(!layouts[1].print_return_address);
    // A layout without a usable creation time keeps an invalid one; the time of the import is not
    // filled in.
    QVERIFY(!layouts[1].created_at.isValid());
    // The lookup goes by the text id, not by the numeric uid.
    QVERIFY(store.reference().letterLayoutById(QStringLiteral("L3")));
    QCOMPARE(store.nextId(), 951); // above uid 950
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it. Without that include the test does not link.
QUELMONT_TEST_GUILESS_MAIN(TestLegacyDocumentImporter)
#include "TestLegacyDocumentImporter.moc"
