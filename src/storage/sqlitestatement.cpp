/*
 * Runs one SQL statement directly on the SQLite handle inside a Qt connection. After prepare, a
 * writer repeats bind and exec for each row, while a reader calls next until it returns false and
 * fetches columns with value in between. The database handle is kept beside the statement because
 * SQLite reports its error text per connection.
 */
#include "storage/sqlitestatement.h"

#include "storage/sqlitebound.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {

QString lastText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

} // namespace

// The statement has to be finalized before its connection closes, so objects of this class should
// live in a narrower scope than the open database.
SqliteStatement::~SqliteStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

bool SqliteStatement::prepare(const QSqlDatabase &db, const QString &sql, QString &error)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked first because the cast below is unchecked and another driver's
    // handle would be misread.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        error = QStringLiteral("no SQLite connection");
        return false;
    }
    // The variant stores the pointer itself, so constData gives the address of a sqlite3* and is
    // dereferenced once.
    m_db = *static_cast<sqlite3 *const *>(handle.constData());
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
        error = lastText(m_db);
        m_statement = nullptr;
        return false;
    }
    return true;
}

void SqliteStatement::bind(int index, const BoundValue &value)
{
    // SQLite counts parameters from 1 but result columns from 0, so index 0 binds to position 1,
    // while value passes its index on unchanged.
    const int position = index + 1;
    switch (value.type) {
    case BoundValue::Type::Null:
        sqlite3_bind_null(m_statement, position);
        break;
    case BoundValue::Type::Integer:
        sqlite3_bind_int64(m_statement, position, value.integer);
        break;
    case BoundValue::Type::Real:
        sqlite3_bind_double(m_statement, position, value.real);
        break;
    case BoundValue::Type::Text:
        sqlite3_bind_text(m_statement, position, value.text.data(), int(value.text.size()), SQLITE_STATIC);
        break;
    }
}

bool SqliteStatement::exec(QString &error)
{
    const int result = sqlite3_step(m_statement);
    // Makes the statement ready for the next row. Bindings survive a reset, so a position not
    // bound again keeps its previous value.
    sqlite3_reset(m_statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW)
        return true;
    error = lastText(m_db);
    return false;
}

bool SqliteStatement::next(QString &error)
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    // The end of the rows also returns false but leaves error untouched, so the caller must pass
    // in an empty string to tell the two apart.
    if (result != SQLITE_DONE)
        error = lastText(m_db);
    return false;
}

QVariant SqliteStatement::value(int index) const
{
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, index);
    case SQLITE_TEXT: {
        // UTF-8 as stored: SQLite hands out its own bytes, with no copy of
        // its own (a UTF-16 text would be converted in SQLite's allocator,
        // which all connections share under one lock).
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index));
    }
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(m_statement, index);
        // Copies the bytes, since SQLite's buffer is only valid until the next step.
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, index));
    }
    default:
        return QVariant();
    }
}
