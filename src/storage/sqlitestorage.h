#pragma once

#include "storage/abstractstorage.h"

class QSqlDatabase;
class SecretCodec;

// The storage backend of one SQLite database file (".db", ".sqlite",
// ".sqlite3"). Besides the interface's members it carries the document
// designs and the seasonal prices, so that a save and a load lose nothing
// the data file keeps.
//
// A save writes the whole file anew in one transaction into "<path>.tmp"
// and only then moves it over the target, so a failed save leaves the old
// file as it was. A load opens the file read-only.
class SQLiteStorage : public AbstractStorage
{
public:
    SQLiteStorage() = default;
    ~SQLiteStorage() override = default;

    bool load(const QString &path, QString &error) override;
    bool save(const QString &path, QString &error) override;
    bool canHandle(const QString &path) const override;
    QString defaultExtension() const override;

    QUELMONT_STORAGE_ACCESSORS

    QList<DocumentDesign> documentDesigns() const { return m_data.document_defaults; }
    void setDocumentDesigns(const QList<DocumentDesign> &designs) { m_data.document_defaults = designs; }
    QList<SeasonalPrice> seasonalPrices() const { return m_data.seasonal_prices; }
    void setSeasonalPrices(const QList<SeasonalPrice> &prices) { m_data.seasonal_prices = prices; }
    // After a load: whether the file held designs and seasons at all.
    bool hasDocumentDesigns() const { return m_hasDesigns; }
    bool hasSeasonalPrices() const { return m_data.has_seasonal_prices; }

    // What protects the settings' passwords on save and opens them on load;
    // not owned. Without one they are left out of the file and read as stored.
    void setSecretCodec(const SecretCodec *codec) { m_secretCodec = codec; }

private:
    bool createSchema(QSqlDatabase &db, QString &error);
    bool saveAll(QSqlDatabase &db, QString &error);
    bool loadAll(QSqlDatabase &db, const QString &path, QString &error);
    bool readSettings(QSqlDatabase &db, QString &error);
    QString connectionName(const char *kind) const;

    ModelData m_data;
    bool m_hasDesigns = false;
    const SecretCodec *m_secretCodec = nullptr;
};
