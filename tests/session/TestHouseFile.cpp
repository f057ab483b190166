// The open data file through the HouseFile itself: opening, saving, save
// as, replacing the model, auto-save with its backup copy, the restore of
// a backup, and what a failed write leaves on disk.

#include "session/housesession.h"
#include "session/housefile.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/secretcodec.h"
#include "model/referencedata.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"
#include "support/noroomforthreads.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFutureWatcher>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

std::unique_ptr<DataStore> storeWithRoom(const QString &name)
{
    auto store = std::make_unique<DataStore>();
    Room room;
    room.name = name;
    store->reference().addRoom(room);
    return store;
}

QString firstRoomName(const HouseFile &document)
{
    const DataStore *store = document.model();
    return store && !store->rooms().isEmpty() ? store->rooms().first().name : QString();
}

// "sealed:" and the text reversed.
class SealingCodec : public SecretCodec
{
public:
    bool isProtected(const QString &text) const override { return text.startsWith(QLatin1String("sealed:")); }
    bool protect(const QString &value, QString &stored, QString &) const override
    {
        stored = QStringLiteral("sealed:") + reversed(value);
        return true;
    }
    bool unprotect(const QString &stored, QString &value, QString &) const override
    {
        value = reversed(stored.mid(7));
        return true;
    }
    static QString reversed(QString text)
    {
        std::reverse(text.begin(), text.end());
        return text;
    }
};

QString mailPassword(const DataStore *store)
{
    return store->settings(ModelData::EmailSettings).value(QStringLiteral("email_password")).toString();
}

// A session with its house file on <dir>/data.json.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<HouseSession> context = std::make_unique<HouseSession>();
    HouseFile *document = nullptr;

    Fixture() { reopen(); }
    QString path() const { return dir.filePath(QStringLiteral("data.json")); }
    void reopen() { document = &context->openHouseFile(dir.path(), path()); }
    // Saves whose outcome is shown, and their result.
    bool saveAndWait()
    {
        document->resetLastSaveResult();
        document->save();
        document->waitForSaves();
        return document->lastSaveOk();
    }
};

} // namespace

class TestHouseFile : public QObject
{
    Q_OBJECT

private slots:
    void savesAndLoadsTheFile();
    void loadResults_data();
    void loadResults();
    void readAheadWaitsForTheHandOver_data();
    void readAheadWaitsForTheHandOver();
    void readAheadDroppedLeavesTheFile();
    void replacingTheModel();
    void projectCommands();
    void failingWriteLeavesTheOldFile();
    void autoSaveKeepsABackupAndRestoreReadsIt();
    void loadAndAutoSaveWithoutThreads();
    void defaultsMadeAtLoadWaitForARealChange();
    void contextCodecReachesEveryModelItHolds();
};

void TestHouseFile::savesAndLoadsTheFile()
{
    Fixture f;
    // No file yet: nothing to protect, but nothing to save into either
    // until a model is there.
    QVERIFY(f.document->isReady());
    QCOMPARE(f.context->houseFile(), f.document);
    f.document->setModel(storeWithRoom(QStringLiteral("101")));
    QCOMPARE(f.document->saveGate(), HouseFile::SaveGate::Open);
    QSignalSpy saves(f.document, &HouseFile::saveFinished);
    QVERIFY(f.saveAndWait());
    QCOMPARE(saves.count(), 1);
    QVERIFY(saves.first().at(1).toBool()); // shown
    QCOMPARE(readFile(f.path()), JsonPersistence::serialize(*f.document->model()));

    // A new document on that file owns it only once it is loaded.
    f.context = std::make_unique<HouseSession>();
    f.reopen();
    QVERIFY(f.document->hasContentOnDisk());
    QVERIFY(!f.document->isReady());
    QCOMPARE(f.document->saveGate(), HouseFile::SaveGate::NotReady);
    QSignalSpy loads(f.document, &HouseFile::loadFinished);
    QSignalSpy replaced(f.context.get(), &HouseSession::modelReplaced);
    QVERIFY(f.document->startLoad());
    QVERIFY(!f.document->startLoad()); // one load at a time
    QCOMPARE(f.document->saveGate(), HouseFile::SaveGate::NotReady);
    QVERIFY(loads.wait(5000));
    QCOMPARE(loads.first().first().value<HouseFile::LoadResult>(), HouseFile::LoadResult::Loaded);
    QCOMPARE(replaced.count(), 1);
    QVERIFY(f.document->isReady());
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("101"));
}

