#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceaccount.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include "fixtures/invoicecases.h"
#include "fixtures/stays.h"

#include <QSet>
#include <QTest>

// One invoice's account: its state, what is open and paid, whether it takes
// a payment or may be charged, with the booking's payments counted toward
// it; the same through the single and the bulk form, and through paying.
class TestInvoiceAccount : public QObject
{
    Q_OBJECT

private slots:
    void cases_data();
    void cases();
    void bookingPaymentsGoToTheOldestInvoiceFirst();
    void groupPaymentsCountTowardTheGroupsInvoice();
    void bookingAmountsIncludeTheInvoicedCityTax();
    void refusalsHaveOneTextEach();
};

namespace {

using InvoiceCases::Case;
using InvoiceCases::Issued;

// A house of its own for each case.
struct House : DataStore, InvoiceCases::House {
    explicit House(const Case &c) : InvoiceCases::House(static_cast<DataStore &>(*this), c) {}
};

} // namespace

void TestInvoiceAccount::cases_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < InvoiceCases::all().size(); ++i)
        QTest::newRow(InvoiceCases::all().at(i).name) << i;
}

void TestInvoiceAccount::cases()
{
    QFETCH(int, index);
    const Case &c = InvoiceCases::all().at(index);
    House house(c);

    const InvoiceAccount account = house.store.invoicing().account(house.invoiceId);
    QCOMPARE(account.state(), c.state);
    QCOMPARE(account.paidCents(), c.paid);
    QCOMPARE(account.openCents(), c.open);
    QCOMPARE(account.chargeableCents(), c.open);
    QCOMPARE(account.isOverdue(Issued.addDays(30)), c.open > 0);
    QVERIFY(!account.isOverdue(Issued.addDays(14)));
    const InvoiceAccount::Refusal refusal = account.paymentRefusal(5000, Issued);
    QCOMPARE(refusal, c.cancelled ? InvoiceAccount::Refusal::Cancelled : InvoiceAccount::Refusal::None);

    // The bulk form answers the same, and the open list agrees.
    const InvoiceAccount bulk = house.store.invoicing().accounts().of(house.invoice());
    QCOMPARE(bulk.state(), account.state());
    QCOMPARE(bulk.openCents(), account.openCents());
    QCOMPARE(bulk.paidDate(), account.paidDate());
    QCOMPARE(house.store.invoicing().openInvoices().size(), c.open > 0 ? 1 : 0);
    QCOMPARE(InvoiceService::isInvoiceSettled(house.invoice()), c.cancelled || c.markedPaid
                                                                      || InvoiceAccount(house.invoice()).isPaid());

    // A payment on it: refused in the account's words, or recorded once.
    const qint64 before = house.entriesCents();
    QCOMPARE(house.store.invoicing().recordInvoicePayment(house.invoiceId, 5000, Issued.addDays(6)), refusal);
    // Marked paid without an amount, that sum becomes its entry first.
    QCOMPARE(house.entriesCents(), before + (c.cancelled ? 0 : 5000) + (c.markedPaid ? c.total : 0));
    // More money never makes a paid invoice open again, nor one less paid.
    const InvoiceAccount paidMore = house.store.invoicing().account(house.invoiceId);
    if (c.state == InvoiceAccount::State::Paid || c.state == InvoiceAccount::State::Cancelled)
        QCOMPARE(paidMore.state(), c.state);
    else
        QCOMPARE(paidMore.openCents(), std::max<qint64>(0, c.open - 5000));

    // Marking it paid books only what is still open, after the booking's money.
    House fresh(c);
    const qint64 open = fresh.store.invoicing().account(fresh.invoiceId).openCents();
    const qint64 entries = fresh.entriesCents();
    const InvoiceAccount::Refusal settled = fresh.store.invoicing().settleInvoice(fresh.invoiceId, Issued.addDays(7));
    QCOMPARE(settled, c.cancelled ? InvoiceAccount::Refusal::Cancelled : InvoiceAccount::Refusal::None);
    QCOMPARE(fresh.entriesCents(), entries + (c.cancelled ? 0 : open));
    const InvoiceAccount after = fresh.store.invoicing().account(fresh.invoiceId);
    QCOMPARE(after.state(), c.cancelled ? InvoiceAccount::State::Cancelled : InvoiceAccount::State::Paid);
    QCOMPARE(after.openCents(), 0);
}

