#pragma once

#include "model/sqlitebackend.h"

// The model's way to the SQLite file: one SQLiteStorage per call, filled
// from the content through its setters, or read and emptied into a content
// through its getters.
class SqliteModelBackend : public SqliteBackend
{
public:
    bool save(const QString &path, const ModelData &content, QString &error) const override;
    bool load(const QString &path, ModelData &content, bool &hasDocumentDesigns, QString &error) const override;

    // Makes DataStore::saveToSqlite and loadFromSqlite use this backend.
    static void install();
};