void TestHouseFile::loadResults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<HouseFile::LoadResult>("expected");
    QTest::newRow("no rooms or bookings") << JsonPersistence::serialize(DataStore()) << HouseFile::LoadResult::Empty;
    QTest::newRow("unreadable") << QByteArray("{ kaputt") << HouseFile::LoadResult::Failed;
}

void TestHouseFile::loadResults()
{
    QFETCH(QByteArray, content);
    QFETCH(HouseFile::LoadResult, expected);
    Fixture f;
    writeFile(f.path(), content);
    f.reopen();
    f.context->setModel(std::make_shared<DataStore>());
    QSignalSpy loads(f.document, &HouseFile::loadFinished);
    QVERIFY(f.document->startLoad());
    QVERIFY(loads.wait(5000));
    QCOMPARE(loads.first().first().value<HouseFile::LoadResult>(), expected);
    QCOMPARE(loads.first().at(1).toString().isEmpty(), expected != HouseFile::LoadResult::Failed);
    // Not taken over: a save must not replace what is on disk ...
    QVERIFY(!f.document->isReady());
    f.document->save();
    f.document->waitForSaves();
    QCOMPARE(readFile(f.path()), content);

    // ... until it was set aside, under a name of its own.
    QSignalSpy aside(f.document, &HouseFile::fileSetAside);
    QVERIFY(f.document->setUnloadedFileAside());
    QCOMPARE(aside.count(), 1);
    const QString asidePath = aside.first().first().toString();
    QCOMPARE(readFile(asidePath), content);
    QVERIFY(!QFile::exists(f.path()));
    QCOMPARE(f.document->saveGate(), HouseFile::SaveGate::Open);
    QVERIFY(f.saveAndWait());
    QVERIFY(QFile::exists(f.path()));
    QCOMPARE(readFile(asidePath), content);
}

void TestHouseFile::readAheadWaitsForTheHandOver_data()
{
    QTest::addColumn<bool>("readBefore");
    QTest::newRow("read before the hand-over") << true;
    QTest::newRow("hand-over asked while reading") << false;
}

// Nothing of a file read ahead reaches the session before startLoad; then
// it is taken over once, as by a load of its own.
void TestHouseFile::readAheadWaitsForTheHandOver()
{
    QFETCH(bool, readBefore);
    Fixture f;
    writeFile(f.path(), JsonPersistence::serialize(*storeWithRoom(QStringLiteral("101"))));
    f.reopen();
    f.context->setModel(std::make_shared<DataStore>());
    QSignalSpy loads(f.document, &HouseFile::loadFinished);
    QSignalSpy replaced(f.context.get(), &HouseSession::modelReplaced);
    QVERIFY(f.document->readAhead());
    QVERIFY(f.document->isReadingAhead());
    QVERIFY(!f.document->readAhead());
    if (readBefore) {
        auto *read = f.document->findChild<QFutureWatcherBase *>();
        QVERIFY(read);
        read->waitForFinished();
        QTest::qWait(50);
        QVERIFY(loads.isEmpty() && replaced.isEmpty());
        QVERIFY(!f.document->isReady());
        QCOMPARE(firstRoomName(*f.document), QString());
    }
    QVERIFY(f.document->startLoad());
    QVERIFY(!f.document->isReadingAhead());
    QVERIFY(loads.wait(5000));
    QCOMPARE(loads.first().first().value<HouseFile::LoadResult>(), HouseFile::LoadResult::Loaded);
    QCOMPARE(replaced.count(), 1);
    QVERIFY(f.document->isReady());
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("101"));
    QTest::qWait(50);
    QCOMPARE(loads.count(), 1);
}

