#include "backup/datafilecheck.h"

#include "model/datastore.h"
#include "persistence/jsonpersistence.h"

namespace DataFileCheck {

bool isDataFile(const QString &path, QString *reason)
{
    ModelData content;
    QString error;
    if (JsonPersistence::readContentFile(path, content, error))
        return true;
    DataStore scratch;
    QString compressedError;
    if (JsonPersistence::loadCompressed(scratch, path, compressedError))
        return true;
    if (reason)
        *reason = error;
    return false;
}

} // namespace DataFileCheck
