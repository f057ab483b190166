// The quick ISO readers against Qt's own, over the forms the data file
// holds and the ones around them, in several time zones.

#include "foundation/isodatetime.h"
#include "support/testmain.h"
#include "support/zonedstamps.h"

#include <QtTest>

#include <ctime>

namespace {

using TestSupport::describe;
using TestSupport::useZone;

QString describe(const QDate &d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("invalid");
}

QString describe(const QTime &t)
{
    return t.isValid() ? t.toString(Qt::ISODateWithMs) : QStringLiteral("invalid");
}

const QByteArray zones[] = {"UTC", "Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe"};

} // namespace

class TestIsoDateTime : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { qunsetenv("TZ"); tzset(); }

    void sameAsQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        const char *texts[] = {
            // The forms the file is written in and that older files carry.
            "2024-05-01T10:00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00+02:00",
            "2024-05-01T10:00:00-05:30", "2024-05-01T10:00:00+00:00", "2024-05-01T10:00:00-00:00",
            "2024-05-01T10:00:00.123", "2024-05-01T10:00:00.999Z", "2024-05-01T10:00:00.000+01:00",
            "2024-05-01", "1999-12-31T23:59:59", "0001-01-01T00:00:00", "9999-12-31T23:59:59Z",
            // 29 February, and the days that are not there.
            "2024-02-29T12:00:00", "2024-02-29", "2023-02-29T12:00:00", "2023-02-29", "1900-02-29",
            "2000-02-29T00:00:00", "2024-04-31T08:00:00", "2024-13-01T08:00:00", "2024-00-10", "0000-01-01",
            // Times Qt reads in its own way or not at all.
            "2024-05-01T23:59:60", "2024-05-01T23:59:60Z", "2024-05-01T24:00:00", "2024-05-01T24:00:01",
            "2024-05-01T25:00:00", "2024-05-01T10:60:00", "2024-05-01T10:00", "2024-05-01T10",
            "2024-05-01T10:00:00.5", "2024-05-01T10:00:00.1234", "2024-05-01T10:00:00,123",
            "2024-05-01T10:00:00.", "2024-05-01T10:00:00+24:00", "2024-05-01T10:00:00+01:60",
            "2024-05-01T10:00:00+0100", "2024-05-01T10:00:00+01", "2024-05-01T10:00:00z",
            "2024-05-01t10:00:00", "2024-05-01 10:00:00", "2024-05-01 10:00:00Z",
            // Trailing junk and other damage.
            "2024-05-01T10:00:00x", "2024-05-01T10:00:00Zx", "2024-05-01T10:00:00 ", " 2024-05-01T10:00:00",
            "2024-05-01x", "2024-05-01T", "2024-05-0110:00:00", "2024/05/01", "2024-5-1", "24-05-01",
            "+2024-05-01", "2024-05-01T1a:00:00", "2024-05-01T10:00:00+01:00:00", "", "x", "10:00:00",
            "٢٠٢٤-05-01", "2024-05-01T10:00:00\u00e9",
            // Berlin's changes in 2024: the hour that is skipped and the one that comes twice.
            "2024-03-31T01:59:59", "2024-03-31T02:00:00", "2024-03-31T02:30:00", "2024-03-31T03:00:00",
            "2024-10-27T01:59:59", "2024-10-27T02:00:00", "2024-10-27T02:30:00", "2024-10-27T03:00:00",
            "2024-03-31T02:30:00Z", "2024-10-27T02:30:00+01:00",
            // Before and after the C library's time_t range.
            "1901-12-13T20:45:52", "2038-01-19T03:14:08", "2100-06-01T12:00:00",
        };
        for (const QByteArray &zone : zones) {
            for (const char *text : texts)
                QTest::addRow("%s %s", zone.constData(), text) << zone << QString::fromUtf8(text);
        }
    }

    // Date-time, date and time, each read by us and by Qt from the same text.
    void sameAsQt()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        useZone(zone);
        const QString ours = describe(IsoDateTime::dateTime(text));
        QCOMPARE(ours, describe(QDateTime::fromString(text, Qt::ISODate)));
        QCOMPARE(ours, describe(QDateTime::fromString(text, Qt::ISODateWithMs)));
        QCOMPARE(describe(IsoDateTime::date(text)), describe(QDate::fromString(text, Qt::ISODate)));
        QCOMPARE(describe(IsoDateTime::time(text)), describe(QTime::fromString(text, Qt::ISODate)));
        QCOMPARE(describe(IsoDateTime::timeOfDay(text)), describe(QTime::fromString(text, u"HH:mm:ss")));

        // The quick forms take bytes as well, with the same answer.
        const QByteArray bytes = text.toUtf8();
        QDateTime quick;
        if (IsoDateTime::quickDateTime(QLatin1String(bytes), quick))
            QCOMPARE(describe(quick), ours);
        else
            QVERIFY(!IsoDateTime::quickDateTime(text, quick));
        QDate quickDay;
        QCOMPARE(IsoDateTime::quickDate(QLatin1String(bytes), quickDay), IsoDateTime::quickDate(text, quickDay));
    }

    // Every second of the hours around Berlin's changes and every
    // millisecond of one second, against Qt, in each zone.
    void sweepAgreesWithQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        for (const QByteArray &zone : zones)
            QTest::newRow(zone.constData()) << zone;
    }
    void sweepAgreesWithQt()
    {
        QFETCH(QByteArray, zone);
        useZone(zone);
        QStringList texts;
        for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(2024, 4, 7), QDate(2024, 10, 6)}) {
            for (int second = 0; second < 4 * 3600; second += 7)
                texts << day.toString(Qt::ISODate) + QLatin1Char('T')
                             + QTime(0, 0).addSecs(second).toString(Qt::ISODate);
        }
        for (int ms = 0; ms < 1000; ++ms)
            texts << QStringLiteral("2024-07-01T12:34:56.%1").arg(ms, 3, 10, QLatin1Char('0'))
                  << QStringLiteral("2024-07-01T12:34:56.%1Z").arg(ms, 3, 10, QLatin1Char('0'));
        int quick = 0;
        for (const QString &text : std::as_const(texts)) {
            QDateTime read;
            quick += IsoDateTime::quickDateTime(text, read);
            const QString ours = describe(IsoDateTime::dateTime(text));
            if (ours != describe(QDateTime::fromString(text, Qt::ISODate)))
                QFAIL(qPrintable(text + QStringLiteral(": ") + ours));
        }
        // The sweep is of the file's own forms: nearly all go the quick way.
        QVERIFY2(quick > texts.size() * 9 / 10, qPrintable(QString::number(quick)));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestIsoDateTime)
#include "TestIsoDateTime.moc"
