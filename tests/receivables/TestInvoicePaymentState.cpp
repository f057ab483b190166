/*
 * Pins down how total, paid amount and paid flag together decide the state of an invoice, and how
 * that state appears as text, colour and a yes/no answer. A data table feeds the same invoice to
 * all three, so they cannot drift apart unnoticed. Further tests cover the date shown for paid
 * invoices, the money format, the outstanding amount and which document type names count as
 * invoices. Except for the paid flag and the dates, the judgement rests on integer cents.
 */
#include "receivables/invoicepaymentstate.h"
#include "documents/currencyformat.h"
#include "model/documents.h"
#include "support/testmain.h"

#include <QLocale>
#include <QTest>

// The one paid / partly paid / open rule, in whole cents.
class TestInvoicePaymentState : public QObject
{
    Q_OBJECT

private slots:
    void judgesInCents_data();
    void judgesInCents();
    void paidTextFallsBackToIssueDateThenToday();
    void partlyPaidTextIgnoresTheLocale();
    void outstandingNeverNegative();
    void invoiceTypeNames_data();
    void invoiceTypeNames();
};

namespace {
// The paid date is set even for open invoices, so a row expecting "Offen" also shows that a date
// alone does not make an invoice paid.
Invoice invoiceOf(qint64 total, qint64 paid, bool flag = false)
{
    Invoice invoice;
    invoice.total_amount = total;
    invoice.paid_amount = paid;
    invoice.is_paid = flag;
    invoice.paid_date = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    return invoice;
}
} // namespace

void TestInvoicePaymentState::judgesInCents_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    const QColor green(129, 199, 132), amber(255, 193, 7), red(244, 67, 54);
    const QString paidText = QStringLiteral("Bezahlt am: 05.03.2025");
    // One cent of tolerance: with a total of 10000, a payment of 9999 reaches 10000 - 1 and counts
    // as full, while 9998 in the next row does not.
    QTest::newRow("one cent short is paid") << qint64(10000) << qint64(9999) << false << paidText << green;
    QTest::newRow("two cents short is partly paid")
        << qint64(10000) << qint64(9998) << false << QStringLiteral("Teilweise bezahlt (99,98 €)") << amber;
    // The same cent applies at the lower end: 1 paid counts as nothing, and 2 is the first amount
    // that makes the invoice partly paid.
    QTest::newRow("one cent paid is open") << qint64(10000) << qint64(1) << false << QStringLiteral("Offen") << red;
    QTest::newRow("two cents paid is partly paid")
        << qint64(10000) << qint64(2) << false << QStringLiteral("Teilweise bezahlt (0,02 €)") << amber;
    // Both tolerances meet here: 1 is within a cent of the total 2 and also within a cent of
    // nothing. The paid check has to win.
    QTest::newRow("0.02 with 0.01 paid is paid") << qint64(2) << qint64(1) << false << paidText << green;
    // With a total of 0 the amounts would satisfy the paid check (0 >= 0 - 1), yet the invoice
    // stays open. It takes the flag in the next row to make it paid.
    QTest::newRow("zero total is open") << qint64(0) << qint64(0) << false << QStringLiteral("Offen") << red;
    QTest::newRow("zero total with the flag is paid") << qint64(0) << qint64(0) << true << paidText << green;
    QTest::newRow("overpaid is paid") << qint64(5000) << qint64(6000) << false << paidText << green;
}

void TestInvoicePaymentState::judgesInCents()
{
    QFETCH(qint64, total);
    QFETCH(qint64, paid);
    QFETCH(bool, flag);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const Invoice invoice = invoiceOf(total, paid, flag);
    QCOMPARE(InvoicePaymentState::text(invoice, CurrencyFormat()), text);
    QCOMPARE(InvoicePaymentState::color(invoice), color);
    // The expected answer is read off the colour column: green means paid, amber and red do not.
    QCOMPARE(InvoicePaymentState::isPaid(invoice), color == QColor(129, 199, 132));
}

void TestInvoicePaymentState::paidTextFallsBackToIssueDateThenToday()
{
    // The flag makes this invoice paid although nothing of the 100 cents has come in, so the text
    // needs a date from somewhere.
    Invoice invoice = invoiceOf(100, 0, true);
    invoice.paid_date = QDateTime();
    invoice.issue_date = QDateTime(QDate(2024, 12, 31), QTime(8, 0));
    QCOMPARE(InvoicePaymentState::text(invoice, CurrencyFormat()), QStringLiteral("Bezahlt am: 31.12.2024"));
    invoice.issue_date = QDateTime();
    // With paid and issue date both gone, the day passed in is used. A fixed one keeps the
    // expected text stable.
    QCOMPARE(InvoicePaymentState::text(invoice, CurrencyFormat(), QDate(2026, 1, 2)), QStringLiteral("Bezahlt am: 02.01.2026"));
}

void TestInvoicePaymentState::partlyPaidTextIgnoresTheLocale()
{
    // A default-constructed QLocale holds the current default, kept here to be put back later.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = InvoicePaymentState::text(invoiceOf(500000, 123450), CurrencyFormat());
    // The amount is in the money text handed in: the house's currency.
    const QString francs = InvoicePaymentState::text(invoiceOf(500000, 123450),
                                                     CurrencyFormat(QVariantMap{{"currency", "CHF"}}));
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the German default in place for the tests that follow.
    QLocale::setDefault(before);
    QCOMPARE(text, QStringLiteral("Teilweise bezahlt (1.234,50 €)"));
    QCOMPARE(francs, QStringLiteral("Teilweise bezahlt (1.234,50 Fr.)"));
}

void TestInvoicePaymentState::outstandingNeverNegative()
{
    // 5000 - 6000 would be -1000; an overpayment is reported as nothing outstanding.
    QCOMPARE(InvoicePaymentState::outstandingCents(invoiceOf(5000, 6000)), qint64(0));
    QCOMPARE(InvoicePaymentState::outstandingCents(invoiceOf(5000, 1234)), qint64(3766));
    QCOMPARE(InvoicePaymentState::outstandingAmount(invoiceOf(5000, 1234)), 37.66);
}

void TestInvoicePaymentState::invoiceTypeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("invoice");
    QTest::newRow("Rechnung") << QStringLiteral("Rechnung") << true;
    QTest::newRow("Anzahlungsrechnung") << QStringLiteral("Anzahlungsrechnung") << true;
    QTest::newRow("Korrekturrechnung") << QStringLiteral("Korrekturrechnung") << true;
    // Names must match exactly: neither letter case nor surrounding blanks are forgiven.
    QTest::newRow("lower case") << QStringLiteral("rechnung") << false;
    QTest::newRow("leading blank") << QStringLiteral(" Rechnung") << false;
    QTest::newRow("offer") << QStringLiteral("Angebot") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestInvoicePaymentState::invoiceTypeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, invoice);
    QCOMPARE(InvoicePaymentState::isInvoiceTypeName(name), invoice);
}

QUELMONT_TEST_GUILESS_MAIN(TestInvoicePaymentState)
#include "TestInvoicePaymentState.moc"
