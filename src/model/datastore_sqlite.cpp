// The model's side of the SQLite database file: the content goes out and
// comes back as one ModelData through the store's backend.
#include "model/datastore.h"
#include "model/secretcodec.h"
#include "model/sqlitebackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QReadLocker>

namespace {

QString noBackendText()
{
    return QCoreApplication::translate("DataStore", "Kein SQLite-Speicher eingerichtet.");
}

} // namespace

void DataStore::setSqliteBackend(std::shared_ptr<const SqliteBackend> backend)
{
    QMutexLocker locker(&m_servicesMutex);
    m_sqliteBackend = std::move(backend);
}

std::shared_ptr<const SqliteBackend> DataStore::sqliteBackend() const
{
    QMutexLocker locker(&m_servicesMutex);
    return m_sqliteBackend;
}

void DataStore::setSecretCodec(std::shared_ptr<const SecretCodec> codec)
{
    QMutexLocker locker(&m_servicesMutex);
    m_secretCodec = std::move(codec);
}

std::shared_ptr<const SecretCodec> DataStore::secretCodec() const
{
    QMutexLocker locker(&m_servicesMutex);
    return m_secretCodec;
}

bool DataStore::saveToSqlite(const QString &path)
{
    const auto backend = sqliteBackend();
    QString error;
    if (!backend) {
        setLastError(noBackendText());
        return false;
    }
    // The snapshot shares the containers under the read lock; the backend
    // works on it with no lock held, and the records stay as they are.
    const ModelData content = snapshot();
    if (backend->save(path, content, secretCodec().get(), error))
        return true;
    setLastError(error);
    return false;
}

bool DataStore::loadFromSqlite(const QString &path, QString &error)
{
    error.clear();
    if (!QFileInfo(path).isFile()) {
        error = QCoreApplication::translate("DataStore", "SQLite-Datei nicht gefunden: %1").arg(path);
        return false;
    }
    const auto backend = sqliteBackend();
    if (!backend) {
        error = noBackendText();
        setLastError(error);
        return false;
    }
    // The whole file is read into a content of its own first; the model
    // takes it only when every table was read.
    ModelData content;
    bool hasDesigns = false;
    if (!backend->load(path, content, hasDesigns, secretCodec().get(), error)) {
        setLastError(error);
        return false;
    }
    {
        // Neither the older-format link nor, in a file without them, the
        // designs belong to the database: they stay the model's.
        QReadLocker locker(&m_lock);
        content.linked_zqdb_path = m_d.linked_zqdb_path;
        if (!hasDesigns)
            content.document_defaults = m_d.document_defaults;
    }
    replaceContent(std::move(content));
    return true;
}

bool DataStore::loadFromSqlite(const QString &path)
{
    QString error;
    return loadFromSqlite(path, error);
}

bool DataStore::isSqliteFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.startsWith(QByteArrayLiteral("SQLite format 3"));
}
