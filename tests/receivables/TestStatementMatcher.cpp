/*
 * Exercises the matching of bank statement lines to invoices and stays, and the booking of the
 * result. A test fills a DataStore, writes a statement as CSV or MT940 text, has
 * BankStatementParser parse it and run its passes, then reads the marks left on the transactions.
 * The invoice pass runs before the booking pass, which works on the lines left over. Matches stay
 * in the parser until StatementMatcher::apply turns them into payments in the store, and the notes
 * of those payments let markAlreadyImported recognise the lines in a later import. So the order is
 * parse, mark, match, apply.
 */
#include "receivables/bankstatement.h"
#include "receivables/statementmatcher.h"
#include "support/testmain.h"

#include "fixtures/stays.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QTest>

namespace {

// One CSV line as read() writes it. The last two fields default to empty, so a test that cares
// about amount and purpose alone can write {90.0, "A-1 A-2"}.
struct Line {
    double amount;
    QString purpose;
    QString counterparty = QString();
    QString reference = QString();
};

// A house with one guest "Weber" and her stay of two nights at 100.00.
struct Fixture {
    DataStore store;
    int guestId = 0;
    int bookingId = 0;

    // The guest goes in first because the stay needs her id; that link is what lets a line naming
    // "Weber" reach the stay, and through it an invoice.
    Fixture()
    {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Hanna"), QStringLiteral("Weber"));
        guestId = store.guestService().addGuest(guest);
        Booking booking = Fixtures::stay(1, QDate(2025, 6, 1), 2);
        booking.guest_id = guestId;
        booking.setPricePerNight(100.0);
        bookingId = store.bookingService().addBooking(booking);
    }
    // The parameter bookingId hides the member of the same name. Left at 0, the invoice belongs to
    // no stay and a line can reach it by its number but not by the guest's name; tests of the name
    // rule pass f.bookingId. A positive paid is recorded as a payment on the invoice itself, not
    // on the stay.
    int addInvoice(const QString &number, double total, double paid = 0.0, int bookingId = 0)
    {
        Invoice invoice;
        invoice.invoice_number = number;
        invoice.booking_id = bookingId;
        invoice.issue_date = QDateTime(QDate(2025, 6, 3), QTime(9, 0));
        invoice.setTotalAmount(total);
        // The payment below refers to the invoice by id, so the invoice has to be stored first.
        const int id = store.invoicing().addInvoice(invoice);
        if (paid > 0)
            store.invoicing().addInvoicePayment(id, paid, QDate(2025, 6, 3));
        return id;
    }
};

// Turns the lines into a semicolon CSV and parses it, so the tests go through the real parser
// instead of setting transactions by hand. Amounts get two decimals and a comma, 100.5 becoming
// "100,50". The texts are written without quotes, so a semicolon or line break in one would shift
// the columns.
void read(BankStatementParser &parser, const QList<Line> &lines)
{
    // The columns stand in the order of the fields of Line, after a booking date that is the same
    // for all lines; two lines with equal fields are therefore equal in the file as well.
    QString csv = QStringLiteral("Buchungstag;Betrag;Verwendungszweck;Name;Referenz\n");
    for (const Line &l : lines)
        csv += QStringLiteral("02.07.2025;%1;%2;%3;%4\n")
                   .arg(QString::number(l.amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), l.purpose,
                        l.counterparty, l.reference);
    QString error;
    QVERIFY2(parser.parseSemicolonCsv(csv, &error), qPrintable(error));
}

// A statement of credit lines, each with its field 86.
void readMt940(BankStatementParser &parser, const QList<QPair<double, QString>> &lines)
{
    // The :25: field gives the account, which is part of what identifies a line on a later import.
    // The lines below all carry 2 July 2025 and the credit mark C, so amounts are passed as
    // positive numbers.
    QString text = QStringLiteral(":20:STARTUMSE\n:25:70051540/0001234567\n:60F:C250701EUR0,00\n");
    for (const auto &[amount, information] : lines)
        text += QStringLiteral(":61:2507020702CR%1NTRFNONREF\n:86:%2\n")
                    .arg(QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), information);
    QString error;
    QVERIFY2(parser.parseMt940(text, &error), qPrintable(error));
}

// Records money received on the stay itself, not on an invoice. The tests use it for deposits and
// to check that payments of both kinds are counted together.
void addBookingPayment(DataStore &store, int bookingId, double amount)
{
    Payment payment;
    payment.booking_id = bookingId;
    payment.payment_date = QDateTime(QDate(2025, 6, 1), QTime(12, 0));
    payment.setAmount(amount);
    QVERIFY(store.records().addPayment(payment) > 0);
}

} // namespace

// The class has no fields: stores and parsers are locals of the test slots, so neither a test nor
// a data row sees what another one left behind. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestStatementMatcher : public QObject
{
    Q_OBJECT

private slots:
    void invoicePass_data();
    void invoicePass();
    void numbersFoundAsWholeWords_data();
    void numbersFoundAsWholeWords();
    void firstFittingInvoiceInModelOrderWins();
    void matchesReduceWhatIsOpen();
    void bookingPassNeedsNameAndAmount_data();
    void bookingPassNeedsNameAndAmount();
    void manualMatchAndClear();
    void applyBooksCappedPayments();
    void reimportBooksNothingTwice();
    void structuredLinesMatch();
    void foldedNamesMatch();
    void transliteratedNamesMatch_data();
    void transliteratedNamesMatch();
    void bookingPassTakesWhatTheStayCosts();
    void transferMethod_data();
    void transferMethod();
    void alreadyPaid_data();
    void alreadyPaid();
    void alreadyPaidInOneStatement();
    void laterLineByNamePaysWhatIsLeft();
    void recordedPaymentsCapTheMatch();
    void earlierImportsOfStructuredLinesAreKnown();
    void trickyHouseMatchesAsBefore_data();
    void trickyHouseMatchesAsBefore();
};

