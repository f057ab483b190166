// Loads, saves, auto-saves and backs up a data file with one allocation
// failing at a time, of any size, on any thread: nothing may escape, and
// each failure must leave the model, the file and its backups as they
// were. Every allocation a run makes is tried when they are few; of more,
// every k-th, as many more drawn at random (seeded: ALLOC_FAULT_SEED, else
// a fixed one; ALLOC_FAULT_RUNS runs per step, else 64) and the last few.
// TestAllocationFaults runs it. Arguments: "load", "save", "autosave" or
// "backup", and a data file's path. Prints the runs and their outcomes.
// Exit 0: every run held; 1: one did not (the reason on stdout); 3: wrong
// arguments.
//
// "load-threads", "save-threads" and "autosave-threads" do the same with
// one thread creation failing at a time (threadstartfault), the n-th once
// or from then on: each run ends in time with success or the German
// refusal naming the file, and the saver still saves afterwards.

#include "model/datastore.h"
#include "model/loadlimits.h"
#include "model/referencedata.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"
#include "persistence/loadedstoreresult.h"
#include "support/threadstartfault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThreadPool>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <execinfo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *pointer, std::size_t size);

namespace {

// The allocation that fails: -1 none, else the count still to go.
std::atomic<long> countdown{-1};
std::atomic<bool> fired{false};
// The allocations made while armed.
std::atomic<long> allocations{0};

// Whether the allocation is one of Qt's thread pool and futures for
// themselves: queueing a task, making a thread, storing a result or an
// exception. QtConcurrent starts its threads outside the guard it puts
// around the work, and a result store that runs out of memory while it
// counts a result in leaves a future that answers with no result: either
// ends the program whatever the caller does. Such an allocation is let
// through and the next one fails instead.
bool inPoolBookkeeping()
{
    static const char *const kinds[] = {"QThreadPoolPrivate11enqueueTask", "QThreadPoolPrivate11startThread",
                                        "ResultStoreBase", "QFutureInterfaceBase", "ThreadEngineBase"};
    void *frames[48];
    const int depth = backtrace(frames, 48);
    for (int i = 0; i < depth; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_sname)
            continue;
        for (const char *kind : kinds) {
            if (std::strstr(info.dli_sname, kind))
                return true;
        }
    }
    return false;
}

bool failsNow(std::size_t)
{
    if (countdown.load(std::memory_order_relaxed) < 0)
        return false;
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (countdown.fetch_sub(1) != 0)
        return false;
    // Disarmed meanwhile: what the check allocates passes.
    if (inPoolBookkeeping()) {
        countdown = 0;
        return false;
    }
    fired = true;
    // As the system's allocator says it; glibc's thread start relies on it.
    errno = ENOMEM;
    // With ALLOC_FAULT_TRACE, where it failed (written without allocating).
    static const bool trace = std::getenv("ALLOC_FAULT_TRACE") != nullptr;
    if (trace) {
        void *frames[48];
        backtrace_symbols_fd(frames, backtrace(frames, 48), 2);
    }
    return true;
}

void arm(long n)
{
    fired = false;
    countdown = n;
}

bool disarm()
{
    countdown = -1;
    return fired;
}

} // namespace

// Every allocation of the program, Qt's and the standard library's alike.
extern "C" void *malloc(std::size_t size)
{
    return failsNow(size) ? nullptr : __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    return failsNow(count * size) ? nullptr : __libc_calloc(count, size);
}

