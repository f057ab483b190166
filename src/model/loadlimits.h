#pragma once

#include <QCoreApplication>
#include <QException>
#include <QString>

#include <exception>
#include <new>

class QJsonArray;
struct BulkImportResult;

// What a load may cost. An entry of a record list that carries nothing (not
// an object, or an object without members) still becomes a whole record
// with every default: some hundred bytes for two bytes of input. A file may
// hold a few of them; past a bound tied to its size it is refused, so that
// no small file can fill the memory. A load that runs out of memory all the
// same is refused too, and the model in use stays.
class LoadLimits
{
    Q_DECLARE_TR_FUNCTIONS(LoadLimits)

public:
    // Entries without content a text of this many bytes may hold: one per
    // 256 bytes, and always 64.
    static qint64 allowedEmptyEntries(qint64 textBytes);

    // Names the file where known.
    static QString tooManyEmptyEntriesInFile(qint64 count, const QString &path = QString());
    static QString tooManyEmptyEntriesInRequest(qint64 count);
    // A load or save that ran out of memory, naming the file where known.
    static QString outOfMemory(const QString &path = QString());
    static QString outOfMemoryForSave(const QString &path);

    // A bulk import whose array holds more entries that are not objects
    // than a request may is refused as a whole: every entry counts invalid
    // and the one message says why. True when refused.
    static bool refuseEmptyEntries(const QJsonArray &entries, BulkImportResult &result);

    // Whether the exception is a lack of memory, also as a thread pool hands
    // it on: wrapped in QUnhandledException, or nested, at any depth.
    static bool isOutOfMemory(const std::exception_ptr &exception);

    // The result of `work`, or of `outOfMemory` should memory run out in it,
    // here or on a pool thread it waits for; any other exception goes on.
    // Every load, save and backup refuses a lack of memory through here.
    template<typename Work, typename OutOfMemory>
    static auto guarded(Work &&work, OutOfMemory &&outOfMemory) -> decltype(work())
    {
        try {
            return work();
        } catch (...) {
            if (!isOutOfMemory(std::current_exception()))
                throw;
        }
        return outOfMemory();
    }
};