// An empty type stands for "no match", and invoicePass() derives the expected flag and invoice id
// from it. The rows cover two ways to an invoice: its number, which tolerates a somewhat different
// amount, and the guest's name, which needs the amount to the cent.
void TestStatementMatcher::invoicePass_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("matched");

    QTest::newRow("number and exact amount") << 250.0 << 0.0 << "RE-2025-7" << 250.0 << "Rechnung RE-2025-7" << "" << "" << "auto" << 250.0;
    // The line equals the full total, so it counts as "auto", but 100.00 of the 300.00 is paid
    // already and the matched amount stops at the 200.00 still open.
    QTest::newRow("total paid again takes the rest") << 300.0 << 100.0 << "RE-8" << 300.0 << "RE-8" << "" << "" << "auto" << 200.0;
    QTest::newRow("the rest") << 300.0 << 100.0 << "RE-8" << 200.0 << "RE-8" << "" << "" << "auto" << 200.0;
    // The lower bound of a partial payment is inclusive: 80.00 of 100.00 is taken, and the next
    // row, one cent less, is not.
    QTest::newRow("80 percent") << 100.0 << 0.0 << "RE-9" << 80.0 << "RE-9" << "" << "" << "partial" << 80.0;
    QTest::newRow("below 80 percent") << 100.0 << 0.0 << "RE-9" << 79.99 << "RE-9" << "" << "" << "" << 0.0;
    // A small overpayment is accepted as "partial" and keeps its full 100.50; the next row shows
    // that 101.00 is already too much.
    QTest::newRow("just over") << 100.0 << 0.0 << "RE-9" << 100.50 << "RE-9" << "" << "" << "partial" << 100.50;
    QTest::newRow("101 percent") << 100.0 << 0.0 << "RE-9" << 101.0 << "RE-9" << "" << "" << "" << 0.0;
    QTest::newRow("number in reference") << 100.0 << 0.0 << "RE-9" << 100.0 << "" << "" << "RE-9" << "auto" << 100.0;
    // Invoice numbers are compared with their letter case, unlike names: "HANNA WEBER" and "von
    // weber" further down both find Weber.
    QTest::newRow("other letter case") << 100.0 << 0.0 << "RE-9" << 100.0 << "re-9" << "" << "" << "" << 0.0;
    // The text does contain "5/2025", but with the digit 1 right before it, so it is part of
    // another number. The next row has the extra digit behind it.
    QTest::newRow("number inside another") << 100.0 << 0.0 << "5/2025" << 100.0 << "R15/2025" << "" << "" << "" << 0.0;
    QTest::newRow("number followed by digit") << 100.0 << 0.0 << "5/2025" << 100.0 << "5/20251" << "" << "" << "" << 0.0;
    QTest::newRow("number as word") << 100.0 << 0.0 << "5/2025" << 100.0 << "Rg. 5/2025." << "" << "" << "auto" << 100.0;
    QTest::newRow("name, exact amount") << 150.0 << 0.0 << "X-1" << 150.0 << "Urlaub" << "HANNA WEBER" << "" << "auto" << 150.0;
    QTest::newRow("name in purpose") << 150.0 << 0.0 << "X-1" << 150.0 << "von weber" << "" << "" << "auto" << 150.0;
    // The reference is searched for invoice numbers, as in the row "number in reference", but not
    // for names.
    QTest::newRow("name only in reference") << 150.0 << 0.0 << "X-1" << 150.0 << "" << "" << "Weber" << "" << 0.0;
    QTest::newRow("name inside a word") << 150.0 << 0.0 << "X-1" << 150.0 << "" << "Weberei GmbH" << "" << "" << 0.0;
    // By name there is no tolerance: 149.99 would be well inside the range that a line with the
    // invoice number is allowed.
    QTest::newRow("name, amount a cent off") << 150.0 << 0.0 << "X-1" << 149.99 << "" << "Weber" << "" << "" << 0.0;
    QTest::newRow("outgoing") << 100.0 << 0.0 << "RE-9" << -100.0 << "RE-9" << "" << "" << "" << 0.0;
    QTest::newRow("paid invoice") << 100.0 << 100.0 << "RE-9" << 100.0 << "RE-9" << "" << "" << "" << 0.0;
}

void TestStatementMatcher::invoicePass()
{
    QFETCH(double, total);
    QFETCH(double, paid);
    QFETCH(QString, number);
    QFETCH(double, amount);
    QFETCH(QString, purpose);
    QFETCH(QString, counterparty);
    QFETCH(QString, reference);
    QFETCH(QString, type);
    QFETCH(double, matched);

    Fixture f;
    // The invoice is tied to the stay of Hanna Weber so that the name rows have a guest to find.
    const int id = f.addInvoice(number, total, paid, f.bookingId);
    BankStatementParser parser;
    read(parser, {{amount, purpose, counterparty, reference}});
    // The booking pass is left out here, so the booking id has to stay 0 even where the invoice
    // was found through the guest of its stay.
    parser.matchInvoices(&f.store);
    const BankTransaction &t = parser.transaction(0);
    QCOMPARE(t.matchType, type);
    QCOMPARE(t.isMatched, !type.isEmpty());
    QCOMPARE(t.matchedInvoiceId, type.isEmpty() ? 0 : id);
    QCOMPARE(t.matchedAmount, matched);
    QCOMPARE(t.matchedBookingId, 0);
}

// The column "found" lists the numbers expected to match, in the order of "numbers", since the
// test collects them in that order.
void TestStatementMatcher::numbersFoundAsWholeWords_data()
{
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("edges of the text") << "RE-1" << QStringList{"RE-1"} << QStringList{"RE-1"};
    QTest::newRow("punctuation around") << "(RE-1)." << QStringList{"RE-1"} << QStringList{"RE-1"};
    QTest::newRow("letter before") << "XRE-1" << QStringList{"RE-1"} << QStringList{};
    // In "RE-10" the number RE-1 is followed by a digit and fails, while 10 has a hyphen before it
    // and the end of the text behind it and counts as a word.
    QTest::newRow("digit after") << "RE-10" << QStringList{"RE-1", "10"} << QStringList{"10"};
    QTest::newRow("other case") << "Re-1 re-1" << QStringList{"RE-1"} << QStringList{};
    // The Ö counts as a letter like the others, and so does the R before it: "Ö-5" is glued to the
    // R and fails, "5" follows a hyphen and is found.
    QTest::newRow("umlaut before") << "Zahlung RÖ-5" << QStringList{"Ö-5", "5"} << QStringList{"5"};
    QTest::newRow("umlaut glued on") << "Müller12 ä12" << QStringList{"12"} << QStringList{};
    QTest::newRow("umlaut apart") << "Frau Müller 12" << QStringList{"12", "Müller"} << QStringList{"12", "Müller"};
    // The four numbers found overlap in the same six characters, so a search that went on behind
    // its first hit would miss some. "E-1" fails because of the R before it.
    QTest::newRow("overlapping numbers") << "RE-1-2" << QStringList{"RE-1", "RE-1-2", "1-2", "2", "E-1"}
                                         << QStringList{"RE-1", "RE-1-2", "1-2", "2"};
    QTest::newRow("number inside a longer one") << "RE-12" << QStringList{"RE-1", "12", "RE-12"}
                                                << QStringList{"12", "RE-12"};
    // The "R." at the end of the text stands alone, so it is found even though the text also has
    // one that runs on into "R.5".
    QTest::newRow("number ending in a point") << "R.5 und R." << QStringList{"R.", "R.5"} << QStringList{"R.", "R.5"};
    QTest::newRow("number with a space") << "Rg 7/25 bezahlt" << QStringList{"Rg 7/25", "7/25 bezahlt"}
                                         << QStringList{"Rg 7/25", "7/25 bezahlt"};
    // Two invoices may share a number. They get 100.00 and 200.00, and each line has to reach the
    // invoice of its own amount.
    QTest::newRow("one number on two invoices") << "RE-3" << QStringList{"RE-3", "RE-3"} << QStringList{"RE-3", "RE-3"};
}

