#include "persistence/loadedstoreresult.h"

#include "persistence/jsonpersistence.h"

#include <QElapsedTimer>

#include <memory>

LoadedStoreResult loadStoreFromFile(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    LoadedStoreResult result;
    auto store = std::make_unique<DataStore>();
    const JsonPersistence::JsonReadResult read = JsonPersistence::readJsonFile(path);
    QString error = read.error;
    if (read.ok && JsonPersistence::loadFromJson(*store, read.root, error, path)) {
        result.ok = true;
        result.store = store.release();
    } else {
        result.error = error.isEmpty() ? read.error : error;
    }
    result.elapsedMs = clock.elapsed();
    return result;
}
