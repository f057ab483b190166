// The bound forms of dates, times and texts must be the very bytes Qt's own
// formatting gives (the file's forms), also where the quick path hands over
// to Qt.

#include "storage/sqlitebound.h"
#include "support/testmain.h"

#include <QTest>
#include <QTimeZone>

// Stands at global scope because Q_DECLARE_METATYPE has to be used outside any namespace, the
// anonymous one below included.
Q_DECLARE_METATYPE(BoundValue::Type)

namespace {

// A failing QCOMPARE returns from this helper only, so the calling slot runs on; the failure is
// recorded all the same.
void compareBound(const BoundValue &bound, const QString &expected)
{
    // Null and empty are different cases: a null string expects a bound NULL, an empty one goes on
    // and expects Text without bytes. For NULL the text member is not looked at, so an old text
    // may remain there.
    if (expected.isNull()) {
        QCOMPARE(bound.type, BoundValue::Type::Null);
        return;
    }
    QCOMPARE(bound.type, BoundValue::Type::Text);
    QCOMPARE(QByteArray::fromStdString(bound.text), expected.toUtf8());
}

} // namespace

class TestBoundValue : public QObject
{
    Q_OBJECT

private slots:
    void dateTimesAsQtWritesThem_data()
    {
        QTest::addColumn<QDateTime>("value");
        const QDate day(2024, 3, 9);
        QTest::newRow("local") << QDateTime(day, QTime(7, 5, 3));
        // 23:59:59.999 has to end in 23:59:59; rounding up would carry into the next day.
        QTest::newRow("local, milliseconds dropped") << QDateTime(day, QTime(23, 59, 59, 999));
        QTest::newRow("local, midnight") << QDateTime(day, QTime(0, 0));
        // Qt pads the year to four digits, here 0987, and has no ISO form for years below 0 or
        // above 9999.
        QTest::newRow("year below 1000") << QDateTime(QDate(987, 1, 2), QTime(1, 2, 3));
        QTest::newRow("year 0") << QDateTime(QDate(0, 12, 31), QTime(12, 0));
        QTest::newRow("year before 0") << QDateTime(QDate(-5, 6, 7), QTime(12, 0));
        QTest::newRow("year after 9999") << QDateTime(QDate(10000, 1, 1), QTime(12, 0));
        QTest::newRow("utc") << QDateTime(day, QTime(7, 5, 3), Qt::UTC);
        // 5400 seconds are an hour and a half, so the text ends in +01:30, where the UTC row ends
        // in Z.
        QTest::newRow("offset") << QDateTime(day, QTime(7, 5, 3), Qt::OffsetFromUTC, 5400);
        QTest::newRow("time zone") << QDateTime(day, QTime(7, 5, 3), QTimeZone("Europe/Vienna"));
        QTest::newRow("invalid") << QDateTime();
    }

    void dateTimesAsQtWritesThem()
    {
        QFETCH(QDateTime, value);
        BoundValue bound;
        bound.setInteger(1); // a value left from the row before
        bound.text = "left over from the row before";
        bound.setDateTime(value);
        compareBound(bound, value.isValid() ? value.toString(Qt::ISODate) : QString());
    }

    void datesAndTimesAsQtWritesThem_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("plain") << QDate(1980, 4, 3) << QTime(14, 30);
        QTest::newRow("small year, last second") << QDate(5, 11, 30) << QTime(23, 59, 59, 500);
        QTest::newRow("year before 0") << QDate(-44, 3, 15) << QTime(0, 0);
        QTest::newRow("year after 9999") << QDate(12345, 1, 1) << QTime(9, 8, 7);
        QTest::newRow("invalid") << QDate() << QTime();
    }

    void datesAndTimesAsQtWritesThem()
    {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        BoundValue bound;
        bound.text = "left over from the row before";
        bound.setDate(date);
        compareBound(bound, date.isValid() ? date.toString(Qt::ISODate) : QString());
        // The time goes into the object that still holds the date, so setTime() has to replace all
        // that setDate() left.
        bound.setTime(time);
        compareBound(bound, time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString());
    }

    void textsAsUtf8_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("ascii") << QStringLiteral("Zimmer 12, 1. Stock");
        QTest::newRow("umlauts") << QStringLiteral("Müller-Lüdenscheidt, Straße");
        QTest::newRow("outside the basic plane") << QStringLiteral("Gast \U0001F600 kommt");
        // A high surrogate without its low half is not valid UTF-16. The expected bytes are
        // whatever toUtf8() makes of it.
        QTest::newRow("broken surrogate") << QString(QChar(0xD800)) + QStringLiteral("x");
    }

    void textsAsUtf8()
    {
        QFETCH(QString, value);
        BoundValue bound;
        // Longer than the texts of the rows, so that a remnant would show behind the new value.
        bound.text = "a longer text left over from the row before";
        bound.setText(value);
        compareBound(bound, value);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestBoundValue)
#include "TestBoundValue.moc"
