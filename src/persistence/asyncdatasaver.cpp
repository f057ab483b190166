#include "persistence/asyncdatasaver.h"

#include "model/loadlimits.h"

#include "foundation/filereplace.h"
#include "foundation/freedmemory.h"
#include "persistence/jsonpersistence.h"
#include "persistence/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
constexpr int kWhoThread = 1; // IOPRIO_WHO_PROCESS: one thread, by its id
#endif

// This thread's I/O priority; -1 when unknown.
int ioPriorityOfThisThread()
{
#ifdef Q_OS_LINUX
    return int(syscall(SYS_ioprio_get, kWhoThread, int(syscall(SYS_gettid))));
#else
    return -1;
#endif
}

void setIoPriorityOfThisThread(int priority)
{
#ifdef Q_OS_LINUX
    if (priority >= 0)
        syscall(SYS_ioprio_set, kWhoThread, int(syscall(SYS_gettid)), priority);
#else
    Q_UNUSED(priority);
#endif
}

// The saver's writes yield to other programs' (the lowest step of the
// ordinary I/O class). Threads started from this one inherit it.
void lowerThisThreadsIoPriority()
{
#ifdef Q_OS_LINUX
    constexpr int classBestEffort = 2;
    constexpr int classShift = 13;
    setIoPriorityOfThisThread((classBestEffort << classShift) | 7);
#endif
}

// On its own thread the saver gives way to the window when both want the
// processor, so a dialog opens as fast while a save runs; a few steps only,
// so that on a busy machine an edit still reaches the disk in seconds. The
// batch threads are started from this one and inherit it. Once per thread:
// without the right to, a thread cannot raise its priority again.
void lowerThisThreadsCpuPriority()
{
#ifdef Q_OS_LINUX
    constexpr int kSteps = 5;
    static thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const int thread = int(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(thread), std::min(nice + kSteps, 19));
#endif
}

// Passes the writer's text on until the save is stopped; from then on each
// write fails, so that the writer gives up and the save file is dropped.
class StoppableDevice : public QIODevice
{
public:
    StoppableDevice(QIODevice &target, const std::atomic<bool> &stop)
        : m_target(target)
        , m_stop(stop)
        , m_targetText(target.isTextModeEnabled())
    {
        m_target.setTextModeEnabled(false);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered | (m_targetText ? QIODevice::Text : QIODevice::NotOpen));
    }
    ~StoppableDevice() override { m_target.setTextModeEnabled(m_targetText); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_stop.load(std::memory_order_relaxed)) {
            setErrorString(QStringLiteral("stopped"));
            return -1;
        }
        const qint64 written = m_target.write(data, length);
        if (written < 0)
            setErrorString(m_target.errorString());
        return written;
    }

private:
    QIODevice &m_target;
    const std::atomic<bool> &m_stop;
    const bool m_targetText;
};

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
    QMutexLocker locker(&m_mutex);
    const quint64 id = m_nextId++;
    // Without the memory for its place in the queue the save is refused
    // like one that ran out while written: nothing on disk changed.
    if (!LoadLimits::guarded([&] { return queueLocked(id, std::move(store), request); }, [] { return false; }))
        refuse(id, request);
    if (!m_running)
        startNextLocked();
    return id;
}

void AsyncDataSaver::takeOver(Task &newer, const Task &older)
{
    QList<quint64> covered = older.covered;
    covered << older.id << newer.covered;
    newer.covered = std::move(covered);
    if (older.request.withBackup && !newer.request.withBackup) {
        newer.request.withBackup = true;
        newer.request.backupFolder = older.request.backupFolder;
        newer.request.backupLimit = older.request.backupLimit;
    }
}

