/*
 * Sets the bound on entries without content, words the refusals, and finds a lack of memory inside
 * wrapped exceptions. refuseEmptyEntries takes its bound from allowedEmptyEntries and its message
 * from tooManyEmptyEntriesInRequest, and writes to the result only when it refuses. isOutOfMemory
 * calls itself on what a wrapper carries until it meets bad_alloc, some other exception or null.
 * No state is kept between calls.
 */
#include "model/loadlimits.h"

#include <QDir>

#include "model/bulkimportresult.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <new>

qint64 LoadLimits::allowedEmptyEntries(qint64 textBytes)
{
    // A text of 25,600 bytes may hold 64 + 100 = 164; a negative size counts as 0.
    return 64 + std::max<qint64>(textBytes, 0) / 256;
}

QString LoadLimits::tooManyEmptyEntriesInFile(qint64 count, const QString &path)
{
    if (path.isEmpty())
        return tr("Die Datei enthält %1 Einträge ohne Inhalt und wird nicht geladen: "
                  "so viele leere Einträge kommen in keiner Datendatei vor und würden den Arbeitsspeicher füllen.")
            .arg(count);
    return tr("Die Datei enthält %1 Einträge ohne Inhalt und wird nicht geladen: %2. "
              "So viele leere Einträge kommen in keiner Datendatei vor und würden den Arbeitsspeicher füllen.")
        .arg(count)
        .arg(QDir::toNativeSeparators(path));
}

QString LoadLimits::tooManyEmptyEntriesInRequest(qint64 count)
{
    return tr("Die Anfrage enthält %n Einträge ohne Inhalt und wird nicht importiert.", nullptr, int(count));
}

QString LoadLimits::outOfMemory(const QString &path)
{
    if (path.isEmpty())
        return tr("Der Arbeitsspeicher reicht nicht, um die Datei zu laden. Die geöffneten Daten bleiben unverändert.");
    return tr("Der Arbeitsspeicher reicht nicht, um %1 zu laden. Die geöffneten Daten bleiben unverändert.")
        .arg(QDir::toNativeSeparators(path));
}

QString LoadLimits::outOfMemoryForSave(const QString &path)
{
    return tr("Der Arbeitsspeicher reicht nicht, um %1 zu speichern. Die Datei und ihre Backups bleiben unverändert.")
        .arg(QDir::toNativeSeparators(path));
}

bool LoadLimits::refuseEmptyEntries(const QJsonArray &entries, BulkImportResult &result)
{
    qint64 empty = 0;
    for (const QJsonValue &entry : entries)
        empty += !entry.isObject();
    // Size 0 leaves the bare 64, so 64 such entries pass and 65 are refused; an object without
    // members is not counted here.
    if (empty <= allowedEmptyEntries(0))
        return false;
    result.invalid = int(entries.size());
    result.errorCounts.insert(QStringLiteral("too_many_empty_entries"), int(empty));
    result.messages << tooManyEmptyEntriesInRequest(empty);
    return true;
}

bool LoadLimits::isOutOfMemory(const std::exception_ptr &exception)
{
    // Rethrowing null is undefined, and nested_ptr() is null when nothing was nested, so this
    // check also ends the recursion.
    if (!exception)
        return false;
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc &) {
        return true;
    } catch (const QUnhandledException &unhandled) {
        return isOutOfMemory(unhandled.exception());
    } catch (const std::nested_exception &nested) {
        return isOutOfMemory(nested.nested_ptr());
    } catch (...) {
        return false;
    }
}
