/*
 * Checks which change notices make the two per-invoice list models reload. Each data row gives a
 * change kind, its ids and the expected touch scope. The test body then builds a fresh model of
 * the chosen type, fixed to invoice 7, and compares what it answers.
 */
#include "receivables_ui/invoicepaymentlistmodel.h"
#include "receivables_ui/paymentplanlistmodel.h"
#include "support/testmain.h"

#include <QTest>

namespace {

constexpr int ShownInvoice = 7;

// A list of one invoice's parts, asked what a change means to it.
template<typename Model>
class RuleProbe : public Model
{
public:
    // The this-> is required: the base depends on the template parameter, so a bare setInvoice
    // would not be looked up in it.
    RuleProbe() { this->setInvoice(ShownInvoice); }

    // Hands the scope out as int so that it compares directly with the "scope" column.
    int scopeOf(ModelChange::Kind kind, const QList<int> &ids) const
    {
        ModelChange change;
        change.kind = kind;
        change.ids = ids;
        return int(this->touchedBy(change).scope);
    }
};

} // namespace

// Which changes the payment and instalment lists of one invoice follow.
class TestInvoiceRowsModels : public QObject
{
    Q_OBJECT

private slots:
    void followsItsInvoice_data();
    void followsItsInvoice();
};

void TestInvoiceRowsModels::followsItsInvoice_data()
{
    QTest::addColumn<bool>("plan");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("scope");
    using Touch = RecordTableModel::Touch;
    const int invoice = ModelChange::Invoice;
    const int method = ModelChange::PaymentMethod;
    const int plan = ModelChange::PaymentPlan;
    QTest::newRow("payments, this invoice") << false << invoice << QList<int>{ShownInvoice} << int(Touch::Everything);
    // An empty id list means every invoice, so it has to reach invoice 7 as well; a list holding
    // just 8 does not.
    QTest::newRow("payments, every invoice") << false << invoice << QList<int>{} << int(Touch::Everything);
    QTest::newRow("payments, other invoice") << false << invoice << QList<int>{8} << int(Touch::Nothing);
    // Here 3 is a payment method's id, not an invoice's, so the kind alone decides and the whole
    // list is touched.
    QTest::newRow("payments, payment method") << false << method << QList<int>{3} << int(Touch::Everything);
    QTest::newRow("payments, plan") << false << plan << QList<int>{} << int(Touch::Nothing);
    QTest::newRow("plan, this invoice") << true << invoice << QList<int>{ShownInvoice} << int(Touch::Everything);
    QTest::newRow("plan, other invoice") << true << invoice << QList<int>{8} << int(Touch::Nothing);
    QTest::newRow("plan, plan") << true << plan << QList<int>{2} << int(Touch::Everything);
    QTest::newRow("plan, payment method") << true << method << QList<int>{} << int(Touch::Nothing);
}

void TestInvoiceRowsModels::followsItsInvoice()
{
    QFETCH(bool, plan);
    QFETCH(int, kind);
    QFETCH(QList<int>, ids);
    QFETCH(int, scope);
    const auto change = ModelChange::Kind(kind);
    if (plan)
        QCOMPARE(RuleProbe<PaymentPlanListModel>().scopeOf(change, ids), scope);
    else
        QCOMPARE(RuleProbe<InvoicePaymentListModel>().scopeOf(change, ids), scope);
}

QUELMONT_TEST_GUILESS_MAIN(TestInvoiceRowsModels)
#include "TestInvoiceRowsModels.moc"