bool AsyncDataSaver::queueLocked(quint64 id, std::shared_ptr<const DataStore> store, const Request &request)
{
    Task task;
    task.id = id;
    task.request = request;
    task.store = std::move(store);
    for (Task &waiting : m_queue) {
        if (waiting.request.targetPath != request.targetPath)
            continue;
        // The newer request takes the place of the waiting one; a backup
        // copy asked for by either is still made.
        task.replacesStopped = waiting.replacesStopped;
        takeOver(task, waiting);
        waiting = std::move(task);
        return true;
    }
    // The file being written gets a newer snapshot: the write in progress
    // is stopped and this one starts in its place.
    if (m_running && !m_stoppablePath.isEmpty() && m_stoppablePath == request.targetPath) {
        task.replacesStopped = true;
        m_stoppablePath.clear();
        m_queue << std::move(task);
        m_stop.store(true, std::memory_order_relaxed);
        return true;
    }
    m_queue << std::move(task);
    return true;
}

void AsyncDataSaver::startNextLocked()
{
    while (!m_running && !m_queue.isEmpty()) {
        m_current = m_queue.takeFirst();
        const bool taken = LoadLimits::guarded(
            [this] {
                m_current.content = JsonPersistence::snapshot(*m_current.store);
                m_current.codec = m_current.store->secretCodec();
                return true;
            },
            [] { return false; });
        m_current.store.reset();
        if (!taken) {
            // No snapshot, no write: refused, and the next one may fit.
            Task refused = std::exchange(m_current, Task());
            refuse(refused.id, refused.request, refused.covered);
            continue;
        }
        // Set before the worker can start writing.
        m_stop.store(false, std::memory_order_relaxed);
        m_stoppablePath = m_current.replacesStopped ? QString() : m_current.request.targetPath;
        // The worker waits for the lock before it can end the task.
        WorkerPool::TaskHandle task;
        // Without the memory to hand the write to the worker, it is refused.
        if (!LoadLimits::guarded([&] { task = m_pool.post([this] { runTask(); }); return true; },
                                 [] { return false; })) {
            Task refused = std::exchange(m_current, Task());
            refuse(refused.id, refused.request, refused.covered);
            continue;
        }
        m_running = true;
        if (m_pool.threadCount() == 0) {
            // No worker could be started: written here, without the lock, as
            // the worker would.
            m_mutex.unlock();
            const auto relock = qScopeGuard([this] { m_mutex.lock(); });
            m_pool.wait(task);
        }
        return;
    }
}

void AsyncDataSaver::refuse(quint64 id, const Request &request, const QList<quint64> &covered)
{
    Outcome outcome;
    outcome.id = id;
    outcome.covered = covered;
    outcome.targetPath = request.targetPath;
    outcome.failedStage = Stage::Write;
    outcome.error = LoadLimits::outOfMemoryForSave(request.targetPath);
    post(outcome);
}

void AsyncDataSaver::post(const Outcome &outcome)
{
    const bool posted = LoadLimits::guarded(
        [&] {
            QMetaObject::invokeMethod(
                this, [this, outcome] { emit saveFinished(outcome); }, Qt::QueuedConnection);
            return true;
        },
        [] { return false; });
    // Kept without allocating; handed out with the next outcome or when
    // someone waits for the saver.
    if (!posted) {
        QMutexLocker locker(&m_unpostedMutex);
        m_unposted = outcome;
    }
}

void AsyncDataSaver::deliverUnposted()
{
    std::optional<Outcome> outcome;
    {
        QMutexLocker locker(&m_unpostedMutex);
        outcome.swap(m_unposted);
    }
    if (outcome)
        emit saveFinished(*outcome);
}

void AsyncDataSaver::startNext()
{
    deliverUnposted();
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
    deliverUnposted();
}

