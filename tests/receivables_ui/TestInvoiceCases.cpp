/*
 * Builds one invoice in a chosen payment situation and checks that the list, reminders, statement
 * matching, viewer and paid marking agree on what is open. A data row names a Case; CaseHouse
 * turns it into a DataStore of its own with room, guest, booking, invoice and payments, and the
 * test compares the results with the figures of that row. The paths share that one store, so those
 * that only read run first and the one that records a payment runs last. Two smaller tests cover
 * the rounding of the status text and the list following payments made on the booking.
 */
#include "documents_ui/invoiceviewerdialog.h"
#include "receivables/bankstatement.h"
#include "receivables/paymentreminderservice.h"
#include "receivables_ui/openinvoicelistmodel.h"
#include "receivables_ui/openinvoicesdialog.h"
#include "support/testmain.h"

#include "../ui/promptrecorder.h"

#include "documents/currencyformat.h"
#include "documents/invoicestatus.h"
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "ui/iconfont.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each value has its branch in the CaseHouse constructor and its row in
// everyPathGivesOneAnswer_data(). The switch has no default, so a value without a branch would
// build the same plain open invoice as Open.
enum class Case {
    Open,
    PartlyPaid,
    PaidExactly,
    PaidWithinACent,
    Overpaid,
    MarkedPaidWithoutAmount,
    PaidOnTheBookingBefore,
    CityTaxOnTheInvoice,
    Cancelled,
    CancelledAfterPartialPayment,
    DownPaymentBeforeFinal,
    FinalAfterDownPayment,
    SwissFrancs,
};

// Counts back from today rather than from a fixed date, so an invoice due daysAgo(20) is overdue
// on whatever day the test runs.
QDate daysAgo(int days)
{
    return QDate::currentDate().addDays(-days);
}

QDateTime at(const QDate &day)
{
    return QDateTime(day, QTime(9, 0));
}

// Anna Weber's stay of two nights at 110.00 and the one invoice the case
// is about, issued 30 days ago and due 20 days ago: overdue and due for
// its first reminder whenever something is open on it.
struct CaseHouse {
    DataStore store;
    int bookingId = 0;
    int invoiceId = 0;
    // The number and total also go into the bank line of the test, so a case that changes the
    // invoice's number or total must change these two with it.
    QString number = QStringLiteral("R1");
    qint64 totalCents = 10000;

