/*
 * Fills one data store, indexes it for a fixed moment and checks which entries a term finds, in
 * which order and with which display texts. Ids are noted under readable names while the records
 * are stored, and the search test translates hits back into those names, so its table never
 * mentions an id. The shared store and index are filled before the first test and only read
 * afterwards. The tests for invoice states, large indexes and widely spaced ids build stores of
 * their own, because their records would change what the shared searches find.
 */
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/globalsearchindex.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/noroomforthreads.h"
#include "support/testmain.h"

#include "fixtures/stays.h"

#include <QTest>

#include <algorithm>

// What the global search finds for a term, and the texts of its hits.
class TestGlobalSearchIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matching_data();
    void matching();
    void hitTexts();
    void invoiceStates_data();
    void invoiceStates();
    void hitsOverManyPartsInOrder();
    void guestIdsFarApart();

private:
    DataStore m_store;
    // A key is the kind, a blank and a name, as in "guest anna". Guests and bookings may carry the
    // same number, so the first word has to tell them apart. Keys differ by case, which keeps
    // "guest anna" and "guest ANNA" separate.
    QMap<QString, int> m_ids; // record name -> id
    GlobalSearchIndex m_index;
};

namespace {
// A fixed noon instead of the clock, so that what counts as overdue does not depend on the day the
// tests run.
const QDateTime Now(QDate(2026, 6, 15), QTime(12, 0));
}

