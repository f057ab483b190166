#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class DataStore;

// Replaces a model's content with an imported file: a JSON data file, or
// an older native data file (".zqdb") together with the JSON data file
// beside it that holds its rooms and bookings; the invoices of that JSON
// file are then reconciled with the ".zqdb". The model stays as it was
// whenever the import fails, and the reason is in its last error. Nothing
// is saved. GUI thread.
class BackupImport
{
    Q_DECLARE_TR_FUNCTIONS(DataStore)

public:
    using ProgressCallback = std::function<void(int currentStep, int totalSteps, const QString &message)>;

    // Reads the ".zqdb" on the calling thread.
    static bool importBackup(DataStore &store, const QString &path);

    // The same, reading the ".zqdb" on a thread of its own while the calling
    // thread keeps handling its events; `progress` hears each step. With
    // `cancelRequested` (asked every 50 ms) a true answer stops the import
    // and leaves the model untouched. `invoicesChanged`, when given, says
    // whether the reconciliation changed an invoice.
    static bool importFromZqdbParallel(DataStore &store, const QString &path, const ProgressCallback &progress,
                                       const std::function<bool()> &cancelRequested = {},
                                       bool *invoicesChanged = nullptr);

    // The message for a ".zqdb" without its JSON data file.
    static QString missingCompanionMessage();

    // The older-format file the last load linked, consumed once; for the
    // start-up re-sync, which asks first (see the main window). Reads on
    // the calling thread; false when none was linked, the file could not
    // be read or nothing changed.
    static bool syncInvoicesFromLinkedZqdb(DataStore &store);
    static bool syncInvoicesFromZqdbFile(DataStore &store, const QString &path);
};
