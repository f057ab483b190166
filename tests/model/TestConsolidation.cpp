/*
 * Checks that the document upkeep files invoices, offers and confirmations of a grouped stay under
 * the group's main booking and folds copies of one document into one. Numbered documents of one
 * kind count as copies when they share number and booking after the move; the first record keeps
 * its id and takes in what the later one brings. The work runs either at once through
 * consolidateGroupDocuments() or in two steps, findDocumentUpkeep() on a snapshot and
 * applyDocumentUpkeep() on the store. Both ways must leave the same documents and send the same
 * change signals.
 */
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/documentrecords.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <functional>

// Documents of a grouped stay move to the group's main booking, and copies
// of one document become one.
class TestConsolidation : public QObject
{
    Q_OBJECT

private:
    // Bookings 10, 11 and 12 in group 5, which no booking carries as its id:
    // booking 10 is the main booking. Booking 30 is in no group.
    static void addGroup(DataStore &store)
    {
        // The ids are given and not drawn from the store, so the tests can name the bookings by
        // plain numbers.
        for (int id : {10, 11, 12, 30}) {
            Booking b = Fixtures::stay(0, Fixtures::arrivalOn(QDate(2025, 7, 1)),
                                       QDateTime(QDate(2025, 7, 3), QTime(10, 0)));
            b.id = id;
            b.group_id = id == 30 ? 0 : 5;
            store.bookingService().addBooking(b);
        }
    }
    // The total does not follow from the lines, which are 10,00 € each. Total and line count are
    // set apart, so a test can tell from both what a merge took over.
    static Invoice invoice(int bookingId, const QString &number, double total, int lines)
    {
        Invoice i;
        i.booking_id = bookingId;
        i.invoice_number = number;
        i.setTotalAmount(total);
        for (int n = 0; n < lines; ++n)
            i.positions << InvoicePosition(QStringLiteral("Zeile %1").arg(n), 10, 7, 1);
        return i;
    }

private slots:
    // Runs once before the other slots and points QStandardPaths at its test folders instead of
    // the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void invoicesMoveToTheMainBookingAndMerge();
    void unnumberedInvoicesStayApart();
    void offersAndConfirmations();
    void runningTwiceEqualsOnce();
    void tellsOnlyWhatMoved();
    void upkeepOnASnapshotDoesTheSame_data();
    void upkeepOnASnapshotDoesTheSame();
    void upkeepFollowsTheListAfterTheSnapshot();
};

void TestConsolidation::invoicesMoveToTheMainBookingAndMerge()
{
    DataStore store;
    addGroup(store);
    // The first copy already sits on the main booking and keeps its id. The second, from booking
    // 12, brings the higher total, three lines, a payment entry, the key and the notes.
    Invoice kept = invoice(10, "R1/2025", 100, 1);
    kept.notes = "";
    const int keptId = store.invoicing().addInvoice(kept);
    Invoice later = invoice(12, "R1/2025", 150, 3);
    later.setPaidAmount(50);
    later.payments << InvoicePayment();
    later.payments.first().setAmount(50);
    later.payments.first().payment_date = QDateTime(QDate(2025, 7, 4), QTime(0, 0));
    later.zq_key = "ZQ-9";
    later.notes = "aus der Gruppe";
    store.invoicing().addInvoice(later);
    Invoice down = invoice(11, "R1/2025", 30, 1); // other kind: never merged
    down.is_down_payment = true;
    store.invoicing().addInvoice(down);
    store.invoicing().addInvoice(invoice(30, "R1/2025", 70, 1)); // other booking
    store.invoicing().addInvoice(invoice(0, "R2/2025", 20, 1));  // no booking: stays 0

    store.invoicing().consolidateGroupDocuments();

    const RecordList<Invoice> all = store.invoices();
    // Five invoices went in and one was folded away. The rest keep their order: merged, down
    // payment, booking 30, no booking.
    QCOMPARE(all.size(), 4);
    const Invoice &merged = all.at(0);
    QCOMPARE(merged.id, keptId);
    QCOMPARE(merged.booking_id, 10);
    QCOMPARE(merged.totalAmount(), 150.0);
    QCOMPARE(merged.positions.size(), 3);
    QCOMPARE(merged.payments.size(), 1);
    QCOMPARE(merged.paidAmount(), 50.0); // recomputed from the entries
    // 50 of 150 are paid, so the invoice stays open.
    QVERIFY(!merged.is_paid);
    QCOMPARE(merged.zq_key, QStringLiteral("ZQ-9"));
    QCOMPARE(merged.notes, QStringLiteral("aus der Gruppe"));
    QVERIFY(all.at(1).is_down_payment);
    QCOMPARE(all.at(1).booking_id, 10);
    QCOMPARE(all.at(2).booking_id, 30);
    QCOMPARE(all.at(3).booking_id, 0);
}

