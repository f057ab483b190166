#pragma once

#include "model/modeldata.h"

#include <QString>

class SecretCodec;

// The SQLite database file is written and read by the storage area, which
// builds on the model; the model reaches it only through this interface,
// handed to each DataStore by whoever links the storage (saveToSqlite and
// loadFromSqlite use it). The whole content crosses as one ModelData; the
// passwords in its settings go through the store's codec (null: none).
class SqliteBackend
{
public:
    virtual ~SqliteBackend() = default;

    // Writes the content to the file; false with the reason in error.
    virtual bool save(const QString &path, const ModelData &content, const SecretCodec *codec,
                      QString &error) const = 0;

    // Fills an empty content from the file; false with the reason in error.
    // hasDocumentDesigns tells whether the file holds the designs at all
    // (files of the first layout do not).
    virtual bool load(const QString &path, ModelData &content, bool &hasDocumentDesigns,
                      const SecretCodec *codec, QString &error) const = 0;
};
