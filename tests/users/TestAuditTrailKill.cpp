// A process killed at any moment of a burst of audited actions loses no
// entry whose action was acknowledged, holds none twice, never tears the
// trail file and tears at most the journal's last line, which the load drops.

#include "support/testmain.h"
#include "users/auditlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

class TestAuditTrailKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AuditLogger &logger = AuditLogger::instance();
        logger.flush();
        QDir dir(QFileInfo(logger.logFilePath()).absolutePath());
        for (const QString &name : dir.entryList({"audit_log.json*"}, QDir::Files))
            dir.remove(name);
        QVERIFY(logger.load());
    }

    void killedBurstLosesNoAcknowledgedEntry()
    {
        AuditLogger &logger = AuditLogger::instance();
        constexpr int PerRound = 200;
        QSet<int> acknowledged;
        QElapsedTimer clock;
        clock.start();
        int rounds = 0;
        int killedMidBurst = 0;
        for (; rounds < 40 && (rounds < 4 || clock.elapsed() < 30000); ++rounds) {
            const int base = (rounds + 1) * 1000;
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(AUDIT_KILL_CHILD),
                        {QCoreApplication::applicationName(), QString::number(base), QString::number(PerRound)});
            QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
            QVERIFY(child.waitForReadyRead(10000));
            QVERIFY(child.readLine().startsWith("ready"));

            // Most rounds kill after a random number of acknowledgements,
            // some before the first one.
            const int killAfter = rounds % 4 == 3 ? 0 : 1 + int(QRandomGenerator::global()->bounded(PerRound - 1));
            int seen = 0;
            bool finished = false;
            while (seen < killAfter && !finished) {
                if (!child.canReadLine() && !child.waitForReadyRead(20000))
                    QFAIL(qPrintable(QStringLiteral("round %1: the child stopped answering").arg(rounds)));
                while (child.canReadLine()) {
                    const QByteArray line = child.readLine().trimmed();
                    if (line.startsWith("acked ")) {
                        acknowledged.insert(line.mid(6).toInt());
                        ++seen;
                    } else if (line == "done") {
                        finished = true;
                    }
                }
            }
            if (killAfter == 0)
                QTest::qSleep(int(QRandomGenerator::global()->bounded(20u)));
            child.kill();
            QVERIFY(child.waitForFinished(5000));
            // What it printed before it died was acknowledged as well.
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                if (line.startsWith("acked "))
                    acknowledged.insert(line.mid(6).toInt());
            }
            if (!finished)
                ++killedMidBurst;

            // Neither file is torn.
            const QJsonDocument file = QJsonDocument::fromJson(readAll(logger.logFilePath()));
            QVERIFY2(!QFile::exists(logger.logFilePath()) || file.isObject(),
                     qPrintable(QStringLiteral("round %1: trail file torn").arg(rounds)));
            // A kill can cut a write of several pages short: only the last
            // line may be torn, and the load cuts it off.
            const QByteArray journal = readAll(logger.journalFilePath());
            const QList<QByteArray> lines = journal.split('\n');
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                if (!lines.at(i).isEmpty())
                    QVERIFY2(QJsonDocument::fromJson(lines.at(i)).isObject(),
                             qPrintable(QStringLiteral("round %1: journal line %2 torn").arg(rounds).arg(i)));
            }
            QVERIFY(logger.load());
            const QByteArray replayed = readAll(logger.journalFilePath());
            QVERIFY2(replayed.isEmpty() || replayed.endsWith('\n'),
                     qPrintable(QStringLiteral("round %1: torn line left in the journal").arg(rounds)));
            QSet<int> markers;
            QSet<int> ids;
            for (const AuditLogEntry &entry : logger.allEntries()) {
                QVERIFY2(!markers.contains(entry.entityId),
                         qPrintable(QStringLiteral("round %1: entry %2 twice").arg(rounds).arg(entry.entityId)));
                QVERIFY(!ids.contains(entry.id));
                markers.insert(entry.entityId);
                ids.insert(entry.id);
            }
            for (int marker : std::as_const(acknowledged))
                QVERIFY2(markers.contains(marker),
                         qPrintable(QStringLiteral("round %1: acknowledged entry %2 lost").arg(rounds).arg(marker)));
            // The parent's fold of the replayed entries ends before the next child.
            QVERIFY(logger.flush());
        }
        qInfo("%d rounds, %d killed in the burst, %lld entries acknowledged", rounds, killedMidBurst,
              qlonglong(acknowledged.size()));
        QVERIFY(killedMidBurst > rounds / 2);
        QVERIFY(acknowledged.size() > rounds);
        QVERIFY(logger.entryCount() < AuditLogger::MaxEntries); // the limit removed none of them
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestAuditTrailKill)
#include "TestAuditTrailKill.moc"
