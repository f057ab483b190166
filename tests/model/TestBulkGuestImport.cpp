/*
 * Feeds JSON arrays to bulkImportGuests and checks the result from three sides: the counters, the
 * error codes and the messages, and then the guests left in the store. Each test function builds
 * its own DataStore, so ids start at 1 and nothing carries over between tests. Message 0 is a
 * summary and the entry at index i reports at position i + 1. By default a known address makes the
 * entry a skip; passing true as second argument turns it into an update of the stored guest.
 */
#include <QStandardPaths>
#include <QTest>

#include <QJsonArray>
#include <QJsonObject>

#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"

namespace {

// The three members are present even when a string is empty. Tests for a member that is absent
// altogether build their object by hand instead.
QJsonObject person(const QString &first, const QString &last, const QString &email)
{
    return QJsonObject{{"firstName", first}, {"lastName", last}, {"email", email}};
}

using Counts = QHash<QString, int>;

} // namespace

class TestBulkGuestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyArray();
    void singleEntry_data();
    void singleEntry();
    void mixedBatchNeverAborts();
    void batchDuplicates();
    void readsMembers();
    void existingGuestSkippedWithoutUpdate();
    void updatePatchesOnlyGivenMembers();
};

void TestBulkGuestImport::initTestCase()
{
    // Test mode points QStandardPaths at separate test locations. QTest runs this function before
    // the first test, so the switch is in place before a DataStore exists.
    QStandardPaths::setTestModeEnabled(true);
}

void TestBulkGuestImport::emptyArray()
{
    // An empty array yields one fixed message in place of the usual summary line with its totals.
    DataStore store;
    const BulkImportResult r = store.guestService().bulkImportGuests(QJsonArray());
    QCOMPARE(r.total, 0);
    QCOMPARE(r.imported + r.skipped + r.invalid, 0);
    QVERIFY(r.errorCounts.isEmpty());
    QCOMPARE(r.messages, QStringList{QStringLiteral("bulkImportGuests: Eingabe-Array ist leer.")});
}