extern "C" void *realloc(void *pointer, std::size_t size)
{
    return failsNow(size) ? nullptr : __libc_realloc(pointer, size);
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray textOf(const ModelData &content)
{
    return QJsonDocument(JsonPersistence::contentToJson(content)).toJson(QJsonDocument::Compact);
}

// What one run with the n-th allocation failing came to.
struct Run {
    bool fired = false;   // the n-th allocation came and failed
    bool refused = false; // the work said no, for the lack of memory
    QString wrong;        // else empty
};

// Runs per step: ALLOC_FAULT_RUNS, else as many as CI can wait for.
long runsPerStep()
{
    bool given = false;
    const int runs = qEnvironmentVariableIntValue("ALLOC_FAULT_RUNS", &given);
    return given && runs > 1 ? runs : 64;
}

// The allocations to fail: all of them when few, else every k-th of them,
// as many drawn at random, and the last ones.
constexpr long kLastAllocations = 32;
constexpr long kAllWhenFewer = 300;
std::set<long> allocationsToFail(long total)
{
    const long perStep = runsPerStep();
    std::set<long> chosen;
    if (total <= std::max(perStep, kAllWhenFewer)) {
        for (long n = 0; n < total; ++n)
            chosen.insert(n);
        return chosen;
    }
    const long stride = (total + perStep / 2 - 1) / (perStep / 2);
    for (long n = 0; n < total; n += stride)
        chosen.insert(n);
    static const unsigned seed = [] {
        bool given = false;
        const unsigned value = qEnvironmentVariableIntValue("ALLOC_FAULT_SEED", &given);
        return given ? value : 101u;
    }();
    std::mt19937 random(seed + unsigned(total));
    std::uniform_int_distribution<long> pick(0, total - 1);
    for (long i = 0; i < perStep / 2; ++i)
        chosen.insert(pick(random));
    // The last steps (putting the file in place, removing what is left)
    // are few allocations among thousands: all of them.
    for (long n = std::max(0L, total - kLastAllocations); n < total; ++n)
        chosen.insert(n);
    return chosen;
}

// Counts the allocations of one run without a fault, then runs it with
// each chosen one failing. `step` arms with the n it is given.
template<typename Step>
int walk(const char *name, Step step)
{
    allocations = 0;
    const Run plain = step(std::numeric_limits<long>::max());
    const long total = allocations.load();
    if (!plain.wrong.isEmpty() || plain.refused) {
        std::printf("%s: without a fault: %s\n", name, qPrintable(plain.wrong));
        return 1;
    }
    long succeeded = 0;
    long refused = 0;
    // To find the run that ended the program: ALLOC_FAULT_TRACE names each
    // before it starts, ALLOC_FAULT_ONLY runs that one alone.
    static const bool trace = qEnvironmentVariableIsSet("ALLOC_FAULT_TRACE");
    bool alone = false;
    const long only = qEnvironmentVariableIntValue("ALLOC_FAULT_ONLY", &alone);
    for (const long n : alone ? std::set<long>{only} : allocationsToFail(total)) {
        if (trace)
            std::fprintf(stderr, "%s: %ld\n", name, n);
        const Run run = step(n);
        if (!run.wrong.isEmpty()) {
            std::printf("%s: allocation %ld of %ld: %s\n", name, n, total, qPrintable(run.wrong));
            return 1;
        }
        ++(run.refused ? refused : succeeded);
    }
    std::printf("%s: %ld allocations, %ld runs: %ld succeeded, %ld refused\n", name, total,
                succeeded + refused, succeeded, refused);
    std::fflush(stdout);
    return 0;
}

int setupFailed(const QString &what)
{
    std::printf("without a fault: %s\n", qPrintable(what));
    return 1;
}

Run wrong(const QString &what)
{
    Run run;
    run.wrong = what;
    return run;
}

int loadRuns(const QString &path)
{
    ModelData content;
    QString error;
    if (!JsonPersistence::readContentFile(path, content, error))
        return setupFailed(error);
    // The read: content as without a fault, or refused with the reason.
    const QByteArray expected = textOf(content);
    const int read = walk("load, read", [&](long n) {
        ModelData into;
        QString reason;
        arm(n);
        const bool ok = JsonPersistence::readContentFile(path, into, reason);
        Run run;
        run.fired = disarm();
        run.refused = !ok;
        if (ok ? textOf(into) != expected : reason != LoadLimits::outOfMemory(path))
            run.wrong = ok ? QStringLiteral("read, but not the file's content") : QStringLiteral("read: ") + reason;
        return run;
    });
    if (read)
        return read;
    // The commit into a model that holds something already.
    const int committed = walk("load, commit", [&](long n) {
        DataStore store;
        Room room;
        room.name = QStringLiteral("Bestand");
        store.reference().addRoom(room);
        ModelData copy = content;
        QString reason;
        arm(n);
        const bool loaded = JsonPersistence::loadContent(store, std::move(copy), reason, path);
        Run run;
        run.fired = disarm();
        run.refused = !loaded;
        const QList<Room> rooms = store.snapshot().rooms;
        if (loaded && rooms.size() != content.rooms.size())
            run.wrong = QStringLiteral("loaded, but not the file's rooms");
        else if (!loaded && reason != LoadLimits::outOfMemory(path))
            run.wrong = QStringLiteral("message: ") + reason;
        else if (!loaded && (rooms.size() != 1 || rooms.first().name != QStringLiteral("Bestand")))
            run.wrong = QStringLiteral("refused, but the model changed");
        return run;
    });
    if (committed)
        return committed;
    // As the house file loads at start: a new model made from the file.
    return walk("load, new model", [&](long n) {
        arm(n);
        const LoadedStoreResult result = loadStoreFromFile(path, std::shared_ptr<const SecretCodec>());
        Run run;
        run.fired = disarm();
        run.refused = !result.ok;
        if (result.ok && (!result.store || result.store->snapshot().rooms.size() != content.rooms.size()))
            run.wrong = QStringLiteral("loaded, but not the file's rooms");
        else if (!result.ok && result.error != LoadLimits::outOfMemory(path))
            run.wrong = QStringLiteral("message: ") + result.error;
        return run;
    });
}

int saveRunsOnce(const QString &path, const char *name)
{
    DataStore store;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, path, error))
        return setupFailed(error);
    const QString target = path + QStringLiteral(".saved");
    if (!JsonPersistence::saveToFile(store, target, &error))
        return setupFailed(error);
    // The file on disk is an older state: a save that fails must leave it.
    const QByteArray expected = bytesOf(target);
    const QByteArray old = expected.left(expected.indexOf("\n}") + 2) + '\n';
    return walk(name, [&](long n) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return wrong(QStringLiteral("cannot write the old file"));
        file.close();
        QString reason;
        arm(n);
        const bool saved = JsonPersistence::saveToFile(store, target, &reason);
        Run run;
        run.fired = disarm();
        run.refused = !saved;
        const QByteArray now = bytesOf(target);
        if (saved ? now != expected : now != old)
            run.wrong = saved ? QStringLiteral("saved, but not the model") : QStringLiteral("the old file changed");
        else if (!saved && reason != LoadLimits::outOfMemoryForSave(target))
            run.wrong = QStringLiteral("message: ") + reason;
        else if (QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size() != 2)
            run.wrong = QStringLiteral("a file was left beside the target: ") + QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).join(QLatin1Char(' '));
        return run;
    });
}

