/*
 * Checks how typed account numbers and bank codes are judged and laid out. The slots ending in
 * _data fill tables, and Qt Test calls the slot of the same name once for each row, which fetches
 * the columns by name. Check digits, length and form are tested apart from each other, so that a
 * failing row points at the rule that broke. The Swiss and QR checks build on the same validity,
 * and mod97 is also tested alone on raw text.
 */
#include "foundation/iban.h"
#include "support/testmain.h"

#include <QTest>

class TestIban : public QObject
{
    Q_OBJECT

private slots:
    void isValid_data();
    void isValid();
    void swissAndQrIban_data();
    void swissAndQrIban();
    void mod97();
    void grouped_data();
    void grouped();
    void bic_data();
    void bic();
};

void TestIban::isValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("DE grouped") << "DE89 3704 0044 0532 0130 00" << true;
    QTest::newRow("DE compact, lower case") << "de89370400440532013000" << true;
    QTest::newRow("AT") << "AT61 1904 3002 3457 3201" << true;
    QTest::newRow("CH") << "CH93 0076 2011 6238 5295 7" << true;
    // Dashes are dropped just as blanks are. Other signs are not: the row with slashes further
    // down is refused.
    QTest::newRow("CH grouped by dashes") << "CH93-0076-2011-6238-5295-7" << true;
    QTest::newRow("DE grouped by dashes") << "DE89-3704-0044-0532-0130-00" << true;
    QTest::newRow("LI, letters in the account part") << "li21 0881 0000 2324 013a a" << true;
    QTest::newRow("letters in the account part") << "GB82 WEST 1234 5698 7654 32" << true;
    QTest::newRow("blanks anywhere, tab, around") << "  DE8937 04004405 3201\t3000 " << true;
    // An unknown country code is no reason to refuse. This text has 15 places and its remainder is
    // 1, so it passes.
    QTest::newRow("country not listed, standard length") << "XY0512345678901" << true;

    // The check digits end up last when the remainder is taken, so one less turns the required
    // remainder 1 into 0.
    QTest::newRow("wrong check digits") << "DE88 3704 0044 0532 0130 00" << false;
    QTest::newRow("DE00") << "DE00 3704 0044 0532 0130 00" << false;
    QTest::newRow("CH94") << "CH94 0076 2011 6238 5295 7" << false;
    // Right check digits, one place short or long for Switzerland.
    QTest::newRow("CH one place short") << "CH80 0076 2011 6238 5295" << false;
    QTest::newRow("CH one place long") << "CH24 0076 2011 6238 5295 70" << false;
    // 0532 became 0523. Swapping neighbours changes the number by a multiple of nine times a power
    // of ten, which 97 does not divide unless the two digits are equal.
    QTest::newRow("two digits swapped") << "DE89 3704 0044 0523 0130 00" << false;
    QTest::newRow("AT one digit wrong") << "AT61 1904 3002 3457 3202" << false;
    // Each of these passes the mod-97 check: only the form refuses it.
    QTest::newRow("DE one place short") << "DE51 3704 0044 0532 0130 0" << false;
    QTest::newRow("DE one place long") << "DE54 3704 0044 0532 0130 001" << false;
    // Letters count as numbers in the remainder, A as 10, so a letter here can still give 1.
    // Places three and four must therefore be tested as digits on their own.
    QTest::newRow("letter among the check digits") << "DEA5 3704 0044 0532 0130 00" << false;
    QTest::newRow("digit in the country") << "D499 3704 0044 0532 0130 00" << false;
    QTest::newRow("sign inside") << "DE89/3704/0044/0532/0130/00" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "    " << false;
    QTest::newRow("too short for any country") << "XY05 1234 5678" << false;
}

void TestIban::isValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Iban::isValid(text), valid);
}