void TestConsolidation::unnumberedInvoicesStayApart()
{
    // The last two agree in total and lines, yet without a number nothing marks them as copies, so
    // both are kept.
    DataStore store;
    addGroup(store);
    const int a = store.invoicing().addInvoice(invoice(11, QString(), 40, 1));
    const int b = store.invoicing().addInvoice(invoice(12, QString(), 60, 2));
    const int c = store.invoicing().addInvoice(invoice(10, QString(), 60, 2));

    store.invoicing().consolidateGroupDocuments();

    const RecordList<Invoice> all = store.invoices();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).id, a);
    QCOMPARE(all.at(0).totalAmount(), 40.0);
    QCOMPARE(all.at(1).id, b);
    QCOMPARE(all.at(2).id, c);
    for (const Invoice &i : all)
        QCOMPARE(i.booking_id, 10);
    // Asking for member 11 finds the documents filed under main booking 10.
    QCOMPARE(store.invoicing().invoicesForBooking(11).size(), 3);
}

void TestConsolidation::offersAndConfirmations()
{
    DataStore store;
    // Copies of one confirmation as an older file holds them: adding one
    // now would give the copy a number of its own.
    {
        // Seeded before addGroup(), since replaceContent() swaps the whole content and would take
        // the bookings with it.
        ModelData seed;
        Confirmation orphan;
        orphan.id = 9001;
        orphan.booking_id = 99; // its booking is gone
        orphan.confirmation_number = "BE-1";
        orphan.notes = "erste";
        seed.confirmations << orphan;
        orphan.id = 9002;
        orphan.notes = "zweite";
        // Only the second copy has a position, and its notes differ, so the result shows what
        // comes from which: the first keeps its own notes and gains the position.
        orphan.positions << ConfirmationPosition();
        seed.confirmations << orphan;
        // Same number and content as the second copy, but filed under booking 98, so it must not
        // be folded into the one of 99.
        Confirmation elsewhere = orphan;
        elsewhere.id = 9003;
        elsewhere.booking_id = 98;
        seed.confirmations << elsewhere;
        store.replaceContent(std::move(seed));
    }
    addGroup(store);
    // Two offers without a number stay two, while AN-4 is folded: the copies from bookings 12 and
    // 10 leave one offer that is accepted and totals 90,00 €.
    Offer blank;
    blank.booking_id = 11;
    store.documents().addOffer(blank);
    store.documents().addOffer(blank);
    Offer numbered;
    numbered.booking_id = 12;
    numbered.offer_number = "AN-4";
    numbered.setTotalAmount(80);
    store.documents().addOffer(numbered);
    numbered.booking_id = 10;
    numbered.is_accepted = true;
    numbered.setTotalAmount(90);
    store.documents().addOffer(numbered);

    store.invoicing().consolidateGroupDocuments();

    QList<Offer> offers;
    for (const Offer &o : store.invoicing().offersForBooking(10))
        offers << o;
    QCOMPARE(offers.size(), 3);
    QCOMPARE(offers.at(0).booking_id, 10);
    QCOMPARE(offers.at(1).booking_id, 10);
    QCOMPARE(offers.at(2).offer_number, QStringLiteral("AN-4"));
    QVERIFY(offers.at(2).is_accepted);
    QCOMPARE(offers.at(2).totalAmount(), 90.0);

    const QList<Confirmation> orphans = store.invoicing().confirmationsForBooking(99);
    QCOMPARE(orphans.size(), 1);
    QCOMPARE(orphans.first().booking_id, 99);
    QCOMPARE(orphans.first().notes, QStringLiteral("erste"));
    QCOMPARE(orphans.first().positions.size(), 1);
    QCOMPARE(store.invoicing().confirmationsForBooking(98).size(), 1);
}

