#include "persistence/asyncdatasaver.h"

#include "model/loadlimits.h"

#include "foundation/filereplace.h"
#include "persistence/jsonpersistence.h"
#include "persistence/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>

#include <new>

#ifdef Q_OS_LINUX
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The saver keeps its share of the processor, so an edit reaches the disk
// in seconds on a busy machine too; its writes yield to other programs'
// instead (the lowest step of the ordinary I/O class). Threads started from
// this one inherit it.
void lowerThisThreadsIoPriority()
{
#ifdef Q_OS_LINUX
    constexpr int whoProcess = 1;  // IOPRIO_WHO_PROCESS: one thread, by its id
    constexpr int classBestEffort = 2;
    constexpr int classShift = 13;
    syscall(SYS_ioprio_set, whoProcess, int(syscall(SYS_gettid)), (classBestEffort << classShift) | 7);
#endif
}

} // namespace

// The worker stays alive between saves; a fresh thread per save would
// cost more than the wait.
AsyncDataSaver::AsyncDataSaver(QObject *parent)
    : QObject(parent)
{
}

// The pools then join their threads.
AsyncDataSaver::~AsyncDataSaver()
{
    drain();
}

QString AsyncDataSaver::savePathFor(const QString &targetPath)
{
    return targetPath + QStringLiteral(".tmp");
}

quint64 AsyncDataSaver::save(const DataStore &store, const Request &request)
{
    // Not owned: the caller keeps the model alive.
    return save(std::shared_ptr<const DataStore>(std::shared_ptr<const DataStore>(), &store), request);
}

quint64 AsyncDataSaver::save(std::shared_ptr<const DataStore> store, const Request &request)
{
    Task task;
    task.request = request;
    task.store = std::move(store);

    QMutexLocker locker(&m_mutex);
    task.id = m_nextId++;
    const quint64 id = task.id;
    bool merged = false;
    for (Task &waiting : m_queue) {
        if (waiting.request.targetPath != request.targetPath)
            continue;
        // The newer request takes the place of the waiting one; a backup
        // copy asked for by either is still made.
        task.covered = waiting.covered;
        task.covered << waiting.id;
        if (waiting.request.withBackup && !task.request.withBackup) {
            task.request.withBackup = true;
            task.request.backupFolder = waiting.request.backupFolder;
            task.request.backupLimit = waiting.request.backupLimit;
        }
        waiting = std::move(task);
        merged = true;
        break;
    }
    if (!merged)
        m_queue << std::move(task);
    if (!m_running)
        startNextLocked();
    return id;
}

void AsyncDataSaver::startNextLocked()
{
    if (m_running || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    m_current.content = JsonPersistence::snapshot(*m_current.store);
    m_current.codec = m_current.store->secretCodec();
    m_current.store.reset();
    // The worker waits for the lock before it can end the task.
    const WorkerPool::TaskHandle task = m_pool.post([this] { runTask(); });
    m_running = true;
    if (m_pool.threadCount() == 0) {
        // No worker could be started: written here, without the lock, as
        // the worker would.
        m_mutex.unlock();
        const auto relock = qScopeGuard([this] { m_mutex.lock(); });
        m_pool.wait(task);
    }
}

void AsyncDataSaver::startNext()
{
    QMutexLocker locker(&m_mutex);
    startNextLocked();
}

bool AsyncDataSaver::isBusy() const
{
    QMutexLocker locker(&m_mutex);
    return m_running || !m_queue.isEmpty();
}

void AsyncDataSaver::drain()
{
    QMutexLocker locker(&m_mutex);
    for (;;) {
        while (m_running)
            m_idle.wait(&m_mutex);
        if (m_queue.isEmpty())
            return;
        startNextLocked();
    }
}

void AsyncDataSaver::waitForIdle()
{
    drain();
    // The outcomes were posted to this object; hand them out now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void AsyncDataSaver::runTask()
{
    // The batch threads are started from this one, so they inherit it.
    lowerThisThreadsIoPriority();
    Outcome outcome;
    try {
        outcome = writeNow(m_current.content, m_current.request, &m_batchPool, m_current.codec.get());
    } catch (const std::bad_alloc &) {
        // Nothing was put in place: the data file and its backups are as
        // they were, and the program goes on with the model in memory.
        outcome = Outcome();
        outcome.targetPath = m_current.request.targetPath;
        outcome.failedStage = Stage::Write;
        outcome.error = LoadLimits::outOfMemoryForSave(m_current.request.targetPath);
    }
    outcome.id = m_current.id;
    outcome.covered = m_current.covered;
    // Freed here: a snapshot the model no longer shares may be large.
    m_current = Task();
    QMetaObject::invokeMethod(
        this, [this, outcome] { emit saveFinished(outcome); }, Qt::QueuedConnection);

    QMutexLocker locker(&m_mutex);
    m_running = false;
    // The next snapshot is the saver's thread's to take.
    if (!m_queue.isEmpty())
        QMetaObject::invokeMethod(this, &AsyncDataSaver::startNext, Qt::QueuedConnection);
    m_idle.wakeAll();
}

AsyncDataSaver::Outcome AsyncDataSaver::writeNow(const ModelData &content, const Request &request,
                                                 WorkerPool *batchPool, const SecretCodec *codec)
{
    Outcome outcome;
    outcome.targetPath = request.targetPath;
    outcome.savePath = savePathFor(request.targetPath);

    // Straight into the save file, a batch of records at a time.
    const auto produce = [&content, batchPool, codec](QIODevice &device, QString *reason) {
        return JsonPersistence::writeContent(content, device, reason, batchPool, codec);
    };
    if (!writeFileAtomically(outcome.savePath, produce, &outcome.error, QIODevice::Text)) {
        outcome.failedStage = Stage::Write;
        return outcome;
    }

    if (request.withBackup) {
        outcome.backupRequested = true;
        outcome.backup = BackupRotation::writeRotatingBackup(outcome.savePath, request.backupFolder,
                                                             request.backupLimit);
    }

    if (!replaceFileAtomically(outcome.savePath, request.targetPath, &outcome.error)) {
        outcome.failedStage = Stage::Replace;
        return outcome;
    }
    outcome.ok = true;
    return outcome;
}
