/*
 * Checks the semicolon-separated file that AccountingExport::exportToCsv writes from a DataStore.
 * A test fills the store through the helpers or the model's services, then exported() writes the
 * file and hands back its raw bytes for comparison with the whole expected text, line ends
 * included. Two tests also let python3's csv module read the file from disk, so exported() has to
 * run before python starts. The store is new for each test, while the folder and the file name in
 * it are shared.
 */
#include "receivables/accountingexport.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The bookkeeping file: its lines, its quoting and its failures, and a
// reading by python3's csv module.
class TestAccountingExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptyModelGivesTheHeaderOnly();
    void linesOfInvoicesAndPayments();
    void accountsFromTheSettings();
    void fieldsAreQuotedAndGuarded();
    void replacesAnExistingFile();
    void failures();
    void readByPythonCsv();
    void refundIsANumberOnTheOtherSide();

private:
    QByteArray exported(QString *error = nullptr);
    int addInvoice(const QString &number, qint64 cents, const QDate &issued);
    void addPayment(const QString &method, qint64 cents, const QDate &paid);

    // Owned here and replaced by init(); the exporter gets the bare pointer for the length of a
    // call.
    std::unique_ptr<DataStore> m_store;
    // Lives as long as the test object, so a test may find the file of the one before it and has
    // to write its own before reading.
    QTemporaryDir m_dir;
};

namespace {
// Already ends in CR LF, so an expected file is this constant followed by its records.
const QByteArray kHeader = "Umsatz;Soll/Haben;WKZ;Konto;Gegenkonto;Belegdatum;Belegfeld1;Buchungstext\r\n";
}

// Qt Test calls init() before each test function. The new store drops earlier records and
// settings, so expected texts can start from an empty model.
void TestAccountingExport::init()
{
    m_store = std::make_unique<DataStore>();
    QVERIFY(m_dir.isValid());
}

// Returns the file's bytes, or a short word when the export or the reading fails. Neither word
// starts with the header, so a plain comparison with the expected text also catches a failed
// export.
QByteArray TestAccountingExport::exported(QString *error)
{
    const QString path = m_dir.filePath(QStringLiteral("buchungen.csv"));
    if (!AccountingExport::exportToCsv(m_store.get(), path, error))
        return QByteArray("failed");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("unreadable");
    return file.readAll();
}

// Takes the total in cents: 123450 is written as 1234,50. A null date leaves the issue date unset.
// The returned id is what addInvoicePayment() needs to attach a payment.
int TestAccountingExport::addInvoice(const QString &number, qint64 cents, const QDate &issued)
{
    Invoice invoice;
    invoice.invoice_number = number;
    invoice.total_amount = cents;
    invoice.issue_date = issued.isValid() ? QDateTime(issued, QTime(9, 0)) : QDateTime();
    return m_store->invoicing().addInvoice(invoice);
}

// Stores a payment that belongs to no invoice; its line carries "Zahlung" in the Belegfeld1 column
// and the method in the text column. Cents may be negative for money paid back.
void TestAccountingExport::addPayment(const QString &method, qint64 cents, const QDate &paid)
{
    Payment payment;
    payment.payment_date = QDateTime(paid, QTime(12, 0));
    payment.amount_cents = cents;
    payment.method = method;
    m_store->records().addPayment(payment);
}

void TestAccountingExport::emptyModelGivesTheHeaderOnly()
{
    QCOMPARE(exported(), kHeader);
}