// A sign-in refused: the session goes with its read unused, the file as it was.
void TestHouseFile::readAheadDroppedLeavesTheFile()
{
    Fixture f;
    const QByteArray content = JsonPersistence::serialize(*storeWithRoom(QStringLiteral("101")));
    writeFile(f.path(), content);
    f.reopen();
    QVERIFY(f.document->readAhead());
    f.context.reset();
    QCOMPARE(readFile(f.path()), content);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.json")});
}

void TestHouseFile::replacingTheModel()
{
    Fixture f;
    QSignalSpy replaced(f.context.get(), &HouseSession::modelReplaced);
    std::shared_ptr<DataStore> first = storeWithRoom(QStringLiteral("A"));
    f.document->setModel(first);
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(f.document->model(), first.get());
    QCOMPARE(f.context->model(), first);
    // The same model again: no hand-over.
    f.document->setModel(first);
    QCOMPARE(replaced.count(), 1);
    first.reset();
    QSignalSpy refilled(f.document, &HouseFile::modelRefilled);
    f.document->replaceModel(storeWithRoom(QStringLiteral("B")));
    QCOMPARE(replaced.count(), 2);
    QCOMPARE(refilled.count(), 1);
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("B"));
    f.document->setModel(nullptr);
    f.document->replaceModel(nullptr);
    QCOMPARE(replaced.count(), 2);
    QCOMPARE(refilled.count(), 1);

    // Demo data replace the model; the company name entered before stays.
    f.document->startEmpty();
    // An empty start has the usual payment methods, the first the default.
    QStringList methods;
    for (const PaymentMethod &method : f.document->model()->paymentMethods())
        methods << method.name + (method.is_default ? QStringLiteral("*") : QString());
    QCOMPARE(methods, (QStringList{QStringLiteral("Bar*"), QStringLiteral("EC-Karte"), QStringLiteral("Überweisung")}));
    Property own = f.document->model()->properties().first();
    own.name = QStringLiteral("Pension Seeblick");
    f.document->model()->reference().updateProperty(own);
    f.document->loadDemo();
    QCOMPARE(replaced.count(), 3);
    QVERIFY(f.document->hasRecords());
    QCOMPARE(f.document->model()->properties().first().name, QStringLiteral("Pension Seeblick"));
}