// Each row holds one array element, the error codes it must produce and the exact text of its
// message. An empty code set means that the element must be imported; singleEntry derives the
// expected counters from that.
void TestBulkGuestImport::singleEntry_data()
{
    QTest::addColumn<QJsonValue>("element");
    QTest::addColumn<Counts>("codes");
    QTest::addColumn<QString>("message");

    const QJsonObject ok = person("Anna", "Schmidt", "anna@example.com");
    // An element that is not an object has no names to show, so its message goes from the index
    // straight to the reason, without parentheses.
    QTest::newRow("number") << QJsonValue(42) << Counts{{"not_an_object", 1}}
                            << "idx=0: Eintrag ist kein Objekt — übersprungen.";
    QTest::newRow("string") << QJsonValue("Anna") << Counts{{"not_an_object", 1}}
                            << "idx=0: Eintrag ist kein Objekt — übersprungen.";
    QTest::newRow("valid person") << QJsonValue(ok) << Counts{}
                                  << "idx=0 (Anna Schmidt): neu angelegt (id=1).";

    // Both names are absent here, yet only lastName_empty is expected: a missing first name is no
    // error. The label "( )" is the blank between two empty names. The row above it lacks the
    // address as well, and its message lists the name code before the address code.
    QJsonObject noNames{{"email", "x@example.com"}};
    QTest::newRow("missing names, missing e-mail")
        << QJsonValue(QJsonObject{{"city", "Berlin"}})
        << Counts{{"lastName_empty", 1}, {"email_empty", 1}}
        << "idx=0 ( ): ungültig — lastName_empty, email_empty";
    QTest::newRow("missing names") << QJsonValue(noNames) << Counts{{"lastName_empty", 1}}
                                   << "idx=0 ( ): ungültig — lastName_empty";

    // A company name is enough to pass without a last name, even though isCompany is not set. The
    // label still uses only the person names and therefore stays "( )".
    QJsonObject companyOnly{{"companyName", "Hotelbedarf GmbH"}, {"email", "info@example.com"}};
    QTest::newRow("person with company name") << QJsonValue(companyOnly) << Counts{}
                                              << "idx=0 ( ): neu angelegt (id=1).";
    // The reverse case: with isCompany set, the company name is required and a last name does not
    // replace it. Two blanks count as empty. The label "( Meyer)" keeps the separating blank after
    // the empty first name.
    QJsonObject blankCompany{{"isCompany", true}, {"companyName", "  "},
                             {"lastName", "Meyer"}, {"email", "m@example.com"}};
    QTest::newRow("company without name") << QJsonValue(blankCompany)
                                          << Counts{{"companyName_empty", 1}}
                                          << "idx=0 ( Meyer): ungültig — companyName_empty";

    // A domain without a dot is refused.
    QTest::newRow("invalid e-mail") << QJsonValue(person("Anna", "Schmidt", "anna@localhost"))
                                    << Counts{{"email_invalid", 1}}
                                    << "idx=0 (Anna Schmidt): ungültig — email_invalid";
    // The address is checked as given and not trimmed first, so one leading blank makes it
    // invalid. The next row shows the limit of this: an address of nothing but white space is
    // reported as empty, not as invalid.
    QTest::newRow("e-mail with leading blank")
        << QJsonValue(person("Anna", "Schmidt", " anna@example.com"))
        << Counts{{"email_invalid", 1}} << "idx=0 (Anna Schmidt): ungültig — email_invalid";
    QTest::newRow("blank e-mail") << QJsonValue(person("Anna", "Schmidt", " \t "))
                                  << Counts{{"email_empty", 1}}
                                  << "idx=0 (Anna Schmidt): ungültig — email_empty";

    // One entry can carry several codes. Here errorCounts holds two codes while the invalid
    // counter still rises by one, so the sum of the codes need not match that counter.
    QJsonObject badPhoneZip = ok;
    badPhoneZip.insert("phone", "12-34");
    badPhoneZip.insert("zip", "1");
    QTest::newRow("phone and zip") << QJsonValue(badPhoneZip)
                                   << Counts{{"phone_invalid", 1}, {"zip_invalid", 1}}
                                   << "idx=0 (Anna Schmidt): ungültig — phone_invalid, zip_invalid";
    // Letters and blanks in a zip and an international phone number pass, although the entry names
    // no country.
    QJsonObject foreignZip = ok;
    foreignZip.insert("zip", "SW1A 1AA");
    foreignZip.insert("phone", "+44 20 7946 0000");
    QTest::newRow("foreign zip and phone") << QJsonValue(foreignZip) << Counts{}
                                           << "idx=0 (Anna Schmidt): neu angelegt (id=1).";
}

void TestBulkGuestImport::singleEntry()
{
    QFETCH(QJsonValue, element);
    // The alias Counts is needed here: the comma in QHash<QString, int> would split the macro
    // argument in two.
    QFETCH(Counts, codes);
    QFETCH(QString, message);

    // A new store for each data row makes the "id=1" in the expected messages hold whatever the
    // order of the rows.
    DataStore store;
    const BulkImportResult r = store.guestService().bulkImportGuests(QJsonArray{element});
    QCOMPARE(r.total, 1);
    QCOMPARE(r.errorCounts, codes);
    QCOMPARE(r.imported, codes.isEmpty() ? 1 : 0);
    QCOMPARE(r.invalid, codes.isEmpty() ? 0 : 1);
    // One summary plus one line for the single entry.
    QCOMPARE(r.messages.size(), 2);
    QCOMPARE(r.messages.at(1), message);
    QCOMPARE(store.guests().size(), r.imported);
}

