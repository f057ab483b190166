#include "persistence/loadedstoreresult.h"

#include "persistence/jsonpersistence.h"

#include <QElapsedTimer>

#include <memory>

LoadedStoreResult loadStoreFromFile(const QString &path, std::shared_ptr<const SecretCodec> codec)
{
    QElapsedTimer clock;
    clock.start();
    LoadedStoreResult result;
    auto store = std::make_unique<DataStore>();
    store->setSecretCodec(codec);
    ModelData content;
    QString error;
    if (JsonPersistence::readContentFile(path, content, error, codec.get())
        && JsonPersistence::loadContent(*store, std::move(content), error, path)) {
        result.ok = true;
        result.store = std::move(store);
    } else {
        result.error = error;
    }
    result.elapsedMs = clock.elapsed();
    return result;
}
