/*
 * Brings a backup into the store, either from a JSON file alone or from a ".zqdb" together with
 * its companion JSON, which supplies the base content. Both imports begin with openImport, and for
 * a ".zqdb" they read both files before takeCompanion replaces the model and the older invoices
 * are merged in. They return false on failure. The two sync functions leave the rest of the model
 * alone and merge only invoices.
 */
#include "exchange/backupimport.h"

#include "exchange/legacyfile.h"
#include "exchange/parallelzqdbimporter.h"
#include "exchange/zqdbimporter.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "persistence/jsonpersistence.h"

#include <optional>

namespace {

// Decided by the ending of the path in any letter case, so "Backup.JSON" counts as Json; the
// content plays no part.
enum class Kind { Json, Zqdb, Other };

// Checks that every import shares; false with the model's error set.
bool checkPath(DataStore &store, const QString &path, Kind &kind)
{
    if (path.isEmpty()) {
        store.setLastError(QStringLiteral("Kein Dateipfad angegeben."));
        return false;
    }
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        kind = Kind::Json;
    else if (path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive))
        kind = Kind::Zqdb;
    else
        kind = Kind::Other;
    if (kind == Kind::Other) {
        store.setLastError(BackupImport::tr("Nur .json- oder .zqdb-Dateien werden unterstützt."));
        return false;
    }
    return true;
}

// The reader's reason, else the file that could not be read.
void setJsonError(DataStore &store, const QString &error, const QString &file)
{
    store.setLastError(error.isEmpty() ? QStringLiteral("JSON konnte nicht geladen werden:\n%1").arg(file) : error);
}

// Reads the companion of a ".zqdb" without touching the model.
bool readCompanion(DataStore &store, const QString &legacyPath, QString &companion, ModelData &content)
{
    companion = LegacyFile::findCompanionJson(legacyPath);
    if (companion.isEmpty()) {
        store.setLastError(BackupImport::missingCompanionMessage());
        return false;
    }
    QString error;
    if (!JsonPersistence::readContentFile(companion, content, error, store.secretCodec().get())) {
        setJsonError(store, error, companion);
        return false;
    }
    return true;
}

// The opening both imports share: a JSON file is loaded whole, a ".zqdb"
// has its companion read. A value when the import is over with it (false
// on a refusal), none when the ".zqdb" itself is to be read next.
std::optional<bool> openImport(DataStore &store, const QString &path, QString &companion, ModelData &content)
{
    Kind kind = Kind::Other;
    if (!checkPath(store, path, kind))
        return false;
    if (kind == Kind::Json) {
        QString error;
        return JsonPersistence::loadFromFileWithError(store, path, error);
    }
    if (!readCompanion(store, path, companion, content))
        return false;
    return std::nullopt;
}

// The step at which the model is replaced, so everything that can fail on reading has to come
// before it. The content is moved from and must not be used by the caller afterwards.
bool takeCompanion(DataStore &store, ModelData &&content, const QString &companion)
{
    QString error;
    if (!JsonPersistence::loadContent(store, std::move(content), error, companion)) {
        setJsonError(store, error, companion);
        return false;
    }
    // Clears the reason left by an earlier failed import, which would otherwise still be there
    // after this success.
    store.setLastError(QString());
    return true;
}

} // namespace

QString BackupImport::missingCompanionMessage()
{
    const QStringList names = LegacyFile::companionFileNames();
    // value() gives an empty string for a position the list does not have, where an index would be
    // out of range.
    return tr("Für den ZQDB-Import wird eine JSON-Datei mit Zimmern und Buchungen benötigt\n")
           + QStringLiteral("(z. B. data/%1 oder data/%2).\n\n").arg(names.value(0), names.value(1))
           + tr("Die .zqdb wird danach für Rechnungen und Zahlungen verwendet.");
}

