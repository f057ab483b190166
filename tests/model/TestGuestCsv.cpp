/*
 * Checks the guest CSV format in both directions: a guest written out as a row, and a text read
 * back into the model with the message and change signal it causes. Imports take the path of the
 * import() helper, which picks the separator from the first record, parses the text and hands the
 * records to the guest service. Every test and data row starts with an empty store, while the
 * German translator is installed once, since messages are compared word for word. One test joins
 * both directions by importing what the writer produced.
 */
#include "foundation/csv.h"
#include "model/datastore.h"
#include "model/guestcsv.h"
#include "model/guestservice.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

// The guest CSV layout and the import of a parsed file into the model.
class TestGuestCsv : public QObject
{
    Q_OBJECT

private slots:
    // The import message counts in the German catalogue's plural forms.
    void initTestCase()
    {
        QVERIFY2(m_german.load(QStringLiteral(QUELMONT_GERMAN_CATALOGUE)), QUELMONT_GERMAN_CATALOGUE);
        // Qt keeps only a pointer to the translator, so it is a member that lives as long as the
        // tests.
        QCoreApplication::installTranslator(&m_german);
    }
    void init();
    void rowOfAGuest();
    void contactEntriesFillEmailAndPhone();
    void importResults_data();
    void importResults();
    void importedFields();
    void separatorFromHeader_data();
    void separatorFromHeader();
    void ownExportReimportsUnchanged();
    void duplicatesAgainstStoredAndEarlierRows();

private:
    // The counts message and the result of importing the file text.
    bool import(const QString &text, QString *message = nullptr);

    std::unique_ptr<DataStore> store;
    QTranslator m_german;
};

// Qt Test calls this before each test function and each data row, so guests from an earlier import
// can neither raise a count nor turn up as duplicates.
void TestGuestCsv::init()
{
    store = std::make_unique<DataStore>();
}

bool TestGuestCsv::import(const QString &text, QString *message)
{
    // The separator has to be known before parsing, so it is taken from the text of the first
    // record alone. Commas or semicolons in later rows have no say in it.
    const QList<QStringList> records =
        Csv::parse(text, GuestCsv::separatorFor(Csv::firstRecordText(text)));
    QString out;
    const bool ok = store->guestService().importFromCsv(records, out);
    // The message is handed over for a failed import as well, because the failing rows check its
    // text too.
    if (message)
        *message = out;
    return ok;
}

void TestGuestCsv::rowOfAGuest()
{
    // The checks below address columns by number, so the order is part of the format: 13 is the
    // e-mail, 15 the birthday, 17 the discount and 20 to 22 the three consents.
    const QStringList header = GuestCsv::header();
    QCOMPARE(header.size(), 25);
    QCOMPARE(header.first(), QStringLiteral("ID"));
    QCOMPARE(header.last(), QStringLiteral("Notizen"));
    QCOMPARE(header.join(QLatin1Char(';')),
             QStringLiteral("ID;Anrede;Titel;Vorname;Nachname;Firma;Abteilung;Position;Straße;PLZ;Ort;"
                            "Bundesland;Land;Email;Telefon;Geburtstag;Erster Kontakt;Rabatt %;Buchungen;"
                            "Sprache;Bewertung;Werbung;Gästekarte;Debitor;Notizen"));

    Guest guest;
    guest.id = 42;
    guest.first_name = QStringLiteral("Anna");
    guest.birthday = QDate(1980, 2, 1);
    guest.discount = 12.5;
    guest.booking_count = 3;
    guest.consent_marketing = true;
    guest.email = QStringLiteral("own@example.org");
    // With no contact entries passed in, the e-mail column has to fall back on the guest's own
    // address.
    const QStringList row = GuestCsv::row(guest, {});
    QCOMPARE(row.size(), 25);
    QCOMPARE(row.at(0), QStringLiteral("42"));
    QCOMPARE(row.at(13), QStringLiteral("own@example.org"));
    QCOMPARE(row.at(15), QStringLiteral("01.02.1980"));
    QCOMPARE(row.at(16), QString()); // no first contact
    QCOMPARE(row.at(17), QStringLiteral("12.5"));
    // A whole number is written without decimals, "10" and not "10.0". The row made before still
    // holds the old guest, so the checks after this one are not affected.
    guest.discount = 10;
    QCOMPARE(GuestCsv::row(guest, {}).at(17), QStringLiteral("10"));
    QCOMPARE(row.at(18), QStringLiteral("3"));
    // Evaluation, marketing and guest card, in that order. Only marketing was set above.
    QCOMPARE(row.mid(20, 3), (QStringList{"Nein", "Ja", "Nein"}));
}

