// The data file and its model: state, hand-over of the model, loading,
// the project commands and the backup import.

#include "session/housefile.h"

#include "session/housesession.h"
#include "exchange/backupimport.h"
#include "foundation/atomicfile.h"
#include "foundation/freedmemory.h"
#include "foundation/workthreads.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/editgate.h"
#include "model/guestservice.h"
#include "model/loadlimits.h"
#include "model/demodata.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

HouseFile::HouseFile(HouseSession &session, const QString &dataDir, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_dataDir(dataDir)
    , m_filePath(filePath)
{
    qRegisterMetaType<LoadedStoreResult>("LoadedStoreResult");
    // Before anything reads or writes it: one program per data file.
    claim(m_filePath, m_lock);
    // A data file found at start is the only copy of the data until it has
    // been taken over; without one there is nothing to protect.
    m_ready = !hasContentOnDisk();
    m_saver = new AsyncDataSaver(this);
    connect(m_saver, &AsyncDataSaver::saveFinished, this, &HouseFile::onSaverFinished);
    m_autoSaveTimer = new QTimer(this);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &HouseFile::autoSave);
    connect(&m_session, &HouseSession::modelReplaced, this, &HouseFile::followModel);
    if (m_session.model())
        followModel(m_session.model());
}

HouseFile::~HouseFile()
{
    waitForSaves();
    if (m_loadWatcher) {
        // The model it read goes with the watcher.
        m_loadWatcher->waitForFinished();
    }
    m_autoSaveTimer->stop();
}

DataStore *HouseFile::model() const
{
    return m_session.model().get();
}

bool HouseFile::claim(const QString &path, DataFileLock &claimed)
{
    m_refusedBy.reset();
    if (path.isEmpty() || m_lock.holds(path) || claimed.take(path))
        return true;
    m_refusedBy = claimed.holder();
    qWarning("[HouseFile] %s is held by another program (pid %lld on %s)", qPrintable(path),
             m_refusedBy->pid, qPrintable(m_refusedBy->host));
    return false;
}

bool HouseFile::hasContentOnDisk() const
{
    const QFileInfo file(m_filePath);
    return !m_filePath.isEmpty() && file.exists() && file.size() > 0;
}

qint64 HouseFile::fileSize() const
{
    return QFileInfo(m_filePath).size();
}

bool HouseFile::hasRecords() const
{
    const DataStore *store = model();
    return store && (!store->roomList().isEmpty() || !store->bookingList().isEmpty());
}

void HouseFile::setReady(bool ready)
{
    m_ready = ready;
    emit readyChanged(ready);
}

void HouseFile::setModel(std::shared_ptr<DataStore> model)
{
    if (!model)
        return;
    m_session.setModel(std::move(model));
    m_saveBlocked = false;
    configureAutoSave();
}

void HouseFile::replaceModel(std::unique_ptr<DataStore> model)
{
    if (!model)
        return;
    setModel(std::move(model));
    emit modelRefilled();
}

void HouseFile::refilled()
{
    // The settings read in may carry another auto-save interval.
    configureAutoSave();
    emit modelRefilled();
}

void HouseFile::followModel(const std::shared_ptr<DataStore> &model)
{
    m_changeCount = 0;
    m_savedChanges.clear();
    setModified(false);
    connect(model.get(), &DataStore::changed, this, [this, held = model.get()](const ModelChange &change) {
        // The model's own defaults and repairs go along with the next real
        // change; alone they are no reason to write the file.
        if (held != this->model() || change.upkeep)
            return;
        ++m_changeCount;
        setModified(true);
    });
}

void HouseFile::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void HouseFile::ensureModel()
{
    if (!model())
        setModel(std::make_shared<DataStore>());
}

bool HouseFile::setUnloadedFileAside()
{
    if (m_ready)
        return true;
    if (!holdsFile())
        return false; // another program's file
    if (hasContentOnDisk()) {
        const QString aside = AtomicFile::moveAside(m_filePath);
        if (aside.isEmpty()) {
            // It cannot be moved: then it must not be written over either.
            m_saveBlocked = true;
            setReady(true);
            return false;
        }
        qWarning("[HouseFile] data file set aside as %s", qPrintable(aside));
        emit fileSetAside(aside);
    }
    m_saveBlocked = false;
    setReady(true);
    return true;
}

