/*
 * Holds the cent rules of InvoiceVat against hand-worked figures: how a down payment is split over
 * VAT rates, how much VAT a gross amount contains, what a final invoice shows per rate and which
 * deduction lines it takes. The table in examples() feeds both the data-driven test of the C++
 * rules and a Python script that works the same figures out independently. Money is held in whole
 * cents and rates are percentages, so the sums compare exactly.
 */
#include "model/invoicevat.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The money rules of down payments and VAT, as a table of examples worked
// out by hand; python3's decimal module checks every hand figure.
class TestInvoiceVat : public QObject
{
    Q_OBJECT

private slots:
    void downPaymentLines_data();
    void downPaymentLines();
    void finalInvoiceByRate();
    void deductionsOncePerDownPayment();
    void handFiguresAgreeWithDecimal();
};

namespace {

// One gross amount in cents with its VAT rate in percent. Negative cents stand for a deduction, as
// in finalInvoiceByRate.
struct Line {
    qint64 cents;
    double rate;
};

// The cents are written to total_amount after construction, so the integer figure arrives exactly
// and is not derived from a price held as a double.
QList<InvoicePosition> lines(const QList<Line> &list)
{
    QList<InvoicePosition> result;
    for (const Line &l : list) {
        InvoicePosition position(QStringLiteral("Posten"), 0.0, l.rate, 1.0);
        position.total_amount = l.cents;
        result.append(position);
    }
    return result;
}

// Every hand-worked example, the same inputs for the C++ rules and for
// python's decimal: [basis lines], percent, [expected lines], [expected VAT].
struct Example {
    const char *name;
    QList<Line> basis;
    double percent;
    // One line per rate, lowest rate first, whatever the order of the basis. The entry at the same
    // index in vat belongs to it, so both lists must have the same length.
    QList<Line> expected;
    QList<qint64> vat;
};

const QList<Example> &examples()
{
    static const QList<Example> table{
        // 30 % of 480,00 € lodging (7 %) and 112,00 € breakfast (19 %):
        // 144,00 € and 33,60 € = 177,60 €; VAT 144 * 7/107 = 9,4206 -> 9,42
        // and 33,60 * 19/119 = 5,3647 -> 5,36.
        {"lodging and breakfast", {{48000, 7.0}, {11200, 19.0}}, 30.0, {{14400, 7.0}, {3360, 19.0}}, {942, 536}},
        // 30 % of 100,01 € each: 30,003 -> 30,00 at 7 %; the whole 60,006 ->
        // 60,01, so 19 % takes the rest 30,01. VAT 1,9626 -> 1,96 and
        // 4,7914 -> 4,79.
        {"rounding rest on the last rate", {{10001, 7.0}, {10001, 19.0}}, 30.0, {{3000, 7.0}, {3001, 19.0}}, {196, 479}},
        // 30 % of 0,05 € = 0,015 -> 0,02 (halves away from zero); VAT
        // 0,02 * 19/119 = 0,0032 -> 0,00.
        {"half a cent up", {{5, 19.0}}, 30.0, {{2, 19.0}}, {0}},
        // Lines of one rate meet: 30 % of 50,00 + 25,50 € = 22,65 €; VAT
        // 22,65 * 7/107 = 1,4818 -> 1,48. Tax-free 10,00 € -> 3,00 €.
        {"equal rates meet, tax free", {{5000, 7.0}, {1000, 0.0}, {2550, 7.0}}, 30.0, {{300, 0.0}, {2265, 7.0}}, {0, 148}},
    };
    return table;
}

} // namespace

// Qt Test runs this first and then calls downPaymentLines once per row. A row carries just the
// index into examples(), so the nested lists need no test columns of their own.
void TestInvoiceVat::downPaymentLines_data()
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < examples().size(); ++i)
        QTest::newRow(examples().at(i).name) << int(i);
}