void TestGuestCsv::contactEntriesFillEmailAndPhone()
{
    auto entry = [](int guestId, const char *type, const char *value) {
        GuestCommunication c;
        c.guest_id = guestId;
        c.type = QString::fromUtf8(type);
        c.value = QString::fromUtf8(value);
        return c;
    };
    // The order matters, as the first fitting entry wins. For guest 1 the homepage is passed over,
    // "030 111" comes before "030 222", and the user name with an at sign comes before the entry
    // of type "Email".
    const RecordList<GuestCommunication> entries{
        entry(1, "Homepage", "www.example.org"), entry(1, "Privat", "030 111"),
        entry(1, "Benutzername", "anna@chat"), // the at sign makes it an address
        entry(1, "Email", "second@example.org"), entry(1, "Arbeit", "030 222"),
        entry(2, "AIM", "nick")};
    const QHash<int, GuestCsv::Contacts> contacts = GuestCsv::contactsByGuest(entries);
    QCOMPARE(contacts.value(1).email, QStringLiteral("anna@chat"));
    QCOMPARE(contacts.value(1).phone, QStringLiteral("030 111"));

    // Guest 2 has only a chat name, which is neither address nor number, so both columns keep the
    // guest's own values.
    Guest guest;
    guest.id = 2;
    guest.email = QStringLiteral("own@example.org");
    guest.phone = QStringLiteral("0049");
    const QStringList row = GuestCsv::row(guest, contacts.value(2));
    QCOMPARE(row.at(13), QStringLiteral("own@example.org"));
    QCOMPARE(row.at(14), QStringLiteral("0049"));
}

void TestGuestCsv::importResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("guests");
    // Each count in its own plural form.
    const QString oneGuest = QStringLiteral("1 Gast importiert, 0 Duplikate übersprungen, 0 leere Zeilen übersprungen.");
    const QString nothing = QStringLiteral("0 Gäste importiert, 0 Duplikate übersprungen, 0 leere Zeilen übersprungen.");
    QTest::newRow("empty file") << QString() << false << QStringLiteral("CSV-Datei ist leer.") << 0;
    QTest::newRow("only empty lines") << QStringLiteral("\n\r\n\n") << false << QStringLiteral("CSV-Datei ist leer.") << 0;
    const QString incomplete = QStringLiteral("CSV-Header unvollständig: Vorname, Nachname oder Firma erforderlich.");
    // A line of blanks is still a header, unlike an empty line, but it names no column. Hence the
    // message about missing columns and not the one about an empty file.
    QTest::newRow("blank header") << QStringLiteral("   \nAnna;Muster") << false << incomplete << 0;
    QTest::newRow("names with blanks are unknown")
        << QStringLiteral("First Name,Last Name,E-Mail\nAnna,Muster,a@x.de") << false << incomplete << 0;
    QTest::newRow("english names") << QStringLiteral("firstname,lastname,email\nAnna,Muster,a@x.de") << true
                                   << oneGuest << 1;
    // The escape ends before "V", which is no hex digit, so exactly one byte-order mark stands in
    // front of the first column name.
    QTest::newRow("byte-order mark before header")
        << QStringLiteral("\xFEFFVorname;Nachname\nAnna;Muster") << true << oneGuest << 1;
    // The address alone does not make a guest. The row counts as empty, and an import that skipped
    // rows without adding a guest reports failure.
    QTest::newRow("only an e-mail is an empty row") << QStringLiteral("Vorname;Email\n;a@x.de") << false
                                                    << QStringLiteral("0 Gäste importiert, 0 Duplikate übersprungen, 1 leere Zeile übersprungen.") << 0;
    // Compare the row above: lines of blanks are dropped before counting, so nothing was skipped,
    // and the import succeeds with zero guests.
    QTest::newRow("lines of blanks are skipped uncounted")
        << QStringLiteral("Vorname;Nachname\n   \n  ") << true << nothing << 0;
    // The second row is a duplicate of a guest that came from the same text, so the look-up has to
    // learn each new guest as it goes, and it ignores case.
    QTest::newRow("same person twice in one file")
        << QStringLiteral("Vorname;Nachname\nAnna;Muster\nANNA;muster") << true << QStringLiteral("1 Gast importiert, 1 Duplikat übersprungen, 0 leere Zeilen übersprungen.") << 1;
    QTest::newRow("nameless row beside an import")
        << QStringLiteral("Vorname;Nachname\n;\nAnna;Muster") << true << QStringLiteral("1 Gast importiert, 0 Duplikate übersprungen, 1 leere Zeile übersprungen.") << 1;
    // Text is held to the limits the windows and the REST API hold it to.
    const QString tooLong = QStringLiteral(" 2 Zeilen mit zu langem Text übersprungen (Zeile 3: Nachname darf höchstens "
                                           "200 Zeichen lang sein.).");
    QTest::newRow("text beyond its limit")
        << QStringLiteral("Vorname;Nachname;Notizen\nAnna;%1;%2\nBert;%3;\nCarl;Kurz;%4")
               .arg(QString(200, QLatin1Char('M')), QString(10000, QLatin1Char('n')), QString(201, QLatin1Char('K')),
                    QString(10001, QLatin1Char('n')))
        << true << oneGuest + tooLong << 1;
    // Here both rows are too long, one in each column, so no guest is added and the import fails
    // with the reason in its message.
    QTest::newRow("nothing but text beyond its limit")
        << QStringLiteral("Nachname;Firma\n%1;\nKurz;%2").arg(QString(201, QLatin1Char('K')), QString(201, QLatin1Char('F')))
        << false
        << nothing
               + QStringLiteral(" 2 Zeilen mit zu langem Text übersprungen (Zeile 2: Nachname darf höchstens 200 Zeichen lang sein.).")
        << 0;
}