    // Cases that only need the invoice prepared leave the switch with break and are added at the
    // end. Cases that pay on the invoice add it themselves, because pay() needs invoiceId, and
    // return so that it is not added twice.
    explicit CaseHouse(Case which)
    {
        Room room;
        room.name = QStringLiteral("Zimmer 3");
        const int roomId = store.reference().addRoom(room);
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Weber"));
        const int guestId = store.guestService().addGuest(guest);
        Booking booking = Fixtures::stay(roomId, daysAgo(33), 2);
        booking.guest_id = guestId;
        booking.setPricePerNight(110.0);
        bookingId = store.bookingService().addBooking(booking);

        // base() copies bookingId into the invoice, so the booking has to be added before this.
        Invoice invoice = base(number, 100.0);
        switch (which) {
        case Case::Open:
            break;
        case Case::PartlyPaid:
            invoiceId = add(invoice);
            pay(40.0);
            return;
        case Case::PaidExactly:
            invoiceId = add(invoice);
            pay(100.0);
            return;
        // 99.99 of 100.00 leaves one cent, which the table expects to count as paid.
        case Case::PaidWithinACent:
            invoiceId = add(invoice);
            pay(99.99);
            return;
        case Case::Overpaid:
            invoiceId = add(invoice);
            pay(120.0);
            return;
        case Case::MarkedPaidWithoutAmount:
            // As older files keep it: the flag and a date, no entry.
            invoice.is_paid = true;
            // The same day that pay() uses, so this case shares the expected text paid25 with the
            // cases that have a real entry.
            invoice.paid_date = at(daysAgo(25));
            break;
        // The payment is recorded before the invoice exists; it is added only after the switch.
        // The invoice must still come out as paid, with the date of the booking payment, 33 days
        // ago.
        case Case::PaidOnTheBookingBefore:
            bookingPayment(100.0, daysAgo(33));
            break;
        case Case::CityTaxOnTheInvoice:
            // 220.00 stay taken at the booking, the invoice bills 10.00
            // Kurtaxe beside it.
            invoice = base(number, 230.0);
            // 220.00 and 10.00 make the 230.00 of the total. With 220.00 already paid, 10.00 stays
            // open.
            invoice.positions = {InvoicePosition(QStringLiteral("Unterkunft 2 Nächte"), 220.0, 7.0, 2.0),
                                 InvoicePosition(QStringLiteral("Kurtaxe"), 10.0, 0.0, 1.0)};
            totalCents = 23000;
            bookingPayment(220.0, daysAgo(31));
            break;
        case Case::Cancelled:
            invoice.storno_date = at(daysAgo(10));
            break;
        case Case::CancelledAfterPartialPayment: {
            invoiceId = add(invoice);
            pay(40.0);
            // Works on a copy of the stored invoice, which has its id and the 40.00 just paid. The
            // local invoice has neither, since add() takes it as const and only returns the new
            // id.
            Invoice cancelled = *store.invoicing().invoiceById(invoiceId);
            cancelled.storno_date = at(daysAgo(10));
            QVERIFY(store.invoicing().updateInvoice(cancelled));
            store.invoicing().updateInvoicePaymentStates();
            return;
        }
        case Case::DownPaymentBeforeFinal:
            // Set before base(), so that the invoice and the bank line both carry A1.
            number = QStringLiteral("A1");
            invoice = base(number, 30.0);
            invoice.is_down_payment = true;
            totalCents = 3000;
            break;
        case Case::FinalAfterDownPayment: {
            // The down payment was paid at the booking; the final invoice
            // takes it back in a deduction line.
            Invoice downPayment = base(QStringLiteral("A1"), 30.0);
            downPayment.is_down_payment = true;
            // Keeps the order of events: down payment issued 40 days ago, paid 38 days ago, final
            // invoice issued 30 days ago.
            downPayment.issue_date = at(daysAgo(40));
            add(downPayment);
            // The 30.00 belong to A1 and must not count again for the final invoice, which has
            // already deducted them. Counted twice, they would leave 40.00 open instead of the
            // expected 70.00.
            bookingPayment(30.0, daysAgo(38));
            invoice = base(number, 70.0);
            invoice.positions = {InvoicePosition(QStringLiteral("Unterkunft 2 Nächte"), 100.0, 7.0, 2.0),
                                 InvoicePosition(QStringLiteral("Anzahlung A1"), -30.0, 7.0, 1.0)};
            totalCents = 7000;
            break;
        }
        case Case::SwissFrancs:
            // The store's currency and the invoice's own code are both set to CHF; the table then
            // expects amounts with "Fr." in place of the euro sign.
            store.setSettings(ModelData::CurrencySettings, {{QStringLiteral("currency"), QStringLiteral("CHF")}});
            invoice.currency_code = QStringLiteral("CHF");
            invoiceId = add(invoice);
            pay(40.0);
            return;
        }
        invoiceId = add(invoice);
    }

    Invoice base(const QString &invoiceNumber, double total) const
    {
        Invoice invoice;
        invoice.invoice_number = invoiceNumber;
        invoice.booking_id = bookingId;
        invoice.issue_date = at(daysAgo(30));
        invoice.due_date = at(daysAgo(20));
        invoice.setTotalAmount(total);
        return invoice;
    }
    int add(const Invoice &invoice) { return store.invoicing().addInvoice(invoice); }
    // Pays on the invoice itself, so invoiceId must be set. It returns void because QVERIFY leaves
    // the function with a bare return when it fails.
    void pay(double amount)
    {
        QVERIFY(store.invoicing().addInvoicePayment(invoiceId, amount, daysAgo(25)));
    }
    // Records the money on the booking alone, without naming an invoice. It is up to the invoice's
    // account to count it.
    void bookingPayment(double amount, const QDate &day)
    {
        Payment payment;
        payment.booking_id = bookingId;
        payment.payment_date = at(day);
        payment.setAmount(amount);
        payment.method = QStringLiteral("Bar");
        QVERIFY(store.records().addPayment(payment) > 0);
    }
};

} // namespace

