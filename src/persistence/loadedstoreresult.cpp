/*
 * Loads the data file into a new DataStore and returns either the filled model or an error text,
 * with running out of memory turned into an ordinary error by the second callback.
 */
#include "persistence/loadedstoreresult.h"

#include "persistence/jsonpersistence.h"

#include "model/loadlimits.h"

#include <QElapsedTimer>

#include <memory>

LoadedStoreResult loadStoreFromFile(const QString &path, std::shared_ptr<const SecretCodec> codec)
{
    QElapsedTimer clock;
    clock.start();
    LoadedStoreResult result;
    // The new model is made under the guard too: its making allocates.
    LoadLimits::guarded(
        [&] {
            auto store = std::make_unique<DataStore>();
            store->setSecretCodec(codec);
            ModelData content;
            QString error;
            if (JsonPersistence::readContentFile(path, content, error, codec.get())
                && JsonPersistence::loadContent(*store, std::move(content), error, path)) {
                result.ok = true;
                // Handed over only once reading and filling have both succeeded; otherwise the
                // partly filled model dies with the local pointer.
                result.store = std::move(store);
            } else {
                result.error = error;
            }
        },
        [&] {
            // Starts over, since the first callback may have stopped at any point.
            result = LoadedStoreResult();
            result.error = LoadLimits::outOfMemory(path);
        });
    // Set after the guard because the out-of-memory branch replaces the whole result.
    result.elapsedMs = clock.elapsed();
    return result;
}