void TestGuestCsv::importResults()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, guests);
    // Has to be connected before the import runs, or the signal would be missed.
    QSignalSpy changes(store.get(), &DataStore::changed);
    QString got;
    QCOMPARE(import(text, &got), ok);
    QCOMPARE(got, message);
    QCOMPARE(store->guestCount(), guests);
    // One change for the whole import, naming every new guest.
    QCOMPARE(changes.size(), guests > 0 ? 1 : 0);
    // Guarded because an import without new guests sends no signal, and there would be no first
    // one to read.
    if (guests > 0)
        QCOMPARE(changes.first().first().value<ModelChange>().ids.size(), guests);
}

void TestGuestCsv::importedFields()
{
    // The columns stand in a different order from the export and the discount is headed "Rabatt"
    // without the percent sign, so fields must be found by their names, not by position.
    const QString text = QStringLiteral(
        "Firma;Nachname;Vorname;Geburtstag;Erster Kontakt;Rabatt;Buchungen;Bewertung;Werbung;Gästekarte;Abteilung;ID;Land\n"
        "Muster GmbH;;;1980-02-01;01.02.1980;12,5;x;JA;yes;0;Verkauf;77; Österreich \n"
        "Acme AG;Berger;Jonas;31.02.1980;gestern;abc;4;true;1;nein;;;\n");
    QVERIFY(import(text));
    const RecordList<Guest> guests = store->guests();
    QCOMPARE(guests.size(), 2);
    const Guest company = guests.at(0);
    QVERIFY(company.is_company);
    QCOMPARE(company.company_name, QStringLiteral("Muster GmbH"));
    // The birthday was written as 1980-02-01 and the first contact as 01.02.1980. Both forms have
    // to give the same day.
    QCOMPARE(company.birthday, QDate(1980, 2, 1));
    QCOMPARE(company.first_contact, QDate(1980, 2, 1));
    // "12,5" is read with a decimal comma, although the export writes a point.
    QCOMPARE(company.discount, 12.5);
    // "x" is no number and becomes 0 without costing the row. The same goes for the discount "abc"
    // in the second row.
    QCOMPARE(company.booking_count, 0);
    // "JA", "yes", "true" and "1" all count as consent, "0" and "nein" do not.
    QVERIFY(company.consent_evaluation);
    QVERIFY(company.consent_marketing);
    QVERIFY(!company.consent_guest_card);
    QVERIFY(company.department.isEmpty()); // read past, as the id
    // The store gives out its own ids, so an id in the text can never replace an existing guest.
    QVERIFY(company.id != 77);
    QCOMPARE(company.country, QStringLiteral("Österreich"));

    const Guest person = guests.at(1);
    QVERIFY(!person.is_company); // a company name beside a name is a person's employer
    QCOMPARE(person.company_name, QStringLiteral("Acme AG"));
    // 31 February does not exist and "gestern" is no date. Both stay unset, and the guest is
    // imported all the same.
    QVERIFY(!person.birthday.isValid());
    QVERIFY(!person.first_contact.isValid());
    QCOMPARE(person.discount, 0.0);
    QCOMPARE(person.booking_count, 4);
    QVERIFY(person.consent_evaluation && person.consent_marketing && !person.consent_guest_card);
}

void TestGuestCsv::separatorFromHeader_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("separator");
    QTest::newRow("semicolon") << QStringLiteral("Vorname;Nachname") << QStringLiteral(";");
    QTest::newRow("comma only") << QStringLiteral("Vorname,Nachname") << QStringLiteral(",");
    // A semicolon wins over a comma, since a comma may simply be part of a column's name.
    QTest::newRow("both") << QStringLiteral("Vorname;Name, Firma") << QStringLiteral(";");
    QTest::newRow("neither") << QStringLiteral("Vorname") << QStringLiteral(";");
}

