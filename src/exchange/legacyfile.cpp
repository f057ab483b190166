/*
 * Opens an older SQLite data file read-only and turns its loosely named tables and loosely typed
 * values into what an import can use. openReadOnly registers a named connection, a table is then
 * looked up from a list of possible names and selected, and the columns of each row go through
 * columnValue and the variantTo functions. ReadBound runs beside that loop: take counts each row
 * handed to it, finished tells a real end of the rows from a broken read, and the first refusal
 * sticks. closeLegacyConnection comes last, once no query or database handle on that connection is
 * left. The remaining functions translate old status codes, price units, number formats and
 * recipient fields.
 */
#include "exchange/legacyfile.h"

#include "model/loadlimits.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QLocale>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace LegacyFile {

namespace {

// `ok` separates a failed read of the catalogue from a database without tables, since the set is
// empty in both cases.
QSet<QString> lowerTableNames(const QSqlDatabase &db, bool *ok)
{
    QSet<QString> names;
    QSqlQuery query(db);
    *ok = query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!*ok)
        return names;
    while (query.next())
        names.insert(query.value(0).toString().toLower());
    return names;
}

// The longest text or blob SQLite may make while `path` is read: no value
// the file stores is longer than the file itself, so a longer one is made
// up and fails the statement before it takes the memory.
void limitValueLength(const QSqlDatabase &db, const QString &path)
{
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast, because a handle of another driver read as
    // sqlite3* would be a wild pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.data());
    if (!connection)
        return;
    // A 5 MiB file gets a limit of 5 MiB, a 10 KB file the floor of 64 KiB. The ceiling of 1 GiB
    // also keeps the value within an int.
    const qint64 longest = std::clamp<qint64>(QFileInfo(path).size(), qint64(1) << 16, qint64(1) << 30);
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, int(longest));
}

// Decides whether a value counts as nothing for the limit on empty rows. NULL, "", 0 and texts
// such as "0" or " 0.00 " are empty; a text of blanks alone is not, as it doesn't parse as a
// number. A blob is judged by its length only.
bool isEmptyValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isEmpty())
            return true;
        bool ok = false;
        const double number = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok && number == 0.0;
    }
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty();
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok && number == 0.0;
    }
    }
}

// A text is counted in UTF-16 units, which never exceed the bytes it takes in the file: a letter
// of two or three UTF-8 bytes is one unit, a character of four bytes is two. So the count can't
// refuse a file merely for its encoding.
qint64 valueBytes(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return std::max<qint64>(1, value.toString().size());
    case QMetaType::QByteArray:
        return std::max<qint64>(1, value.toByteArray().size());
    default:
        return 1; // its type takes a byte of the row even when the value takes none
    }
}

} // namespace

ReadBound::ReadBound(const QSqlDatabase &db)
    : m_path(db.databaseName())
{
    // A 3 MiB file may thus deliver 7 MiB, and an empty or missing one still 1 MiB.
    const qint64 size = std::max<qint64>(QFileInfo(m_path).size(), 0);
    // Twice the file and a megabyte: the default of a column added later
    // stands in for it in every older row.
    m_allowedBytes = 2 * size + (qint64(1) << 20);
    m_allowedEmptyRows = LoadLimits::allowedEmptyEntries(size);
}