void AsyncDataSaver::runTask()
{
    // The batch threads are started from this one, so they inherit it.
    // Without a worker this is the thread that asked, which gets its own
    // priority back.
    const int ioPriority = ioPriorityOfThisThread();
    const auto restoreIoPriority = qScopeGuard([ioPriority] { setIoPriorityOfThisThread(ioPriority); });
    lowerThisThreadsIoPriority();
    if (QThread::currentThread() != thread())
        lowerThisThreadsCpuPriority();
    // Should memory run out, here or on a batch thread, nothing was put in
    // place: the data file and its backups are as they were, and the
    // program goes on with the model in memory.
    Outcome outcome = LoadLimits::guarded(
        [this] {
            return writeNow(m_current.content, m_current.request, &m_batchPool, m_current.codec.get(), &m_stop);
        },
        [this] {
            Outcome refused;
            refused.targetPath = m_current.request.targetPath;
            refused.failedStage = Stage::Write;
            refused.error = LoadLimits::outOfMemoryForSave(m_current.request.targetPath);
            return refused;
        });
    outcome.id = m_current.id;
    outcome.covered = m_current.covered;
    // A stopped write is answered by the save that stopped it.
    const bool handedOn = !outcome.ok && outcome.failedStage == Stage::Write && m_stop.load() && handOnStopped();
    // Freed here: a snapshot the model no longer shares may be large.
    m_current = Task();
    if (!handedOn)
        post(outcome);
    // The text batches were made and freed on the batch threads.
    FreedMemory::giveBack();

    QMutexLocker locker(&m_mutex);
    m_running = false;
    // The next snapshot is the saver's thread's to take; should this post
    // find no memory, the next save or wait starts it.
    if (!m_queue.isEmpty()) {
        LoadLimits::guarded(
            [this] { return QMetaObject::invokeMethod(this, &AsyncDataSaver::startNext, Qt::QueuedConnection); },
            [] { return false; });
    }
    m_idle.wakeAll();
}

bool AsyncDataSaver::handOnStopped()
{
    QMutexLocker locker(&m_mutex);
    for (Task &waiting : m_queue) {
        if (waiting.request.targetPath != m_current.request.targetPath)
            continue;
        return LoadLimits::guarded([&] { takeOver(waiting, m_current); return true; }, [] { return false; });
    }
    return false;
}

AsyncDataSaver::Outcome AsyncDataSaver::writeNow(const ModelData &content, const Request &request,
                                                 WorkerPool *batchPool, const SecretCodec *codec,
                                                 const std::atomic<bool> *stop)
{
    Outcome outcome;
    outcome.targetPath = request.targetPath;
    outcome.savePath = savePathFor(request.targetPath);
    // Taken before the save file exists, so that it can be removed without
    // allocating should memory run out before it is in place.
    const QByteArray saveFileName = QFile::encodeName(outcome.savePath);

    // Straight into the save file, a batch of records at a time, summed
    // on the way when a backup will check its copy against it.
    BackupRotation::Saved written;
    written.holdsData = BackupRotation::holdsData(content);
    const bool summing = request.withBackup;
    const auto summed = [&content, &written, summing, batchPool, codec](QIODevice &device, QString *reason) {
        if (!summing)
            return JsonPersistence::writeContent(content, device, reason, batchPool, codec);
        written.bytes = WrittenBytes();
        ChecksummingDevice checked(device, written.bytes);
        return JsonPersistence::writeContent(content, checked, reason, batchPool, codec);
    };
    const auto produce = [&summed, stop](QIODevice &device, QString *reason) {
        if (!stop)
            return summed(device, reason);
        StoppableDevice stoppable(device, *stop);
        return summed(stoppable, reason);
    };
    try {
        if (!writeFileAtomically(outcome.savePath, produce, &outcome.error, QIODevice::Text)) {
            outcome.failedStage = Stage::Write;
            return outcome;
        }
        // A target that cannot be replaced leaves the saved content in the
        // save file.
        if (!replaceFileAtomically(outcome.savePath, request.targetPath, &outcome.error)) {
            outcome.failedStage = Stage::Replace;
            return outcome;
        }
    } catch (...) {
        std::remove(saveFileName.constData());
        throw;
    }
    outcome.ok = true;

    // Copied from the file in place: no copy is ever left of a save that
    // did not replace the file.
    if (request.withBackup) {
        outcome.backupRequested = true;
        outcome.backup = BackupRotation::writeRotatingBackup(request.targetPath, written, request.backupFolder,
                                                             request.backupLimit);
    }
    return outcome;
}
