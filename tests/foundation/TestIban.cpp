#include "foundation/iban.h"
#include "support/testmain.h"

#include <QTest>

class TestIban : public QObject
{
    Q_OBJECT

private slots:
    void isValid_data();
    void isValid();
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
    QTest::newRow("letters in the account part") << "GB82 WEST 1234 5698 7654 32" << true;
    QTest::newRow("blanks anywhere, tab, around") << "  DE8937 04004405 3201\t3000 " << true;
    QTest::newRow("country not listed, standard length") << "XY0512345678901" << true;

    QTest::newRow("wrong check digits") << "DE88 3704 0044 0532 0130 00" << false;
    QTest::newRow("two digits swapped") << "DE89 3704 0044 0523 0130 00" << false;
    QTest::newRow("AT one digit wrong") << "AT61 1904 3002 3457 3202" << false;
    // Each of these passes the mod-97 check: only the form refuses it.
    QTest::newRow("DE one place short") << "DE51 3704 0044 0532 0130 0" << false;
    QTest::newRow("DE one place long") << "DE54 3704 0044 0532 0130 001" << false;
    QTest::newRow("letter among the check digits") << "DEA5 3704 0044 0532 0130 00" << false;
    QTest::newRow("digit in the country") << "D499 3704 0044 0532 0130 00" << false;
    QTest::newRow("sign inside") << "DE89-3704-0044-0532-0130-00" << false;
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

void TestIban::grouped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("DE") << " de8937040044 0532013000" << "DE89 3704 0044 0532 0130 00";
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
    QTest::newRow("lower case and blanks") << "coba de ff 370" << true;
    QTest::newRow("digits in place and branch") << "RZOOAT2L303" << true;
    QTest::newRow("seven places") << "COBADEF" << false;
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