void TestIban::swissAndQrIban_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("swiss");
    QTest::addColumn<bool>("qrIban");
    QTest::newRow("CH") << "CH93 0076 2011 6238 5295 7" << true << false;
    QTest::newRow("CH with dashes") << "CH93-0076-2011-6238-5295-7" << true << false;
    // Liechtenstein counts as Swiss here, although its country code is LI.
    QTest::newRow("LI") << "LI21 0881 0000 2324 013A A" << true << false;
    // The five digits after the check digits decide: 30000 to 31999 marks a QR-IBAN. This row and
    // the next three sit on both ends of that range and one step outside each.
    QTest::newRow("QR-IBAN, 31999") << "CH44 3199 9123 0008 8901 2" << true << true;
    QTest::newRow("QR-IBAN, 30000") << "CH58 3000 0000 0000 0000 0" << true << true;
    QTest::newRow("29999 is no QR-IBAN") << "CH50 2999 9000 0000 0000 0" << true << false;
    QTest::newRow("32000 is no QR-IBAN") << "CH53 3200 0000 0000 0000 0" << true << false;
    // 31999 lies in the range, but the check digits are wrong. Validity comes first, so both
    // answers are false.
    QTest::newRow("QR-IBAN, wrong check digits") << "CH45 3199 9123 0008 8901 2" << false << false;
    QTest::newRow("CH94") << "CH94 0076 2011 6238 5295 7" << false << false;
    QTest::newRow("CH one place long") << "CH24 0076 2011 6238 5295 70" << false << false;
    QTest::newRow("German") << "DE89 3704 0044 0532 0130 00" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestIban::swissAndQrIban()
{
    QFETCH(QString, text);
    QFETCH(bool, swiss);
    QFETCH(bool, qrIban);
    QCOMPARE(Iban::isSwiss(text), swiss);
    QCOMPARE(Iban::isQrIban(text), qrIban);
}

// mod97 works on text whose first four places have already been moved to the end, as RF18 is here.
// It does not move them itself. Letters count from A as 10, and -1, which no remainder can be,
// reports a character it cannot use.
void TestIban::mod97()
{
    // The creditor reference's check (ISO 11649) is the same remainder.
    QCOMPARE(Iban::mod97(u"539007547034RF18"), 1);
    QCOMPARE(Iban::mod97(u"12"), 12);
    QCOMPARE(Iban::mod97(u"A"), 10);
    QCOMPARE(Iban::mod97(u"1-2"), -1);
    // Lower case is refused, so a caller has to raise typed text to capitals first.
    QCOMPARE(Iban::mod97(u"a"), -1);
}

void TestIban::grouped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grouped");
    // The typed blanks go first, then letters are raised and a blank is set after every fourth
    // place. The 22 places here leave a last group of two; the 21 of a Swiss number leave a single
    // digit.
    QTest::newRow("DE") << " de8937040044 0532013000" << "DE89 3704 0044 0532 0130 00";
    QTest::newRow("CH typed with dashes") << "CH93-0076-2011-6238-5295-7" << "CH93 0076 2011 6238 5295 7";
    QTest::newRow("CH, short last group") << "CH9300762011623852957" << "CH93 0076 2011 6238 5295 7";
    QTest::newRow("already grouped") << "AT61 1904 3002 3457 3201" << "AT61 1904 3002 3457 3201";
    QTest::newRow("empty") << "" << "";
}

void TestIban::grouped()
{
    QFETCH(QString, text);
    QFETCH(QString, grouped);
    QCOMPARE(Iban::grouped(text), grouped);
}

void TestIban::bic_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("eight places") << "COBADEFF" << true;
    QTest::newRow("with branch") << "COBADEFFXXX" << true;
    // Without blanks this is COBADEFF370: four letters for the bank, two for the country, two
    // places for the location and three for the branch.
    QTest::newRow("lower case and blanks") << "coba de ff 370" << true;
    QTest::newRow("digits in place and branch") << "RZOOAT2L303" << true;
    QTest::newRow("seven places") << "COBADEF" << false;
    // The branch is there whole or not at all, so only 8 or 11 places pass.
    QTest::newRow("ten places") << "COBADEFF37" << false;
    QTest::newRow("digit in the bank") << "C0BADEFF" << false;
    QTest::newRow("digit in the country") << "COBAD3FF" << false;
    QTest::newRow("sign in the branch") << "COBADEFF-01" << false;
}

void TestIban::bic()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Bic::isValid(text), valid);
}

QUELMONT_TEST_MAIN(TestIban)
#include "TestIban.moc"