void TestBulkGuestImport::mixedBatchNeverAborts()
{
    DataStore store;
    // Two good persons among five bad elements. The number, the string and the null value give
    // not_an_object three times, Ben lacks a last name, and Carla's domain has no dot.
    const QJsonArray batch{
        7,
        person("Anna", "Schmidt", "anna@example.com"),
        "kein Objekt",
        person("Ben", "", "ben@example.com"),
        QJsonValue(),
        person("Carla", "Weiß", "carla@example"),
        person("Dieter", "Roth", "dieter@example.com"),
    };
    const BulkImportResult r = store.guestService().bulkImportGuests(batch);
    QCOMPARE(r.total, 7);
    QCOMPARE(r.imported, 2);
    QCOMPARE(r.skipped, 0);
    QCOMPARE(r.invalid, 5);
    // An entry lands in exactly one of the three counters: 2 + 0 + 5 = 7.
    QCOMPARE(r.total, r.imported + r.skipped + r.invalid);
    QCOMPARE(r.errorCounts.value("not_an_object"), 3);
    QCOMPARE(r.errorCounts.value("lastName_empty"), 1);
    QCOMPARE(r.errorCounts.value("email_invalid"), 1);

    QCOMPARE(r.messages.size(), 8);
    QCOMPARE(r.messages.first(),
             QStringLiteral("bulkImportGuests: total=7, imported=2, skipped=0, invalid=5"));
    // The messages keep the order of the array, so idx=0 stands at position 1 and idx=6 at
    // position 7.
    for (int i = 0; i < 7; ++i)
        QVERIFY2(r.messages.at(i + 1).startsWith(QStringLiteral("idx=%1").arg(i)),
                 qPrintable(r.messages.at(i + 1)));
    QCOMPARE(store.guests().size(), 2);
    // Dieter is the last element, behind all the bad ones; finding him stored shows that the loop
    // ran to the end.
    QCOMPARE(store.guests().last().first_name, QStringLiteral("Dieter"));
}

void TestBulkGuestImport::batchDuplicates()
{
    DataStore store;
    // Entry 1 repeats the address of entry 0 in other upper and lower case and is skipped. Entry 3
    // is rejected by validation before the duplicate check can count it. Entry 4 is invalid, so
    // its address stays free and entry 5 may use it.
    const QJsonArray batch{
        person("Anna", "Schmidt", "Anna@Example.com"),
        person("Anna", "Schmidt", "anna@example.COM"),
        person("Bert", "Bad", "bert@example.com"),
        person("Bert", "Neu", "  bert@example.com"), // fails the address check
        person("", "x_y", "carl@example.com"),       // invalid name, not seen
        person("Carl", "Gut", "carl@example.com"),
    };
    const BulkImportResult r = store.guestService().bulkImportGuests(batch);
    QCOMPARE(r.imported, 3);
    QCOMPARE(r.skipped, 1);
    QCOMPARE(r.invalid, 2);
    QCOMPARE(r.errorCounts.value("duplicate_in_batch"), 1);
    QCOMPARE(r.messages.at(2),
             QStringLiteral("idx=1 (Anna Schmidt): Duplikat im Batch (Email 'anna@example.COM') — übersprungen."));
    // Anna and Bert took ids 1 and 2. Carl gets 3, so skipped and invalid entries use up no id.
    QCOMPARE(r.messages.at(6), QStringLiteral("idx=5 (Carl Gut): neu angelegt (id=3)."));
    // The address is stored as given, not normalised.
    QCOMPARE(store.guests().first().email, QStringLiteral("Anna@Example.com"));
}

void TestBulkGuestImport::readsMembers()
{
    DataStore store;
    QJsonObject full = person("Eva", "Lang", "eva@example.com");
    full.insert("isCompany", true);
    full.insert("companyName", "Lang & Söhne");
    full.insert("street", "Hauptstr. 5");
    full.insert("zip", "80331");
    full.insert("city", "München");
    full.insert("birthday", "1980-02-29");
    full.insert("discount", 12.5);
    full.insert("salutation", "Frau");
    full.insert("unknownMember", "ignored");
    // Members of the wrong type or format do not reject the entry. The date in German notation,
    // the discount as a string and the city as a number are dropped, and the fields keep their
    // defaults.
    QJsonObject sparse = person("Fritz", "Kurz", "fritz@example.com");
    sparse.insert("birthday", "29.02.1980");
    sparse.insert("discount", "10");
    sparse.insert("city", 5);
    store.guestService().bulkImportGuests(QJsonArray{full, sparse});

    // A local copy of the list keeps the references taken below valid.
    const RecordList<Guest> guests = store.guests();
    QCOMPARE(guests.size(), 2);
    const Guest &eva = guests.at(0);
    QVERIFY(eva.is_company);
    QCOMPARE(eva.company_name, QStringLiteral("Lang & Söhne"));
    QCOMPARE(eva.city, QStringLiteral("München"));
    QCOMPARE(eva.birthday, QDate(1980, 2, 29));
    QCOMPARE(eva.discount, 12.5);
    QCOMPARE(eva.salutation, QStringLiteral("Frau"));
    // The entry had no country member, so this is the default.
    QCOMPARE(eva.country, QStringLiteral("DE"));
    const Guest &fritz = guests.at(1);
    QVERIFY(!fritz.birthday.isValid());
    QCOMPARE(fritz.discount, 0.0);
    QCOMPARE(fritz.city, QString());
}