// As here and as on a small machine, where the thread that waits for the
// pieces of the text writes most of them itself.
int saveRuns(const QString &path)
{
    if (const int result = saveRunsOnce(path, "save"))
        return result;
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return saveRunsOnce(path, "save, one pool thread");
}

// The copies in the backup folder and their bytes.
QMap<QString, QByteArray> copiesIn(const QString &folder)
{
    QMap<QString, QByteArray> copies;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        copies.insert(dir.filePath(name), bytesOf(dir.filePath(name)));
    return copies;
}

// The auto-save with its backup copy as the house file asks the saver for
// it: written on the saver's thread and its batch threads, each run after
// a change of the model.
int autoSaveRuns(const QString &path)
{
    DataStore store;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, path, error))
        return setupFailed(error);
    AsyncDataSaver saver;
    AsyncDataSaver::Request request;
    request.targetPath = path;
    request.withBackup = true;
    request.backupFolder = path + QStringLiteral(".autosaved");
    request.backupLimit = 1000;
    std::optional<AsyncDataSaver::Outcome> outcome;
    QObject::connect(&saver, &AsyncDataSaver::saveFinished,
                     [&outcome](const AsyncDataSaver::Outcome &done) { outcome = done; });
    int change = 0;
    return walk("autosave", [&](long n) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(++change);
        store.reference().addRoom(room);
        const QByteArray before = bytesOf(path);
        const QMap<QString, QByteArray> copiesBefore = copiesIn(request.backupFolder);
        const QByteArray model = JsonPersistence::serialize(store);
        outcome.reset();
        arm(n);
        saver.save(store, request);
        saver.waitForIdle();
        Run run;
        run.fired = disarm();
        if (!outcome)
            return wrong(QStringLiteral("no outcome"));
        run.refused = !outcome->ok;
        const QMap<QString, QByteArray> copiesNow = copiesIn(request.backupFolder);
        if (JsonPersistence::serialize(store) != model)
            run.wrong = QStringLiteral("the model changed");
        else if (outcome->ok && bytesOf(path) != model)
            run.wrong = QStringLiteral("saved, but not the model");
        else if (!outcome->ok && bytesOf(path) != before)
            run.wrong = QStringLiteral("the old file changed");
        else if (!outcome->ok && outcome->error != LoadLimits::outOfMemoryForSave(path))
            run.wrong = QStringLiteral("message: ") + outcome->error;
        else if (QFile::exists(AsyncDataSaver::savePathFor(path)))
            run.wrong = QStringLiteral("the save file was left");
        else if (outcome->ok && outcome->backup.ok
                 && (copiesNow.size() != copiesBefore.size() + 1 || copiesNow.value(outcome->backup.copyPath) != model))
            run.wrong = QStringLiteral("the backup is not the saved file");
        else if ((!outcome->ok || !outcome->backup.ok) && copiesNow != copiesBefore)
            run.wrong = QStringLiteral("no backup made, but the copies changed");
        else if (outcome->ok && !outcome->backup.ok && outcome->backup.error.isEmpty())
            run.wrong = QStringLiteral("no backup made, and no reason");
        return run;
    });
}