// Call it for each row before using the row; false means stop reading. The row that crosses a
// limit is itself refused, and after that every further call fails without counting.
bool ReadBound::take(const QSqlRecord &row)
{
    if (refused())
        return false;
    bool empty = true;
    for (int i = 0; i < row.count(); ++i) {
        const QVariant value = row.value(i);
        // Added for every column, even after the row has proved non-empty, so the loop must not be
        // left early.
        m_bytes += valueBytes(value);
        empty = empty && isEmptyValue(value);
    }
    if (empty && ++m_emptyRows > m_allowedEmptyRows) {
        m_refusal = LoadLimits::tooManyEmptyEntriesInFile(m_emptyRows, m_path);
        return false;
    }
    if (m_bytes > m_allowedBytes) {
        m_refusal = QCoreApplication::translate("ZqdbImporter",
                                                "Die Datei %1 liefert beim Lesen weit mehr Daten, als sie enthält, "
                                                "und wird nicht importiert.")
                        .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    return true;
}

// Call it after the row loop: QSqlQuery::next returns false both at the end and on an error, and
// only lastError tells them apart. Without it a damaged file would pass as a shorter one. A
// refusal already made by take is kept with its own message.
bool ReadBound::finished(const QSqlQuery &query)
{
    if (refused())
        return false;
    const QSqlError error = query.lastError();
    if (error.type() == QSqlError::NoError)
        return true;
    m_refusal = QCoreApplication::translate("ZqdbImporter",
                                            "Die Datei %1 konnte nicht ganz gelesen werden und wird nicht importiert.")
                    .arg(QDir::toNativeSeparators(m_path));
    const QString reason = error.text().trimmed();
    if (!reason.isEmpty())
        m_refusal += QLatin1Char('\n') + reason;
    return false;
}

QString uniqueConnectionName()
{
    static QAtomicInt counter;
    // fetchAndAddRelaxed returns the old value, so the first name ends in _1. Relaxed order is
    // enough, as only the uniqueness of the number matters.
    return QStringLiteral("%1_%2").arg(QLatin1String(ConnectionPrefix)).arg(counter.fetchAndAddRelaxed(1) + 1);
}

// On failure the connection name stays registered, so closeLegacyConnection is due then as well.
bool openReadOnly(const QString &path, const QString &connectionName, QString &error)
{
    closeLegacyConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // The older file is never written, not even a journal beside it.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    const auto unreadable = [&error, &path](const QSqlError &failure) {
        const QString reason = failure.text().trimmed();
        error = QCoreApplication::translate("ZqdbImporter", "Die Datei %1 ist keine lesbare ZQDB-Datei.")
                    .arg(QFileInfo(path).fileName());
        if (!reason.isEmpty())
            error += QLatin1Char('\n') + reason;
        return false;
    };
    // SQLite would accept a file of zero bytes as a valid empty database, so the size is checked
    // first. In that case there is no driver error yet and the message has only its first line.
    if (QFileInfo(path).size() == 0 || !db.open())
        return unreadable(db.lastError());
    // Possible only after open, when the SQLite handle exists, and done before the probe so that
    // the very first read is already limited.
    limitValueLength(db, path);
    // SQLite opens anything; only the first read tells a database from
    // another file.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        return unreadable(probe.lastError());
    return true;
}

// Returns the candidate's spelling, not the stored one, which serves in SQL because SQLite ignores
// the case of table names. The order of the candidates decides when several exist.
QString findTable(const QSqlDatabase &db, const QStringList &candidates)
{
    bool ok = false;
    const QSet<QString> names = lowerTableNames(db, &ok);
    if (!ok)
        return QString();
    for (const QString &candidate : candidates) {
        if (names.contains(candidate.toLower()))
            return candidate;
    }
    return QString();
}

QString findTableAsStored(const QSqlDatabase &db, const QStringList &candidates)
{
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &candidate : candidates) {
        for (const QString &table : tables) {
            if (table.compare(candidate, Qt::CaseInsensitive) == 0)
                return table;
        }
    }
    return QString();
}

// The first candidate that exists as a column wins, even when its value is NULL; later names are
// not tried then. An invalid QVariant means that no such column exists.
QVariant columnValue(const QSqlRecord &record, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        const int index = record.indexOf(candidate); // ignores case
        if (index >= 0)
            return record.value(index);
    }
    return QVariant();
}

// A table name can't be bound as a parameter and goes into the statement as text, so only letters,
// digits and underscores pass. A "]" could otherwise end the bracketed name early.
bool isSafeTableName(const QString &name)
{
    // Anchored as a whole: "$" alone would let a trailing line feed in.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    return pattern.match(name).hasMatch();
}

