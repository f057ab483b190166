#include "storage/sqlitestorage.h"

#include "foundation/filereplace.h"
#include "storage/sqlitetables.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SQLiteStorage", text);
}

// Removes what an earlier, broken save may have left beside the target.
void removeLeftovers(const QString &temp)
{
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
}

} // namespace

bool SQLiteStorage::canHandle(const QString &path) const
{
    for (const char *extension : {".db", ".sqlite", ".sqlite3"}) {
        if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString SQLiteStorage::defaultExtension() const
{
    return QStringLiteral(".db");
}

QString SQLiteStorage::connectionName(const char *kind) const
{
    return QStringLiteral("Quelmont_sqlite_%1_%2")
        .arg(QLatin1String(kind))
        .arg(quintptr(this), 0, 10);
}

bool SQLiteStorage::save(const QString &path, QString &error)
{
    error.clear();
    const QString temp = path + QStringLiteral(".tmp");
    removeLeftovers(temp);
    if (QFileInfo::exists(temp)) {
        error = tr("SQLite-Datenbank konnte nicht erstellt werden: %1")
                    .arg(tr("%1 ist belegt.").arg(temp));
        return false;
    }

    const QString name = connectionName("save");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            error = tr("SQLite-Datenbank konnte nicht erstellt werden: %1").arg(db.lastError().text());
        } else {
            // A new file that replaces the target only when complete needs
            // no journal on disk: the rows of the one transaction are
            // synced once, at the commit.
            QSqlQuery(QStringLiteral("PRAGMA journal_mode = MEMORY"), db);
            // Room for every page of a large house until the commit, so no
            // page is written out early and read back (bounded at 256 MB).
            QSqlQuery(QStringLiteral("PRAGMA cache_size = -262144"), db);
            // One transaction for the tables and the rows: they land all
            // together or not at all.
            if (!db.transaction()) {
                error = tr("SQLite-Datenbank konnte nicht erstellt werden: %1").arg(db.lastError().text());
            } else if (!createSchema(db, error) || !saveAll(db, error)) {
                db.rollback();
            } else if (!db.commit()) {
                error = db.lastError().text();
                db.rollback();
            } else {
                ok = true;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);

    if (ok) {
        QString reason;
        if (!replaceFileAtomically(temp, path, &reason)) {
            error = tr("SQLite-Datei konnte nicht ersetzt werden: %1").arg(reason);
            ok = false;
        }
    }
    if (!ok)
        removeLeftovers(temp);
    return ok;
}

bool SQLiteStorage::createSchema(QSqlDatabase &db, QString &error)
{
    const QStringList parts = SqliteTables::schemaScript().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString statement = part.trimmed();
        if (statement.isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            error = tr("Schema-Fehler: %1 | SQL: %2").arg(query.lastError().text(), statement.left(80));
            return false;
        }
    }
    return true;
}

bool SQLiteStorage::load(const QString &path, QString &error)
{
    error.clear();
    const QString name = connectionName("load");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Reading never writes, and a missing file is not created.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            error = tr("SQLite-Datenbank konnte nicht geöffnet werden: %1").arg(db.lastError().text());
        } else {
            ok = loadAll(db, path, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
