#pragma once

#include "model/sqlitebackend.h"

// The model's way to the SQLite file: one SQLiteStorage per call, filled
// from the content through its setters, or read and emptied into a content
// through its getters. It holds nothing: each DataStore that should reach
// the SQLite file is handed one.
class SqliteModelBackend : public SqliteBackend
{
public:
    bool save(const QString &path, const ModelData &content, const SecretCodec *codec,
              QString &error) const override;
    bool load(const QString &path, ModelData &content, bool &hasDocumentDesigns, const SecretCodec *codec,
              QString &error) const override;
};
