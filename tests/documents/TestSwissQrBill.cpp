#include "documents/countrycode.h"
#include "documents/swissqrbill.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Sample accounts of the Swiss payment standards: a QR-IBAN (institution
// 31999) and an ordinary IBAN.
const char *const QrIban = "CH44 3199 9123 0008 8901 2";
// The account decides the kind of reference: with this one a bill carries SCOR or NON, with QrIban
// it carries QRR or cannot be made.
const char *const PlainIban = "CH93 0076 2011 6238 5295 7";

// A complete bill that payload accepts. The creditor's country is a code and the debtor's a German
// name, so both forms pass through each unchanged use.
QrBillData sampleBill()
{
    QrBillData bill;
    bill.creditor = {QStringLiteral("Hotel Bärengraben AG"), QStringLiteral("Marktgasse 12"), QStringLiteral("3011"),
                     QStringLiteral("Bern"), QStringLiteral("CH")};
    bill.iban = QLatin1String(PlainIban);
    bill.amount = 1234.5;
    bill.currency = QStringLiteral("EUR");
    bill.reference = QStringLiteral("RE-2024/0015");
    bill.debtor = {QStringLiteral("Anna Berg"), QStringLiteral("Hauptstr. 1"), QStringLiteral("10115"),
                   QStringLiteral("Berlin"), QStringLiteral("Deutschland")};
    return bill;
}

// An empty payload becomes an empty list, because splitting an empty string would give one empty
// line and hide that no bill was made.
QStringList lines(const QrBillData &bill)
{
    const QString text = SwissQrBill::payload(bill);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList emptyLines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString();
    return out;
}

} // namespace

// The payment text of the Swiss QR-bill as the guidelines take it: the 31
// elements, structured addresses, references, field cleaning and limits,
// and the bills that cannot be made.
class TestSwissQrBill : public QObject
{
    Q_OBJECT

private slots:
    void wholePaymentText();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two must be renamed together.
    void references_data();
    void references();
    void checkDigits();
    void debtor_data();
    void debtor();
    void fieldsAreCleanedAndCut();
    void amountLine_data();
    void amountLine();
    void noValidBill_data();
    void noValidBill();
    void countryCodes_data();
    void countryCodes();
};

void TestSwissQrBill::wholePaymentText()
{
    // Street and house number are split into two lines, 1234.5 gains its second decimal, and
    // "Deutschland" becomes DE. The seven empty lines must stay, since a reader finds the later
    // elements by position.
    const QStringList expected = QStringList{"SPC", "0200", "1", "CH9300762011623852957",
                                             "S", "Hotel Bärengraben AG", "Marktgasse", "12", "3011", "Bern", "CH"}
                                 + emptyLines(7)
                                 + QStringList{"1234.50", "EUR",
                                               "S", "Anna Berg", "Hauptstr.", "1", "10115", "Berlin", "DE",
                                               "SCOR", "RF51RE20240015", "", "EPD"};
    const QString text = SwissQrBill::payload(sampleBill());
    QCOMPARE(text.split(QLatin1Char('\n')), expected);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    QVERIFY(SwissQrBill::isCreditorReference(QStringLiteral("RF51RE20240015")));
}

void TestSwissQrBill::references_data()
{
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    // The signs are dropped, leaving RE20240015. With RF00 appended and letters counted from A =
    // 10, the remainder modulo 97 is 47, and 98 - 47 gives the check digits 51.
    QTest::newRow("invoice number, plain iban") << PlainIban << "RE-2024/0015" << "SCOR" << "RF51RE20240015";
    QTest::newRow("creditor reference kept") << PlainIban << "RF18 5390 0754 7034" << "SCOR" << "RF18539007547034";
    // The expected value comes from the function under test, so this row shows only that case and
    // spaces make no difference, not that the digits are right.
    QTest::newRow("lower case letters count") << PlainIban << "re 7" << "SCOR"
                                              << SwissQrBill::creditorReferenceFor(QStringLiteral("RE7"));
    // An ordinary IBAN can do without a reference, so input that yields none gives NON and an
    // empty line, and the bill is still made.
    QTest::newRow("empty: no reference") << PlainIban << "" << "NON" << "";
    QTest::newRow("only signs: no reference") << PlainIban << "--/" << "NON" << "";
    // These are 22 characters. RF and two check digits take 4 of the 25 a creditor reference may
    // have, which leaves 21.
    QTest::newRow("longer than 21: no reference") << PlainIban << "ABCDEFGHIJKLMNOPQRSTUV" << "NON" << "";
    QTest::newRow("qr reference needs a qr-iban") << PlainIban << "210000000003139471430009017" << "NON" << "";
    QTest::newRow("qr reference kept") << QrIban << "21 00000 00003 13947 14300 09017" << "QRR"
                                       << "210000000003139471430009017";
    // Only the digits 20240015 are used: zeros on the left fill them up to 26, and check digit 3
    // makes 27.
    QTest::newRow("qr reference from the number's digits") << QrIban << "RE-2024-0015" << "QRR"
                                                          << "000000000000000000202400153";
    QTest::newRow("qr-iban typed with dashes") << "ch44-3199-9123-0008-8901-2" << "RE-2024-0015" << "QRR"
                                               << "000000000000000000202400153";
}

