// One program per data file: the lock beside it, held by the HouseFile from
// start and moved by every command that changes the file; two sessions of
// one process stand in for two programs here (TestSecondStart runs real
// ones).

#include "session/datafilelock.h"
#include "session/housefile.h"
#include "session/housesession.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace LockTest {

using TestSupport::readFile;
using TestSupport::writeFile;

std::unique_ptr<DataStore> lockedStoreWithRoom(const QString &name)
{
    auto store = std::make_unique<DataStore>();
    Room room;
    room.name = name;
    store->reference().addRoom(room);
    return store;
}

struct House {
    HouseSession session;
    HouseFile *file = nullptr;
    House(const QString &dir, const QString &path) { file = &session.openHouseFile(dir, path); }
};

// A lock whose pid names a process that has ended.
void writeDeadLock(const QString &dataFile)
{
    QProcess done;
    done.start(QStringLiteral("true"), {});
    QVERIFY2(done.waitForStarted(), "true is not installed");
    const qint64 pid = done.processId();
    QVERIFY(done.waitForFinished());
    const QByteArray content = QByteArray::number(pid) + "\nquelmont\n"
                               + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                               + QSysInfo::bootUniqueId() + '\n';
    writeFile(DataFileLock::lockPathFor(dataFile), content);
    writeFile(DataFileLock::userPathFor(dataFile), "jemand\n");
}

} // namespace LockTest

using namespace LockTest;

class TestDataFileLock : public QObject
{
    Q_OBJECT

private slots:
    void secondSessionKeepsOffTheFile();
    void staleLockOfADeadProgramIsTakenOver();
    void projectCommandsMoveTheLock();
};

void TestDataFileLock::secondSessionKeepsOffTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    auto first = std::make_unique<House>(dir.path(), path);
    first->file->setModel(lockedStoreWithRoom(QStringLiteral("101")));
    first->file->save();
    first->file->waitForSaves();
    const QByteArray saved = readFile(path);
    QVERIFY(first->file->holdsFile());
    QVERIFY(QFile::exists(DataFileLock::lockPathFor(path)));
    QCOMPARE(readFile(DataFileLock::userPathFor(path)).trimmed(), DataFileLock::systemUserName().toUtf8());
    QVERIFY(!DataFileLock::systemUserName().isEmpty());

    {
        House second(dir.path(), path);
        QVERIFY(!second.file->holdsFile());
        QVERIFY(second.file->refusedBy().has_value());
        QCOMPARE(second.file->refusedBy()->user, DataFileLock::systemUserName());
        QCOMPARE(second.file->refusedBy()->host, QSysInfo::machineHostName());
        QCOMPARE(second.file->refusedBy()->pid, QCoreApplication::applicationPid());
        // Nothing of it writes, moves or backs up the other's file.
        QCOMPARE(second.file->saveGate(), HouseFile::SaveGate::NotReady);
        QVERIFY(!second.file->setUnloadedFileAside());
        second.file->setModel(lockedStoreWithRoom(QStringLiteral("999")));
        second.file->setReady(true);
        QCOMPARE(second.file->saveGate(), HouseFile::SaveGate::NotReady);
        second.file->save();
        second.file->autoSave();
        second.file->waitForSaves();
        QVERIFY(!second.file->saveAs(path));
    }
    QCOMPARE(readFile(path), saved);
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("data.json"), QStringLiteral("data.json.lock"),
                                 QStringLiteral("data.json.lock.user")}));

    // The first program gone, the file is free and nothing is left beside it.
    first.reset();
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).contains(QStringLiteral("data.json")));
    QVERIFY(!QFile::exists(DataFileLock::lockPathFor(path)));
    QVERIFY(!QFile::exists(DataFileLock::userPathFor(path)));
    House next(dir.path(), path);
    QVERIFY(next.file->holdsFile());
    QVERIFY(!next.file->refusedBy());
}

void TestDataFileLock::staleLockOfADeadProgramIsTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    writeDeadLock(path);
    House house(dir.path(), path);
    QVERIFY(house.file->holdsFile());
    QCOMPARE(readFile(DataFileLock::userPathFor(path)).trimmed(), DataFileLock::systemUserName().toUtf8());
    // The lock now names this program.
    QVERIFY(readFile(DataFileLock::lockPathFor(path))
                .startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

void TestDataFileLock::projectCommandsMoveTheLock()
{
    QTemporaryDir dir;
    const QString start = dir.filePath(QStringLiteral("data.json"));
    const QString other = dir.filePath(QStringLiteral("other.json"));
    const QString held = dir.filePath(QStringLiteral("held.json"));
    writeFile(other, JsonPersistence::serialize(*lockedStoreWithRoom(QStringLiteral("202"))));
    writeFile(held, JsonPersistence::serialize(*lockedStoreWithRoom(QStringLiteral("303"))));
    const QByteArray heldContent = readFile(held);
    DataFileLock elsewhere;
    QVERIFY(elsewhere.take(held));

    House house(dir.path(), start);
    house.file->setModel(lockedStoreWithRoom(QStringLiteral("101")));
    auto isFree = [](const QString &path) {
        DataFileLock probe;
        return probe.take(path);
    };
    QVERIFY(!isFree(start));

    // Open: the new file is taken, the old one let go.
    QVERIFY(house.file->open(other));
    QVERIFY(!house.file->refusedBy());
    QVERIFY(!isFree(other));
    QVERIFY(isFree(start));
    // Opening the file it holds is no clash with itself.
    QVERIFY(house.file->open(other));

    // A file another program holds is neither opened nor saved over; the
    // file in hand stays held.
    QVERIFY(!house.file->open(held));
    QVERIFY(house.file->refusedBy().has_value());
    QCOMPARE(house.file->refusedBy()->pid, QCoreApplication::applicationPid());
    QCOMPARE(house.file->filePath(), other);
    QVERIFY(!house.file->saveAs(held));
    QVERIFY(house.file->refusedBy().has_value());
    QCOMPARE(readFile(held), heldContent);
    QCOMPARE(house.file->filePath(), other);
    QVERIFY(!isFree(other));

    // Save as: the copy is held from now, the file before it free.
    const QString copy = dir.filePath(QStringLiteral("kopie.json"));
    QVERIFY(house.file->saveAs(copy));
    QVERIFY(!house.file->refusedBy());
    QVERIFY(!isFree(copy));
    QVERIFY(isFree(other));
    // Under the name it holds already.
    QVERIFY(house.file->saveAs(copy));

    // A new project has no file and holds none.
    house.file->newProject();
    QVERIFY(house.file->holdsFile());
    QVERIFY(isFree(copy));
}

QUELMONT_TEST_GUILESS_MAIN(TestDataFileLock)
#include "TestDataFileLock.moc"