void TestConsolidation::runningTwiceEqualsOnce()
{
    DataStore store;
    addGroup(store);
    // After one run four invoices remain: R1/2025 folded into one, the two without a number, and
    // R3/2025. Both confirmations stay, as each got a number of its own when it was added.
    store.invoicing().addInvoice(invoice(12, "R1/2025", 100, 1));
    store.invoicing().addInvoice(invoice(11, "R1/2025", 120, 2));
    store.invoicing().addInvoice(invoice(11, QString(), 10, 1));
    store.invoicing().addInvoice(invoice(12, QString(), 10, 1));
    // Marked paid without any payment entry; the second run must leave it as the first one did.
    Invoice paid = invoice(30, "R3/2025", 50, 1);
    paid.is_paid = true;
    store.invoicing().addInvoice(paid);
    Offer o;
    o.booking_id = 12;
    o.offer_number = "AN-1";
    store.documents().addOffer(o);
    o.booking_id = 11;
    store.documents().addOffer(o);
    Confirmation c;
    c.booking_id = 11;
    store.documents().addConfirmation(c);
    store.documents().addConfirmation(c);

    store.invoicing().consolidateGroupDocuments();
    const RecordList<Invoice> invoicesOnce = store.invoices();
    const QList<Offer> offersOnce = store.invoicing().offersForBooking(30) + store.invoicing().offersForBooking(10);
    const QList<Confirmation> confirmationsOnce = store.invoicing().confirmationsForBooking(10);
    QCOMPARE(invoicesOnce.size(), 4);
    QCOMPARE(offersOnce.size(), 1);
    QCOMPARE(confirmationsOnce.size(), 2);

    store.invoicing().consolidateGroupDocuments();
    // The lists are compared record by record, so a second run that altered a field or the order
    // would show, not just a changed size.
    QCOMPARE(store.invoices(), invoicesOnce);
    QCOMPARE(store.invoicing().offersForBooking(30) + store.invoicing().offersForBooking(10), offersOnce);
    QCOMPARE(store.invoicing().confirmationsForBooking(10), confirmationsOnce);
}

// A start with every document in place tells nothing; a fold tells the
// documents it moved, merged and removed, not a change of everything.
void TestConsolidation::tellsOnlyWhatMoved()
{
    DataStore store;
    addGroup(store);
    const int kept = store.invoicing().addInvoice(invoice(10, "R1/2025", 100, 1));
    const int other = store.invoicing().addInvoice(invoice(30, "R2/2025", 50, 1));
    Offer offer;
    offer.booking_id = 10;
    offer.offer_number = "AN-1";
    store.documents().addOffer(offer);

    QList<ModelChange> heard;
    connect(&store, &DataStore::changed, this, [&heard](const ModelChange &change) { heard << change; });
    store.invoicing().consolidateGroupDocuments();
    QCOMPARE(heard.size(), 0);

    const int later = store.invoicing().addInvoice(invoice(12, "R1/2025", 150, 2));
    // addInvoice() reports a change of its own; only what the consolidation tells is to be looked
    // at.
    heard.clear();
    store.invoicing().consolidateGroupDocuments();
    QCOMPARE(store.invoices().size(), 2);
    QSet<int> changed, removed;
    for (const ModelChange &change : std::as_const(heard)) {
        QCOMPARE(change.kind, ModelChange::Invoice);
        for (const int id : change.ids)
            (change.action == ModelChange::Removed ? removed : changed).insert(id);
    }
    // The copy from booking 12 is dropped and the one on booking 10 rewritten; the invoice of
    // booking 30 appears in no report.
    QCOMPARE(removed, QSet<int>{later});
    QVERIFY(changed.contains(kept));
    QVERIFY(!changed.contains(other));
}

// Paid in full by its entries, but not marked so.
static Invoice paidByEntries(int bookingId, const QString &number)
{
    // Only the entry is added. Neither the paid amount nor the paid state is set on the invoice,
    // so the upkeep has to work from the entry.
    Invoice i;
    i.booking_id = bookingId;
    i.invoice_number = number;
    i.setTotalAmount(80);
    i.payments << InvoicePayment();
    i.payments.first().setAmount(80);
    i.payments.first().payment_date = QDateTime(QDate(2025, 7, 2), QTime(0, 0));
    return i;
}

// Found on a snapshot and applied after, the upkeep leaves the documents as
// the consolidation on the model does, and tells the same.
void TestConsolidation::upkeepOnASnapshotDoesTheSame_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<int>("invoicesToSettle");
    QTest::newRow("all in place") << false << false << 0;
    QTest::newRow("paid states only") << false << true << 2;
    // When documents have to be folded, the list of invoices to settle is expected to be empty,
    // even though R1/2025 and R3/2025 are unpaid here too.
    QTest::newRow("documents to fold") << true << true << 0;
}