void TestInvoiceVat::downPaymentLines()
{
    QFETCH(int, index);
    const Example &example = examples().at(index);
    const QList<InvoicePosition> made =
        InvoiceVat::downPaymentLines(lines(example.basis), example.percent, QStringLiteral("Anzahlung (30 %)"));
    // A failed QCOMPARE leaves the test function, so this check keeps the loop below from reading
    // expected and vat past their ends.
    QCOMPARE(made.size(), example.expected.size());
    qint64 sum = 0;
    qint64 whole = 0;
    for (const Line &l : example.basis)
        whole += l.cents;
    for (qsizetype i = 0; i < made.size(); ++i) {
        QCOMPARE(made.at(i).label, QStringLiteral("Anzahlung (30 %)"));
        QCOMPARE(made.at(i).vat_rate, example.expected.at(i).rate);
        QCOMPARE(made.at(i).total_amount, example.expected.at(i).cents);
        QCOMPARE(InvoiceVat::vatOfGross(made.at(i).total_amount, made.at(i).vat_rate), example.vat.at(i));
        sum += made.at(i).total_amount;
    }
    // In the second example the whole is 20002 cents and 30 % of it is 6000.6, so 6001. Rounding
    // both shares on their own would give 3000 + 3000 and lose a cent; the last rate takes 3001
    // instead.
    QCOMPARE(sum, InvoiceVat::percentOf(whole, example.percent)); // the lines add up to the down payment
}

void TestInvoiceVat::finalInvoiceByRate()
{
    // The final invoice of the first example: 480,00 + 112,00 less the
    // down payment's 144,00 and 33,60. 7 %: 336,00 gross, VAT 31,40 - 9,42
    // = 21,98, net 314,02; 19 %: 78,40 gross, VAT 17,88 - 5,36 = 12,52,
    // net 65,88.
    const QList<InvoiceVat::RateShare> shares =
        InvoiceVat::byRate(lines({{48000, 7.0}, {11200, 19.0}, {-14400, 7.0}, {-3360, 19.0}}));
    QCOMPARE(shares.size(), 2);
    QCOMPARE(shares.at(0).rate, 7.0);
    QCOMPARE(shares.at(0).grossCents, qint64(33600));
    QCOMPARE(shares.at(0).vatCents, qint64(2198));
    // Net is gross less the rounded VAT, 33600 - 2198, so net and VAT add up to the gross without
    // a rounding of their own.
    QCOMPARE(shares.at(0).netCents(), qint64(31402));
    QCOMPARE(shares.at(1).rate, 19.0);
    QCOMPARE(shares.at(1).grossCents, qint64(7840));
    QCOMPARE(shares.at(1).vatCents, qint64(1252));
    QCOMPARE(shares.at(1).netCents(), qint64(6588));
    // A deduction takes back exactly its down payment's VAT, sign and all.
    QCOMPARE(InvoiceVat::vatOfGross(-3360, 19.0), -InvoiceVat::vatOfGross(3360, 19.0));
}

void TestInvoiceVat::deductionsOncePerDownPayment()
{
    Invoice first;
    first.invoice_number = QStringLiteral("3/2026");
    first.is_down_payment = true;
    first.positions = lines({{14400, 7.0}, {3360, 19.0}});
    Invoice second = first;
    second.invoice_number = QStringLiteral("4/2026");
    second.positions = lines({{5000, 7.0}});
    // The copy keeps the down payment flag and the 7 % line, so the cancellation date alone sets
    // it apart. Three deductions remain below: two for the first invoice, one for the second.
    Invoice cancelled = second;
    cancelled.invoice_number = QStringLiteral("5/2026");
    cancelled.storno_date = QDateTime(QDate(2026, 1, 2), QTime(0, 0));

    const QList<InvoicePosition> deductions = InvoiceVat::deductionLines({first, second, cancelled});
    QCOMPARE(deductions.size(), 3);
    QCOMPARE(deductions.at(0).total_amount, qint64(-14400));
    QCOMPARE(deductions.at(0).vat_rate, 7.0);
    QCOMPARE(deductions.at(0).label, QStringLiteral("Abzüglich Anzahlung 3/2026 (7 % MwSt.)"));
    QCOMPARE(deductions.at(1).total_amount, qint64(-3360));
    QCOMPARE(deductions.at(2).label, QStringLiteral("Abzüglich Anzahlung 4/2026 (7 % MwSt.)"));

    // A final invoice that took the first back leaves only the second.
    Invoice final;
    final.invoice_number = QStringLiteral("6/2026");
    // The first two deductions are the two rates of 3/2026, so 4/2026 is still to be taken back.
    final.positions = lines({{59200, 7.0}}) + deductions.mid(0, 2);
    const QList<InvoicePosition> rest = InvoiceVat::deductionLines({first, second, final});
    QCOMPARE(rest.size(), 1);
    QCOMPARE(rest.at(0).total_amount, qint64(-5000));
}

