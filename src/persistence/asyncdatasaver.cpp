#include "persistence/asyncdatasaver.h"

#include "foundation/filereplace.h"
#include "persistence/jsonpersistence.h"
#include "persistence/savefile.h"

#include <QCoreApplication>
#include <QMutexLocker>

AsyncDataSaver::AsyncDataSaver(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    // The worker stays alive between saves; a fresh thread per save would
    // cost more than the wait.
    m_pool.setExpiryTimeout(-1);
}

AsyncDataSaver::~AsyncDataSaver()
{
    QMutexLocker locker(&m_mutex);
    while (m_running)
        m_idle.wait(&m_mutex);
    locker.unlock();
    m_pool.waitForDone();
}

QString AsyncDataSaver::savePathFor(const QString &targetPath)
{
    return targetPath + QStringLiteral(".tmp");
}

quint64 AsyncDataSaver::save(const DataStore &store, const Request &request)
{
    Task task;
    task.request = request;
    task.content = JsonPersistence::snapshot(store);

    QMutexLocker locker(&m_mutex);
    task.id = m_nextId++;
    const quint64 id = task.id;
    bool merged = false;
    for (Task &waiting : m_queue) {
        if (waiting.request.targetPath != request.targetPath)
            continue;
        // The newer snapshot takes the place of the waiting one; a backup
        // copy asked for by either is still made.
        task.covered = waiting.covered;
        task.covered << waiting.id;
        if (waiting.request.withBackup && !task.request.withBackup) {
            task.request.withBackup = true;
            task.request.backupFolder = waiting.request.backupFolder;
            task.request.backupLimit = waiting.request.backupLimit;
        }
        m_discarded << std::move(waiting.content);
        waiting = std::move(task);
        merged = true;
        break;
    }
    if (!merged)
        m_queue << std::move(task);
    if (!m_running) {
        m_running = true;
        m_pool.start([this] { runQueue(); });
    }
    return id;
}

bool AsyncDataSaver::isBusy() const
{
    QMutexLocker locker(&m_mutex);
    return m_running;
}

void AsyncDataSaver::waitForIdle()
{
    {
        QMutexLocker locker(&m_mutex);
        while (m_running)
            m_idle.wait(&m_mutex);
    }
    // The outcomes were posted to this object; hand them out now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void AsyncDataSaver::runQueue()
{
    for (;;) {
        Task task;
        QList<ModelData> discarded;
        {
            QMutexLocker locker(&m_mutex);
            discarded.swap(m_discarded);
            if (m_queue.isEmpty()) {
                // Every outcome is posted by now, so a waiter finds them.
                m_running = false;
                m_idle.wakeAll();
                locker.unlock();
                discarded.clear();
                return;
            }
            task = m_queue.takeFirst();
        }
        discarded.clear();

        Outcome outcome = writeNow(task.content, task.request);
        task.content = ModelData();
        outcome.id = task.id;
        outcome.covered = task.covered;
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit saveFinished(outcome); }, Qt::QueuedConnection);
    }
}

AsyncDataSaver::Outcome AsyncDataSaver::writeNow(const ModelData &content, const Request &request)
{
    Outcome outcome;
    outcome.targetPath = request.targetPath;
    outcome.savePath = savePathFor(request.targetPath);

    // Straight into the save file, a batch of records at a time.
    const auto produce = [&content](QIODevice &device, QString *reason) {
        return JsonPersistence::writeContent(content, device, reason);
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