void TestConsolidation::upkeepOnASnapshotDoesTheSame()
{
    QFETCH(bool, grouped);
    QFETCH(bool, unpaid);
    QFETCH(int, invoicesToSettle);
    // Fills both stores by the same steps, so their ids come out alike and the results can be
    // compared. The three invoices get 501 to 503, the offer 504.
    const auto fill = [&](DataStore &store) {
        ModelData seed;
        int id = 500;
        for (const QString &number : {QStringLiteral("R1/2025"), QStringLiteral("R2/2025"),
                                      QStringLiteral("R3/2025")}) {
            // R2/2025 has no entries in any row, so the row with paid states only finds two
            // invoices to settle, R1/2025 and R3/2025.
            Invoice i = unpaid && number != QStringLiteral("R2/2025") ? paidByEntries(10, number)
                                                                      : invoice(10, number, 40, 1);
            i.id = ++id;
            seed.invoices << i;
        }
        Offer offer;
        offer.id = ++id;
        offer.booking_id = grouped ? 12 : 10;
        offer.offer_number = QStringLiteral("AN-1");
        seed.offers << offer;
        store.replaceContent(std::move(seed));
        addGroup(store);
        // A copy of R1/2025 on booking 11, which has to fold into the one on booking 10.
        if (grouped)
            store.invoicing().addInvoice(invoice(11, "R1/2025", 150, 2));
    };
    const auto heardOf = [this](DataStore &store, const std::function<void()> &work) {
        QList<QPair<int, QList<int>>> heard;
        // The lambda writes into this function's local list, so the connection must be cut before
        // the function returns. Kind and action are packed into one number, which stays distinct
        // while an action is below 10.
        const auto connection = connect(&store, &DataStore::changed, this, [&heard](const ModelChange &change) {
            heard << qMakePair(int(change.kind) * 10 + int(change.action), change.ids);
        });
        work();
        disconnect(connection);
        return heard;
    };
    DataStore onModel, onSnapshot;
    fill(onModel);
    fill(onSnapshot);

    const auto heardOnModel = heardOf(onModel, [&] { onModel.invoicing().consolidateGroupDocuments(); });
    // Works on the snapshot alone; the store's documents change, and its signals are sent, only
    // with applyDocumentUpkeep().
    const DocumentUpkeep upkeep = InvoiceService::findDocumentUpkeep(onSnapshot.snapshot());
    QCOMPARE(upkeep.folds(), grouped);
    QCOMPARE(upkeep.invoiceIds.size(), invoicesToSettle);
    QCOMPARE(upkeep.isEmpty(), !grouped && !unpaid);
    const auto heardOnSnapshot = heardOf(onSnapshot, [&] { onSnapshot.invoicing().applyDocumentUpkeep(upkeep); });

    QCOMPARE(onSnapshot.invoices(), onModel.invoices());
    QCOMPARE(onSnapshot.invoicing().offersForBooking(10), onModel.invoicing().offersForBooking(10));
    QCOMPARE(heardOnSnapshot, heardOnModel);
}

// Invoices taken out between the snapshot and the applying shift the rest;
// the ones found are still the ones settled.
void TestConsolidation::upkeepFollowsTheListAfterTheSnapshot()
{
    DataStore store;
    addGroup(store);
    const int first = store.invoicing().addInvoice(invoice(10, "R1/2025", 40, 1));
    store.invoicing().addInvoice(invoice(10, "R2/2025", 40, 1));
    {
        // Entries that settle it, stored without the paid state.
        ModelData content = store.snapshot();
        Invoice unpaid = paidByEntries(30, "R3/2025");
        unpaid.id = 900;
        content.invoices << unpaid;
        store.replaceContent(std::move(content));
    }
    const DocumentUpkeep upkeep = InvoiceService::findDocumentUpkeep(store.snapshot());
    // Found by id, not by place: invoice 900 is third in the list now and second once the first
    // one is deleted.
    QCOMPARE(upkeep.invoiceIds, QList<int>{900});

    QVERIFY(store.invoicing().deleteInvoice(first));
    store.invoicing().applyDocumentUpkeep(upkeep);
    const Invoice *settled = store.invoicing().invoiceById(900);
    QVERIFY(settled);
    QVERIFY(settled->is_paid);
    QCOMPARE(settled->paidAmount(), 80.0);
}

QUELMONT_TEST_GUILESS_MAIN(TestConsolidation)
#include "TestConsolidation.moc"