void TestInvoiceVat::handFiguresAgreeWithDecimal()
{
    // The hand figures of the table, worked out again with decimal
    // arithmetic: ROUND_HALF_UP rounds halves away from zero.
    QJsonArray cases;
    for (const Example &example : examples()) {
        QJsonArray basis;
        // Cents travel as strings, which Decimal reads exactly; rates stay JSON numbers and go
        // through str() in the script.
        for (const Line &l : example.basis)
            basis.append(QJsonArray{QString::number(l.cents), l.rate});
        QJsonArray expected;
        for (qsizetype i = 0; i < example.expected.size(); ++i)
            expected.append(QJsonArray{QString::number(example.expected.at(i).cents), example.expected.at(i).rate,
                                       QString::number(example.vat.at(i))});
        cases.append(QJsonObject{{"basis", basis}, {"percent", example.percent}, {"expected", expected}});
    }
    // The final invoice of the first example, per rate: gross, VAT.
    cases.append(QJsonObject{{"final", QJsonArray{QJsonArray{"48000", 7.0}, QJsonArray{"11200", 19.0},
                                                 QJsonArray{"-14400", 7.0}, QJsonArray{"-3360", 19.0}}},
                             {"expected", QJsonArray{QJsonArray{"33600", 7.0, "2198"}, QJsonArray{"7840", 19.0, "1252"}}}});
    // For a down payment the script rounds the share of each rate but the last, which gets the
    // rounded total less the others: 60.01 - 30.00 = 30.01 in the second example. For a final
    // invoice it takes the VAT of the summed positive lines and adds the negative VAT of each
    // deduction, rounded singly. It prints ok, or the cases that differ together with its own
    // figures.
    const QString script = QStringLiteral(R"(
import json, sys
from decimal import Decimal as D, ROUND_HALF_UP
cent = D('0.01')
def r(x): return x.quantize(cent, rounding=ROUND_HALF_UP)
def vat(g, rate):
    rate = D(str(rate))
    return r(g * rate / (100 + rate)) if rate > 0 else D(0)
bad = []
for case in json.loads(sys.argv[1]):
    got = []
    if 'final' in case:
        rates = sorted(set(rate for _, rate in case['final']))
        for rate in rates:
            ls = [D(c) / 100 for c, x in case['final'] if x == rate]
            got.append((sum(ls), rate, vat(sum(l for l in ls if l >= 0), rate) + sum(vat(l, rate) for l in ls if l < 0)))
    else:
        p = D(str(case['percent'])) / 100
        rates = sorted(set(rate for _, rate in case['basis']))
        gross = [sum(D(c) / 100 for c, x in case['basis'] if x == rate) for rate in rates]
        due = r(sum(gross) * p)
        shares = [r(g * p) for g in gross[:-1]]
        shares.append(due - sum(shares))
        got = [(s, rate, vat(s, rate)) for s, rate in zip(shares, rates)]
    want = [(D(c) / 100, rate, D(v) / 100) for c, rate, v in case['expected']]
    if got != want:
        bad.append((case, got))
print('ok' if not bad else bad)
)");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // A missing interpreter fails the test instead of skipping it.
    QVERIFY2(!python.isEmpty(), "python3 is not installed");
    QProcess process;
    // The arguments go to the process without a shell, so neither script nor JSON needs quoting.
    // With -c, the JSON is sys.argv[1].
    process.start(python, {QStringLiteral("-c"), script,
                           QString::fromUtf8(QJsonDocument(cases).toJson(QJsonDocument::Compact))});
    QVERIFY(process.waitForFinished(30000));
    // Error output is appended so that a Python traceback shows up in the failed comparison;
    // trimming removes the newline of print.
    const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    QCOMPARE(out, QStringLiteral("ok"));
}

QUELMONT_TEST_GUILESS_MAIN(TestInvoiceVat)
#include "TestInvoiceVat.moc"
