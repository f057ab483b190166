#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// Shared pieces of every reader of the older native data file (".zqdb", an
// SQLite database that this program only reads). Table and column names
// differ between versions of that file, so readers name candidates and the
// first one present wins. No function here reports an error: a failed
// look-up gives an empty text, an invalid value or the caller's default.
// Safe on any thread; a connection stays on the thread that opened it.
namespace LegacyFile {

// Prefix of the connections the readers open; each run adds a number of
// its own, so two readers never share one.
inline constexpr const char *ConnectionPrefix = "Quelmont_zqdb_import";

// A connection name that no other run of this process uses.
QString uniqueConnectionName();

// Registers `connectionName` and opens `path` read-only with Qt's SQLite
// driver, then reads the catalogue once, so that a file that is no
// database fails here and not later as "no tables". The connection is
// left registered either way; `error` says why it failed.
bool openReadOnly(const QString &path, const QString &connectionName, QString &error);

// The first candidate that the file has (compared without case), spelled
// as in the list; empty when none is there or the catalogue fails.
QString findTable(const QSqlDatabase &db, const QStringList &candidates);
// The same, but spelled as the database lists the table.
QString findTableAsStored(const QSqlDatabase &db, const QStringList &candidates);

// The value of the first candidate column the record has (even when the
// cell is NULL); an invalid value when it has none.
QVariant columnValue(const QSqlRecord &record, const QStringList &candidates);

// True when the whole name consists of ASCII letters, digits and '_'.
// Every table name put into a statement goes through here.
bool isSafeTableName(const QString &name);
// "SELECT * FROM [name]" for a safe name, else empty text (which fails to
// execute and so reads as no rows).
QString selectAllFromTable(const QString &name);

// What one reading may take from a file. A stored value is never longer
// than the file, and all of them together not much longer; what a file
// gives beyond that is made up while it is read (a computed column, a
// default standing in for every row), so the reading stops there. Rows
// that carry nothing (every value empty, NULL, 0 or 0.0) are counted as in
// the JSON data file. A query that fails halfway stops the reading too,
// instead of passing for the end of the table. Every refusal names the file.
class ReadBound
{
public:
    explicit ReadBound(const QSqlDatabase &db);

    // Counts one row; false once the reading is past a bound.
    bool take(const QSqlRecord &row);
    // After the last row: false when the query ended in an error.
    bool finished(const QSqlQuery &query);

    bool refused() const { return !m_refusal.isEmpty(); }
    const QString &refusal() const { return m_refusal; }

private:
    QString m_path;
    qint64 m_allowedBytes = 0;
    qint64 m_allowedEmptyRows = 0;
    qint64 m_bytes = 0;
    qint64 m_emptyRows = 0;
    QString m_refusal;
};

// Runs a forward-only "SELECT *" on the first candidate table the file has
// (spelled as stored); false when there is none or the query fails.
bool selectAll(const QSqlDatabase &db, const QStringList &tables, QSqlQuery &query);

// The same; a query that fails on a table the file has is refused in
// `bound` (SQLite may fail it at the first row).
bool selectAll(const QSqlDatabase &db, const QStringList &tables, QSqlQuery &query, ReadBound &bound);

// Calls fn with every row of that table, within `bound`; false as for
// selectAll. Stops at the first row past the bound.
template<typename Fn>
bool eachRow(const QSqlDatabase &db, const QStringList &tables, ReadBound &bound, Fn fn)
{
    QSqlQuery query(db);
    if (!selectAll(db, tables, query, bound))
        return false;
    while (!bound.refused() && query.next()) {
        const QSqlRecord row = query.record();
        if (bound.take(row))
            fn(row);
    }
    return bound.finished(query);
}

int variantToInt(const QVariant &value, int defaultValue);
// Numbers in C notation, or German texts ("1.234,56", "1 234,5").
double variantToDouble(const QVariant &value, double defaultValue);
// A stored date-time, ISO 8601, "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",
// "dd.MM.yyyy HH:mm:ss" or "dd.MM.yyyy" (local time); invalid otherwise.
QDateTime variantToDateTime(const QVariant &value);

// Closes and removes the connection when it is registered.
void closeLegacyConnection(const QString &connectionName);

// The JSON data file that holds the rooms and bookings of the same
// business: "<folder>/../data/quelmon_backup_import.json", then
// "<folder>/../data/quelmon_data.json", then
// "<folder>/quelmon_backup_import.json"; empty when none exists.
QString findCompanionJson(const QString &legacyPath);
// The names findCompanionJson looks for, for messages.
QStringList companionFileNames();

// The first table with a booking column and a price column, or empty.
QString findBookingPriceTable(const QSqlDatabase &db);

// The names the old program's versions gave their invoice table.
const QStringList &invoiceTables();

QDateTime jsonDateTime(const QJsonObject &object, const QString &member);
QDate jsonDate(const QJsonObject &object, const QString &member);

// Status codes of the older file mapped onto booking statuses 0 to 8.
int mapLegacyStatusCode(int code);
// How many times a unit price counts for a stay of `nights`.
double priceUnitFactor(const QString &unit, int nights);

// A number format with "######" or "####" standing for the counter.
QString formatNumber(const QString &format, int counter);
// "first last", trimmed.
QString recipientName(const QSqlRecord &record);
// "street, zip city", leaving out what is empty; empty when all are.
QString recipientAddress(const QSqlRecord &record);

} // namespace LegacyFile