// Lets Case be used as a column of the test table. It has to stand outside the anonymous
// namespace, because the macro specialises a Qt template in the global one.
Q_DECLARE_METATYPE(Case)

// One invoice case at a time through every path that asks what is open on
// it: the open-invoices list, the reminder run, the statement matcher, the
// invoice viewer and "Als bezahlt markieren". Each gives the one answer of
// the invoice's account.
class TestInvoiceCases : public QObject
{
    Q_OBJECT

private slots:
    void everyPathGivesOneAnswer_data();
    void everyPathGivesOneAnswer();
    void statusInWholeCents_data();
    void statusInWholeCents();
    void bookingPaymentMovesItsRow();
};

void TestInvoiceCases::everyPathGivesOneAnswer_data()
{
    QTest::addColumn<Case>("which");
    QTest::addColumn<QString>("open");    // the list's open column; empty: not listed
    QTest::addColumn<QString>("status");  // the status text of list and viewer
    QTest::addColumn<double>("dunned");   // the reminder's open amount; 0: not dunned
    QTest::addColumn<qint64>("matched");  // cents the statement line is matched with; 0: none
    QTest::addColumn<qint64>("settles");  // cents "Als bezahlt markieren" records; 0: none
    QTest::addColumn<bool>("refused");    // "Als bezahlt markieren" refused

    // Payments made through pay() and the bare paid flag both date from 25 days ago, so one text
    // serves all their rows.
    const QString paid25 = QStringLiteral("Bezahlt am: ") + daysAgo(25).toString(QStringLiteral("dd.MM.yyyy"));
    const QString open = QStringLiteral("Offen"), cancelled = QStringLiteral("Storniert");
    QTest::newRow("open") << Case::Open << "100,00 €" << open << 100.0 << qint64(10000) << qint64(10000) << false;
    // 100.00 less 40.00 leaves 60.00. The transfer is still for the full 100.00, but only the open
    // 6000 cents may be matched.
    QTest::newRow("partly paid") << Case::PartlyPaid << "60,00 €" << "Teilweise bezahlt (40,00 €)" << 60.0
                                 << qint64(6000) << qint64(6000) << false;
    QTest::newRow("paid exactly") << Case::PaidExactly << "" << paid25 << 0.0 << qint64(0) << qint64(0) << false;
    QTest::newRow("paid within one cent")
        << Case::PaidWithinACent << "" << paid25 << 0.0 << qint64(0) << qint64(0) << false;
    // 120.00 paid on 100.00 reads as paid: no negative open amount, no reminder, no further entry.
    QTest::newRow("overpaid") << Case::Overpaid << "" << paid25 << 0.0 << qint64(0) << qint64(0) << false;
    QTest::newRow("marked paid without an amount")
        << Case::MarkedPaidWithoutAmount << "" << paid25 << 0.0 << qint64(0) << qint64(0) << false;
    QTest::newRow("paid on the booking before the invoice")
        << Case::PaidOnTheBookingBefore << ""
        << QStringLiteral("Bezahlt am: ") + daysAgo(33).toString(QStringLiteral("dd.MM.yyyy")) << 0.0 << qint64(0)
        << qint64(0) << false;
    QTest::newRow("city tax on the invoice")
        << Case::CityTaxOnTheInvoice << "10,00 €" << "Teilweise bezahlt (220,00 €)" << 10.0 << qint64(1000)
        << qint64(1000) << false;
    // Cancelled invoices are the rows where marking as paid is refused. The paid rows also record
    // nothing, but without a prompt.
    QTest::newRow("cancelled") << Case::Cancelled << "" << cancelled << 0.0 << qint64(0) << qint64(0) << true;
    QTest::newRow("cancelled after a partial payment")
        << Case::CancelledAfterPartialPayment << "" << cancelled << 0.0 << qint64(0) << qint64(0) << true;
    // Down payments are listed as owed, but not dunned.
    QTest::newRow("down payment before its final invoice")
        << Case::DownPaymentBeforeFinal << "30,00 €" << open << 0.0 << qint64(3000) << qint64(3000) << false;
    QTest::newRow("final invoice after its paid down payment")
        << Case::FinalAfterDownPayment << "70,00 €" << open << 70.0 << qint64(7000) << qint64(7000) << false;
    QTest::newRow("Swiss francs") << Case::SwissFrancs << "60,00 Fr." << "Teilweise bezahlt (40,00 Fr.)" << 60.0
                                  << qint64(6000) << qint64(6000) << false;
}