// One invoice per number, each with its own amount, and one line per
// invoice paying that amount with the same purpose: a line matches its
// invoice exactly when the number stands in the purpose as a whole word.
void TestStatementMatcher::numbersFoundAsWholeWords()
{
    QFETCH(QString, purpose);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, found);

    Fixture f;
    QList<int> ids;
    QList<Line> lines;
    // Line i pays 100.00 times 2 to the power i, that is 100, 200, 400 and so on. Half of a total
    // is below the 80 percent a partial payment needs and twice a total is far above it, so a line
    // fits its own invoice or none.
    for (int i = 0; i < numbers.size(); ++i) {
        // Doubled amounts: no line comes near a partial payment of another.
        const double total = 100.0 * (1 << i);
        // These invoices belong to no stay, which leaves the number as the one link between line
        // and invoice.
        ids << f.addInvoice(numbers.at(i), total);
        lines << Line{total, purpose};
    }
    BankStatementParser parser;
    read(parser, lines);
    parser.matchInvoices(&f.store);
    QStringList matched;
    for (int i = 0; i < numbers.size(); ++i) {
        const BankTransaction &t = parser.transaction(i);
        // A line may stay unmatched, but a match with another line's invoice fails the test at
        // once instead of showing up as a wrong list.
        QVERIFY(!t.isMatched || t.matchedInvoiceId == ids.at(i));
        if (t.isMatched)
            matched << numbers.at(i);
    }
    QCOMPARE(matched, found);
}

// The search takes the first invoice that fits, not the best one. The line of 90.00 names both
// numbers: A-1 comes first and takes it as 90 percent of 100.00, although A-2 would fit to the
// cent. Whoever changes the order in which invoices are visited changes matches like this one.
void TestStatementMatcher::firstFittingInvoiceInModelOrderWins()
{
    Fixture f;
    const int first = f.addInvoice(QStringLiteral("A-1"), 100.0);
    f.addInvoice(QStringLiteral("A-2"), 90.0);
    BankStatementParser parser;
    read(parser, {{90.0, QStringLiteral("A-1 A-2")}});
    parser.matchInvoices(&f.store);
    QCOMPARE(parser.transaction(0).matchType, QStringLiteral("partial"));
    QCOMPARE(parser.transaction(0).matchedInvoiceId, first);
}

// A match counts against the invoice at once, before anything is booked. The first line uses up
// the 250.00, so the same line again and the 100.00 find nothing open.
void TestStatementMatcher::matchesReduceWhatIsOpen()
{
    Fixture f;
    const int id = f.addInvoice(QStringLiteral("RE-1"), 250.0);
    BankStatementParser parser;
    read(parser, {{250.0, QStringLiteral("RE-1")}, {250.0, QStringLiteral("RE-1")}, {100.0, QStringLiteral("RE-1")}});
    parser.matchInvoices(&f.store);
    QCOMPARE(parser.transaction(0).matchedInvoiceId, id);
    QVERIFY(!parser.transaction(1).isMatched);
    QVERIFY(!parser.transaction(2).isMatched);

    // A further run after clearing starts from what the remaining matches
    // leave open: the full total still fits, for the 150.00 left.
    parser.clearMatch(0);
    // The line of 100.00 is now tied to the invoice by hand, which leaves 250.00 - 100.00 = 150.00
    // for the next run.
    parser.setManualMatch(2, id, 100.0);
    // The lines are taken in statement order: the first gets the 150.00, and the second, though
    // equal to it, finds nothing left.
    parser.matchInvoices(&f.store);
    QCOMPARE(parser.transaction(0).matchType, QStringLiteral("auto"));
    QCOMPARE(parser.transaction(0).matchedAmount, 150.0);
    QVERIFY(!parser.transaction(1).isMatched);
}

// The stay costs 200.00. The column "alreadyPaid" is recorded on the stay before the passes run,
// so in the second row the line of 150.00 is exactly what is left after 50.00.
void TestStatementMatcher::bookingPassNeedsNameAndAmount_data()
{
    QTest::addColumn<double>("alreadyPaid");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<bool>("matched");
    QTest::newRow("name and total") << 0.0 << 200.0 << "H. Weber" << true;
    QTest::newRow("name and rest") << 50.0 << 150.0 << "WEBER" << true;
    QTest::newRow("name, other amount") << 0.0 << 120.0 << "Weber" << false;
    QTest::newRow("amount, no name") << 0.0 << 200.0 << "Schmidt" << false;
    QTest::newRow("name inside a word") << 0.0 << 200.0 << "Webermeister" << false;
}

void TestStatementMatcher::bookingPassNeedsNameAndAmount()
{
    QFETCH(double, alreadyPaid);
    QFETCH(double, amount);
    QFETCH(QString, counterparty);
    QFETCH(bool, matched);
    Fixture f;
    if (alreadyPaid > 0) {
        Payment payment;
        payment.booking_id = f.bookingId;
        payment.payment_date = QDateTime(QDate(2025, 6, 1), QTime(12, 0));
        payment.setAmount(alreadyPaid);
        f.store.records().addPayment(payment);
    }
    BankStatementParser parser;
    read(parser, {{amount, QStringLiteral("Urlaub"), counterparty}});
    // This house has no invoice, so the invoice pass must leave the line alone for the booking
    // pass to take.
    parser.matchInvoices(&f.store);
    parser.matchBookings(&f.store);
    const BankTransaction &t = parser.transaction(0);
    QCOMPARE(t.isMatched, matched);
    QCOMPARE(t.matchedBookingId, matched ? f.bookingId : 0);
    QCOMPARE(t.matchType, matched ? QStringLiteral("auto_booking") : QString());
    QCOMPARE(t.matchedAmount, matched ? amount : 0.0);
}

// No store is involved: a match by hand is taken as given, with an invoice id of 7 and an amount
// of 4.50 that need not agree with the line's 10.00.
void TestStatementMatcher::manualMatchAndClear()
{
    BankStatementParser parser;
    read(parser, {{10.0, QStringLiteral("x")}});
    // The statement has one line, so the indexes 5 and -1 lie outside it; both calls must leave
    // that line untouched.
    parser.setManualMatch(5, 1, 1.0);
    parser.clearMatch(-1);
    QVERIFY(!parser.transaction(0).isMatched);
    parser.setManualMatch(0, 7, 4.5);
    QCOMPARE(parser.transaction(0).matchType, QStringLiteral("manual"));
    QCOMPARE(parser.transaction(0).matchedInvoiceId, 7);
    QCOMPARE(parser.transaction(0).matchedAmount, 4.5);
    // Clearing resets the flag, the id, the amount and the type together, so the line looks as it
    // did after parsing.
    parser.clearMatch(0);
    const BankTransaction &t = parser.transaction(0);
    QVERIFY(!t.isMatched);
    QCOMPARE(t.matchedInvoiceId, 0);
    QCOMPARE(t.matchedAmount, 0.0);
    QVERIFY(t.matchType.isEmpty());
}