void TestSwissQrBill::references()
{
    QFETCH(QString, iban);
    QFETCH(QString, reference);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QrBillData bill = sampleBill();
    bill.iban = iban;
    bill.reference = reference;
    const QStringList text = lines(bill);
    // QCOMPARE leaves the function when it fails, so checking the size first keeps the at() calls
    // below within range if no bill was made.
    QCOMPARE(text.size(), 31);
    QCOMPARE(text.at(27), type);
    QCOMPARE(text.at(28), expected);
    if (type == QLatin1String("QRR"))
        QVERIFY(SwissQrBill::isQrReference(expected));
    if (type == QLatin1String("SCOR"))
        QVERIFY(SwissQrBill::isCreditorReference(expected));
}

void TestSwissQrBill::checkDigits()
{
    // Published examples of the standards: ISO 11649 and the QR reference.
    // The IBANs are foundation's (TestIban).
    QCOMPARE(SwissQrBill::creditorReferenceFor(QStringLiteral("539007547034")), QStringLiteral("RF18539007547034"));
    QVERIFY(!SwissQrBill::isCreditorReference(QStringLiteral("RF19539007547034")));
    // The check digit is computed over the first 26 digits. Here 7 completes the reference, so the
    // same digits ending in 8 must be refused.
    QCOMPARE(SwissQrBill::qrReferenceCheckDigit(QStringLiteral("21000000000313947143000901")), 7);
    QVERIFY(!SwissQrBill::isQrReference(QStringLiteral("210000000003139471430009018")));
}

void TestSwissQrBill::debtor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QStringList>("expected");

    // Name, postal code and a known country are needed together. If one is missing the whole
    // debtor is left blank, not half filled, and the lines after it keep their places.
    QTest::newRow("none") << "" << "10115" << "DE" << emptyLines(7);
    QTest::newRow("no postal code") << "Anna Berg" << "" << "DE" << emptyLines(7);
    QTest::newRow("unknown country") << "Anna Berg" << "10115" << "Atlantis" << emptyLines(7);
    QTest::newRow("german name of country")
        << "Anna Berg" << "1010" << "Österreich"
        << QStringList{"S", "Anna Berg", "Hauptstr.", "1", "1010", "Berlin", "AT"};
    // An empty country takes CH from the creditor. A country that is given but unknown does not,
    // as the row for "Atlantis" shows.
    QTest::newRow("no country: the creditor's")
        << "Anna Berg" << "3000" << ""
        << QStringList{"S", "Anna Berg", "Hauptstr.", "1", "3000", "Berlin", "CH"};
}

void TestSwissQrBill::debtor()
{
    QFETCH(QString, name);
    QFETCH(QString, zip);
    QFETCH(QString, country);
    QFETCH(QStringList, expected);
    QrBillData bill = sampleBill();
    bill.debtor.name = name;
    bill.debtor.postalCode = zip;
    bill.debtor.country = country;
    const QStringList text = lines(bill);
    QCOMPARE(text.size(), 31);
    QCOMPARE(text.mid(20, 7), expected);
}