// The order of the steps matters: guests and rooms come first because the stay needs their ids,
// the stay comes before its breakfast and invoice because both need its id, and the index is built
// last, over everything.
void TestGlobalSearchIndex::initTestCase()
{
    // Guests: Anna, ANNA, Hanna; one with a postal code in capitals and a
    // phone; one company without a name.
    const QList<QPair<QString, Guest>> guests = {
        {QStringLiteral("anna"), Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Weber"))},
        {QStringLiteral("ANNA"), Fixtures::namedGuest(QStringLiteral("ANNA"), QStringLiteral("Berg"))},
        {QStringLiteral("hanna"), Fixtures::namedGuest(QStringLiteral("Hanna"), QStringLiteral("Kurz"))},
        {QStringLiteral("uk"), Fixtures::namedGuest(QStringLiteral("Tom"), QStringLiteral("Smith"))},
        {QStringLiteral("gr"), Fixtures::namedGuest(QStringLiteral("JÖRG"), QStringLiteral("ÖHLER"))},
    };
    // The binding copies each pair, so the guest can still be changed here although the list is
    // const.
    for (auto [name, guest] : guests) {
        if (name == QLatin1String("uk")) {
            guest.zip = QStringLiteral("AB1 2CD");
            guest.city = QStringLiteral("LONDON");
            guest.phone = QStringLiteral("+44 7712 000");
        }
        // Greek capitals lie outside Latin-1, so a search that folds only Latin-1 letters would
        // miss this city.
        if (name == QLatin1String("gr"))
            guest.city = QStringLiteral("ΑΘΗΝΑ");
        // Only this guest gets an e-mail here. The guest "uk" must stay without one, since its
        // subtitle is expected to fall back on the phone.
        if (name == QLatin1String("anna"))
            guest.email = QStringLiteral("anna@example.org");
        m_ids.insert(QStringLiteral("guest ") + name, m_store.guestService().addGuest(guest));
    }
    RoomType type;
    type.name = QStringLiteral("Suite");
    const int typeId = m_store.reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Turm");
    room.room_type_id = typeId;
    room.floor = QStringLiteral("2");
    room.building = QStringLiteral("Altbau");
    m_ids.insert(QStringLiteral("room Turm"), m_store.reference().addRoom(room));
    // With no type, floor or building, this room shows that its details stay empty instead of
    // holding a lone " / ".
    Room bare;
    bare.name = QStringLiteral("Keller");
    m_ids.insert(QStringLiteral("room Keller"), m_store.reference().addRoom(bare));

    // Three nights from 1 July end on 4 July, which is the date range hitTexts() expects.
    Booking stay = Fixtures::stay(m_ids.value(QStringLiteral("room Turm")), QDate(2026, 7, 1), 3,
                                  BookingStatus::Tentative);
    stay.guest_id = m_ids.value(QStringLiteral("guest hanna"));
    // Prices are in cents: 3 nights at 8900 are 26700, and 3 breakfasts at 1250 are 3750. Together
    // that is 30450, the amount of 304.5 checked in hitTexts().
    stay.price_per_night = 8900;
    m_ids.insert(QStringLiteral("booking hanna"), m_store.bookingService().addBooking(stay));
    Service breakfast;
    breakfast.booking_id = m_ids.value(QStringLiteral("booking hanna"));
    breakfast.unit_price = 1250;
    breakfast.quantity = 3;
    m_store.records().addService(breakfast);
    // Neither room 999 nor guest 998 is among the records added, so this stay has to show the
    // "Unbekannt" that one of the searches looks for.
    Booking orphan = Fixtures::stay(999, QDate(2026, 8, 1), 1);
    orphan.guest_id = 998;
    m_ids.insert(QStringLiteral("booking orphan"), m_store.bookingService().addBooking(orphan));

    Invoice named;
    named.invoice_number = QStringLiteral("RE-77");
    named.setTotalAmount(1234.5);
    named.booking_id = m_ids.value(QStringLiteral("booking hanna"));
    m_ids.insert(QStringLiteral("invoice hanna"), m_store.invoicing().addInvoice(named));
    // Without number, booking and recipient, this invoice has to be titled by its id and to show
    // "Unbekannt" as its recipient.
    Invoice nameless;
    nameless.setTotalAmount(10);
    m_ids.insert(QStringLiteral("invoice nameless"), m_store.invoicing().addInvoice(nameless));

    m_index.build(m_store, Now);
}

void TestGlobalSearchIndex::matching_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("found"); // record names, in search order
    // A stay is found through its guest's name and an invoice through its recipient's, so one name
    // brings up three kinds. Hits come in entry order, guests before bookings before invoices, and
    // within a kind in the order of storing.
    QTest::newRow("anna in any case, inside Hanna")
        << "anna" << QStringList{"guest anna", "guest ANNA", "guest hanna", "booking hanna", "invoice hanna"};
    QTest::newRow("typed in capitals with blanks") << "  HANNA " << QStringList{"guest hanna", "booking hanna",
                                                                              "invoice hanna"};
    // The term is folded to lower case but the postal code is matched as stored, so "ab1" misses
    // "AB1 2CD". The next row shows that a city is found whatever its case.
    QTest::newRow("postal code stored in capitals") << "ab1" << QStringList{};
    QTest::newRow("city in any case") << "london" << QStringList{"guest uk"};
    // The term runs across the comma of the title "ÖHLER, JÖRG", so it matches the surname and
    // first name as they are shown together.
    QTest::newRow("umlauts in any case") << "öhler, jö" << QStringList{"guest gr"};
    QTest::newRow("beyond Latin-1 in any case") << "αθηνα" << QStringList{"guest gr"};
    QTest::newRow("phone as stored") << "7712" << QStringList{"guest uk"};
    QTest::newRow("e-mail") << "example.org" << QStringList{"guest anna"};
    QTest::newRow("room type and building") << "suite" << QStringList{"room Turm"};
    QTest::newRow("status name") << "vorläufig" << QStringList{"booking hanna"};
    QTest::newRow("amount with a point") << "1234.5" << QStringList{"invoice hanna"};
    // Amounts are searched with a decimal point, so the German way of writing the same sum finds
    // nothing.
    QTest::newRow("amount with a comma") << "1234,50" << QStringList{};
    QTest::newRow("missing guest, room and name")
        << "unbekannt" << QStringList{"booking orphan", "invoice nameless"};
    // Trimming leaves an empty term. Every text contains the empty text, so without a case of its
    // own it would bring up the whole index.
    QTest::newRow("blanks only") << "   " << QStringList{};
    // The separator between an entry's texts matches inside that entry, but
    // never joins the last text of one entry to the first of the next.
    QTest::newRow("separator inside one entry") << QStringLiteral("kurz, hanna\x1fhanna")
                                                << QStringList{"guest hanna"};
    // The literal is split because "b" and "e" are hex digits and would otherwise become part of
    // the escape. Guest "ANNA" is stored right after "anna", so this term would match if their
    // texts were joined by the separator.
    QTest::newRow("separator between two entries") << QStringLiteral("\x1f" "berg, anna") << QStringList{};
}

