// The SQLite database file beside the JSON data file, on ten years of a
// 100-room house: the model is read from the data file once, then saved
// and loaded through each form in turn, three runs each; the figures are
// medians, with the ratio of the SQLite step to the JSON one. The JSON save
// is timed twice: the model's save to file, the same call as the menu's,
// and the window's own save, through the saver's worker thread until it is
// idle again; the ratio is taken to the first.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "tenyearfixture.h"

#include "model/datastore.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"
#include "storage/sqlitemodelbackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianSeconds(const std::function<bool()> &step)
{
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!step()) {
            std::fprintf(stderr, "step failed\n");
            std::exit(1);
        }
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

} // namespace

QUELMONT_BENCH(bench_sqlite)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const auto backend = std::make_shared<const SqliteModelBackend>();
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("quelmon_data.json"));
    const QString db = dir.filePath(QStringLiteral("quelmon_data.db"));
    {
        DataStore built;
        BenchFixture::buildTenYearModel(built);
        if (!JsonPersistence::saveToFile(built, json))
            return 1;
    }
    DataStore store;
    store.setSqliteBackend(backend);
    QString error;
    if (!JsonPersistence::loadFromFileWithError(store, json, error))
        return 1;

    const double jsonSave = medianSeconds([&] { return JsonPersistence::saveToFile(store, json); });
    AsyncDataSaver saver;
    const double windowSave = medianSeconds([&] {
        bool ok = false;
        const auto connection = QObject::connect(&saver, &AsyncDataSaver::saveFinished,
                                                 [&ok](const AsyncDataSaver::Outcome &outcome) { ok = outcome.ok; });
        AsyncDataSaver::Request request;
        request.targetPath = json;
        saver.save(store, request);
        saver.waitForIdle();
        QObject::disconnect(connection);
        return ok;
    });
    const double sqliteSave = medianSeconds([&] { return store.saveToSqlite(db); });
    const double jsonLoad = medianSeconds([&] {
        DataStore loaded;
        return JsonPersistence::loadFromFileWithError(loaded, json, error);
    });
    const double sqliteLoad = medianSeconds([&] {
        DataStore loaded;
        loaded.setSqliteBackend(backend);
        return loaded.loadFromSqlite(db, error);
    });
    std::printf("save: JSON %.3f s (window's saver %.3f s), SQLite %.3f s, ratio %.2f\n", jsonSave, windowSave,
                sqliteSave, sqliteSave / jsonSave);
    std::printf("load: JSON %.3f s, SQLite %.3f s, ratio %.2f\n", jsonLoad, sqliteLoad, sqliteLoad / jsonLoad);
    return 0;
}
