/*
 * Checks the salutation lines that GuestGreeting builds from a guest's first name, last name and
 * individual salutation, in a formal and an informal form. The rows of greets_data feed greets,
 * which builds one guest per row and compares both forms; withoutGuest covers the null pointer,
 * for which there is no row.
 */
#include "model/guest.h"
#include "model/guestgreeting.h"
#include "support/testmain.h"

#include <QTest>

class TestGuestGreeting : public QObject
{
    Q_OBJECT

private slots:
    void greets_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("formal");
        QTest::addColumn<QString>("informal");
        QTest::newRow("both names, first name first")
            << "Max" << "Mustermann" << "" << "Sehr geehrte/r Max Mustermann," << "Hallo Max,";
        QTest::newRow("last name only") << "" << "Mustermann" << "" << "Sehr geehrte/r Mustermann,"
                                        << "Hallo Mustermann,";
        QTest::newRow("no name") << "" << "" << "" << "Sehr geehrte Damen und Herren," << "Hallo,";
        // The blanks around the text go before the comma is added, and own text stands in for both
        // forms, so formal and informal come out the same.
        QTest::newRow("own salutation gets its comma")
            << "Max" << "Mustermann" << "  Sehr geehrter Herr Dr. Mustermann " << "Sehr geehrter Herr Dr. Mustermann,"
            << "Sehr geehrter Herr Dr. Mustermann,";
        // A text ending in "!" stays as it is; a comma would turn it into "Liebe Erika!,".
        QTest::newRow("own salutation with its own ending")
            << "Erika" << "Muster" << "Liebe Erika!" << "Liebe Erika!" << "Liebe Erika!";
    }
    void greets()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, own);
        Guest guest;
        guest.first_name = first;
        guest.last_name = last;
        guest.individual_salutation = own;
        QTEST(GuestGreeting::formal(&guest), "formal");
        QTEST(GuestGreeting::informal(&guest), "informal");
    }

    void withoutGuest()
    {
        QCOMPARE(GuestGreeting::formal(nullptr), QStringLiteral("Sehr geehrte Damen und Herren,"));
        QCOMPARE(GuestGreeting::informal(nullptr), QStringLiteral("Hallo,"));
        QVERIFY(GuestGreeting::own(nullptr).isEmpty());
    }
};

QUELMONT_TEST_APPLESS_MAIN(TestGuestGreeting)
#include "TestGuestGreeting.moc"