void TestAccountingExport::linesOfInvoicesAndPayments()
{
    PaymentMethod card;
    card.name = QStringLiteral("Karte");
    const int cardId = m_store->reference().addPaymentMethod(card);

    // The invoice total is in cents but addInvoicePayment() takes euros, so 100.0 has to come out
    // as 100,00 and not as 1,00.
    const int paid = addInvoice(QStringLiteral("1001"), 123450, QDate(2025, 3, 5));
    QVERIFY(m_store->invoicing().addInvoicePayment(paid, 100.0, QDate(2025, 3, 20), cardId));
    // No method is given here, so the text column falls back to "Zahlung" where the payment above
    // shows "Karte".
    QVERIFY(m_store->invoicing().addInvoicePayment(paid, 20.0, QDate(2025, 3, 21)));
    addInvoice(QStringLiteral("1002"), 0, QDate(2025, 3, 6));   // nothing to book
    addInvoice(QStringLiteral("1003"), 1, QDate());              // no issue date: today
    Invoice cancelled;
    cancelled.invoice_number = QStringLiteral("1004");
    cancelled.total_amount = 5000;
    cancelled.issue_date = QDateTime(QDate(2025, 4, 1), QTime(9, 0));
    // The cancellation date keeps invoice 1004 out of the expected lines. addInvoice() of this
    // class has no parameter for it, so the record is built by hand.
    cancelled.storno_date = QDateTime(QDate(2025, 4, 2), QTime(9, 0));
    m_store->invoicing().addInvoice(cancelled);

    addPayment(QStringLiteral("Bar"), 5000, QDate(2024, 11, 17));
    addPayment(QStringLiteral("Bar"), 0, QDate(2024, 11, 17));

    // Invoice 1003 has no issue date and is expected under the current day, so this part of the
    // text has to be computed.
    const QString today = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    const QByteArray expected = kHeader
        + "1234,50;H;EUR;8400;1400;05032025;1001;Rechnung 1001\r\n"
          "100,00;S;EUR;1200;1400;20032025;1001;Karte\r\n"
          "20,00;S;EUR;1200;1400;21032025;1001;Zahlung\r\n"
        + "0,01;H;EUR;8400;1400;" + today.toLatin1() + ";1003;Rechnung 1003\r\n"
        + "50,00;S;EUR;1200;1400;17112024;Zahlung;Bar\r\n";
    // The order is part of the check: an invoice is followed by its own payments, and payments
    // without an invoice come last. The zero invoice, the zero payment and the cancelled invoice
    // have no line.
    QCOMPARE(exported(), expected);
}

void TestAccountingExport::accountsFromTheSettings()
{
    addInvoice(QStringLiteral("7"), 1000, QDate(2025, 1, 2));
    addPayment(QStringLiteral("Bar"), 1000, QDate(2025, 1, 3));
    // Three kinds of value for an account: the number 8401 and the text "1800" are both taken as
    // they are, while "x" is no number and comes out as account 0.
    m_store->setSettings(ModelData::AccountingExportSettings,
                         {{"revenue_account", 8401}, {"bank_account", "1800"}, {"receivable_account", "x"}});
    QCOMPARE(exported(), kHeader
                             + "10,00;H;EUR;8401;0;02012025;7;Rechnung 7\r\n"
                               "10,00;S;EUR;1800;0;03012025;Zahlung;Bar\r\n");
}

void TestAccountingExport::fieldsAreQuotedAndGuarded()
{
    // A separator or a quote puts the cell in quotes, and inner quotes are doubled: Sagt "ja"
    // becomes "Sagt ""ja""". The number also appears in the text column, so both cells are quoted.
    addInvoice(QStringLiteral("1;2"), 1000, QDate(2025, 1, 2));
    addInvoice(QStringLiteral("Sagt \"ja\""), 1000, QDate(2025, 1, 2));
    // Texts starting with = or with a tab get an apostrophe in front, so that a spreadsheet shows
    // them as text instead of computing a formula. The line break needs quotes only.
    for (const char *method : {"=1+1", "zwei\r\nZeilen", "\t@x"})
        addPayment(QString::fromUtf8(method), 100, QDate(2025, 1, 3));

    QCOMPARE(exported(), kHeader
                             + "10,00;H;EUR;8400;1400;02012025;\"1;2\";\"Rechnung 1;2\"\r\n"
                               "10,00;H;EUR;8400;1400;02012025;\"Sagt \"\"ja\"\"\";\"Rechnung Sagt \"\"ja\"\"\"\r\n"
                               "1,00;S;EUR;1200;1400;03012025;Zahlung;'=1+1\r\n"
                               "1,00;S;EUR;1200;1400;03012025;Zahlung;\"zwei\r\nZeilen\"\r\n"
                               "1,00;S;EUR;1200;1400;03012025;Zahlung;'\t@x\r\n");
}

void TestAccountingExport::replacesAnExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("buchungen.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Far longer than the header, so old bytes left behind the new content would show in the
    // comparison.
    old.write(QByteArray(4096, 'x'));
    old.close();
    QCOMPARE(exported(), kHeader);
}

void TestAccountingExport::failures()
{
    QString error;
    QVERIFY(!AccountingExport::exportToCsv(nullptr, m_dir.filePath(QStringLiteral("a.csv")), &error));
    QCOMPARE(error, QStringLiteral("Kein Datenspeicher"));

    // A folder where the file should be: nothing can replace it.
    const QString folder = m_dir.filePath(QStringLiteral("ordner"));
    QVERIFY(QDir().mkpath(folder));
    // Cleared so that the message checked below must come from this second call.
    error.clear();
    QVERIFY(!AccountingExport::exportToCsv(m_store.get(), folder, &error));
    QVERIFY(!error.isEmpty());
    // The failed export must not have removed or replaced what stood at the path.
    QVERIFY(QFileInfo(folder).isDir());
}