// Turns each hit back into its record name and compares the list as it stands, so a wrong order
// fails just as a missing or doubled hit does.
void TestGlobalSearchIndex::matching()
{
    QFETCH(QString, term);
    QFETCH(QStringList, found);
    QStringList names;
    for (int position : m_index.search(GlobalSearchIndex::normalisedTerm(term))) {
        const GlobalSearchIndex::Entry &entry = m_index.entry(position);
        // Indexed by the numeric value of the entry's kind, so the order here has to follow the
        // enum: 0 guest, 1 booking, 2 room, 3 invoice.
        const QString kinds[] = {QStringLiteral("guest "), QStringLiteral("booking "), QStringLiteral("room "),
                                 QStringLiteral("invoice ")};
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
            if (it.value() == entry.id && it.key().startsWith(kinds[entry.kind]))
                names << it.key();
        }
    }
    QCOMPARE(names, found);
}

void TestGlobalSearchIndex::hitTexts()
{
    QHash<QString, const GlobalSearchIndex::Entry *> byName;
    for (int i = 0; i < m_index.size(); ++i) {
        const GlobalSearchIndex::Entry &entry = m_index.entry(i);
        // A name is entered for every entry that shares its id, whatever the kind, so the kind is
        // part of the key. "guest uk" is looked up as "guest0guest uk"; a booking with the same id
        // would only add "guest1guest uk", which is not asked for.
        for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it)
            if (it.value() == entry.id)
                byName.insert(it.key().section(QLatin1Char(' '), 0, 0) + QString::number(entry.kind) + it.key(), &entry);
    }
    const auto entry = [&](int kind, const QString &name) {
        const GlobalSearchIndex::Entry *found =
            byName.value(name.section(QLatin1Char(' '), 0, 0) + QString::number(kind) + name);
        // An unknown name gives an empty entry, so the comparison that follows fails with a
        // readable message instead of reading through a null pointer.
        return found ? *found : GlobalSearchIndex::Entry();
    };
    const GlobalSearchIndex::Entry uk = entry(0, QStringLiteral("guest uk"));
    QCOMPARE(uk.title, QStringLiteral("Smith, Tom"));
    QCOMPARE(uk.subtitle, QStringLiteral("+44 7712 000")); // no e-mail: the phone
    QCOMPARE(uk.details, QStringLiteral("AB1 2CD LONDON"));
    QCOMPARE(entry(0, QStringLiteral("guest hanna")).details, QString());

    const GlobalSearchIndex::Entry hanna = entry(1, QStringLiteral("booking hanna"));
    QCOMPARE(hanna.subtitle, QStringLiteral("Kurz, Hanna"));
    QCOMPARE(hanna.details, QStringLiteral("Turm"));
    QCOMPARE(hanna.dateText, QStringLiteral("01.07.2026 – 04.07.2026"));
    QCOMPARE(hanna.state, QStringLiteral("Vorläufig"));
    QCOMPARE(hanna.stateColor, QColor(200, 150, 50));
    QCOMPARE(hanna.amount, 304.5); // the stay and its breakfast, as every tab shows it
    QCOMPARE(entry(1, QStringLiteral("booking orphan")).stateColor.isValid(), false);

    QCOMPARE(entry(2, QStringLiteral("room Turm")).details, QStringLiteral("2 / Altbau"));
    QCOMPARE(entry(2, QStringLiteral("room Turm")).subtitle, QStringLiteral("Suite"));
    QCOMPARE(entry(2, QStringLiteral("room Keller")).details, QString());

    // The recipient's name, which the invoice takes from its guest when stored.
    QCOMPARE(entry(3, QStringLiteral("invoice hanna")).subtitle, QStringLiteral("Hanna Kurz"));
    const GlobalSearchIndex::Entry nameless = entry(3, QStringLiteral("invoice nameless"));
    QCOMPARE(nameless.title, QStringLiteral("#%1").arg(m_ids.value(QStringLiteral("invoice nameless"))));
    QCOMPARE(nameless.subtitle, QStringLiteral("Unbekannt"));
}

