// Loads, saves and backs up a data file with one allocation failing at a
// time, the n-th for every n until a run needs no more than n: nothing may
// escape, and each failure must leave the model, the file and its backups
// as they were. TestAllocationFaults runs it. Arguments: "load", "save" or
// "backup", and a data file's path. Exit 0: every run held; 1: one did not
// (the reason on stdout); 3: wrong arguments.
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
#include "support/threadstartfault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *pointer, std::size_t size);

namespace {

// The allocation that fails: -1 none, else the count still to go.
std::atomic<long> countdown{-1};
std::atomic<bool> fired{false};

// Only allocations of some size fail: Qt's containers do not all check a
// small allocation that fails, nor does the pool's bookkeeping outside the
// work it runs, and a real lack of memory strikes the large pieces first.
constexpr std::size_t kLeastSize = 4096;
constexpr std::size_t kPoolThreadSize = 64 * 1024;
thread_local const bool onPoolThread = [] {
    static std::atomic<int> seen{0};
    return seen.fetch_add(1) > 0;
}();

bool failsNow(std::size_t size)
{
    if (countdown.load(std::memory_order_relaxed) < 0 || size < (onPoolThread ? kPoolThreadSize : kLeastSize))
        return false;
    if (countdown.fetch_sub(1) != 0)
        return false;
    fired = true;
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

int held(long runs)
{
    std::printf("%ld runs held\n", runs);
    return 0;
}

int failed(long n, const QString &what)
{
    std::printf("allocation %ld: %s\n", n, what.toUtf8().constData());
    return 1;
}

int loadRuns(const QString &path)
{
    ModelData content;
    QString error;
    if (!JsonPersistence::readContentFile(path, content, error))
        return failed(-1, error);
    // The read: content as without a fault, or refused with the reason.
    const QByteArray expected = textOf(content);
    for (long n = 0;; ++n) {
        ModelData read;
        arm(n);
        const bool ok = JsonPersistence::readContentFile(path, read, error);
        if (!disarm())
            break;
        if (ok ? textOf(read) != expected : error != LoadLimits::outOfMemory(path))
            return failed(n, ok ? QStringLiteral("read, but not the file's content") : QStringLiteral("read: ") + error);
    }
    // The commit into a model that holds something already.
    for (long n = 0;; ++n) {
        DataStore store;
        Room room;
        room.name = QStringLiteral("Bestand");
        store.reference().addRoom(room);
        ModelData copy = content;
        arm(n);
        const bool loaded = JsonPersistence::loadContent(store, std::move(copy), error, path);
        if (!disarm())
            return loaded ? held(n) : failed(n, QStringLiteral("refused without a fault: ") + error);
        const QList<Room> rooms = store.snapshot().rooms;
        if (loaded) {
            if (rooms.size() != content.rooms.size())
                return failed(n, QStringLiteral("loaded, but not the file's rooms"));
            continue;
        }
        if (error != LoadLimits::outOfMemory(path))
            return failed(n, QStringLiteral("message: ") + error);
        if (rooms.size() != 1 || rooms.first().name != QStringLiteral("Bestand"))
            return failed(n, QStringLiteral("refused, but the model changed"));
    }
}

int saveRunsOnce(const QString &path)
{
    DataStore store;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, path, error))
        return failed(-1, error);
    const QString target = path + QStringLiteral(".saved");
    if (!JsonPersistence::saveToFile(store, target, &error))
        return failed(-1, error);
    // The file on disk is an older state: a save that fails must leave it.
    const QByteArray expected = bytesOf(target);
    const QByteArray old = expected.left(expected.indexOf("\n}") + 2) + '\n';
    for (long n = 0;; ++n) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return failed(n, QStringLiteral("cannot write the old file"));
        file.close();
        arm(n);
        const bool saved = JsonPersistence::saveToFile(store, target, &error);
        if (!disarm())
            return saved ? held(n) : failed(n, QStringLiteral("failed without a fault: ") + error);
        const QByteArray now = bytesOf(target);
        if (saved ? now != expected : now != old)
            return failed(n, saved ? QStringLiteral("saved, but not the model") : QStringLiteral("the old file changed"));
        if (!saved && error != LoadLimits::outOfMemoryForSave(target))
            return failed(n, QStringLiteral("message: ") + error);
        if (QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files).size() != 2)
            return failed(n, QStringLiteral("a file was left beside the target"));
    }
}

// As here and as on a small machine, where the thread that waits for the
// pieces of the text writes most of them itself.
int saveRuns(const QString &path)
{
    if (const int result = saveRunsOnce(path))
        return result;
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    return saveRunsOnce(path);
}

int backupRuns(const QString &path)
{
    const QString folder = path + QStringLiteral(".backups");
    const QByteArray original = bytesOf(path);
    for (long n = 0;; ++n) {
        QDir(folder).removeRecursively();
        arm(n);
        const BackupRotation::Result made = BackupRotation::writeRotatingBackup(path, folder, 3);
        if (!disarm())
            return made.ok ? held(n) : failed(n, QStringLiteral("failed without a fault: ") + made.error);
        const QStringList copies = QDir(folder).entryList(QDir::Files);
        if (made.ok) {
            if (copies.size() != 1 || bytesOf(QDir(folder).filePath(copies.first())) != original)
                return failed(n, QStringLiteral("made, but not a whole copy"));
            continue;
        }
        if (made.error.isEmpty())
            return failed(n, QStringLiteral("failed without a reason"));
        for (const QString &copy : copies) {
            if (bytesOf(QDir(folder).filePath(copy)) != original)
                return failed(n, QStringLiteral("a part copy was left: ") + copy);
        }
    }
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
        return failed(-1, error);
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
        return failed(-1, error);
    const QString target = path + QStringLiteral(".saved");
    if (!JsonPersistence::saveToFile(store, target, &error))
        return failed(-1, error);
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
        return failed(-1, error);
    const QString target = path + QStringLiteral(".auto");
    const QString folder = path + QStringLiteral(".autobackups");
    if (!JsonPersistence::saveToFile(store, target, &error))
        return failed(-1, error);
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
        saver.save(store, request);
        saver.waitForIdle();
        fired = ThreadStartFault::disarm();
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
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || !enlarge(args.at(2)))
        return 3;
    if (args.at(1) == QLatin1String("load"))
        return loadRuns(args.at(2));
    if (args.at(1) == QLatin1String("save"))
        return saveRuns(args.at(2));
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