QString selectAllFromTable(const QString &name)
{
    if (!isSafeTableName(name))
        return QString();
    return QStringLiteral("SELECT * FROM [%1]").arg(name);
}

bool selectAll(const QSqlDatabase &db, const QStringList &tables, QSqlQuery &query)
{
    const QString table = findTableAsStored(db, tables);
    if (table.isEmpty())
        return false;
    // Has to be set before exec. Rows are then not cached, so the caller can only step forward
    // with next.
    query.setForwardOnly(true);
    return query.exec(selectAllFromTable(table));
}

// A missing table also returns false but leaves no error on the query, so the bound is not
// refused; a failed statement does refuse it. Callers tell the two apart by the bound.
bool selectAll(const QSqlDatabase &db, const QStringList &tables, QSqlQuery &query, ReadBound &bound)
{
    if (selectAll(db, tables, query))
        return true;
    bound.finished(query);
    return false;
}

int variantToInt(const QVariant &value, int defaultValue)
{
    bool ok = false;
    const int result = value.toInt(&ok);
    return ok ? result : defaultValue;
}

double variantToDouble(const QVariant &value, double defaultValue)
{
    bool ok = false;
    const double direct = value.toDouble(&ok);
    if (ok)
        return direct;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return defaultValue;
    text.remove(QLatin1Char(' '));
    // A point is a thousands separator only beside a comma: "1.234,56" becomes "1234,56" and then
    // 1234.56, while "12,50" just becomes 12.5.
    if (text.contains(QLatin1Char(',')) && text.contains(QLatin1Char('.')))
        text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double parsed = QLocale::c().toDouble(text, &ok);
    return ok ? parsed : defaultValue;
}