void TestGuestCsv::separatorFromHeader()
{
    QFETCH(QString, header);
    QFETCH(QString, separator);
    QCOMPARE(QString(GuestCsv::separatorFor(header)), separator);
}

void TestGuestCsv::ownExportReimportsUnchanged()
{
    // Names with ; and " and a note over several lines, as the program
    // writes them, come back as they were.
    Guest written;
    // Written to the row but not compared afterwards, because the import gives the guest an id of
    // its own.
    written.id = 5;
    written.first_name = QStringLiteral("Anna \"Nan\"");
    written.last_name = QStringLiteral("Muster; Berger");
    written.company_name = QStringLiteral("=HYPERLINK(\"x\")");
    // Blanks at both ends, two kinds of line end and an empty line: all of it has to survive, so
    // notes must not be trimmed the way the country is.
    written.notes = QStringLiteral("  Zeile 1\nZeile \"2\"\r\n\nZeile 4  ");
    written.birthday = QDate(1975, 12, 24);
    written.first_contact = QDate(2020, 1, 2);
    written.discount = 7.5;
    written.consent_guest_card = true;
    written.country = QStringLiteral("Schweiz");
    Csv::Writer writer(QLatin1Char(';'));
    writer.addRecord(GuestCsv::header());
    // The guest has no e-mail or phone, so both columns come from these contacts, e-mail first.
    // The values begin with a plus and a minus, which spreadsheets also take as the start of a
    // formula.
    writer.addRecord(GuestCsv::row(written, {QStringLiteral("+41 44 123"), QStringLiteral("-1@x.ch")}));
    // The writer puts an apostrophe before text that looks like a formula. The company name
    // compared below shows that the import takes it off again.
    QVERIFY(writer.data().contains("'=HYPERLINK"));

    QVERIFY(import(Csv::decode(writer.data())));
    QCOMPARE(store->guestCount(), 1);
    const Guest read = store->guests().first();
    QCOMPARE(read.first_name, written.first_name);
    QCOMPARE(read.last_name, written.last_name);
    QCOMPARE(read.company_name, written.company_name);
    QCOMPARE(read.notes, written.notes);
    QCOMPARE(read.birthday, written.birthday);
    QCOMPARE(read.first_contact, written.first_contact);
    QCOMPARE(read.discount, written.discount);
    QCOMPARE(read.consent_guest_card, true);
    QCOMPARE(read.country, written.country);
    QCOMPARE(read.email, QStringLiteral("+41 44 123"));
    QCOMPARE(read.phone, QStringLiteral("-1@x.ch"));
}

void TestGuestCsv::duplicatesAgainstStoredAndEarlierRows()
{
    // The import's look-up follows the loose rule of Guest::isDuplicateOf.
    Guest stored;
    stored.first_name = QStringLiteral("Jörg");
    stored.last_name = QStringLiteral("Groß");
    stored.email = QStringLiteral("J@Example.org");
    store->guestService().addGuest(stored);
    Guest firm;
    firm.is_company = true;
    firm.company_name = QStringLiteral("Acme");
    store->guestService().addGuest(firm);
    Guest employee; // a person with a company name is no company
    employee.last_name = QStringLiteral("Solo");
    employee.company_name = QStringLiteral("Beta");
    store->guestService().addGuest(employee);

    const QString text = QStringLiteral(
        "Vorname;Nachname;Email;Firma\n"
        "jörg;GROSS;;\n"            // 1 new: case folding of ß is not ss
        "JÖRG;groß;;\n"             // 2 duplicate by names
        "Eva;Neu;j@example.ORG;\n"  // 3 duplicate by e-mail
        ";;;ACME\n"                 // 4 duplicate company
        ";;;Beta\n"                 // 5 new company: the stored one is a person
        ";;;beta\n"                 // 6 duplicate of row 5
        "Eva;;;\n");                // 7 new: one name alone never matches
    QString message;
    QVERIFY(import(text, &message));
    // Rows 1, 5 and 7 are new, and rows 2, 3, 4 and 6 are duplicates.
    QCOMPARE(message, QStringLiteral("3 Gäste importiert, 4 Duplikate übersprungen, 0 leere Zeilen übersprungen."));
    // No two guests of the model are duplicates afterwards.
    const RecordList<Guest> guests = store->guests();
    // Three stored and three imported guests make six, and starting the inner loop at i + 1
    // compares each of the 15 pairs once and no guest with itself.
    for (qsizetype i = 0; i < guests.size(); ++i) {
        for (qsizetype j = i + 1; j < guests.size(); ++j)
            QVERIFY(!guests.at(i).isDuplicateOf(guests.at(j), false));
    }
}

QUELMONT_TEST_GUILESS_MAIN(TestGuestCsv)
#include "TestGuestCsv.moc"