void TestInvoiceAccount::bookingPaymentsGoToTheOldestInvoiceFirst()
{
    Case c = InvoiceCases::all().at(0);
    c.total = 3000; // the down payment
    House house(c);
    Invoice down = house.invoice();
    down.is_down_payment = true;
    house.store.invoicing().updateInvoice(down);
    Invoice final;
    final.booking_id = house.bookingId;
    final.invoice_number = QStringLiteral("2/2026");
    final.issue_date = QDateTime(Issued.addDays(10), QTime(0, 0));
    final.total_amount = 7000; // the stay less the down payment
    const int finalId = house.store.invoicing().addInvoice(final);
    Invoice stale = final; // cancelled: takes no share
    stale.invoice_number = QStringLiteral("0/2026");
    stale.issue_date = QDateTime(Issued.addDays(-5), QTime(0, 0));
    stale.storno_date = stale.issue_date;
    house.store.invoicing().addInvoice(stale);

    // The down payment paid at the booking settles the down payment invoice,
    // not the final one; the rest goes on into the final invoice.
    house.pay(3000, Issued.addDays(1));
    QCOMPARE(house.store.invoicing().account(house.invoiceId).state(), InvoiceAccount::State::Paid);
    QCOMPARE(house.store.invoicing().account(house.invoiceId).paidDate(), Issued.addDays(1));
    QCOMPARE(house.store.invoicing().account(finalId).openCents(), 7000);
    house.pay(2000, Issued.addDays(12));
    const InvoiceAccount partly = house.store.invoicing().account(finalId);
    QCOMPARE(partly.state(), InvoiceAccount::State::PartlyPaid);
    QCOMPARE(partly.bookingShareCents(), 2000);
    QCOMPARE(partly.openCents(), 5000);
    // A refund lowers what the booking paid toward its invoices.
    house.pay(-1000, Issued.addDays(13));
    QCOMPARE(house.store.invoicing().account(finalId).openCents(), 6000);
    QCOMPARE(house.store.invoicing().accounts().of(*house.store.invoicing().invoiceById(finalId)).openCents(), 6000);
    QCOMPARE(house.store.invoicing().openInvoices(true).size(), 1);
}

void TestInvoiceAccount::groupPaymentsCountTowardTheGroupsInvoice()
{
    DataStore store;
    Booking main = Fixtures::stay(1, QDate(2026, 3, 1), 2);
    main.group_id = 900;
    Booking second = Fixtures::stay(2, QDate(2026, 3, 1), 2);
    second.group_id = 900;
    const int mainId = store.bookingService().addBooking(main);
    const int secondId = store.bookingService().addBooking(second);
    Invoice invoice;
    invoice.booking_id = mainId;
    invoice.invoice_number = QStringLiteral("5/2026");
    invoice.issue_date = QDateTime(Issued, QTime(0, 0));
    invoice.total_amount = 40000;
    const int id = store.invoicing().addInvoice(invoice);
    Payment payment;
    payment.booking_id = secondId; // paid at the other room of the group
    payment.amount_cents = 15000;
    payment.payment_date = QDateTime(Issued, QTime(9, 0));
    store.records().addPayment(payment);
    QCOMPARE(store.invoicing().account(id).openCents(), 25000);
    QCOMPARE(store.invoicing().accounts().of(*store.invoicing().invoiceById(id)).openCents(), 25000);
}

void TestInvoiceAccount::bookingAmountsIncludeTheInvoicedCityTax()
{
    // A stay of 220,00 € and an invoice of 230,00 € with 10,00 € city tax:
    // the booking asks what the invoice asks.
    Case c = InvoiceCases::all().at(7);
    House house(c);
    Booking stored = *house.store.bookingService().bookingById(house.bookingId);
    stored.setPricePerNight(220.0);
    house.store.bookingService().updateBooking(stored);
    BookingAmounts amounts = BookingAccount::amounts(house.store, stored);
    QCOMPARE(amounts.total, 230.0);
    QCOMPARE(amounts.paid, 220.0);
    QCOMPARE(amounts.open(), 10.0);
    house.pay(1000, Issued.addDays(2));
    amounts = BookingAccount::amounts(house.store, stored);
    QCOMPARE(amounts.open(), 0.0);
    QCOMPARE(house.store.invoicing().account(house.invoiceId).state(), InvoiceAccount::State::Paid);
    const BookingAccount::InvoiceTally tally = BookingAccount::invoiceTally(house.store, stored);
    QCOMPARE(tally.paid, 1);
    QCOMPARE(tally.count, 1);
}

void TestInvoiceAccount::refusalsHaveOneTextEach()
{
    using R = InvoiceAccount::Refusal;
    QVERIFY(InvoiceAccount::refusalText(R::None).isEmpty());
    QVERIFY(InvoiceAccount::refusalMessage(R::None).isEmpty());
    QSet<QString> texts, messages;
    for (R r : {R::NoInvoice, R::Cancelled, R::NotPositive, R::NoDate}) {
        texts.insert(InvoiceAccount::refusalText(r));
        messages.insert(InvoiceAccount::refusalMessage(r));
    }
    QCOMPARE(texts.size(), 4);
    QCOMPARE(messages.size(), 4);
    QCOMPARE(InvoiceAccount::refusalMessage(R::Cancelled), QStringLiteral("Invoice is cancelled"));
    QCOMPARE(InvoiceAccount::refusalText(R::NotPositive), QStringLiteral("Bitte einen Betrag größer 0 eingeben."));
    // An empty account (no such invoice) takes nothing.
    QCOMPARE(InvoiceAccount().paymentRefusal(100, Issued), R::NoInvoice);
}

QUELMONT_TEST_GUILESS_MAIN(TestInvoiceAccount)
#include "TestInvoiceAccount.moc"