// Tries the formats in turn and returns the first valid result; a bare date such as "05.03.2024"
// becomes the start of that day in local time. An invalid QDateTime stands for NULL, blank or
// unreadable input.
QDateTime variantToDateTime(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    if (value.canConvert<QDateTime>()) {
        const QDateTime direct = value.toDateTime();
        if (direct.isValid())
            return direct;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QDateTime();
    QDateTime result = QDateTime::fromString(text, Qt::ISODate);
    if (result.isValid())
        return result;
    result = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (result.isValid())
        return result;
    QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        return date.startOfDay();
    result = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (result.isValid())
        return result;
    date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (date.isValid())
        return date.startOfDay();
    return QDateTime();
}

void closeLegacyConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The inner block destroys this handle before removeDatabase, which requires that nothing
        // uses the connection any more. The false keeps the lookup from opening a closed
        // connection.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QStringList companionFileNames()
{
    return {QStringLiteral("quelmon_backup_import.json"), QStringLiteral("quelmon_data.json")};
}

// The data folder beside the file's own folder is searched before that folder itself; the first
// existing file wins.
QString findCompanionJson(const QString &legacyPath)
{
    const QString folder = QFileInfo(legacyPath).absolutePath();
    const QString data = folder + QStringLiteral("/../data");
    const QStringList candidates = {
        data + QStringLiteral("/quelmon_backup_import.json"),
        data + QStringLiteral("/quelmon_data.json"),
        folder + QStringLiteral("/quelmon_backup_import.json"),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

const QStringList &invoiceTables()
{
    static const QStringList tables = {QStringLiteral("b_rechnung"), QStringLiteral("rechnungen"),
                                       QStringLiteral("b_rechnungen"), QStringLiteral("invoices")};
    return tables;
}

// Returns the first table, in catalogue order, that has both a booking column and a price column.
// Whole column names are compared in lower case, so "Preis" matches and "preis_alt" does not.
QString findBookingPriceTable(const QSqlDatabase &db)
{
    static const QSet<QString> bookingColumns = {
        QStringLiteral("booking_id"), QStringLiteral("bu_id"), QStringLiteral("buchung_id"),
        QStringLiteral("le_buchung"), QStringLiteral("le_buchung_id"), QStringLiteral("buchung"),
        QStringLiteral("bu")};
    static const QSet<QString> priceColumns = {
        QStringLiteral("preis"), QStringLiteral("price"), QStringLiteral("betrag"),
        QStringLiteral("amount"), QStringLiteral("gesamt"), QStringLiteral("total"),
        QStringLiteral("le_preis"), QStringLiteral("le_betrag"), QStringLiteral("le_gesamt")};

    QSqlQuery catalogue(db);
    if (!catalogue.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return QString();
    QStringList tables;
    while (catalogue.next())
        tables << catalogue.value(0).toString();
    for (const QString &table : std::as_const(tables)) {
        if (!isSafeTableName(table))
            continue;
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("PRAGMA table_info([%1])").arg(table)))
            continue;
        bool hasBooking = false;
        bool hasPrice = false;
        while (info.next()) {
            // Field 1 of a table_info row is the column's name.
            const QString column = info.value(1).toString().toLower();
            hasBooking = hasBooking || bookingColumns.contains(column);
            hasPrice = hasPrice || priceColumns.contains(column);
        }
        if (hasBooking && hasPrice)
            return table;
    }
    return QString();
}

// A missing member, one that is not a string and an unreadable text all give an invalid QDateTime.
QDateTime jsonDateTime(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    if (!value.isString())
        return QDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

QDate jsonDate(const QJsonObject &object, const QString &member)
{
    const QJsonValue value = object.value(member);
    if (!value.isString())
        return QDate();
    return QDate::fromString(value.toString(), Qt::ISODate);
}

// The table is indexed by the old code, so 3 gives 0 and 10 gives 8. The bounds check has to
// follow the table's length; codes outside it become 1.
int mapLegacyStatusCode(int code)
{
    static const int table[] = {1, 1, 2, 0, 3, 4, 5, 7, 1, 6, 8};
    if (code < 0 || code > 10)
        return 1;
    return table[code];
}

// The number of price units a stay is charged for. Ten nights by "woche" are 10 / 7, rounded up to
// 2, or about 1.43 when the unit also says "tagebezogen". Unknown units count nights, and fewer
// than one night counts as one.
double priceUnitFactor(const QString &unit, int nights)
{
    const double n = qMax(1, nights);
    const QString u = unit.trimmed().toLower();
    // Tested first, so a flat rate stays 1 even when its unit also names a month or a week.
    if (u.contains(QLatin1String("pauschale")))
        return 1.0;
    double days = 0.0;
    if (u.contains(QLatin1String("jahr")))
        days = 365.0;
    else if (u.contains(QLatin1String("monat")))
        days = 30.0;
    else if (u.contains(QLatin1String("woche")))
        days = 7.0;
    else
        return n;
    const double quotient = n / days;
    return u.contains(QLatin1String("tagebezogen")) ? quotient : std::ceil(quotient);
}

QString formatNumber(const QString &format, int counter)
{
    QString result = format;
    const QString number = QString::number(counter);
    // The longer placeholder goes first; otherwise "####" would match inside it and 42 would come
    // out as "42##". The number is not padded with zeros.
    result.replace(QStringLiteral("######"), number);
    result.replace(QStringLiteral("####"), number);
    return result;
}

QString recipientName(const QSqlRecord &record)
{
    return QStringLiteral("%1 %2")
        .arg(columnValue(record, {QStringLiteral("firstname")}).toString(),
             columnValue(record, {QStringLiteral("lastname")}).toString())
        .trimmed();
}

QString recipientAddress(const QSqlRecord &record)
{
    const QString street = columnValue(record, {QStringLiteral("street")}).toString().trimmed();
    const QString place = QStringLiteral("%1 %2")
                              .arg(columnValue(record, {QStringLiteral("zip")}).toString().trimmed(),
                                   columnValue(record, {QStringLiteral("city")}).toString().trimmed())
                              .trimmed();
    // An absent address stays empty instead of a lone ",".
    if (street.isEmpty())
        return place;
    if (place.isEmpty())
        return street;
    return street + QStringLiteral(", ") + place;
}

} // namespace LegacyFile