void TestSwissQrBill::fieldsAreCleanedAndCut()
{
    QrBillData bill = sampleBill();
    // Line breaks separate the elements, so one inside a field would shift all that follow. Each
    // run of white space becomes one space; the cleaned start is 22 characters long, which leaves
    // 48 of the x before the cut at 70.
    bill.creditor.name = QStringLiteral("Hotel\nBären\r\ngraben\tAG  ") + QString(80, QLatin1Char('x'));
    bill.creditor.street = QString();
    bill.creditor.town = QStringLiteral("Bern ") + QString(40, QLatin1Char('y'));
    // Characters the bill does not take are dropped, and the spaces around them close up, so no
    // double or trailing space remains.
    bill.debtor.name = QStringLiteral("Zoë 李 Müller 😀");
    const QStringList text = lines(bill);
    QCOMPARE(text.size(), 31);
    QCOMPARE(text.at(5), (QStringLiteral("Hotel Bären graben AG ") + QString(80, QLatin1Char('x'))).left(70));
    QCOMPARE(text.at(6), QString()); // no street: the line stays, empty
    QCOMPARE(text.at(7), QString());
    // "Bern " and 40 letters make 45 characters, cut to 35.
    QCOMPARE(text.at(9).size(), 35);
    QCOMPARE(text.at(21), QStringLiteral("Zoë Müller"));
}

void TestSwissQrBill::amountLine_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("decimal point, two places") << 1234.5 << "1234.50";
    QTest::newRow("rounded to cents") << 10.005 << "10.01";
    // Zero and negative amounts leave the line empty but still give a bill. Above the largest
    // amount no bill is made; see noValidBill_data.
    QTest::newRow("zero: payer fills in") << 0.0 << "";
    QTest::newRow("negative: payer fills in") << -5.0 << "";
    QTest::newRow("largest") << 999999999.99 << "999999999.99";
}

void TestSwissQrBill::amountLine()
{
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QrBillData bill = sampleBill();
    bill.amount = amount;
    const QStringList text = lines(bill);
    QCOMPARE(text.size(), 31);
    QCOMPARE(text.at(18), expected);
}

void TestSwissQrBill::noValidBill_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // A well-formed IBAN, refused for its country.
    QTest::newRow("german iban") << "iban" << "DE89 3704 0044 0532 0130 00";
    QTest::newRow("wrong check digits") << "iban" << "CH94 0076 2011 6238 5295 7";
    // One character short of the 21 a Swiss IBAN has. The check digits 80 fit the shortened
    // number, so the modulo 97 test passes and only the length can refuse it.
    QTest::newRow("wrong length") << "iban" << "CH80 0076 2011 6238 5295";
    QTest::newRow("currency") << "currency" << "USD";
    QTest::newRow("creditor without name") << "name" << "";
    QTest::newRow("creditor without postal code") << "zip" << "";
    QTest::newRow("creditor in no known country") << "country" << "Atlantis";
    // A QR-IBAN requires a QR reference, and without digits none can be formed. There is no
    // falling back to NON as with an ordinary IBAN.
    QTest::newRow("qr-iban, reference without digits") << "qr-reference" << "RE-ABC";
    QTest::newRow("amount too large") << "amount" << "1000000000";
}

// The field column picks the member to overwrite. A new field name needs its own branch, because
// the last else treats every other name as the QR-IBAN case.
void TestSwissQrBill::noValidBill()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QrBillData bill = sampleBill();
    if (field == QLatin1String("iban"))
        bill.iban = value;
    else if (field == QLatin1String("currency"))
        bill.currency = value;
    else if (field == QLatin1String("name"))
        bill.creditor.name = value;
    else if (field == QLatin1String("zip"))
        bill.creditor.postalCode = value;
    else if (field == QLatin1String("country"))
        bill.creditor.country = value;
    else if (field == QLatin1String("amount"))
        bill.amount = value.toDouble();
    else {
        bill.iban = QLatin1String(QrIban);
        bill.reference = value;
    }
    QCOMPARE(SwissQrBill::payload(bill), QString());
}

void TestSwissQrBill::countryCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::newRow("code") << " ch " << "CH";
    QTest::newRow("german") << "Deutschland" << "DE";
    QTest::newRow("spelt out umlaut") << "Oesterreich" << "AT";
    QTest::newRow("upper case") << "SCHWEIZ" << "CH";
    QTest::newRow("english") << "Switzerland" << "CH";
    // Having two letters is not enough; the code must be a known one, and unknown text gives an
    // empty result.
    QTest::newRow("unknown code") << "XX" << "";
    QTest::newRow("unknown name") << "Atlantis" << "";
}

void TestSwissQrBill::countryCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, code);
    QCOMPARE(CountryCode::fromText(text), code);
}

QUELMONT_TEST_GUILESS_MAIN(TestSwissQrBill)
#include "TestSwissQrBill.moc"
