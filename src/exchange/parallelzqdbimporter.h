#pragma once

#include "exchange/zqdbimporter.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class InvoiceService;

// Reads an older native data file (".zqdb") on a thread of its own and
// reports its steps: 0 of 3 while the file is read, 2 while the invoices
// are merged, 3 when done. Lives on the GUI thread; the task writes only
// the importer's outcome, which is read after the task has ended.
class ParallelZqdbImporter : public QObject
{
    Q_OBJECT

public:
    struct Progress {
        int totalSteps = 0;
        int currentStep = 0;
        QString message;
        bool finished = false;
        bool success = false;
        QString errorMessage;
    };

    explicit ParallelZqdbImporter(QObject *parent = nullptr);
    // Cancels a running read and waits for the task, which writes into
    // this object.
    ~ParallelZqdbImporter() override;

    // Ignored while a read runs.
    void startImport(const QString &path);
    bool isRunning() const { return m_running; }
    Progress progress() const { return m_progress; }
    // The outcome of the last read; valid once it has ended.
    const ZqdbImporter::Result &result() const { return m_outcome; }

    // Merges the outcome into the list; false without any signal when the
    // read failed or found no invoice.
    bool applyResults(QList<Invoice> &invoices);
    // The same on the model's stored invoices, with the payment-state pass;
    // the steps are reported outside the model's lock.
    bool applyResults(InvoiceService &invoicing);

    // Reports the import as cancelled and asks the task to stop reading.
    void cancel();

signals:
    void progressChanged(const ParallelZqdbImporter::Progress &progress);
    void finished(bool success, const QString &errorMessage);

private slots:
    void onFutureFinished();

private:
    bool hasInvoices() const { return m_outcome.success && !m_outcome.invoicesByKey.isEmpty(); }
    void reportStep(int step, const QString &message);

    QString m_path;
    QFutureWatcher<bool> *m_watcher = nullptr;
    QFuture<bool> m_future;
    ZqdbImporter::Result m_outcome;
    Progress m_progress;
    bool m_running = false;
    std::atomic_bool m_cancelled{false};
};

Q_DECLARE_METATYPE(ParallelZqdbImporter::Progress)

// Starts an importer, waits for it while the GUI thread keeps handling its
// events (input excluded, so the model cannot be edited meanwhile) in
// slices of at most 50 ms, then merges into `invoices`. True when the file
// was read and the merge changed something.
bool runZqdbImportBlocking(const QString &path, QList<Invoice> &invoices,
                           const std::function<void(const ParallelZqdbImporter::Progress &)> &progress);

// Waits for a started importer in the same way. With `cancelRequested`
// input events are handled too (the caller shows a modal progress window
// whose cancel button asks it), and a true answer cancels the read.
void waitForZqdbImport(ParallelZqdbImporter &importer, const std::function<bool()> &cancelRequested = {});
