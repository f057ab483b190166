// Moving content between the model and the data file: the snapshot for the
// writer and the one commit of a load.

#include "persistence/jsonpersistence.h"

#include "model/recordids.h"

ModelData JsonPersistence::snapshot(const DataStore &store)
{
    return store.snapshot();
}

int JsonPersistence::highestRecordId(const ModelData &content)
{
    return content.highestRecordId();
}

QString JsonPersistence::idRangeError(const ModelData &content)
{
    const int top = content.highestRecordId();
    if (top < RecordIds::Last)
        return QString();
    return tr("Die Datei enthält die Datensatznummer %1; für neue Datensätze ist keine Nummer mehr frei.")
        .arg(top);
}

void JsonPersistence::commit(DataStore &store, ModelData &&content, const QString &dataFilePath)
{
    // Looked for before the model is touched: the folders are outside it.
    content.linked_zqdb_path = findLinkedZqdb(dataFilePath);
    store.replaceContent(std::move(content));
}