void TestBulkGuestImport::existingGuestSkippedWithoutUpdate()
{
    DataStore store;
    store.guestService().bulkImportGuests(QJsonArray{person("Anna", "Schmidt", "anna@example.com")});
    // The address differs only in case from the stored one and still matches across two calls. The
    // last name differs, which shows below that a skipped entry changes nothing.
    const BulkImportResult r =
        store.guestService().bulkImportGuests(QJsonArray{person("Anna", "Schulz", "Anna@example.com")});
    QCOMPARE(r.skipped, 1);
    QCOMPARE(r.errorCounts.value("duplicate_existing"), 1);
    QCOMPARE(r.messages.at(1),
             QStringLiteral("idx=0 (Anna Schulz): Email 'Anna@example.com' existiert bereits (id=1) — übersprungen."));
    QCOMPARE(store.guests().size(), 1);
    QCOMPARE(store.guests().first().last_name, QStringLiteral("Schmidt"));
}

void TestBulkGuestImport::updatePatchesOnlyGivenMembers()
{
    DataStore store;
    QJsonObject original = person("Anna", "Schmidt", "anna@example.com");
    original.insert("phone", "+49 30 1234567");
    original.insert("city", "Berlin");
    original.insert("country", "Deutschland");
    original.insert("notes", "Stammgast");
    original.insert("birthday", "1975-06-01");
    original.insert("discount", 5);
    store.guestService().bulkImportGuests(QJsonArray{original});
    // Id and creation time are noted before the second import, to prove that the update keeps the
    // same record.
    const int id = store.guests().first().id;
    const QDateTime created = store.guests().first().created_at;

    QJsonObject change = person("Anna", "Schmidt-Berg", "ANNA@example.com");
    change.insert("city", "Potsdam");
    // With true, a matching address patches the stored guest. Such an update counts as imported;
    // there is no separate counter for it in these checks.
    const BulkImportResult r = store.guestService().bulkImportGuests(QJsonArray{change}, true);
    QCOMPARE(r.imported, 1);
    QCOMPARE(r.messages.at(1),
             QStringLiteral("idx=0 (Anna Schmidt-Berg): bestehender Gast id=%1 aktualisiert.").arg(id));

    const RecordList<Guest> guests = store.guests();
    QCOMPARE(guests.size(), 1);
    const Guest &g = guests.first();
    QCOMPARE(g.id, id);
    QCOMPARE(g.last_name, QStringLiteral("Schmidt-Berg"));
    QCOMPARE(g.city, QStringLiteral("Potsdam"));
    // The new spelling of the address replaces the old one, although it served as the key for the
    // match.
    QCOMPARE(g.email, QStringLiteral("ANNA@example.com"));
    // Members the entry did not carry keep their stored values.
    QCOMPARE(g.phone, QStringLiteral("+49 30 1234567"));
    QCOMPARE(g.country, QStringLiteral("Deutschland"));
    QCOMPARE(g.notes, QStringLiteral("Stammgast"));
    QCOMPARE(g.birthday, QDate(1975, 6, 1));
    QCOMPARE(g.discount, 5.0);
    QCOMPARE(g.created_at, created);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it.
QUELMONT_TEST_GUILESS_MAIN(TestBulkGuestImport)
#include "TestBulkGuestImport.moc"
