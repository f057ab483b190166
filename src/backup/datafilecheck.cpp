#include "backup/datafilecheck.h"

#include "persistence/jsonpersistence.h"

namespace DataFileCheck {

bool isDataFile(const QString &path, QString *reason)
{
    ModelData content;
    QString error;
    if (JsonPersistence::readContentFile(path, content, error))
        return true;
    content = ModelData();
    QString compressedError;
    bool compressed = false;
    if (JsonPersistence::readCompressedContent(path, content, compressedError, &compressed))
        return true;
    // A file in the compressed form is judged by what its unpacked content said.
    if (reason)
        *reason = compressed ? compressedError : error;
    return false;
}

} // namespace DataFileCheck