void TestHouseFile::projectCommands()
{
    Fixture f;
    f.document->setModel(storeWithRoom(QStringLiteral("101")));
    QVERIFY(f.saveAndWait());
    // Every command that replaces or refills the model says so once; one
    // that fails says nothing.
    QSignalSpy refilled(f.document, &HouseFile::modelRefilled);

    // Open: a file that cannot be read changes nothing.
    const QString other = f.dir.filePath(QStringLiteral("other.json"));
    writeFile(other, QByteArray("nicht json"));
    DataStore *before = f.document->model();
    QVERIFY(!f.document->open(other));
    QCOMPARE(f.document->model(), before);
    QCOMPARE(f.document->filePath(), f.path());
    QCOMPARE(refilled.count(), 0);

    std::unique_ptr<DataStore> stored(storeWithRoom(QStringLiteral("202")));
    writeFile(other, JsonPersistence::serialize(*stored));
    QVERIFY(f.document->open(other));
    QCOMPARE(f.document->filePath(), other);
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("202"));
    QCOMPARE(refilled.count(), 1);
    QVERIFY(!f.document->isModified());

    // Save as: ".json" is added, and the new file is the document's.
    const QString copy = f.dir.filePath(QStringLiteral("kopie"));
    QVERIFY(f.document->saveAs(copy));
    QCOMPARE(f.document->filePath(), copy + QStringLiteral(".json"));
    QCOMPARE(readFile(copy + QStringLiteral(".json")), JsonPersistence::serialize(*f.document->model()));
    // A write that fails: the document stays on its file.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("gesperrt.json.tmp")));
    QVERIFY(!f.document->saveAs(f.dir.filePath(QStringLiteral("gesperrt.json"))));
    QCOMPARE(f.document->filePath(), copy + QStringLiteral(".json"));

    // New project: an empty model without a file; saving waits for one.
    f.document->newProject();
    QVERIFY(f.document->filePath().isEmpty());
    QVERIFY(!f.document->hasRecords());
    QCOMPARE(f.document->saveGate(), HouseFile::SaveGate::NoFile);
    QCOMPARE(refilled.count(), 2);

    // Import of a JSON backup into the current model.
    QString error;
    QVERIFY(HouseFile::isImportable(QStringLiteral("a.ZQDB")));
    QVERIFY(!HouseFile::isImportable(QStringLiteral("a.csv")));
    QVERIFY(f.document->importBackup(other, error));
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("202"));
    QCOMPARE(refilled.count(), 3);
    // Filled in place and not saved yet.
    QVERIFY(f.document->isModified());
    QVERIFY(!f.document->importBackup(f.dir.filePath(QStringLiteral("fehlt.json")), error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(refilled.count(), 3);
}

void TestHouseFile::failingWriteLeavesTheOldFile()
{
    Fixture f;
    f.document->setModel(storeWithRoom(QStringLiteral("101")));
    QVERIFY(f.saveAndWait());
    const QByteArray saved = readFile(f.path());

    // The save file cannot be made: a folder stands where it goes.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("data.json.tmp")));
    Room room;
    room.name = QStringLiteral("102");
    QVERIFY(!f.document->isModified());
    QSignalSpy modified(f.document, &HouseFile::modifiedChanged);
    f.document->model()->reference().addRoom(room);
    QVERIFY(f.document->isModified());
    QCOMPARE(modified.count(), 1);
    QSignalSpy saves(f.document, &HouseFile::saveFinished);
    QVERIFY(!f.saveAndWait());
    // A save that failed leaves the changes unsaved.
    QVERIFY(f.document->isModified());
    QCOMPARE(saves.count(), 1);
    const auto outcome = saves.first().first().value<AsyncDataSaver::Outcome>();
    QVERIFY(!outcome.ok);
    QVERIFY(saves.first().at(1).toBool());
    QCOMPARE(readFile(f.path()), saved);

    // The quiet save reports to its caller only.
    AsyncDataSaver::Outcome quiet;
    QVERIFY(f.document->saveQuietlyAndWait(&quiet));
    QVERIFY(!quiet.ok);
    QCOMPARE(saves.count(), 1);
    QCOMPARE(readFile(f.path()), saved);

    // Once the way is free the next save goes through.
    QVERIFY(QDir(f.dir.path()).rmdir(QStringLiteral("data.json.tmp")));
    QVERIFY(f.saveAndWait());
    QVERIFY(readFile(f.path()) != saved);
    QVERIFY(!f.document->isModified());
    QCOMPARE(modified.count(), 2);
}

void TestHouseFile::autoSaveKeepsABackupAndRestoreReadsIt()
{
    Fixture f;
    // No file yet, and a new project without one: auto-save writes nothing.
    f.document->newProject();
    f.document->autoSave();
    f.document->waitForSaves();
    QVERIFY(f.document->backupCopies().isEmpty());

    f.reopen();
    f.document->setModel(std::make_shared<DataStore>());
    Room room;
    room.name = QStringLiteral("Aus Backup");
    f.document->model()->reference().addRoom(room);
    f.document->autoSave();
    f.document->waitForSaves();
    QVERIFY(QFile::exists(f.path()));
    const QFileInfoList copies = f.document->backupCopies();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().absolutePath(), QDir(f.dir.path()).filePath(QStringLiteral("backups")));
    QCOMPARE(readFile(copies.first().absoluteFilePath()), readFile(f.path()));

    // The auto-save runs on the timer of the model's interval.
    f.document->model()->setSettings(ModelData::BackupSettings,
                                     {{"auto_backup", true}, {"backup_interval", 1}});
    f.document->configureAutoSave();
    auto *timer = f.document->findChild<QTimer *>();
    QVERIFY(timer);
    QCOMPARE(timer->isActive(), BackupRotation::autoSaveIntervalMs(f.document->model()->settings(ModelData::BackupSettings)) > 0);

    // The newest readable copy comes back into a model that lost its rooms,
    // and so does a chosen one.
    f.document->setModel(std::make_shared<DataStore>());
    QVERIFY(f.document->restoreNewestBackup().endsWith(copies.first().fileName()));
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("Aus Backup"));
    f.document->setModel(std::make_shared<DataStore>());
    QString error;
    QVERIFY(f.document->restoreBackup(copies.first().absoluteFilePath(), error));
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("Aus Backup"));
    QVERIFY(!f.document->restoreBackup(f.dir.filePath(QStringLiteral("fehlt.json")), error));
    QVERIFY(!error.isEmpty());
}

