/*
 * Pins down when a written text counts as naming a person: the words of the name have to stand in
 * it as whole words, in whatever order and letter case, with ä and ae, ö and oe, ü and ue, ß and
 * ss taken as the same. The table feeds matches() one pair per run, while words() checks the
 * folded word list on its own.
 */
#include "receivables/personname.h"
#include "support/testmain.h"

#include <QTest>

class TestPersonName : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    void words();
};

void TestPersonName::matches_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("surname first, comma") << "Özkan, Ömer" << "Ömer Özkan" << true;
    QTest::newRow("bank capitals without umlauts") << "OEZKAN, OEMER" << "Ömer Özkan" << true;
    QTest::newRow("umlauts in the statement, spelt out in the guest") << "Jürgen Müller" << "Juergen Mueller" << true;
    QTest::newRow("sharp s both ways") << "STRAUSS, BJOERN" << "Björn Strauß" << true;
    QTest::newRow("capital sharp s") << "STRAẞBURGER" << "Straßburger" << true;
    // The O and its dots are two code points here, yet must equal the single Ö of the name.
    QTest::newRow("combining diaeresis") << QString::fromUtf8("O\xcc\x88zkan") << "Özkan" << true;
    QTest::newRow("surname alone in a longer text") << "H. Weber, Zimmer 4" << "Weber" << true;
    QTest::newRow("hyphen and comma are breaks") << "Müller-Lüdenscheidt, Hans" << "Mueller Luedenscheidt" << true;
    QTest::newRow("apostrophe dropped") << "O'BRIEN SEAN" << "Sean OBrien" << true;
    QTest::newRow("other accents dropped") << "GARCIA, JOSE" << "José García" << true;
    QTest::newRow("surname inside a word") << "Weberei GmbH" << "Weber" << false;
    QTest::newRow("one word differs") << "Özkan, Ömer" << "Ömer Özcan" << false;
    // Müller folds to "mueller" and Muller stays "muller"; an umlaut is spelt out, not dropped
    // like the accent of José.
    QTest::newRow("plain vowel is not an umlaut") << "Muller" << "Müller" << false;
    // A name without a word in it matches nothing, rather than everything.
    QTest::newRow("empty name") << "Weber" << "" << false;
    QTest::newRow("punctuation only") << "Weber" << ", ." << false;
}

void TestPersonName::matches()
{
    QFETCH(QString, written);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(PersonName::matches(written, name), expected);
}

void TestPersonName::words()
{
    QCOMPARE(PersonName::words(QStringLiteral("  Weiß,Hans-Jürgen  ")),
             (QStringList{"weiss", "hans", "juergen"}));
    QCOMPARE(PersonName::words(QStringLiteral("ÄÖÜ äöü")), (QStringList{"aeoeue", "aeoeue"}));
}

QUELMONT_TEST_GUILESS_MAIN(TestPersonName)
#include "TestPersonName.moc"