int backupRuns(const QString &path)
{
    const QString folder = path + QStringLiteral(".backups");
    const QByteArray original = bytesOf(path);
    return walk("backup", [&](long n) {
        QDir(folder).removeRecursively();
        arm(n);
        const BackupRotation::Result made = BackupRotation::writeRotatingBackup(path, folder, 3);
        Run run;
        run.fired = disarm();
        run.refused = !made.ok;
        const QStringList copies = QDir(folder).entryList(QDir::Files);
        if (made.ok) {
            if (copies.size() != 1 || bytesOf(QDir(folder).filePath(copies.first())) != original)
                run.wrong = QStringLiteral("made, but not a whole copy");
            return run;
        }
        if (made.error.isEmpty())
            run.wrong = QStringLiteral("failed without a reason");
        for (const QString &copy : copies) {
            if (bytesOf(QDir(folder).filePath(copy)) != original)
                run.wrong = QStringLiteral("a part copy was left: ") + copy;
        }
        return run;
    });
}

// The given file with some thousand guests more, so that its lists take
// allocations large enough to fail.
bool enlarge(const QString &path)
{
    DataStore store;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, path, error))
        return false;
    ModelData content = store.snapshot();
    int id = content.highestRecordId();
    for (int i = 0; i < 3000; ++i) {
        Guest guest;
        guest.id = ++id;
        guest.first_name = QStringLiteral("Anna %1").arg(i);
        guest.last_name = QStringLiteral("Müller");
        guest.notes = QString(200, QLatin1Char('n'));
        content.guests.append(guest);
    }
    content.next_id = id + 1;
    DataStore larger;
    return JsonPersistence::loadContent(larger, std::move(content), error, path)
           && JsonPersistence::saveToFile(larger, path, &error);
}

int ioPriorityOfThisThread()
{
    return int(syscall(SYS_ioprio_get, 1, int(syscall(SYS_gettid))));
}

int cpuPriorityOfThisThread()
{
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

// Thread creation that fails, walked by ThreadStartFault::walk.
template<typename Run>
int threadRuns(Run run)
{
    const ThreadStartFault::Walk walked = ThreadStartFault::walk(run);
    std::printf("%s\n", ThreadStartFault::report(walked).toUtf8().constData());
    return walked.fault.isEmpty() ? 0 : 1;
}

int threadLoadRuns(const QString &path)
{
    ModelData content;
    QString error;
    if (!JsonPersistence::readContentFile(path, content, error))
        return setupFailed(error);
    const QByteArray expected = textOf(content);
    return threadRuns([&](bool &refused, bool &fired) -> QString {
        DataStore store;
        QString reason;
        const bool loaded = JsonPersistence::loadFromFileWithError(store, path, reason);
        fired = ThreadStartFault::disarm();
        refused = !loaded;
        if (!loaded)
            return reason == LoadLimits::outOfMemory(path) ? QString() : QStringLiteral("message: ") + reason;
        return textOf(store.snapshot()) == expected ? QString() : QStringLiteral("loaded, but not the file's content");
    });
}

int threadSaveRuns(const QString &path)
{
    DataStore store;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, path, error))
        return setupFailed(error);
    const QString target = path + QStringLiteral(".saved");
    if (!JsonPersistence::saveToFile(store, target, &error))
        return setupFailed(error);
    const QByteArray expected = bytesOf(target);
    const QByteArray old = expected.left(expected.indexOf("\n}") + 2) + '\n';
    return threadRuns([&](bool &refused, bool &fired) -> QString {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return QStringLiteral("cannot write the old file");
        file.close();
        QString reason;
        const bool saved = JsonPersistence::saveToFile(store, target, &reason);
        fired = ThreadStartFault::disarm();
        refused = !saved;
        if (bytesOf(target) != (saved ? expected : old))
            return saved ? QStringLiteral("saved, but not the model") : QStringLiteral("the old file changed");
        if (!saved && reason != LoadLimits::outOfMemoryForSave(target))
            return QStringLiteral("message: ") + reason;
        return QString();
    });
}