// The rows fix which state wins when several apply: paid or cancelled beats a dunning level and a
// passed due date, and a dunning level beats plain overdue.
void TestGlobalSearchIndex::invoiceStates_data()
{
    QTest::addColumn<bool>("paid");
    QTest::addColumn<int>("level");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<int>("account"); // 0 plain, 1 cancelled, 2 paid at its booking
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("color");
    const QDateTime yesterday = Now.addDays(-1);
    QTest::newRow("paid though overdue") << true << 1 << yesterday << 0 << "Bezahlt" << QColor(46, 160, 67);
    QTest::newRow("overdue") << false << 0 << yesterday << 0 << "Überfällig" << QColor(200, 120, 50);
    QTest::newRow("open") << false << 0 << Now.addDays(1) << 0 << "Offen" << QColor(100, 150, 220);
    // An invoice without a due date can never be late, so it has to count as open.
    QTest::newRow("no due date") << false << 0 << QDateTime() << 0 << "Offen" << QColor(100, 150, 220);
    QTest::newRow("dunning level 2") << false << 2 << yesterday << 0 << "Mahnung 2" << QColor(180, 60, 60);
    QTest::newRow("cancelled, overdue") << false << 1 << yesterday << 1 << "Storniert" << QColor(158, 158, 158);
    // The invoice's own paid flag is false here. The state must come from the payment recorded at
    // its booking.
    QTest::newRow("paid at its booking") << false << 0 << yesterday << 2 << "Bezahlt" << QColor(46, 160, 67);
}

