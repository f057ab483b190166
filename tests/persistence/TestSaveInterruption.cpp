// A save killed at any moment leaves a data file that parses and holds
// either the previous save or the new one; backup copies are never cut off.

#include "jsoncheck.h"
#include "support/testmain.h"

#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSaveInterruption : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedSaveLeavesOldOrNewFile();

private:
    // Marker and booking count of a complete data file; false when the
    // file is missing or does not parse.
    static bool readMarker(const QString &path, int *marker, int *bookings);
    // Reads the child's output up to its next "saved" line; false when none
    // comes within the time-out.
    static bool waitForSaved(QProcess &child, int timeoutMs);
};

void TestSaveInterruption::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

bool TestSaveInterruption::readMarker(const QString &path, int *marker, int *bookings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonObject settings = root.value("backup_settings").toObject();
    *marker = settings.value("marker").toInt(-100);
    *bookings = int(root.value("bookings").toArray().size());
    return settings.value("bookings").toInt(-1) == *bookings;
}

bool TestSaveInterruption::waitForSaved(QProcess &child, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (child.canReadLine()) {
            if (child.readLine().startsWith("saved"))
                return true;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !child.waitForReadyRead(int(left)))
            return false;
    }
}

void TestSaveInterruption::killedSaveLeavesOldOrNewFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("quelmon_data.json");
    const QString backups = dir.filePath("backups");
    {
        DataStore store;
        store.setSettings(ModelData::BackupSettings, {{"marker", -1}, {"bookings", 0}});
        QVERIFY(JsonPersistence::saveToFile(store, target));
    }

    QElapsedTimer clock;
    clock.start();
    int previous = -1;
    int changed = 0;
    int rounds = 0;
    // Time of one save as the child runs it here, measured in the rounds
    // that wait for saves; the kill delays follow it, so a slower build
    // kills at the same points of a save as a fast one.
    qint64 saveMs = 1;
    for (; rounds < 40 && (rounds < 2 || clock.elapsed() < 20000); ++rounds) {
        const int base = (rounds + 1) * 1000;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(SAVE_KILL_CHILD), {target, backups, QString::number(base)});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        QVERIFY(child.waitForReadyRead(10000));
        QVERIFY(child.readLine().startsWith("ready"));
        // Even rounds: one to three saves finish, then the kill lands
        // anywhere in the next one. Odd rounds: the kill lands in the first
        // half of the first save, before anything is in place.
        const bool afterSaves = rounds % 2 == 0;
        if (afterSaves) {
            QElapsedTimer saveClock;
            saveClock.start();
            const int saves = 1 + int(QRandomGenerator::global()->bounded(3));
            for (int i = 0; i < saves; ++i)
                QVERIFY2(waitForSaved(child, 60000), qPrintable(QStringLiteral("round %1: no save finished").arg(rounds)));
            saveMs = qMax<qint64>(1, saveClock.elapsed() / saves);
        }
        const qint64 window = afterSaves ? saveMs : qMax<qint64>(1, saveMs / 2);
        QTest::qSleep(int(QRandomGenerator::global()->bounded(quint32(window))));
        child.kill();
        QVERIFY(child.waitForFinished(5000));

        int marker = 0;
        int bookings = 0;
        QVERIFY2(readMarker(target, &marker, &bookings),
                 qPrintable(QStringLiteral("round %1: data file incomplete").arg(rounds)));
        if (afterSaves)
            QVERIFY2(marker != previous, qPrintable(QStringLiteral("round %1: finished save not in place").arg(rounds)));
        if (marker != previous) {
            QVERIFY2(marker >= base && marker < base + 1000,
                     qPrintable(QStringLiteral("round %1: marker %2").arg(rounds).arg(marker)));
            QCOMPARE(bookings, 8000);
            ++changed;
        }
        previous = marker;

        for (const QFileInfo &copy : BackupRotation::listBackups(backups)) {
            int copyMarker = 0;
            int copyBookings = 0;
            QVERIFY2(readMarker(copy.absoluteFilePath(), &copyMarker, &copyBookings),
                     qPrintable(copy.fileName()));
        }
    }
    qInfo("%d rounds, %d of them after a finished save", rounds, changed);
    // The kills must have landed both before and after a finished save.
    QVERIFY2(changed > 0 && changed < rounds,
             qPrintable(QStringLiteral("%1 of %2 rounds changed the file").arg(changed).arg(rounds)));
    JSONCHECK_VERIFY(JsonCheck::validateWithJsonTool(target));
}

QUELMONT_TEST_GUILESS_MAIN(TestSaveInterruption)
#include "TestSaveInterruption.moc"
