#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class QSqlDatabase;
struct BoundValue;
struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the handle of an open QSQLITE connection.
// QSqlQuery costs a string and a hash look-up for every bound value, which
// dominates a save of a large model; this goes straight to SQLite for the
// rows, while the connection, its options and the transaction stay Qt's.
// Values are bound by position, never pasted into the text.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // False with SQLite's text when the connection has no SQLite handle or
    // the statement does not compile.
    bool prepare(const QSqlDatabase &db, const QString &sql, QString &error);

    // Writing: bind every value (0-based), then run once. A text is bound
    // without a copy, so the value must stay as it is until exec returns.
    void bind(int index, const BoundValue &value);
    bool exec(QString &error);

    // Reading: step to the next row; error is set when a step fails.
    bool next(QString &error);
    // The column's value as Qt's driver would give it: qlonglong, double,
    // QString, QByteArray, or an invalid variant for NULL.
    QVariant value(int index) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};
