// Moving content between the model and the data file: the snapshot for the
// writer and the one commit of a load.

#include "persistence/jsonpersistence.h"

ModelData JsonPersistence::snapshot(const DataStore &store)
{
    return store.snapshot();
}

int JsonPersistence::highestRecordId(const ModelData &content)
{
    return content.highestRecordId();
}

void JsonPersistence::commit(DataStore &store, ModelData &&content, const QString &dataFilePath)
{
    // Looked for before the model is touched: the folders are outside it.
    content.linked_zqdb_path = findLinkedZqdb(dataFilePath);
    store.replaceContent(std::move(content));
}