void TestAccountingExport::readByPythonCsv()
{
    // A missing python3 fails the test rather than skipping it, so the outside check cannot drop
    // out unnoticed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QFAIL("python3 not installed");

    addInvoice(QStringLiteral("1;2"), 123450, QDate(2025, 3, 5));
    addInvoice(QStringLiteral("Zimmer \"Süd\""), 9900, QDate(2025, 3, 6));
    addPayment(QStringLiteral("=1+1"), 100, QDate(2025, 3, 7));
    addPayment(QStringLiteral("zwei\r\nZeilen"), 100, QDate(2025, 3, 7));
    // Called for the file it leaves behind, which the script opens by path.
    QVERIFY(exported() != "failed");

    // Prints per record: field count, Belegfeld1, Buchungstext; and checks
    // the bytes for CR LF line ends and a missing byte-order mark.
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "raw=open(sys.argv[1],'rb').read()\n"
        "assert not raw.startswith(b'\\xef\\xbb\\xbf'), 'BOM'\n"
        "assert raw.endswith(b'\\r\\n'), 'no CR LF at the end'\n"
        "assert b'\\n' not in raw.replace(b'\\r\\n', b''), 'bare LF'\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    for row in csv.reader(f, delimiter=';'):\n"
        "        print(len(row), row[6], row[7].replace('\\r\\n','|').replace('\\n','|'), sep='\\t')\n");
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this, python would encode the ü of "Süd" by the machine's locale, and fromUtf8()
    // below could misread it.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    proc.setProcessEnvironment(env);
    proc.start(python, {QStringLiteral("-c"), script, m_dir.filePath(QStringLiteral("buchungen.csv"))});
    QVERIFY(proc.waitForFinished());
    // Compared before the exit code so that a failed assert shows its own text, such as "bare LF",
    // in the test report.
    QCOMPARE(QString::fromUtf8(proc.readAllStandardError()), QString());
    QCOMPARE(proc.exitCode(), 0);
    const QStringList rows = QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The 8 is the number of cells csv found. The line break inside a quoted cell is printed as
    // "|", which keeps one record on one output line.
    QCOMPARE(rows, QStringList({QStringLiteral("8\tBelegfeld1\tBuchungstext"),
                                QStringLiteral("8\t1;2\tRechnung 1;2"),
                                QStringLiteral("8\tZimmer \"Süd\"\tRechnung Zimmer \"Süd\""),
                                QStringLiteral("8\tZahlung\t'=1+1"),
                                QStringLiteral("8\tZahlung\tzwei|Zeilen")}));
}

// Amounts are written without a sign and the side letter turns instead. A payment of -5000 cents
// becomes 50,00 on H, where payments otherwise stand on S, and an invoice of -5000 becomes 50,00
// on S.
void TestAccountingExport::refundIsANumberOnTheOtherSide()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QFAIL("python3 not installed");
    addPayment(QStringLiteral("Bar"), 20000, QDate(2025, 3, 7));
    addPayment(QStringLiteral("Bar"), -5000, QDate(2025, 3, 9)); // 50,00 € paid back
    // Added after the payments, yet its line is expected first, as invoices precede free payments.
    // The number -7 starts with a minus and still gets no apostrophe.
    addInvoice(QStringLiteral("-7"), -5000, QDate(2025, 3, 9));   // a credit note
    QCOMPARE(exported(), kHeader
                             + "50,00;S;EUR;8400;1400;09032025;-7;Rechnung -7\r\n"
                               "200,00;S;EUR;1200;1400;07032025;Zahlung;Bar\r\n"
                               "50,00;H;EUR;1200;1400;09032025;Zahlung;Bar\r\n");

    // python3's csv reads every amount as a number, the text cells as text.
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "from decimal import Decimal\n"
        "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8'),delimiter=';'))[1:]\n"
        "print(';'.join('%s%s' % (r[1], Decimal(r[0].replace(',', '.'))) for r in rows))\n");
    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), script, m_dir.filePath(QStringLiteral("buchungen.csv"))});
    QVERIFY(proc.waitForFinished());
    QCOMPARE(QString::fromUtf8(proc.readAllStandardError()), QString());
    // Decimal raises an error on anything that is not a number, so an amount with quotes or an
    // apostrophe left in it would end up in the error output checked above.
    QCOMPARE(QString::fromUtf8(proc.readAllStandardOutput()).trimmed(), QStringLiteral("S50.00;S200.00;H50.00"));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QUELMONT_TEST_GUILESS_MAIN(TestAccountingExport)
#include "TestAccountingExport.moc"