// The auto-save: the saver's worker, the batches of text, the backup copy;
// then, with threads to be had again, the same saver saves once more.
int threadAutoSaveRuns(const QString &path)
{
    DataStore store;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, path, error))
        return setupFailed(error);
    const QString target = path + QStringLiteral(".auto");
    const QString folder = path + QStringLiteral(".autobackups");
    if (!JsonPersistence::saveToFile(store, target, &error))
        return setupFailed(error);
    const QByteArray expected = bytesOf(target);
    const QByteArray old = expected.left(expected.indexOf("\n}") + 2) + '\n';
    AsyncDataSaver::Request request;
    request.targetPath = target;
    request.withBackup = true;
    request.backupFolder = folder;
    request.backupLimit = 50;
    return threadRuns([&](bool &refused, bool &fired) -> QString {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return QStringLiteral("cannot write the old file");
        file.close();
        QDir(folder).removeRecursively();
        AsyncDataSaver saver;
        QList<AsyncDataSaver::Outcome> outcomes;
        QObject::connect(&saver, &AsyncDataSaver::saveFinished,
                         [&outcomes](const AsyncDataSaver::Outcome &outcome) { outcomes << outcome; });
        const int ioPriority = ioPriorityOfThisThread();
        const int cpuPriority = cpuPriorityOfThisThread();
        saver.save(store, request);
        saver.waitForIdle();
        fired = ThreadStartFault::disarm();
        // Written here when the worker did not start: this thread's writes
        // then yield no longer than the save.
        if (ioPriorityOfThisThread() != ioPriority)
            return QStringLiteral("the I/O priority of the asking thread stayed lowered");
        // Nor may it give way to others for good: it could not take it back.
        if (cpuPriorityOfThisThread() != cpuPriority)
            return QStringLiteral("the processor priority of the asking thread was lowered");
        if (outcomes.size() != 1)
            return QStringLiteral("%1 outcomes").arg(outcomes.size());
        const AsyncDataSaver::Outcome first = outcomes.first();
        refused = !first.ok;
        const QStringList copies = QDir(folder).entryList(QDir::Files);
        if (first.ok) {
            if (bytesOf(target) != expected)
                return QStringLiteral("saved, but not the model");
            if (!first.backup.ok || copies.size() != 1 || bytesOf(QDir(folder).filePath(copies.first())) != expected)
                return QStringLiteral("saved, but the backup is not a whole copy: ") + first.backup.error;
        } else {
            if (bytesOf(target) != old || !copies.isEmpty())
                return QStringLiteral("refused, but the file or its backups changed");
            if (first.error != LoadLimits::outOfMemoryForSave(target))
                return QStringLiteral("message: ") + first.error;
        }
        saver.save(store, request);
        saver.waitForIdle();
        if (outcomes.size() != 2 || !outcomes.last().ok || bytesOf(target) != expected)
            return QStringLiteral("the next save did not save: ") + outcomes.last().error;
        return QString();
    });
}

} // namespace

int main(int argc, char **argv)
{
    // Loads what a backtrace needs before any run counts.
    inPoolBookkeeping();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || !enlarge(args.at(2)))
        return 3;
    if (args.at(1) == QLatin1String("load"))
        return loadRuns(args.at(2));
    if (args.at(1) == QLatin1String("save"))
        return saveRuns(args.at(2));
    if (args.at(1) == QLatin1String("autosave"))
        return autoSaveRuns(args.at(2));
    if (args.at(1) == QLatin1String("backup"))
        return backupRuns(args.at(2));
    if (args.at(1) == QLatin1String("load-threads"))
        return threadLoadRuns(args.at(2));
    if (args.at(1) == QLatin1String("save-threads"))
        return threadSaveRuns(args.at(2));
    if (args.at(1) == QLatin1String("autosave-threads"))
        return threadAutoSaveRuns(args.at(2));
    return 3;
}
