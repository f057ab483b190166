// The upkeep of the documents run off the window's thread: what it finds on
// the snapshot reaches the model it was started on, and a model gone
// meanwhile is left alone.

#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "session/documentupkeeprunner.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestDocumentUpkeepRunner : public QObject
{
    Q_OBJECT

private slots:
    void appliesToTheModelItStartedOn();
};

void TestDocumentUpkeepRunner::appliesToTheModelItStartedOn()
{
    // Paid in full by its entries, but not marked so.
    const auto withUnpaidInvoice = [] {
        auto model = std::make_shared<DataStore>();
        ModelData seed;
        Invoice invoice;
        invoice.id = 7;
        invoice.invoice_number = QStringLiteral("R1/2025");
        invoice.setTotalAmount(80);
        invoice.payments << InvoicePayment();
        invoice.payments.first().setAmount(80);
        invoice.payments.first().payment_date = QDateTime(QDate(2025, 7, 2), QTime(0, 0));
        seed.invoices << invoice;
        model->replaceContent(std::move(seed));
        return model;
    };

    DocumentUpkeepRunner runner;
    QSignalSpy finished(&runner, &DocumentUpkeepRunner::finished);
    std::shared_ptr<DataStore> model = withUnpaidInvoice();
    runner.start(model);
    QVERIFY(!model->invoicing().invoiceById(7)->is_paid); // not before the event loop turns
    QVERIFY(finished.wait(5000));
    QVERIFY(model->invoicing().invoiceById(7)->is_paid);
    QCOMPARE(model->invoicing().invoiceById(7)->paidAmount(), 80.0);

    // Dropped while the pool thread looks: nothing to apply to, still done.
    runner.start(withUnpaidInvoice());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 2);
}

QUELMONT_TEST_GUILESS_MAIN(TestDocumentUpkeepRunner)
#include "TestDocumentUpkeepRunner.moc"
