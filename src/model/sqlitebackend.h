#pragma once

#include "model/modeldata.h"

#include <QString>

#include <memory>

// The SQLite database file is written and read by the storage area, which
// builds on the model; the model reaches it only through this interface,
// installed once by whoever links the storage (DataStore::saveToSqlite and
// loadFromSqlite use it). The whole content crosses as one ModelData.
class SqliteBackend
{
public:
    virtual ~SqliteBackend() = default;

    // Writes the content to the file; false with the reason in error.
    virtual bool save(const QString &path, const ModelData &content, QString &error) const = 0;

    // Fills an empty content from the file; false with the reason in error.
    // hasDocumentDesigns tells whether the file holds the designs at all
    // (files of the first layout do not).
    virtual bool load(const QString &path, ModelData &content, bool &hasDocumentDesigns,
                      QString &error) const = 0;

    // For every later call, from any thread; null removes it.
    static void install(std::shared_ptr<const SqliteBackend> backend);
    static std::shared_ptr<const SqliteBackend> installed();
};
