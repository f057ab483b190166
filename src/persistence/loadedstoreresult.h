#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

class DataStore;
class SecretCodec;

// The outcome of the background load of the data file, handed from the
// pool thread to the GUI thread. The model goes with the last copy of the
// result unless someone takes it over.
struct LoadedStoreResult {
    bool ok = false;
    std::shared_ptr<DataStore> store;
    QString error;
    qint64 elapsedMs = 0;
};

Q_DECLARE_METATYPE(LoadedStoreResult)

// Builds a new model from the data file on the calling thread; the model
// is known to nobody else until the result is taken over. The model keeps
// the codec its passwords were opened with.
LoadedStoreResult loadStoreFromFile(const QString &path, std::shared_ptr<const SecretCodec> codec);