void TestGlobalSearchIndex::invoiceStates()
{
    QFETCH(bool, paid);
    QFETCH(int, level);
    QFETCH(QDateTime, due);
    QFETCH(int, account);
    DataStore store;
    Invoice invoice;
    invoice.is_paid = paid;
    invoice.dunning_level = level;
    invoice.due_date = due;
    // In cents, and equal to the payment below, so that the payment covers the invoice in full.
    invoice.total_amount = 8000;
    if (account == 1)
        invoice.storno_date = Now.addDays(-2);
    if (account == 2) {
        Booking stay = Fixtures::stay(0, Now.date().addDays(-5), 2);
        invoice.booking_id = store.bookingService().addBooking(stay);
        Payment payment;
        // The payment names only the booking. The invoice is tied to it through the same booking
        // id, which is why the booking has to be stored first.
        payment.booking_id = invoice.booking_id;
        payment.amount_cents = 8000;
        payment.payment_date = Now.addDays(-4);
        store.records().addPayment(payment);
    }
    store.invoicing().addInvoice(invoice);
    GlobalSearchIndex index;
    index.build(store, Now);
    // Invoices come last among the kinds and this store has just one, so it is the last entry
    // whether or not a booking was added.
    const int at = index.size() - 1; // the invoice comes after the booking
    QTEST(index.entry(at).state, "state");
    QTEST(index.entry(at).stateColor, "color");
    QCOMPARE(index.entry(at).due, due.isValid() ? due.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

QUELMONT_TEST_GUILESS_MAIN(TestGlobalSearchIndex)

void TestGlobalSearchIndex::hitsOverManyPartsInOrder()
{
    // The index is searched in parts side by side: a house large enough
    // for several parts must still give each hit once, in entry order.
    DataStore store;
    constexpr int guestCount = 40000;
    QList<int> marked;
    for (int i = 0; i < guestCount; ++i) {
        // Every seventh guest, starting with the fourth, so the hits spread over the whole index:
        // 3, 10, 17 and so on up to 39994, which makes 5714.
        const bool named = i % 7 == 3;
        // Neither "Gast" nor "Berg" contains a q, so the single-letter search further down must
        // find exactly the marked guests.
        Guest guest = Fixtures::namedGuest(QStringLiteral("Gast%1").arg(i),
                                           named ? QStringLiteral("Quendel") : QStringLiteral("Berg"));
        const int id = store.guestService().addGuest(guest);
        if (named)
            marked << id;
    }
    GlobalSearchIndex index;
    index.build(store, Now);
    // The term is passed in lower case already, as search() is called here without
    // normalisedTerm().
    const QList<int> hits = index.search(QStringLiteral("quendel"));
    QList<int> ids;
    for (int position : hits)
        ids << index.entry(position).id;
    // The ids were noted in the order of storing, so a hit lost or doubled where two parts meet
    // shows up here.
    QCOMPARE(ids, marked);
    QVERIFY(std::is_sorted(hits.cbegin(), hits.cend()));
    // A single letter takes the other matcher.
    QCOMPARE(index.search(QStringLiteral("q")).size(), marked.size());

    // The parts' threads only read the term: a literal one keeps its
    // storage (reading it as UTF-16 used to reallocate it under the other
    // threads' reads).
    const QString literal = QStringLiteral("quendel");
    const QChar *storage = literal.constData();
    QCOMPARE(index.search(literal).size(), marked.size());
    QCOMPARE(literal.constData(), storage);

    // With no thread to be had, this thread builds and searches it all.
    NoRoomForThreads cap;
    // If threads could still be started, the comparison below would pass without testing the path
    // that does without them.
    QVERIFY(cap.holds());
    GlobalSearchIndex alone;
    alone.build(store, Now);
    QCOMPARE(alone.search(QStringLiteral("quendel")), hits);
}

// Guests' names are looked up by id through an array where the ids lie
// close together, as the program gives them, and a hash where they do not.
void TestGlobalSearchIndex::guestIdsFarApart()
{
    // With 0 the ids stay close together, and with 900000 the second guest's id lands far beyond
    // the first's. Both rounds must give the same texts.
    for (const int gap : {0, 900000}) {
        DataStore store;
        Guest near = Fixtures::namedGuest(QStringLiteral("Nora"), QStringLiteral("Nah"));
        const int nearId = store.guestService().addGuest(near);
        // A stay with an id of its own moves the counter the guests share.
        Booking moved = Fixtures::stay(1, QDate(2026, 1, 1), 1);
        moved.id = gap;
        store.bookingService().addBooking(moved);
        Guest far = Fixtures::namedGuest(QStringLiteral("Fritz"), QStringLiteral("Fern"));
        const int farId = store.guestService().addGuest(far);
        // Makes sure that the stay above really moved the counter, or stayed without effect for a
        // gap of 0. Otherwise both rounds would test the same look-up.
        QVERIFY(gap == 0 ? farId < 10 : farId > gap);
        // The third id lies one past the highest guest id, so the look-up also has to cope with an
        // id just beyond its end.
        for (const int guestId : {nearId, farId, farId + 1}) {
            Booking stay = Fixtures::stay(1, QDate(2026, 7, 1), 2);
            stay.guest_id = guestId;
            store.bookingService().addBooking(stay);
        }
        GlobalSearchIndex index;
        index.build(store, Now);
        const auto subtitles = [&](const QString &term) {
            QStringList found;
            for (int position : index.search(term)) {
                // The guest's own entry matches the name too, so only bookings are kept, whose
                // subtitle comes from the look-up by id.
                if (index.kindOf(position) == GlobalSearchIndex::BookingHit)
                    found << index.entry(position).subtitle;
            }
            return found;
        };
        QCOMPARE(subtitles(QStringLiteral("fern")), QStringList{QStringLiteral("Fern, Fritz")});
        QCOMPARE(subtitles(QStringLiteral("nah")), QStringList{QStringLiteral("Nah, Nora")});
        // The stay that moved the counter has no guest, nor the last one.
        QStringList shown;
        const GlobalSearchIndex::Kind kind = GlobalSearchIndex::BookingHit;
        // The entries of a kind lie side by side and kindEnd() is one past the last, so this reads
        // the bookings in the order they were stored, starting with the stay that moved the
        // counter.
        for (int at = index.kindBegin(kind); at < index.kindEnd(kind); ++at)
            shown << index.text(at, GlobalSearchIndex::SubtitleField);
        QCOMPARE(shown, (QStringList{QStringLiteral("Unbekannt"), QStringLiteral("Nah, Nora"),
                                     QStringLiteral("Fern, Fritz"), QStringLiteral("Unbekannt")}));
        QCOMPARE(index.text(index.kindBegin(GlobalSearchIndex::GuestHit) + 1, GlobalSearchIndex::TitleField),
                 QStringLiteral("Fern, Fritz"));
    }
}


#include "TestGlobalSearchIndex.moc"