// Follows matches into the store and checks that apply() books no more on an invoice than is open
// on it, however much was assigned by hand.
void TestStatementMatcher::applyBooksCappedPayments()
{
    Fixture f;
    const int invoiceId = f.addInvoice(QStringLiteral("RE-3"), 200.0);
    BankStatementParser parser;
    read(parser, {{150.0, QStringLiteral("a")}, {150.0, QStringLiteral("b")}, {200.0, QStringLiteral("Urlaub"), QStringLiteral("Weber")},
                  {150.0, QStringLiteral("c")}});
    // By hand, 450.00 is assigned to an invoice of 200.00: the first line books 150.00, the second
    // the remaining 50.00, and the last one finds nothing left.
    parser.setManualMatch(0, invoiceId, 150.0);
    parser.setManualMatch(1, invoiceId, 150.0);
    parser.setManualMatch(3, invoiceId, 150.0);
    // The one line not matched by hand names Weber and carries the 200.00 of her stay, so the
    // booking pass takes it.
    parser.matchBookings(&f.store);
    QCOMPARE(parser.transaction(2).matchedBookingId, f.bookingId);

    // The store has to hold its payment methods before the transfer method can be looked up by
    // name.
    f.store.reference().ensureDefaultPaymentMethods();
    int transfer = 0;
    for (const PaymentMethod &method : f.store.paymentMethods()) {
        if (method.name == QStringLiteral("Überweisung"))
            transfer = method.id;
    }
    QVERIFY(transfer > 0);
    const StatementMatcher::ApplyResult result = StatementMatcher::apply(f.store, parser, transfer);
    // The count covers the payments booked, not the lines matched: four lines have a match, but
    // the last one on the invoice comes to nothing and is left out.
    QCOMPARE(result.count, 3);
    QCOMPARE(result.sum, 150.0 + 50.0 + 200.0);
    const Invoice *invoice = f.store.invoicing().invoiceById(invoiceId);
    QCOMPARE(invoice->payments.size(), 2);
    QCOMPARE(invoice->payments.at(1).amount_cents, 5000);
    QCOMPARE(invoice->payments.at(0).payment_method_id, transfer);
    QCOMPARE(invoice->payments.at(1).payment_method_id, transfer);
    QVERIFY(invoice->is_paid);
    // The paid amount is held in cents, as is amount_cents, while the result sum above is in
    // euros.
    QCOMPARE(invoice->paid_amount, 20000);
    // The note keeps its layout when fields are empty: these lines have neither name nor
    // reference, so blanks stand there. What follows "Import-ID:" identifies the line in a later
    // import.
    QVERIFY(invoice->payments.at(0).notes.startsWith(QStringLiteral("Kontoauszug:  | Ref:  | Import-ID: ")));

    const QList<Payment> payments = f.store.records().paymentsForBooking(f.bookingId);
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.at(0).amount_cents, 20000);
    QCOMPARE(payments.at(0).method, QStringLiteral("Überweisung"));
    // A statement gives a day without a time; payments on a stay are stored at noon of that day.
    QCOMPARE(payments.at(0).payment_date, QDateTime(QDate(2025, 7, 2), QTime(12, 0)));
    QVERIFY(payments.at(0).notes.startsWith(QStringLiteral("Kontoauszug: Weber | Ref:  | Import-ID: ")));
}

// Importing the same file again must recognise the lines booked before, and equal lines have to be
// told apart by counting: two of the three were booked, so two are marked and the third is still
// free.
void TestStatementMatcher::reimportBooksNothingTwice()
{
    Fixture f;
    const int id = f.addInvoice(QStringLiteral("RE-4"), 500.0);
    const QList<Line> lines = {{100.0, QStringLiteral("Rate")}, {100.0, QStringLiteral("Rate")},
                               {100.0, QStringLiteral("Rate")}, {-5.0, QStringLiteral("Gebühr")}};
    // Only two of three equal lines are booked the first time.
    BankStatementParser first;
    read(first, lines);
    // The marking comes before matching, as it would in a real import; the store has no payment
    // from a statement yet, so nothing is marked.
    first.markAlreadyImported(&f.store);
    first.setManualMatch(0, id, 100.0);
    first.setManualMatch(1, id, 100.0);
    QCOMPARE(StatementMatcher::apply(f.store, first, 0).count, 2);

    BankStatementParser again;
    read(again, lines);
    again.markAlreadyImported(&f.store);
    QVERIFY(again.transaction(0).alreadyImported);
    QVERIFY(again.transaction(1).alreadyImported);
    // The third "Rate" was not booked the first time, and neither was the fee, so both still count
    // as new.
    QVERIFY(!again.transaction(2).alreadyImported);
    QVERIFY(!again.transaction(3).alreadyImported);
    // Imported lines are neither matched nor booked, not even by hand.
    f.addInvoice(QStringLiteral("RE-5"), 100.0, 0.0, f.bookingId);
    again.matchInvoices(&f.store);
    QVERIFY(!again.transaction(0).isMatched);
    again.setManualMatch(0, id, 100.0);
    again.setManualMatch(2, id, 100.0);
    QCOMPARE(StatementMatcher::apply(f.store, again, 0).count, 1);
    QCOMPARE(f.store.invoicing().invoiceById(id)->payments.size(), 3);

    // Another account's statement with the same lines is new.
    BankStatementParser other;
    QString error;
    // Date, amount and purpose agree with the booked lines, but this statement names an account of
    // its own, so the line must not be taken for one of them.
    QVERIFY(other.parseMt940(QStringLiteral(":25:DE1\n:61:2507020702CR100,00NTRF\n:86:Rate\n"), &error));
    other.markAlreadyImported(&f.store);
    QVERIFY(!other.transaction(0).alreadyImported);
}

void TestStatementMatcher::structuredLinesMatch()
{
    Fixture f;
    // Neither invoice belongs to a stay, so the names in the lines cannot help and the number has
    // to be read correctly.
    const int id = f.addInvoice(QStringLiteral("RE-2025-0830"), 95.0);
    const int other = f.addInvoice(QStringLiteral("RE-2025-0831"), 60.0);
    // The code ?21 falls inside the number: "RE-2025-08" ends one subfield and "30 Strauss" begins
    // the next. Joined without a space they give RE-2025-0830; with one, the number would be lost.
    // The second line has its number behind EREF+ while its purpose says just "Danke".
    BankStatementParser parser;
    // The number cut by a subfield code, and one in the end-to-end reference.
    readMt940(parser, {{95.0, QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Restzahlung RE-2025-08?2130 Strauss"
                                             "?32Strauss, Bjoern")},
                       {60.0, QStringLiteral("166?00GUTSCHRIFT?20EREF+RE-2025-0831?21SVWZ+Danke?32Roth, Eva")}});
    parser.matchInvoices(&f.store);
    QCOMPARE(parser.transaction(0).matchType, QStringLiteral("auto"));
    QCOMPARE(parser.transaction(0).matchedInvoiceId, id);
    QCOMPARE(parser.transaction(1).matchType, QStringLiteral("auto"));
    QCOMPARE(parser.transaction(1).matchedInvoiceId, other);
}

