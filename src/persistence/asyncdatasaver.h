#pragma once

#include "persistence/backuprotation.h"
#include "model/modeldata.h"
#include "foundation/workthreads.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <optional>

class DataStore;
class SecretCodec;

// Saves the model without holding up the window. The calling (GUI) thread
// only takes a snapshot of the model, which shares every list with it and
// so copies no record; building the JSON, writing the ".tmp" save file,
// putting the file in place and the backup copy happen on one worker
// thread. Saves run one at a time in the order asked; a save still waiting
// for its turn is replaced by a newer one of the same file, so the newest
// content always wins and nothing is written twice for nothing.
//
// A waiting save takes its snapshot only when its turn comes, on the
// saver's thread (from its event loop, or in waitForIdle): a snapshot
// shares the model's lists, and every change while one is held copies the
// changed list whole. So while a save is written, only the first change
// pays that copy, not every change that asks for a save.
//
// The worker and the threads it makes the text on run at normal priority,
// so a save is not starved on a busy machine, with the lowest ordinary I/O
// priority, so its writes give way to the rest of the system.
//
// The data file is replaced by a rename over it, never removed first: at
// every moment it holds either the previous save or the new one.
class AsyncDataSaver : public QObject
{
    Q_OBJECT

public:
    struct Request {
        QString targetPath;
        // Auto-save: copy the saved file into the backup folder once it is
        // in place, and prune the folder to the limit.
        bool withBackup = false;
        QString backupFolder;
        int backupLimit = 10;
    };

    enum class Stage { None, Write, Replace };

    struct Outcome {
        quint64 id = 0;            // the request whose snapshot was written
        QList<quint64> covered;    // older requests that snapshot replaced
        bool ok = false;
        Stage failedStage = Stage::None;
        QString targetPath;
        QString savePath;
        QString error;
        bool backupRequested = false;
        BackupRotation::Result backup;
    };

    explicit AsyncDataSaver(QObject *parent = nullptr);
    // Waits for the save in progress and the ones still queued.
    ~AsyncDataSaver() override;

    // Queues the write of the model's content; the snapshot is taken now
    // when no save is being written, else when this one's turn comes. Call
    // on the thread that changes the model. Returns the request's id. The
    // shared form keeps the model alive until its snapshot is taken; with
    // the plain one the caller keeps it alive until the saver is idle.
    quint64 save(std::shared_ptr<const DataStore> store, const Request &request);
    quint64 save(const DataStore &store, const Request &request);
    // True while a save is queued or being written.
    bool isBusy() const;
    // Blocks until every save asked for so far is finished (taking the
    // snapshots of the waiting ones as their turns come), then delivers
    // their saveFinished signals before it returns.
    void waitForIdle();

    // data file + ".tmp"
    static QString savePathFor(const QString &targetPath);
    // One whole save on the calling thread: the worker's body.
    // The records are turned into text on `batchPool` (null: one of the
    // write's own); the passwords are protected with `codec` (null: left out).
    // Once `stop` is set, the text is no longer written and the data file
    // stays as it was.
    static Outcome writeNow(const ModelData &content, const Request &request,
                            WorkerPool *batchPool = nullptr, const SecretCodec *codec = nullptr,
                            const std::atomic<bool> *stop = nullptr);

signals:
    // Emitted on the saver's thread, once per written snapshot.
    void saveFinished(const AsyncDataSaver::Outcome &outcome);

private:
    struct Task {
        quint64 id = 0;
        QList<quint64> covered;
        Request request;
        std::shared_ptr<const DataStore> store; // until the snapshot is taken
        ModelData content;
        std::shared_ptr<const SecretCodec> codec; // the model's, taken with the snapshot
        // In the place of a write that was stopped for it: not stopped itself,
        // so that a stream of changes still reaches the disk.
        bool replacesStopped = false;
    };

    // Takes the snapshot of the first waiting save and hands it to the
    // worker. Caller holds m_mutex, on the saver's thread, with no save
    // being written.
    void startNextLocked();
    // From the event loop once a write is done and another one waits.
    void startNext();
    // Caller holds m_mutex. Puts the request in the queue, or in the place
    // of a waiting save of the same file; throws when memory runs out.
    bool queueLocked(quint64 id, std::shared_ptr<const DataStore> store, const Request &request);
    // A save that found no memory to start: reported as not written.
    void refuse(quint64 id, const Request &request, const QList<quint64> &covered = {});
    // Hands an outcome to the saver's thread.
    void post(const Outcome &outcome);
    // The outcome whose posting found no memory, if any.
    void deliverUnposted();
    // The newer save answers the older one's requests too, and makes the
    // backup copy the older one was to make. Throws when memory runs out.
    static void takeOver(Task &newer, const Task &older);
    // Hands the requests of the stopped write over to the save of the same
    // file that waits in its place; false when there is none.
    bool handOnStopped();
    // Until nothing is written or waiting.
    void drain();
    void runTask();

    mutable QMutex m_mutex;
    QWaitCondition m_idle;
    QList<Task> m_queue;   // waiting, without snapshot
    Task m_current;        // the one being written
    bool m_running = false;
    // The file being written, while a newer save of it may stop the write:
    // its snapshot is outdated, and the newer one need not wait for it.
    QString m_stoppablePath;
    std::atomic<bool> m_stop{false};
    quint64 m_nextId = 1;
    QMutex m_unpostedMutex;
    std::optional<Outcome> m_unposted;
    // Without a thread for it, a save is written on the thread that asks
    // for it.
    WorkerPool m_pool{1};   // the worker
    WorkerPool m_batchPool; // the batches of records it has made

};

Q_DECLARE_METATYPE(AsyncDataSaver::Outcome)