void HouseFile::clearUndoOnce(UndoMoment moment)
{
    bool &done = moment == UndoMoment::Start ? m_undoClearedAtStart : m_undoClearedAtPrepare;
    if (done || !model())
        return;
    model()->bookingService().clearUndo();
    done = true;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool HouseFile::startLoad()
{
    if (isReadingAhead()) {
        m_handOverHeld = false;
        // Taken over from the event loop, as a read that ends just now; on
        // a timer, so that the window first lays out and paints what the
        // sign-in changed instead of holding that and the hand-over in one.
        if (m_readDone)
            QTimer::singleShot(1, Qt::PreciseTimer, this, &HouseFile::onLoadFinished);
        return true;
    }
    if (m_loading)
        return false;
    m_loading = true;
    m_readDone = false;
    m_loadWatcher = new QFutureWatcher<LoadedStoreResult>(this);
    connect(m_loadWatcher, &QFutureWatcher<LoadedStoreResult>::finished, this, &HouseFile::onReadFinished);
    // Without a thread to be had, read here; the watcher still reports
    // the end from the event loop.
    m_loadWatcher->setFuture(WorkThreads::run(
        [path = m_filePath, codec = m_session.secretCodec()] { return loadFile(path, codec); }));
    return true;
}

bool HouseFile::readAhead()
{
    if (m_loading || !startLoad())
        return false;
    m_handOverHeld = true;
    return true;
}

void HouseFile::onReadFinished()
{
    m_readDone = true;
    if (!m_handOverHeld)
        onLoadFinished();
}

LoadedStoreResult HouseFile::loadFile(const QString &path, std::shared_ptr<const SecretCodec> codec)
{
    LoadedStoreResult result = loadStoreFromFile(path, std::move(codec));
    // The calendar's first frame asks for today's birthdays, the hourly
    // notice for the week's: a pass over every guest, made here on the
    // read's thread instead of in that frame. Should memory run out, the
    // frame asks again.
    if (result.ok && result.store) {
        DataStore &store = *result.store;
        LoadLimits::guarded([&store] { store.guestService().upcomingBirthdays(7); }, [] {});
    }
    return result;
}

void HouseFile::onLoadFinished()
{
    QFutureWatcher<LoadedStoreResult> *watcher = m_loadWatcher;
    m_loadWatcher = nullptr;
    m_loading = false;
    if (!watcher)
        return;
    // Whatever came of it, what the read's threads freed goes back to the
    // system once the model is handed over.
    const auto giveBack = qScopeGuard([] { FreedMemory::giveBack(); });
    LoadedStoreResult result = watcher->result();
    watcher->deleteLater();
    std::shared_ptr<DataStore> loaded = std::move(result.store);

    if (result.ok && loaded && (!loaded->roomList().isEmpty() || !loaded->bookingList().isEmpty())) {
        emit takingOverLoadedModel();
        setModel(std::move(loaded));
        setReady(true);
        emit loadFinished(LoadResult::Loaded, QString());
        return;
    }
    if (result.ok) {
        // Read, but it may still hold guests, invoices and settings; its
        // backup settings tell the restore where to look.
        if (loaded)
            m_knownBackupSettings = loaded->settings(ModelData::BackupSettings);
        loaded.reset();
        emit loadFinished(LoadResult::Empty, QString());
        return;
    }
    emit loadFinished(LoadResult::Failed, result.error);
}

bool HouseFile::reloadFromFile()
{
    ensureModel();
    if (!JsonPersistence::loadFromFile(*model(), m_filePath)) {
        setReady(false);
        return false;
    }
    setReady(true);
    // What was just read is what the file holds.
    m_savedChanges.clear();
    setModified(false);
    return true;
}

void HouseFile::startEmpty()
{
    ensureModel();
    if (model()->properties().isEmpty())
        model()->reference().ensureDefaultProperty();
    // As a loaded house has them: a payment needs a method to be recorded with.
    model()->reference().ensureDefaultPaymentMethods();
    // Nothing is saved here; the next save writes the file.
}

void HouseFile::loadDemo()
{
    const QList<Property> entered = model() ? model()->properties() : QList<Property>();
    const Property kept = entered.isEmpty() ? Property() : entered.first();

    // Filled before the hand-over, so every holder gets the finished model.
    auto demo = std::make_unique<DataStore>();
    DemoData demoData(*demo);
    demoData.load();
    demo->reference().ensureDefaultProperty();
    demoData.addInvoicesAndPayments();

    if (!kept.name.trimmed().isEmpty()) {
        const QList<Property> demoProperties = demo->properties();
        if (!demoProperties.isEmpty()) {
            Property merged = demoProperties.first();
            merged.name = kept.name;
            if (!kept.street.trimmed().isEmpty())
                merged.street = kept.street;
            if (!kept.city.trimmed().isEmpty())
                merged.city = kept.city;
            if (!kept.zip.trimmed().isEmpty())
                merged.zip = kept.zip;
            if (!kept.timezone.trimmed().isEmpty())
                merged.timezone = kept.timezone;
            demo->reference().updateProperty(merged);
        }
    }
    setModel(std::move(demo));
}

// ---------------------------------------------------------------------------
// Project commands and backup import
// ---------------------------------------------------------------------------

void HouseFile::newProject()
{
    waitForSaves();
    setUnloadedFileAside();
    m_filePath.clear();
    m_lock.release();
    replaceModel(std::make_unique<DataStore>());
}

bool HouseFile::open(const QString &path)
{
    auto loaded = std::make_unique<DataStore>();
    loaded->setSecretCodec(m_session.secretCodec());
    if (!JsonPersistence::loadFromFile(*loaded, path))
        return false;
    DataFileLock claimed;
    if (!claim(path, claimed))
        return false;
    waitForSaves();
    setUnloadedFileAside();
    if (!claimed.dataFilePath().isEmpty())
        m_lock = std::move(claimed);
    m_filePath = path;
    replaceModel(std::move(loaded));
    return true;
}

bool HouseFile::isImportable(const QString &path)
{
    return path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)
           || path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive);
}

bool HouseFile::importBackup(const QString &path, QString &error, const ImportProgress &progress,
                            const std::function<bool()> &cancelled)
{
    ensureModel();
    if (const QString refusal = EditGate::refusalForEveryWrite(model()); !refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    bool ok = false;
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
        ok = JsonPersistence::loadFromFileWithError(*model(), path, error);
    } else if (path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive)) {
        ok = BackupImport::importFromZqdbParallel(*model(), path, progress, cancelled);
        if (!ok)
            error = model()->lastError();
    }
    if (!ok)
        return false;
    // A data file that was never taken over is kept before the import
    // replaces it.
    setUnloadedFileAside();
    refilled();
    return true;
}
