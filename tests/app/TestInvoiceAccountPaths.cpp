#include "api/invoicecharge.h"
#include "api/resourcejson.h"
#include "booking_ui/bookingcorrespondencelistmodel.h"
#include "documents/currencyformat.h"
#include "documents/invoicedocumenthtml.h"
#include "documents/invoicestatus.h"
#include "model/datastore.h"
#include "model/globalsearchindex.h"
#include "model/invoiceservice.h"
#include "receivables/paymentreminderservice.h"
#include "receivables_ui/openinvoicelistmodel.h"
#include "support/testmain.h"

#include "fixtures/invoicecases.h"

#include <QTest>

// One table of invoice cases through every path that asks what an invoice
// owes: the model's account, its bulk form and the open list of the model,
// the booking's correspondence list, the open-invoices list, the reminder
// run, the invoice page and its QR-bill, the card payment, the REST status
// word, the global search and a payment on it. Each path gives the
// account's answer, and the account the case's.
class TestInvoiceAccountPaths : public QObject
{
    Q_OBJECT

private slots:
    void everyPathAgrees_data();
    void everyPathAgrees();
};

namespace {

using InvoiceCases::Case;
using State = InvoiceAccount::State;

// The row text of a model in one column, for the row whose given role holds id.
QString textOfRow(const QAbstractItemModel &model, int row, int column)
{
    return row >= 0 ? model.index(row, column).data().toString() : QString();
}

} // namespace

void TestInvoiceAccountPaths::everyPathAgrees_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < InvoiceCases::all().size(); ++i)
        QTest::newRow(InvoiceCases::all().at(i).name) << i;
}

void TestInvoiceAccountPaths::everyPathAgrees()
{
    QFETCH(int, index);
    const Case &c = InvoiceCases::all().at(index);
    DataStore store;
    // A Swiss account, so every page that may carry a QR-bill does.
    store.setSettings(ModelData::SenderSettings, {{QStringLiteral("company"), QStringLiteral("Pension Seeblick")},
                                                  {QStringLiteral("city"), QStringLiteral("Kreuzlingen")},
                                                  {QStringLiteral("zip"), QStringLiteral("8280")},
                                                  {QStringLiteral("qr_iban"), QStringLiteral("CH93-0076-2011-6238-5295-7")}});
    InvoiceCases::House house(store, c);
    const int id = house.invoiceId;
    const QDate today = QDate::currentDate();
    const bool owed = c.open > 0;

    // The model.
    const InvoiceAccount account = store.invoicing().account(id);
    QCOMPARE(account.state(), c.state);
    QCOMPARE(account.openCents(), c.open);
    QCOMPARE(account.paidCents(), c.paid);
    QCOMPARE(store.invoicing().accounts().of(house.invoice()).openCents(), c.open);
    QCOMPARE(store.invoicing().openInvoices(true).size(), owed ? 1 : 0);
    const QString status = InvoiceStatus::text(account, CurrencyFormat::fromDataStore(&store));
    QCOMPARE(status.startsWith(QStringLiteral("Storniert")), c.cancelled);
    QCOMPARE(status == QStringLiteral("Offen"), c.state == State::Open);

    // The booking's correspondence list shows the same state.
    BookingCorrespondenceListModel letters;
    letters.setDataStore(&store);
    letters.setBooking(house.bookingId);
    int letterRow = -1;
    for (int row = 0; row < letters.rowCount(); ++row) {
        if (letters.invoiceIdAt(row) == id)
            letterRow = row;
    }
    QVERIFY(letterRow >= 0);
    QStringList cells;
    for (int column = 0; column < letters.columnCount(); ++column)
        cells << textOfRow(letters, letterRow, column);
    QVERIFY2(cells.contains(status), qPrintable(cells.join(QLatin1Char('|'))));

    // The open-invoices list: listed only while something is open, with
    // the account's open amount and status.
    OpenInvoiceListModel list;
    list.setDataStore(&store);
    const int listRow = list.rowOfId(id);
    QCOMPARE(listRow >= 0, owed);
    if (owed) {
        QCOMPARE(textOfRow(list, listRow, OpenInvoiceListModel::Open),
                 CurrencyFormat::fromDataStore(&store).format(account.openAmount()));
        QCOMPARE(textOfRow(list, listRow, OpenInvoiceListModel::State), status);
    }

    // The reminder run: an overdue invoice is dunned for what is open.
    PaymentReminderService reminders(&store);
    const QList<ReminderCandidate> overdue = reminders.overdueInvoices();
    const auto dunned = std::find_if(overdue.cbegin(), overdue.cend(),
                                     [id](const ReminderCandidate &r) { return r.invoiceId == id; });
    QCOMPARE(dunned != overdue.cend(), owed);
    if (owed)
        QCOMPARE(dunned->openAmount, account.openAmount());

    // The invoice's page carries the QR-bill only while something is open.
    const QString page = InvoiceDocumentHtml::generate(InvoiceDocumentHtml::load(&store, id));
    QVERIFY(!page.isEmpty());
    QCOMPARE(page.contains(QStringLiteral("qr-bill-slip")), owed);

    // A card payment is asked for exactly what is open, or refused.
    const std::optional<InvoiceCharge> charge = InvoiceCharge::of(store, id, QString());
    QVERIFY(charge.has_value());
    QCOMPARE(charge->error.isEmpty(), owed);
    if (owed) {
        QCOMPARE(charge->openCents, c.open);
        QCOMPARE(charge->currency, QString::fromLatin1(c.currency));
    }

    // The REST status word.
    const QString word = ResourceJson::invoiceStatus(account, today);
    QCOMPARE(word == QLatin1String("cancelled"), c.cancelled);
    QCOMPARE(word == QLatin1String("paid"), c.state == State::Paid);

    // The global search.
    GlobalSearchIndex search;
    search.build(store, QDateTime::currentDateTime());
    const int hit = search.kindEnd(GlobalSearchIndex::InvoiceHit) - 1;
    QCOMPARE(search.id(hit), id);
    const QString shown = search.entry(hit).state;
    QCOMPARE(shown == QStringLiteral("Storniert"), c.cancelled);
    QCOMPARE(shown == QStringLiteral("Bezahlt"), c.state == State::Paid);

    // A payment on it: refused in one set of words on a cancelled invoice.
    const InvoiceAccount::Refusal refusal = store.invoicing().recordInvoicePayment(id, 1000, today);
    QCOMPARE(refusal, c.cancelled ? InvoiceAccount::Refusal::Cancelled : InvoiceAccount::Refusal::None);
}

QUELMONT_TEST_MAIN(TestInvoiceAccountPaths)
#include "TestInvoiceAccountPaths.moc"