bool BackupImport::importBackup(DataStore &store, const QString &path)
{
    QString companion;
    ModelData content;
    // The condition asks whether there is a value, not whether it is true: an optional holding
    // false enters the branch and returns false. Only nullopt goes on to the ".zqdb".
    if (const std::optional<bool> over = openImport(store, path, companion, content))
        return *over;
    // The older file is read before anything is replaced: an unreadable
    // one must not leave the model half imported.
    const ZqdbImporter::Result legacy = ZqdbImporter().run(path);
    if (!legacy.success) {
        store.setLastError(legacy.errorMessage);
        return false;
    }
    if (!takeCompanion(store, std::move(content), companion))
        return false;
    // Has to follow takeCompanion, since loading the companion afterwards would replace the merged
    // invoices. Whether the merge changed anything does not matter for the result: an import that
    // finds nothing to merge has still succeeded.
    store.invoicing().reconcileInvoices(
        [&legacy](RecordList<Invoice> &invoices) { return ZqdbImporter::mergeInvoices(legacy, invoices); });
    return true;
}

// Keeps the order of importBackup but reads through an importer that reports progress and can be
// cancelled. The return value tells whether the import succeeded, invoicesChanged whether applying
// the older data altered invoices.
bool BackupImport::importFromZqdbParallel(DataStore &store, const QString &path, const ProgressCallback &progress,
                                          const std::function<bool()> &cancelRequested, bool *invoicesChanged)
{
    // Set at the start so that each early return leaves false behind, including that of a plain
    // JSON import.
    if (invoicesChanged)
        *invoicesChanged = false;
    QString companion;
    ModelData content;
    if (const std::optional<bool> over = openImport(store, path, companion, content))
        return *over;

    ParallelZqdbImporter importer;
    if (progress) {
        // Connected before the start, so the first reports are not missed. Capturing progress by
        // reference is enough because the importer is local and its connections end with it,
        // before the caller's function object can go away.
        QObject::connect(&importer, &ParallelZqdbImporter::progressChanged, &importer,
                         [&progress](const ParallelZqdbImporter::Progress &p) {
                             progress(p.currentStep, p.totalSteps, p.message);
                         });
    }
    importer.startImport(path);
    waitForZqdbImport(importer, cancelRequested);
    // Read after the wait, when the outcome is settled; without success the function returns while
    // the model is still untouched.
    const ParallelZqdbImporter::Progress read = importer.progress();
    if (!read.success) {
        QString message = tr("ZQDB-Import fehlgeschlagen.");
        if (!read.errorMessage.isEmpty())
            message += QLatin1Char('\n') + read.errorMessage;
        store.setLastError(message);
        return false;
    }
    if (!takeCompanion(store, std::move(content), companion))
        return false;
    const bool changed = importer.applyResults(store.invoicing());
    // Even if the older file adds nothing, the companion has just brought in other invoices, so
    // their payment states are worked out here.
    if (!changed)
        store.invoicing().updateInvoicePaymentStates();
    if (invoicesChanged)
        *invoicesChanged = changed;
    return true;
}

// False stands for an unreadable file as well as for a merge without changes, and no error is set
// on the store, so a caller cannot tell the two apart.
bool BackupImport::syncInvoicesFromZqdbFile(DataStore &store, const QString &path)
{
    const ZqdbImporter::Result legacy = ZqdbImporter().run(path);
    if (!legacy.success)
        return false;
    return store.invoicing().reconcileInvoices(
        [&legacy](RecordList<Invoice> &invoices) { return ZqdbImporter::mergeInvoices(legacy, invoices); });
}

bool BackupImport::syncInvoicesFromLinkedZqdb(DataStore &store)
{
    const QString path = store.invoicing().takeLinkedZqdbPath();
    if (path.isEmpty())
        return false;
    const bool changed = syncInvoicesFromZqdbFile(store, path);
    // Runs whether or not the sync changed anything, even after an unreadable file; the return
    // value speaks of the sync alone.
    store.invoicing().updateInvoicePaymentStates();
    return changed;
}