void TestStatementMatcher::foldedNamesMatch()
{
    Fixture f;
    Guest guest = Fixtures::namedGuest(QStringLiteral("Ömer"), QStringLiteral("Özkan"));
    const int guestId = f.store.guestService().addGuest(guest);
    Booking booking = Fixtures::stay(2, QDate(2025, 6, 10), 3);
    booking.guest_id = guestId;
    // Three nights at 104.00 make 312.00, while the invoice below is for 250.00. The amount thus
    // decides whether a line naming Özkan goes to the invoice or to the stay.
    booking.setPricePerNight(104.0);
    const int bookingId = f.store.bookingService().addBooking(booking);
    const int invoiceId = f.addInvoice(QStringLiteral("RE-77"), 250.0, 0.0, bookingId);

    BankStatementParser parser;
    readMt940(parser, {{250.0, QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Urlaub Juni?32OEZKAN, OEMER")},
                       {312.0, QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Zimmer 5?32Özkan, Ömer")},
                       {312.0, QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Zimmer 5?32Özcan, Ömer")}});
    parser.matchInvoices(&f.store);
    parser.matchBookings(&f.store);
    QCOMPARE(parser.transaction(0).matchedInvoiceId, invoiceId);
    QCOMPARE(parser.transaction(1).matchedBookingId, bookingId);
    QVERIFY(!parser.transaction(2).isMatched);
}

// The rows with "invoiced" set are to end on the invoice, the others on the stay, so both passes
// are tried with the same spellings of the name.
void TestStatementMatcher::transliteratedNamesMatch_data()
{
    QTest::addColumn<bool>("invoiced");
    QTest::addColumn<QString>("information");
    QTest::addColumn<bool>("matched");
    const QString code = QStringLiteral("166?00GUTSCHRIFT?20SVWZ+Zimmer Dezember");
    QTest::newRow("invoice, name subfield") << true << code + "?32MUELLER STEFAN" << true;
    // The two name subfields must stay separate words: run together as "MUELLERSTEFAN" they would
    // no longer contain Mueller as a whole word. That differs from the purpose, whose pieces are
    // joined without a space.
    QTest::newRow("invoice, name over two subfields") << true << code + "?32MUELLER?33STEFAN" << true;
    // A line break inside a subfield is mere wrapping and has to vanish without a trace, so that
    // "MUEL" and "LER" become one word again.
    QTest::newRow("invoice, name cut by a line break") << true << code + "?32MUEL\nLER STEFAN" << true;
    // Field 86 may begin with a subfield code straight away, without the three digits in front;
    // the name must still be found.
    QTest::newRow("invoice, no business code") << true << "?00GUTSCHRIFT?20SVWZ+Zimmer?32MUELLER STEFAN" << true;
    QTest::newRow("invoice, name in the purpose") << true << "166?20SVWZ+Stefan Mueller Zimmer 2" << true;
    QTest::newRow("invoice, other name") << true << code + "?32MUELER STEFAN" << false;
    QTest::newRow("booking, name subfield") << false << code + "?32MUELLER STEFAN" << true;
    QTest::newRow("booking, no business code") << false << "?20Zimmer?32MUELLER STEFAN" << true;
    QTest::newRow("booking, other name") << false << code + "?32MILLER STEFAN" << false;
}

void TestStatementMatcher::transliteratedNamesMatch()
{
    // Banks spell the umlauts out: MUELLER pays for Müller.
    QFETCH(bool, invoiced);
    QFETCH(QString, information);
    QFETCH(bool, matched);
    Fixture f;
    Guest guest = Fixtures::namedGuest(QStringLiteral("Stefan"), QStringLiteral("Müller"));
    const int guestId = f.store.guestService().addGuest(guest);
    Booking booking = Fixtures::stay(2, QDate(2026, 12, 18), 3);
    booking.guest_id = guestId;
    booking.setPricePerNight(105.0);
    const int bookingId = f.store.bookingService().addBooking(booking);
    // Three nights at 105.00 are 315.00, the same as the invoice. Without an invoice the id is 0,
    // which is also what an unmatched line carries, so the checks below need no case of their own.
    const int invoiceId = invoiced ? f.addInvoice(QStringLiteral("2/2026"), 315.0, 0.0, bookingId) : 0;

    BankStatementParser parser;
    readMt940(parser, {{315.0, information}});
    // Where there is an invoice, line, invoice and stay all agree on 315.00; the invoice must win,
    // and the booking id must then stay 0.
    parser.match(&f.store);
    const BankTransaction &t = parser.transaction(0);
    QCOMPARE(t.isMatched, matched);
    QCOMPARE(t.matchedInvoiceId, matched ? invoiceId : 0);
    QCOMPARE(t.matchedBookingId, matched && !invoiced ? bookingId : 0);
    QCOMPARE(t.matchedAmount, matched ? 315.0 : 0.0);
}

void TestStatementMatcher::bookingPassTakesWhatTheStayCosts()
{
    // The stay of 200.00 with parking of 30.00 costs 230.00, as its window
    // and its invoice say; the booking pass takes that, not the nights alone.
    Fixture f;
    Service parking;
    parking.booking_id = f.bookingId;
    parking.description = QStringLiteral("Parken");
    parking.price_unit = QStringLiteral("pauschal");
    // Added to the two nights at 100.00, this brings the stay to 230.00.
    parking.setUnitPrice(30.0);
    QVERIFY(f.store.records().addService(parking) > 0);
    BankStatementParser parser;
    read(parser, {{230.0, QStringLiteral("Urlaub"), QStringLiteral("WEBER HANNA")},
                  {200.0, QStringLiteral("Urlaub"), QStringLiteral("WEBER HANNA")}});
    parser.match(&f.store);
    QCOMPARE(parser.transaction(0).matchedBookingId, f.bookingId);
    QCOMPARE(parser.transaction(0).matchedAmount, 230.0);
    // The price of the nights alone is not what the stay costs, and the first line has paid the
    // stay in full by now.
    QVERIFY(!parser.transaction(1).isMatched);
}

void TestStatementMatcher::transferMethod_data()
{
    // Each method as "name|abbreviation|default|active".
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QString>("chosen");
    // The default method is cash, so the default mark by itself must not decide; it counts among
    // transfer methods, as the row with two of them shows.
    QTest::newRow("not the cash default") << QStringList{"Barzahlung|BAR|1|1", "EC-Karte|EC|0|1", "Überweisung|UEW|0|1"}
                                          << "Überweisung";
    // "Bank" is not recognised by its name but by the abbreviation UEW.
    QTest::newRow("by abbreviation") << QStringList{"Bar||1|1", "Bank|UEW|0|1"} << "Bank";
    QTest::newRow("the marked one of several") << QStringList{"SEPA-Überweisung||0|1", "Banküberweisung||1|1"}
                                               << "Banküberweisung";
    // Both the English name and the spelling with Ue are transfers and neither is the default, so
    // the one added first is expected.
    QTest::newRow("spelt out, English") << QStringList{"Cash||1|1", "Bank transfer||0|1", "Ueberweisung||0|1"}
                                        << "Bank transfer";
    QTest::newRow("inactive left out") << QStringList{"Bar||1|1", "Überweisung||0|0"} << "";
    // "Transferleistung" begins like a transfer but is a different word and must not be chosen.
    QTest::newRow("none") << QStringList{"Bar||1|1", "PayPal||0|1", "Transferleistung||0|1"} << "";
}

void TestStatementMatcher::transferMethod()
{
    QFETCH(QStringList, methods);
    QFETCH(QString, chosen);
    DataStore store;
    QHash<int, QString> names;
    for (const QString &text : std::as_const(methods)) {
        // An empty abbreviation is kept as an empty part: "Bar||1|1" still splits into four, so
        // the flags stay at positions 2 and 3.
        const QStringList parts = text.split(QLatin1Char('|'));
        PaymentMethod method;
        method.name = parts.at(0);
        method.abbreviation = parts.at(1);
        method.is_default = parts.at(2) == QLatin1String("1");
        method.is_active = parts.at(3) == QLatin1String("1");
        const int id = store.reference().addPaymentMethod(method);
        QVERIFY(id > 0);
        names.insert(id, method.name);
    }
    // An id that is not in the table yields an empty name, which is how the rows write "no
    // transfer method found".
    QCOMPARE(names.value(StatementMatcher::transferMethodId(store)), chosen);
}

// A line that finds its target paid is not matched but marked as settled. With the invoice number
// in the text the mark names the invoice, with just the guest's name it names the stay, whichever
// of the two the money was recorded on.
void TestStatementMatcher::alreadyPaid_data()
{
    QTest::addColumn<double>("invoicePaid");
    QTest::addColumn<double>("bookingPaid");
    QTest::addColumn<QString>("information");
    QTest::addColumn<bool>("settledInvoice");
    QTest::addColumn<bool>("settledBooking");

    // The invoice of the stay is 200.00, as is the stay.
    QTest::newRow("invoice paid, number given again")
        << 200.0 << 0.0 << "166?20SVWZ+RE-2025-1 Weber?32Weber, Hanna" << true << false;
    QTest::newRow("invoice paid, name only") << 200.0 << 0.0 << "166?20SVWZ+Urlaub?32WEBER, HANNA" << false << true;
    QTest::newRow("booking paid, invoice number given")
        << 0.0 << 200.0 << "166?20SVWZ+RE-2025-1?32Weber, Hanna" << true << false;
    QTest::newRow("booking paid, name only") << 0.0 << 200.0 << "166?20SVWZ+Urlaub?32Weber, Hanna" << false << true;
    // Here 120.00 was paid on the invoice and 80.00 on the stay; together they settle the 200.00,
    // though neither does so alone.
    QTest::newRow("paid in two kinds") << 120.0 << 80.0 << "166?20SVWZ+Urlaub?32Weber, Hanna" << false << true;
}

void TestStatementMatcher::alreadyPaid()
{
    QFETCH(double, invoicePaid);
    QFETCH(double, bookingPaid);
    QFETCH(QString, information);
    QFETCH(bool, settledInvoice);
    QFETCH(bool, settledBooking);
    Fixture f;
    const int invoiceId = f.addInvoice(QStringLiteral("RE-2025-1"), 200.0, invoicePaid, f.bookingId);
    if (bookingPaid > 0)
        addBookingPayment(f.store, f.bookingId, bookingPaid);

    BankStatementParser parser;
    readMt940(parser, {{200.0, information}});
    parser.matchInvoices(&f.store);
    parser.matchBookings(&f.store);
    const BankTransaction &t = parser.transaction(0);
    // Settled and matched exclude each other here: the line is recognised, but carries no match
    // that could be booked.
    QVERIFY(!t.isMatched);
    QVERIFY(t.isAlreadyPaid());
    QCOMPARE(t.settledInvoiceId, settledInvoice ? invoiceId : 0);
    QCOMPARE(t.settledBookingId, settledBooking ? f.bookingId : 0);

    // Booked nowhere, and a clear starts the question afresh.
    QCOMPARE(StatementMatcher::apply(f.store, parser, 0).count, 0);
    // The one payment that may be found here is the one this test recorded itself.
    QCOMPARE(f.store.records().paymentsForBooking(f.bookingId).size(), bookingPaid > 0 ? 1 : 0);
    parser.clearMatch(0);
    QVERIFY(!parser.transaction(0).isAlreadyPaid());
    parser.matchInvoices(&f.store);
    parser.matchBookings(&f.store);
    QVERIFY(parser.transaction(0).isAlreadyPaid());
}

void TestStatementMatcher::alreadyPaidInOneStatement()
{
    Fixture f;
    const int invoiceId = f.addInvoice(QStringLiteral("RE-2025-2"), 200.0, 0.0, f.bookingId);
    BankStatementParser parser;
    // The first line pays the invoice; the second, by number, and the third,
    // by name, find it settled; the stay is the invoice's, so it is too.
    readMt940(parser, {{200.0, QStringLiteral("166?20SVWZ+RE-2025-2?32Weber, Hanna")},
                       {200.0, QStringLiteral("166?20SVWZ+RE-2025-2?32Weber, Hanna")},
                       {200.0, QStringLiteral("166?20SVWZ+Urlaub?32Weber, Hanna")}});
    // Nothing has been booked when the passes run, so the second and third line can be settled
    // only by the match the first one has just received.
    parser.matchInvoices(&f.store);
    parser.matchBookings(&f.store);
    QCOMPARE(parser.transaction(0).matchedInvoiceId, invoiceId);
    QCOMPARE(parser.transaction(1).settledInvoiceId, invoiceId);
    QVERIFY(!parser.transaction(2).isMatched);
    QCOMPARE(parser.transaction(2).settledBookingId, f.bookingId);
    QCOMPARE(StatementMatcher::apply(f.store, parser, 0).count, 1);
    // The money was booked on the invoice; the stay is settled through it and must not receive a
    // payment of its own as well.
    QVERIFY(f.store.records().paymentsForBooking(f.bookingId).isEmpty());
}

void TestStatementMatcher::laterLineByNamePaysWhatIsLeft()
{
    Fixture f;
    const int invoiceId = f.addInvoice(QStringLiteral("RE-2025-4"), 200.0, 0.0, f.bookingId);
    BankStatementParser parser;
    // The first line pays 90 % by number; the second names only the guest,
    // with what that left open; the third, the same again, finds nothing.
    readMt940(parser, {{180.0, QStringLiteral("166?20SVWZ+RE-2025-4")},
                       {20.0, QStringLiteral("166?20SVWZ+Rest?32Weber, Hanna")},
                       {20.0, QStringLiteral("166?20SVWZ+Rest?32Weber, Hanna")}});
    // The first line pays 180.00 of 200.00 and is partial. The name rule then has to compare the
    // next line with the 20.00 still open, not with the total, or that line would find nothing.
    parser.match(&f.store);
    QCOMPARE(parser.transaction(0).matchType, QStringLiteral("partial"));
    QCOMPARE(parser.transaction(1).matchedInvoiceId, invoiceId);
    QCOMPARE(parser.transaction(1).matchType, QStringLiteral("auto"));
    QCOMPARE(parser.transaction(1).matchedAmount, 20.0);
    QVERIFY(!parser.transaction(2).isMatched);
}

// Payments recorded on the stay reduce what its invoice can still take, and the reverse test on a
// stay without an invoice follows below.
void TestStatementMatcher::recordedPaymentsCapTheMatch()
{
    Fixture f;
    const int invoiceId = f.addInvoice(QStringLiteral("RE-2025-3"), 200.0, 0.0, f.bookingId);
    addBookingPayment(f.store, f.bookingId, 50.0);
    BankStatementParser parser;
    // The deposit on the stay leaves 150.00 of the invoice open: the total
    // is taken for that much, the rest is what is open.
    readMt940(parser, {{200.0, QStringLiteral("166?20SVWZ+RE-2025-3")}, {150.0, QStringLiteral("166?20SVWZ+RE-2025-3")}});
    parser.matchInvoices(&f.store);
    QCOMPARE(parser.transaction(0).matchedInvoiceId, invoiceId);
    QCOMPARE(parser.transaction(0).matchedAmount, 150.0);
    QVERIFY(!parser.transaction(1).isMatched);
    QCOMPARE(parser.transaction(1).settledInvoiceId, 0); // not what it was paid with

    // The booking pass stops at what is open on the stay as well.
    Fixture g;
    addBookingPayment(g.store, g.bookingId, 50.0);
    BankStatementParser second;
    readMt940(second, {{200.0, QStringLiteral("166?20SVWZ+Urlaub?32Weber, Hanna")}});
    second.matchBookings(&g.store);
    QCOMPARE(second.transaction(0).matchedBookingId, g.bookingId);
    // The line equals the price of the stay and is accepted for that, but 200.00 - 50.00 leaves
    // 150.00 to take.
    QCOMPARE(second.transaction(0).matchedAmount, 150.0);
}

void TestStatementMatcher::earlierImportsOfStructuredLinesAreKnown()
{
    // Earlier versions marked a booked line with field 86 as its purpose.
    Fixture f;
    const int id = f.addInvoice(QStringLiteral("RE-6"), 80.0);
    const QString information = QStringLiteral("166?00GUTSCHRIFT?20SVWZ+RE-6?32Roth, Eva");
    BankStatementParser parser;
    readMt940(parser, {{80.0, information}});
    // This is a copy, so the parser keeps its line as parsed today while the copy is changed to
    // the older form, with the whole of field 86 as purpose and no name.
    BankTransaction asBefore = parser.transaction(0);
    asBefore.purpose = information;
    asBefore.information.clear();
    asBefore.counterparty.clear();
    // The note carries the fingerprint of the older form. To recognise the line, the marking must
    // also try that form, not just the one the parser produces now.
    const QString note = StatementMatcher::paymentNote(
        asBefore, StatementMatcher::fingerprint(parser.summary().accountId, asBefore, 0));
    QVERIFY(f.store.invoicing().addInvoicePayment(id, 80.0, QDate(2025, 7, 2), 0, note));

    parser.markAlreadyImported(&f.store);
    QVERIFY(parser.transaction(0).alreadyImported);
}

namespace {

// A small house with the cases that make matching hard: two guests of one
// surname with stays of one price, an invoice paid already, a cancelled
// invoice issued again, a group's invoice, a partly paid one.
struct TrickyHouse {
    DataStore store;
    // Both tables translate ids back into names, so outcome() can be compared with readable text
    // such as "auto RE-1 200.00". First names are used for stays because surnames occur twice.
    QHash<int, QString> bookingNames;
    QHash<int, QString> invoiceNames;

    // Creates a guest along with each stay and returns the booking's id for invoice(). The stays
    // all begin on the same day; a group of 0 is the value for a stay that belongs to no group.
    int stay(const QString &first, const QString &last, int nights, double price, int group = 0)
    {
        Guest guest = Fixtures::namedGuest(first, last);
        Booking booking = Fixtures::stay(1, QDate(2025, 6, 1), nights);
        booking.guest_id = store.guestService().addGuest(guest);
        booking.setPricePerNight(price);
        booking.group_id = group;
        const int id = store.bookingService().addBooking(booking);
        bookingNames.insert(id, first);
        return id;
    }
    // A cancelled invoice stays in the store and differs by its storno date, so the matcher has to
    // pass over it by itself.
    void invoice(const QString &number, int booking, double total, double paid = 0.0, bool cancelled = false)
    {
        Invoice invoice;
        invoice.invoice_number = number;
        invoice.booking_id = booking;
        invoice.issue_date = QDateTime(QDate(2025, 6, 3), QTime(9, 0));
        if (cancelled)
            invoice.storno_date = QDateTime(QDate(2025, 6, 4), QTime(9, 0));
        invoice.setTotalAmount(total);
        const int id = store.invoicing().addInvoice(invoice);
        invoiceNames.insert(id, number);
        if (paid > 0)
            store.invoicing().addInvoicePayment(id, paid, QDate(2025, 6, 3));
    }
    TrickyHouse()
    {
        // The order of these calls matters, because the first fitting entry wins: Hanna comes
        // before Paul, so a line that says just "Weber" is reported for her.
        invoice(QStringLiteral("RE-1"), stay(QStringLiteral("Hanna"), QStringLiteral("Weber"), 2, 100.0), 200.0);
        // Paul's stay has no invoice, so a line for him can be taken by the booking pass alone.
        stay(QStringLiteral("Paul"), QStringLiteral("Weber"), 2, 100.0);
        invoice(QStringLiteral("RE-2"), stay(QStringLiteral("Jörg"), QStringLiteral("Müller"), 1, 150.0), 150.0, 150.0);
        const int roth = stay(QStringLiteral("Eva"), QStringLiteral("Roth"), 3, 100.0);
        // Both invoices for Eva Roth are on the same stay and for the same amount; the cancelled
        // one comes first, so skipping it is what brings a line to RE-4.
        invoice(QStringLiteral("RE-3"), roth, 300.0, 0.0, true);
        invoice(QStringLiteral("RE-4"), roth, 300.0);
        const int group = stay(QStringLiteral("Karl"), QStringLiteral("Schmidt"), 2, 100.0, 77);
        stay(QStringLiteral("Lisa"), QStringLiteral("Schmidt"), 2, 100.0, 77);
        // The invoice covers both stays of the group, 200.00 each, but is linked to Karl's.
        invoice(QStringLiteral("RE-5"), group, 400.0);
        invoice(QStringLiteral("RE-6"), stay(QStringLiteral("Lena"), QStringLiteral("Fischer"), 2, 100.0), 200.0, 50.0);
    }
    // What the matcher made of each line, by invoice number and first name.
    QStringList outcome(const BankStatementParser &parser) const
    {
        // Each line gives one entry: type, target and amount for a match, "paid" and the target
        // for a settled line, and a dash for the rest. An invoice id takes precedence over a
        // booking id.
        QStringList result;
        for (const BankTransaction &t : parser.transactions()) {
            if (t.isMatched)
                result << QStringLiteral("%1 %2 %3")
                              .arg(t.matchType,
                                   t.matchedInvoiceId > 0 ? invoiceNames.value(t.matchedInvoiceId)
                                                          : bookingNames.value(t.matchedBookingId),
                                   QString::number(t.matchedAmount, 'f', 2));
            else if (t.isAlreadyPaid())
                result << QStringLiteral("paid %1").arg(t.settledInvoiceId > 0 ? invoiceNames.value(t.settledInvoiceId)
                                                                                 : bookingNames.value(t.settledBookingId));
            else
                result << QStringLiteral("-");
        }
        return result;
    }
};

} // namespace

void TestStatementMatcher::trickyHouseMatchesAsBefore_data()
{
    using Lines = QList<QPair<double, QString>>;
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QStringList>("expected");
    // The expected outcomes are what the matcher gave before its model
    // reading was shared out among threads.
    const Lines sameAmount = {{200.0, QStringLiteral("166?20SVWZ+Urlaub?32WEBER, HANNA")},
                              {200.0, QStringLiteral("166?20SVWZ+Urlaub?32WEBER, PAUL")},
                              {200.0, QStringLiteral("166?20SVWZ+Urlaub?32WEBER")}};
    const Lines nameInPurpose = {{300.0, QStringLiteral("166?20SVWZ+Zahlung Eva Roth")},
                                 {200.0, QStringLiteral("166?20SVWZ+Fischer Lena Urlaub")}};
    const Lines alreadyPaid = {{150.0, QStringLiteral("166?20SVWZ+RE-2?32MUELLER, JOERG")},
                               {150.0, QStringLiteral("166?20SVWZ+Urlaub?32MUELLER, JOERG")}};
    const Lines storno = {{300.0, QStringLiteral("166?20SVWZ+RE-3?32ROTH, EVA")},
                          {300.0, QStringLiteral("166?20SVWZ+RE-4?32ROTH, EVA")}};
    const Lines partial = {{120.0, QStringLiteral("166?20SVWZ+Teilzahlung RE-6")},
                           {30.0, QStringLiteral("166?20SVWZ+Rest?32FISCHER, LENA")},
                           {150.0, QStringLiteral("166?20SVWZ+RE-6?32FISCHER, LENA")}};
    const Lines group = {{400.0, QStringLiteral("166?20SVWZ+RE-5?32SCHMIDT, KARL")},
                         {200.0, QStringLiteral("166?20SVWZ+Gruppe?32SCHMIDT, LISA")},
                         {400.0, QStringLiteral("166?20SVWZ+Gruppe?32SCHMIDT, KARL")}};
    // The third line names no first name. By then the invoice and Paul's stay are both paid, so it
    // is settled, and Hanna's stay is the first to fit.
    QTest::newRow("same amount twice") << sameAmount << QStringList{"auto RE-1 200.00", "auto_booking Paul 200.00", "paid Hanna"};
    // Lena Fischer's line equals the total of 200.00, and 50.00 was paid before, so 150.00 is
    // taken.
    QTest::newRow("name in the purpose") << nameInPurpose << QStringList{"auto RE-4 300.00", "auto RE-6 150.00"};
    QTest::newRow("already paid") << alreadyPaid << QStringList{"paid RE-2", "paid Jörg"};
    // The first line gives the cancelled number RE-3, which is passed over; the name and the
    // 300.00 still lead to RE-4. That leaves the second line, with the valid number, settled.
    QTest::newRow("storno") << storno << QStringList{"auto RE-4 300.00", "paid RE-4"};
    // RE-6 has 150.00 open, and 120.00 is exactly 80 percent of that, though just 60 percent of
    // the total; the bound is measured on what is open. The next line brings the last 30.00. The
    // third equals neither the total nor an open amount, so it is not reported as paid either.
    QTest::newRow("partial payment") << partial << QStringList{"partial RE-6 120.00", "auto RE-6 30.00", "-"};
    // Karl's own stay costs 200.00, so once RE-5 is paid his second line of 400.00 fits nothing.
    QTest::newRow("group invoice") << group << QStringList{"auto RE-5 400.00", "auto_booking Lisa 200.00", "-"};
    // Earlier lines change the fate of later ones: RE-4 and RE-6 are used up by the lines with the
    // name in the purpose, so the storno lines are merely settled and the three partial payments
    // find nothing.
    QTest::newRow("all in one statement")
        << (sameAmount + nameInPurpose + alreadyPaid + storno + partial + group) << QStringList{"auto RE-1 200.00", "auto_booking Paul 200.00", "paid Hanna", "auto RE-4 300.00", "auto RE-6 150.00", "paid RE-2", "paid Jörg", "paid Eva", "paid RE-4", "-", "-", "-", "auto RE-5 400.00", "auto_booking Lisa 200.00", "-"};
}

void TestStatementMatcher::trickyHouseMatchesAsBefore()
{
    using Lines = QList<QPair<double, QString>>;
    // The alias is needed because the macro would split the full type at the comma between double
    // and QString.
    QFETCH(Lines, lines);
    QFETCH(QStringList, expected);
    TrickyHouse house;
    BankStatementParser parser;
    readMt940(parser, lines);
    parser.match(&house.store);
    QCOMPARE(house.outcome(parser), expected);
    // The import window's path: the model read beside the file, then marks
    // and both passes.
    BankStatementParser window;
    // The model is read before the file is parsed, so the reading cannot depend on the lines;
    // markAndMatch() brings the two together.
    const auto reading = BankStatementParser::readModel(&house.store);
    readMt940(window, lines);
    window.markAndMatch(reading);
    // Both ways must give the same outcome. The payments in this house carry no import note, so
    // the extra marking step finds nothing to mark.
    QCOMPARE(house.outcome(window), expected);
}

// The class is declared in this source file rather than a header, so the code moc generates for it
// has to be included at the end.
QUELMONT_TEST_GUILESS_MAIN(TestStatementMatcher)
#include "TestStatementMatcher.moc"
