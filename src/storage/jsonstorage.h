#pragma once

#include "storage/abstractstorage.h"

// Stands for the JSON data file among the storage backends. The data file
// itself is read and written by the persistence area; this backend loads
// and saves nothing.
class JsonStorage : public AbstractStorage
{
public:
    JsonStorage() = default;
    ~JsonStorage() override = default;

    // Checks that the file is a JSON object, then refuses with a text that
    // points to the model's own reader.
    bool load(const QString &path, QString &error) override;
    // Writes nothing and leaves error as it was.
    bool save(const QString &path, QString &error) override;
    bool canHandle(const QString &path) const override;
    QString defaultExtension() const override;

    QUELMONT_STORAGE_ACCESSORS

private:
    ModelData m_data;
};
