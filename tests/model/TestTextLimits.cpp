/*
 * Checks the length limits for text fields at their exact boundary, first by key and then for
 * whole records. A value of the permitted length passes, and one character more gives a message
 * that names the limit.
 */
#include "model/booking.h"
#include "model/guest.h"
#include "model/recordtextlimits.h"
#include "support/testmain.h"

#include <QTest>

// One limit per key for the REST API, the windows and the guest CSV import.
class TestTextLimits : public QObject
{
    Q_OBJECT

private slots:
    void limitsByKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("limit");
        QTest::newRow("name") << QStringLiteral("last_name") << 200;
        QTest::newRow("company name") << QStringLiteral("company_name") << 200;
        QTest::newRow("notes") << QStringLiteral("notes") << 10000;
        QTest::newRow("internal notes") << QStringLiteral("internal_notes") << 10000;
        QTest::newRow("e-mail") << QStringLiteral("email") << 254;
        QTest::newRow("url") << QStringLiteral("url") << 2048;
        QTest::newRow("a line") << QStringLiteral("street") << 500;
    }
    void limitsByKey()
    {
        QFETCH(QString, key);
        QFETCH(int, limit);
        QCOMPARE(TextLimits::forKey(key), limit);
        // The e-mail row is exempt because 254 plain letters fit the length but are no address.
        // One letter more must still give the length message.
        QVERIFY(TextLimits::refusal(key, QString(limit, QLatin1Char('a'))).isEmpty() || key == QLatin1String("email"));
        QCOMPARE(TextLimits::refusal(key, QString(limit + 1, QLatin1Char('a'))),
                 QStringLiteral("must be at most %1 characters").arg(limit));
    }

    void firstTooLongMemberOfARecord()
    {
        Guest guest;
        // Both fields are filled exactly to their limit, which is allowed, so the result is an
        // empty string.
        guest.last_name = QString(200, QLatin1Char('M'));
        guest.notes = QString(10000, QLatin1Char('n'));
        QCOMPARE(RecordTextLimits::firstTooLong(guest), QString());
        // One character over the general limit of 500. The message names the field by its German
        // label.
        guest.city = QString(501, QLatin1Char('O'));
        QCOMPARE(RecordTextLimits::firstTooLong(guest), QStringLiteral("Ort darf höchstens 500 Zeichen lang sein."));
        // Named by a German label where the member has no CSV column.
        Booking booking;
        booking.notes = QString(10001, QLatin1Char('n'));
        QCOMPARE(RecordTextLimits::firstTooLong(booking),
                 QStringLiteral("Notizen darf höchstens 10000 Zeichen lang sein."));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestTextLimits)
#include "TestTextLimits.moc"