// With no room left for a thread's stack the load and the auto-save with
// its backup are done on this thread; nothing waits for a thread that
// never came.
void TestHouseFile::loadAndAutoSaveWithoutThreads()
{
    Fixture f;
    f.document->setModel(storeWithRoom(QStringLiteral("101")));
    QVERIFY(f.saveAndWait());
    f.context = std::make_unique<HouseSession>();
    f.reopen();

    NoRoomForThreads cap;
    QVERIFY(cap.holds());
    QSignalSpy loads(f.document, &HouseFile::loadFinished);
    QVERIFY(f.document->startLoad());
    QVERIFY(loads.wait(5000));
    QCOMPARE(loads.first().first().value<HouseFile::LoadResult>(), HouseFile::LoadResult::Loaded);
    QCOMPARE(firstRoomName(*f.document), QStringLiteral("101"));

    Room room;
    room.name = QStringLiteral("102");
    f.document->model()->reference().addRoom(room);
    f.document->autoSave();
    f.document->waitForSaves();
    QVERIFY(f.document->lastSaveOk());
    const QFileInfoList copies = f.document->backupCopies();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readFile(copies.first().absoluteFilePath()), readFile(f.path()));
    QCOMPARE(readFile(f.path()), JsonPersistence::serialize(*f.document->model()));
}

