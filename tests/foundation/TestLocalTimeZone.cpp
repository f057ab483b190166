#include "foundation/localtimezone.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// A zone file of our own stands in for /etc/localtime: a link to a zone
// that is replaced the way a settings program replaces the system's.
class TestLocalTimeZone : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_link;

    static int offsetAt(int month)
    {
        return QDateTime(QDate(2024, month, 1), QTime(12, 0)).offsetFromUtc();
    }

    void pointLinkTo(const char *zone)
    {
        const QString fresh = m_dir.filePath("localtime.new");
        QFile::remove(fresh);
        QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/%1").arg(zone), fresh));
        QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_link).constData()), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists("/usr/share/zoneinfo/Europe/Berlin"));
        qunsetenv("TZ");
        m_link = m_dir.filePath("localtime");
        pointLinkTo("Europe/Berlin");
        LocalTimeZone::pin(m_link);
    }

    void pinsTheZoneFile()
    {
        QVERIFY(LocalTimeZone::pinned());
        QCOMPARE(qgetenv("TZ"), ':' + QFile::encodeName(m_link));
        QCOMPARE(offsetAt(7), 7200);
        QCOMPARE(offsetAt(1), 3600);
    }

    void leavesASetZoneAlone()
    {
        const QByteArray before = qgetenv("TZ");
        LocalTimeZone::pin(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"));
        QCOMPARE(qgetenv("TZ"), before);
        QCOMPARE(LocalTimeZone::zoneFile(), m_link);
        QCOMPARE(offsetAt(7), 7200);
    }

    // Pinned, the library would keep the zone it read: the watcher sees
    // the link replaced and the next conversion uses the new zone.
    void followsAReplacedZone()
    {
        LocalTimeZoneWatcher watcher;
        QSignalSpy changed(&watcher, &LocalTimeZoneWatcher::zoneChanged);
        pointLinkTo("America/New_York");
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(offsetAt(7), -4 * 3600);
        QCOMPARE(offsetAt(1), -5 * 3600);
        QCOMPARE(qgetenv("TZ"), ':' + QFile::encodeName(m_link));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestLocalTimeZone)
#include "TestLocalTimeZone.moc"