void TestInvoiceCases::everyPathGivesOneAnswer()
{
    QFETCH(Case, which);
    QFETCH(QString, open);
    QFETCH(QString, status);
    QFETCH(double, dunned);
    QFETCH(qint64, matched);
    QFETCH(qint64, settles);
    QFETCH(bool, refused);
    CaseHouse house(which);
    DataStore &store = house.store;
    const int id = house.invoiceId;
    QVERIFY(id > 0);

    // The open-invoices list.
    OpenInvoiceListModel list;
    list.setDataStore(&store);
    const int row = list.rowOfId(id);
    // An empty open text means the invoice must be missing from the list, so the row's presence is
    // checked before its columns are read.
    QCOMPARE(row >= 0, !open.isEmpty());
    if (row >= 0) {
        QCOMPARE(list.index(row, OpenInvoiceListModel::Open).data().toString(), open);
        QCOMPARE(list.index(row, OpenInvoiceListModel::State).data().toString(), status);
    }

    // The reminder run.
    PaymentReminderService reminders(&store);
    // Stays 0 when the invoice is not among the candidates, which is how the table writes "not
    // dunned".
    double reminded = 0.0;
    for (const ReminderCandidate &candidate : reminders.dueReminders(1)) {
        if (candidate.invoiceId == id)
            reminded = candidate.openAmount;
    }
    QCOMPARE(reminded, dunned);

    // A transfer of the invoice's total naming its number.
    BankStatementParser parser;
    // Amounts take a decimal comma, so 10000 cents become "100,00"; the fields are split by
    // semicolons. The last field, the reference, stays empty, which leaves the number in the
    // purpose text to identify the invoice.
    QString csv = QStringLiteral("Buchungstag;Betrag;Verwendungszweck;Name;Referenz\n%1;%2;Rechnung %3;Anna Weber;\n")
                      .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                           QString::number(house.totalCents / 100.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')),
                           house.number);
    QString error;
    QVERIFY2(parser.parseSemicolonCsv(csv, &error), qPrintable(error));
    parser.match(&store);
    const BankTransaction &line = parser.transaction(0);
    // A line matched with another invoice counts as 0, which matters where A1 and R1 share a
    // booking. The amount is a double, so it is rounded to whole cents before comparing; a plain
    // cast could lose one.
    QCOMPARE(line.isMatched && line.matchedInvoiceId == id ? qint64(qRound64(line.matchedAmount * 100)) : qint64(0),
             matched);

    // The viewer's status line: the check mark only when paid.
    {
        InvoiceViewerDialog viewer(&store, id);
        // The match is case-sensitive and at the start, so "Teilweise bezahlt" keeps the warning
        // icon.
        const bool paid = status.startsWith(QStringLiteral("Bezahlt"));
        const InvoiceAccount account = store.invoicing().account(id);
        const QString expected = QStringLiteral("<b>Status:</b> <span style='color: %1;'>%2  %3</span>")
                                     .arg(InvoiceStatus::color(account).name(),
                                          IconFont::html(paid ? IconFont::Icon::Check : IconFont::Icon::Warning),
                                          status.toHtmlEscaped());
        // Takes the first label findChild() comes to, so the status line has to stay the viewer's
        // first QLabel.
        QCOMPARE(viewer.findChild<QLabel *>()->text(), expected);
    }

    // "Als bezahlt markieren": only what is still open is recorded.
    const qsizetype entriesBefore = store.invoicing().invoiceById(id)->payments.size();
    OpenInvoicesDialog dialog(&store);
    PromptRecorder prompts(&dialog);
    // Answers the question for the payment date with today, so the test does not wait for input.
    dialog.setPaidDateAsker([](QWidget *, const QDate &, DataStore *) {
        return PaidDateQuestion::Answer{QDate::currentDate(), 0};
    });
    dialog.setInvoicePaidState(id, QStringLiteral("paid"));
    // Fetched again after the marking, so that the new entry is read from the store's current
    // record.
    const Invoice *after = store.invoicing().invoiceById(id);
    const qint64 recorded =
        after->payments.size() > entriesBefore ? after->payments.last().amount_cents : qint64(0);
    // Exactly one entry for the open rest, and none at all when nothing is open; an entry of zero
    // would fail here.
    QCOMPARE(after->payments.size() - entriesBefore, settles > 0 ? qsizetype(1) : qsizetype(0));
    QCOMPARE(recorded, settles);
    QCOMPARE(prompts.requests.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(prompts.requests.first().text,
                 InvoiceAccount::refusalText(InvoiceAccount::Refusal::Cancelled));
    // Holds for invoices that were already paid as well: marking them again must leave them paid.
    if (!refused)
        QVERIFY(store.invoicing().account(id).isPaid());
}

// The one-cent tolerance and the texts, on an invoice alone.
void TestInvoiceCases::statusInWholeCents_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("text");

    const QString paidText = QStringLiteral("Bezahlt am: 05.03.2025");
    // Up to one cent missing still counts as paid: 9999 of 10000 is paid, 9998 is not.
    QTest::newRow("one cent short is paid") << qint64(10000) << qint64(9999) << false << paidText;
    QTest::newRow("two cents short is partly paid")
        << qint64(10000) << qint64(9998) << false << QStringLiteral("Teilweise bezahlt (99,98 €)");
    // The tolerance works at the lower end too: a single cent paid reads as nothing paid, two
    // cents as a partial payment.
    QTest::newRow("one cent paid is open") << qint64(10000) << qint64(1) << false << QStringLiteral("Offen");
    QTest::newRow("two cents paid is partly paid")
        << qint64(10000) << qint64(2) << false << QStringLiteral("Teilweise bezahlt (0,02 €)");
    // Both tolerances apply here, one cent paid and one cent missing, and paid wins over open.
    QTest::newRow("0.02 with 0.01 paid is paid") << qint64(2) << qint64(1) << false << paidText;
    // Nothing is missing from a total of zero, yet it is not paid by that alone; only the flag
    // makes it so.
    QTest::newRow("zero total is open") << qint64(0) << qint64(0) << false << QStringLiteral("Offen");
    QTest::newRow("zero total with the flag is paid") << qint64(0) << qint64(0) << true << paidText;
}