void TestHouseFile::defaultsMadeAtLoadWaitForARealChange()
{
    Fixture f;
    {
        // A file from before payment methods were kept.
        auto store = storeWithRoom(QStringLiteral("101"));
        QVERIFY(JsonPersistence::saveToFile(*store, f.path()));
        QJsonObject root = QJsonDocument::fromJson(readFile(f.path())).object();
        QVERIFY(root.contains(QStringLiteral("payment_methods")));
        root.remove(QStringLiteral("payment_methods"));
        writeFile(f.path(), QJsonDocument(root).toJson());
    }
    const QByteArray before = readFile(f.path());
    f.reopen();
    QSignalSpy loaded(f.document, &HouseFile::loadFinished);
    QVERIFY(f.document->startLoad());
    QVERIFY(loaded.wait());
    QCOMPARE(loaded.first().first().value<HouseFile::LoadResult>(), HouseFile::LoadResult::Loaded);
    DataStore &store = *f.document->model();
    QCOMPARE(store.paymentMethods().size(), 3);

    // What the model brings up to date by itself changes nothing to save.
    store.guestService().rebuildSystemGuestGroups();
    QVERIFY(!store.guestService().guestGroups().isEmpty());
    store.reference().ensureDefaultVatRates();
    QVERIFY(!f.document->isModified());
    f.document->autoSave();
    f.document->waitForSaves();
    QCOMPARE(readFile(f.path()), before);
    QVERIFY(f.document->backupCopies().isEmpty());

    // The next change a person makes saves the defaults along.
    Guest guest;
    guest.last_name = QStringLiteral("Neuling");
    QVERIFY(store.guestService().addGuest(guest) > 0);
    QVERIFY(f.document->isModified());
    f.document->autoSave();
    f.document->waitForSaves();
    QVERIFY(!f.document->isModified());
    QCOMPARE(f.document->backupCopies().size(), 1);
    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, f.path()));
    QCOMPARE(reread.guests().size(), 1);
    QCOMPARE(reread.guests().first().last_name, QStringLiteral("Neuling"));
    QJsonObject written = QJsonDocument::fromJson(readFile(f.path())).object();
    QCOMPARE(written.value(QStringLiteral("payment_methods")).toArray().size(), 3);
    QVERIFY(!written.value(QStringLiteral("vat_rates")).toArray().isEmpty());

    // Unchanged again: the auto-save leaves it, an explicit save still writes.
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-2);
    {
        QFile file(f.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    f.document->autoSave();
    f.document->waitForSaves();
    QCOMPARE(f.document->backupCopies().size(), 1);
    QVERIFY(QFileInfo(f.path()).lastModified() < longAgo.addDays(1));
    QVERIFY(f.saveAndWait());
    QVERIFY(QFileInfo(f.path()).lastModified() > longAgo.addDays(1));
}

void TestHouseFile::contextCodecReachesEveryModelItHolds()
{
    const std::shared_ptr<const SecretCodec> codec = std::make_shared<const SealingCodec>();
    Fixture f;
    f.document->setModel(storeWithRoom(QStringLiteral("101")));
    // Handed in after the model: the current one takes it too.
    f.context->setSecretCodec(codec);
    QVERIFY(f.document->model()->secretCodec() == codec);
    f.document->model()->setSettings(ModelData::EmailSettings, {{QStringLiteral("email_password"), QStringLiteral("Z2VoZWlt")}});
    QVERIFY(f.saveAndWait());
    QVERIFY(readFile(f.path()).contains("\"sealed:tlWZoV2Z\""));

    // The background load and the project's open read with it.
    f.context = std::make_unique<HouseSession>();
    f.context->setSecretCodec(codec);
    f.reopen();
    QSignalSpy loads(f.document, &HouseFile::loadFinished);
    QVERIFY(f.document->startLoad());
    QVERIFY(loads.wait(5000));
    QCOMPARE(mailPassword(f.document->model()), QStringLiteral("Z2VoZWlt"));
    QVERIFY(f.document->model()->secretCodec() == codec);
    const QString other = f.dir.filePath(QStringLiteral("other.json"));
    QVERIFY(QFile::copy(f.path(), other));
    QVERIFY(f.document->open(other));
    QCOMPARE(mailPassword(f.document->model()), QStringLiteral("Z2VoZWlt"));
    f.document->newProject();
    QVERIFY(f.document->model()->secretCodec() == codec);

    // A context beside it that was handed none keeps the stored form.
    HouseSession bare;
    HouseFile &plain = bare.openHouseFile(f.dir.path(), other);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Kein Schutz für Kennwörter")));
    QSignalSpy plainLoads(&plain, &HouseFile::loadFinished);
    QVERIFY(plain.startLoad());
    QVERIFY(plainLoads.wait(5000));
    QVERIFY(!plain.model()->secretCodec());
    QCOMPARE(mailPassword(plain.model()), QStringLiteral("sealed:tlWZoV2Z"));
}

QUELMONT_TEST_GUILESS_MAIN(TestHouseFile)
#include "TestHouseFile.moc"