void TestInvoiceCases::statusInWholeCents()
{
    QFETCH(qint64, total);
    QFETCH(qint64, paid);
    QFETCH(bool, flag);
    QFETCH(QString, text);
    Invoice invoice;
    invoice.id = 1;
    // Assigned directly in cents, whereas setTotalAmount() takes the amount in whole currency
    // units.
    invoice.total_amount = total;
    invoice.is_paid = flag;
    // Set in every row, including the open and partly paid ones, whose texts must not show it.
    invoice.paid_date = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    invoice.paid_amount = paid;
    QCOMPARE(InvoiceStatus::text(InvoiceAccount(invoice), CurrencyFormat()), text);
}

// Money taken at the booking counts toward its invoice: the list's row
// follows, and leaves once nothing is open.
void TestInvoiceCases::bookingPaymentMovesItsRow()
{
    CaseHouse house(Case::Open);
    OpenInvoiceListModel list;
    list.setDataStore(&house.store);
    // The spies start after the list has been filled, so they count only what the payments cause.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    const int row = list.rowOfId(house.invoiceId);
    QVERIFY(row >= 0);
    house.bookingPayment(40.0, daysAgo(5));
    // No event loop runs in between, so the list must have updated itself by the time addPayment()
    // returns, and with a single signal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.index(row, OpenInvoiceListModel::Open).data().toString(), QStringLiteral("60,00 €"));
    // 40.00 and 60.00 make up the whole 100.00, so the row must be removed rather than stay at
    // zero.
    house.bookingPayment(60.0, daysAgo(4));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(list.rowOfId(house.invoiceId), -1);
}

QUELMONT_TEST_MAIN(TestInvoiceCases)
#include "TestInvoiceCases.moc"
